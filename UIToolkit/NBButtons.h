#pragma once

#include "Platform/UI/Button.h"
#include "UIToolkit/NBViewOrigin.h"

#include <limits>
#include <memory>
#include <optional>

namespace plat {
class ImageView;
}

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

/// A button whose background lights up (white at 0.5 unless set) while it is pressed; tinted, its
/// title takes the tint colour.
class NBBackgroundHighlightButton : public plat::Button {
public:
    static std::shared_ptr<NBBackgroundHighlightButton> create(const plat::Rect& frame = {});
    static std::shared_ptr<NBBackgroundHighlightButton> createFromNib(const plat::Rect& frame = {});
    explicit NBBackgroundHighlightButton(const plat::Rect& frame = {}, NBViewOrigin origin = NBViewOrigin::Code);

    bool isTinted() const { return m_tinted; }
    void setTinted(bool tinted);
    const plat::Color& backgroundHighlightColor() const { return m_backgroundHighlightColor; }
    void setBackgroundHighlightColor(plat::Color color) { m_backgroundHighlightColor = color; }
    /// Sets the highlighted state and lights the background, over 0.3 s when animated.
    void setHighlighted(bool highlighted, bool animated);
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, true); }

    virtual void awakeFromNib() { setUp(); }
    void stateDidChange() override;
    void tintColorDidChange() override;

private:
    void setUp();
    void applyTint();
    void applyHighlight(bool animated);

    bool m_tinted { true };
    plat::Color m_backgroundHighlightColor { plat::Color::fromWhite(1, 0.5) };
    std::optional<bool> m_shownHighlight;
    bool m_settingHighlight { false };
};
