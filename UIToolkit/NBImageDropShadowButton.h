#pragma once

#include "Platform/UI/Button.h"

#include <limits>
#include <memory>
#include <optional>

namespace plat {
class ImageView;
}

/// A button whose image casts a hard-edged coloured shadow: a template copy of the image, tinted
/// with `shadowColor` (black at 0.3 unless set) and laid under it at `shadowOffset` ((0, 0.5)
/// unless set).
class NBImageDropShadowButton : public plat::Button {
public:
    static std::shared_ptr<NBImageDropShadowButton> create(const plat::Rect& frame = {});
    static std::shared_ptr<NBImageDropShadowButton> createFromNib(const plat::Rect& frame = {});
    explicit NBImageDropShadowButton(const plat::Rect& frame = {});

    bool useShadow() const { return m_useShadow; }
    void setUseShadow(bool use);
    plat::Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(plat::Size offset);
    const std::optional<plat::Color>& shadowColor() const { return m_shadowColor; }
    void setShadowColor(plat::Color color);
    const std::shared_ptr<plat::ImageView>& shadowImageView() const { return m_shadowImageView; }

    void setupDropShadow();
    virtual void awakeFromNib();
    void layoutSubviews() override;

    static constexpr double unsetOffset() { return std::numeric_limits<float>::max(); }

private:
    bool m_useShadow { true };
    plat::Size m_shadowOffset { unsetOffset(), unsetOffset() };
    std::optional<plat::Color> m_shadowColor;
    std::shared_ptr<plat::ImageView> m_shadowImageView;
};
