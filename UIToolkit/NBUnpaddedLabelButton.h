#pragma once

#include "Platform/UI/Button.h"

#include <memory>

/// A button whose title label fills it without insets and whose natural size is the label's.
class NBUnpaddedLabelButton : public plat::Button {
public:
    static std::shared_ptr<NBUnpaddedLabelButton> create(const plat::Rect& frame = {});
    explicit NBUnpaddedLabelButton(const plat::Rect& frame = {});

    std::shared_ptr<plat::Label> label() const { return m_label.lock(); }
    plat::Size intrinsicSize() const { return m_intrinsicSize; }
    /// Set when the label's natural size changes at layout (the button's own natural size follows).
    bool intrinsicSizeInvalidated() const { return m_intrinsicSizeInvalidated; }

    plat::Rect contentRectForBounds(const plat::Rect& bounds) const override { return bounds; }
    plat::Rect titleRectForContentRect(const plat::Rect& contentRect) const override { return contentRect; }
    void layoutSubviews() override;
    plat::Size intrinsicContentSize() const override;

private:
    std::weak_ptr<plat::Label> m_label;
    mutable plat::Size m_intrinsicSize;
    bool m_intrinsicSizeInvalidated { false };
};
