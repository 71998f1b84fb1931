#pragma once

#include "Platform/UI/Label.h"
#include "UIToolkit/NBViewOrigin.h"

#include <memory>
#include <optional>

/// A label drawn in its tint colour (while `useTintColor`) with an optional soft shadow (while
/// `useShadow`). Made in code both are on; from a nib each keeps what the nib set and is switched
/// on by `awakeFromNib` when the nib left it unset. With the shadow comes the sky-text halo of the
/// colour the text is drawn in (`NBSkyTextHalo`); `updateHalo` brings it up to date after a text
/// colour set directly. A label that lies straight on the sky (a card's title, a row of a card)
/// keeps the halo with `setKeepsHalo`, whatever its soft shadow, and shows its tint in the colour
/// that reads on the sky.
class NBTintedLabel : public plat::Label {
public:
    static std::shared_ptr<NBTintedLabel> create(const plat::Rect& frame = {});
    static std::shared_ptr<NBTintedLabel> createFromNib(const plat::Rect& frame = {});
    explicit NBTintedLabel(const plat::Rect& frame = {}, NBViewOrigin origin = NBViewOrigin::Code);

    /// None while a nib-made label has not decided.
    std::optional<bool> useShadow() const { return m_useShadow; }
    void setUseShadow(bool use);
    std::optional<bool> useTintColor() const { return m_useTintColor; }
    void setUseTintColor(bool use);

    bool keepsHalo() const { return m_keepsHalo; }
    void setKeepsHalo(bool keeps);

    virtual void awakeFromNib();
    void tintColorDidChange() override;
    void updateHalo();

private:
    std::optional<bool> m_useShadow;
    std::optional<bool> m_useTintColor;
    bool m_keepsHalo { false };
};
