#pragma once

#include "Animations/Quorlith/NBCloudTypes.h"
#include "Platform/Scene/Node.h"

#include <memory>
#include <vector>

class NBCloud;
class NBCloudTier;

namespace plat {
class Texture;
}

/// One layer of drifting clouds over a rectangle (`cloudFrame`, in the bank's own coordinates):
/// eight overlapping horizontal bands, the tiers (`NBCloudTier`), each bit of `usedTiers` showing
/// one. The weather scene describes a bank with nine integer codes (`updateWithDictionaryRepresentation`)
/// each time the weather changes; the bank passes them on to its tiers, which re-lay out only what
/// the change needs. Nothing runs per frame: every cloud carries its own chain of actions.
///
/// Calling order: `cloudBankWithFrame` with the scene's frame, add the bank to the scene, then
/// `updateWithDictionaryRepresentation` whenever the description changes. Main thread only.
class NBCloudBank : public plat::Node {
public:
    static constexpr int TierCount = 8;

    /// The defaults (icon 1, scale 3, speed 5, transparency 12, other codes 0, no tiers used),
    /// z position 50, eight inactive tiers, no texture yet.
    static std::shared_ptr<NBCloudBank> cloudBankWithFrame(const plat::Rect& frame);
    /// Those codes, z position 50, the tiers of `elevation` showing.
    static std::shared_ptr<NBCloudBank> cloudBankWithFrame(const plat::Rect& frame, int elevation, int icon, int speed, int coverage,
        int growth, int fade, int scale, int transparency, int blend);
    /// A zero frame, z position 0, the codes through the setters, tiers activated.
    static std::shared_ptr<NBCloudBank> fromDictionaryRepresentation(const NBCloudDictionary&);
    /// Stores the nine codes, makes the texture anew, updates the tiers and shows those in use.
    /// None changes nothing.
    void updateWithDictionaryRepresentation(const NBCloudDictionary*);
    NBCloudDictionary dictionaryRepresentation() const;

    const char* kindName() const override { return "NBCloudBank"; }

    /// Creates the missing tiers and shows exactly those of `usedTiers`.
    void activateTiers();
    /// Passes the codes and the texture to every tier and updates it.
    void updateTiers();
    /// A new texture of the icon's image, then `updateTiers`.
    void updateTexture();
    /// A fresh cloud showing the bank's texture.
    std::shared_ptr<NBCloud> newCloud();
    /// Takes back a cloud a tier let go (returned clouds are not reused).
    void returnCloud(const std::shared_ptr<NBCloud>&) { }

    int cloudSpeed() const { return m_cloudSpeed; }
    void setCloudSpeed(int);
    int cloudCoverage() const { return m_cloudCoverage; }
    void setCloudCoverage(int);
    int cloudScale() const { return m_cloudScale; }
    void setCloudScale(int);
    int cloudGrowth() const { return m_cloudGrowth; }
    void setCloudGrowth(int);
    int cloudFade() const { return m_cloudFade; }
    void setCloudFade(int);
    int cloudTransparency() const { return m_cloudTransparency; }
    void setCloudTransparency(int);
    int cloudBlend() const { return m_cloudBlend; }
    void setCloudBlend(int);
    /// Stores the mask; only `activateTiers` shows or hides tiers.
    int usedTiers() const { return m_usedTiers; }
    void setUsedTiers(int);
    int cloudIcon() const { return m_cloudIcon; }
    void setCloudIcon(int);
    const plat::Rect& cloudFrame() const { return m_cloudFrame; }
    /// Every tier takes a new band.
    void setCloudFrame(const plat::Rect&);
    const std::shared_ptr<plat::Texture>& cloudTexture() const { return m_cloudTexture; }
    void setCloudTexture(std::shared_ptr<plat::Texture> texture) { m_cloudTexture = std::move(texture); }
    /// Element i is the tier of bit 1 << i.
    const std::vector<std::shared_ptr<NBCloudTier>>& tierArray() const { return m_tierArray; }
    bool tiersNeedUpdated() const { return m_tiersNeedUpdated; }

protected:
    // Clouds are soft and translucent, and cover a crowded sky many times over: they are composed
    // at half resolution and a slower rate (`plat::Node::isSoft`).
    NBCloudBank() { setSoft(true); }

private:
    void storeCodes(const NBCloudDictionary&);

    int m_cloudSpeed { 0 };
    int m_cloudCoverage { 0 };
    int m_cloudScale { 0 };
    int m_cloudGrowth { 0 };
    int m_cloudFade { 0 };
    int m_cloudTransparency { 0 };
    int m_usedTiers { 0 };
    int m_cloudIcon { 0 };
    int m_cloudBlend { 0 };
    plat::Rect m_cloudFrame;
    std::shared_ptr<plat::Texture> m_cloudTexture;
    std::vector<std::shared_ptr<NBCloudTier>> m_tierArray;
    bool m_tiersNeedUpdated { false };
};
