/*
 * Declares a view that owns an inner label and positions it by insets.
 */
#pragma once

#include "Platform/UI/Label.h"

#include <memory>

/// A view holding a label inset by `edgeInsets`.
class NBInsetLabel : public plat::View {
public:
    static std::shared_ptr<NBInsetLabel> create(const plat::Rect& frame = {});
    // The result has no label until `awakeFromNib` runs, so `label()` is null up to then.
    static std::shared_ptr<NBInsetLabel> createFromNib(const plat::Rect& frame = {});
    using plat::View::View;

    const std::shared_ptr<plat::Label>& label() const { return m_label; }
    const plat::EdgeInsets& edgeInsets() const { return m_edgeInsets; }
    // Takes effect at the next layout pass, not at once.
    void setEdgeInsets(const plat::EdgeInsets& insets);

    virtual void awakeFromNib() { setUp(); }
    void layoutSubviews() override;
    plat::Size sizeThatFits(plat::Size size) const override;

private:
    void setUp();

    std::shared_ptr<plat::Label> m_label;
    plat::EdgeInsets m_edgeInsets;
};
