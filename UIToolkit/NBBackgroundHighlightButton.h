#pragma once

#include "Platform/UI/Button.h"
#include "UIToolkit/NBViewOrigin.h"

#include <memory>
#include <optional>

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
