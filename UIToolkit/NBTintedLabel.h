#pragma once

#include "Platform/UI/Label.h"
#include "UIToolkit/NBSky.h"
#include "UIToolkit/NBViewOrigin.h"

#include <memory>
#include <optional>

/// A label drawn in its tint colour (while `useTintColor`) with an optional soft shadow (while
/// `useShadow`). Made in code both are on; from a nib each keeps what the nib set and is switched
/// on by `awakeFromNib` when the nib left it unset. A label that lies straight on the sky (a card's
/// title, a row of a card) says so with `setKeepsHalo`: wherever a controller up its tree bears a
/// sky (`nb_skyOfView`) it shows its tint in the colour that reads on that sky, with the sky-text
/// halo that colour needs (`NBSkyTextHalo`), and follows the sky when it changes; elsewhere (an
/// overlay's plain panel) it reads by its tint alone. `updateHalo` brings the halo up to date after
/// a text colour set directly.
class NBTintedLabel : public plat::Label
    , public NBSkyFollowing {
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
    void skyDidChange() override { tintColorDidChange(); }
    void updateHalo();

private:
    /// The sky the label lies on, when it lies on one.
    std::optional<NBSky> sky() const;

    std::optional<bool> m_useShadow;
    std::optional<bool> m_useTintColor;
    bool m_keepsHalo { false };
};
