#pragma once

#include "Animations/Quorlith/NBCloudTypes.h"
#include "Platform/Scene/Node.h"

#include <memory>
#include <vector>

class NBCloud;
class NBCloudBank;

namespace plat {
class Texture;
}

/// One horizontal band of a cloud bank and the clouds that drift in it.
///
/// Changes come through the code setters (from the bank) and raise flags; `update`, while the
/// tier is active, works them off in a fixed order so that each change costs only what it needs:
/// rebox (a new band: scale, texture width or frame changed) → redraw (every cloud replaced) →
/// recount (clouds added or removed to the wanted count) → reanimate (every cloud's chain built
/// again where it stands). An icon change between images of equal width swaps every cloud's image
/// in place.
///
/// A tier holds at most `MaximumClouds` clouds: filling a band with small clouds would otherwise
/// ask for thousands of sprites.
///
/// Main thread only.
class NBCloudTier : public plat::Node {
public:
    static constexpr int MaximumClouds = 100;

    /// Inactive, codes and texture from the bank, its band from the bank's frame.
    static std::shared_ptr<NBCloudTier> cloudTierWithBank(const std::shared_ptr<NBCloudBank>& bank, int tier);
    static std::shared_ptr<NBCloudTier> fromDictionaryRepresentation(const NBCloudDictionary&);
    void updateWithDictionaryRepresentation(const NBCloudDictionary*);
    /// "cloudCount" is the computed count.
    NBCloudDictionary dictionaryRepresentation() const;

    const char* kindName() const override { return "NBCloudTier"; }

    int cloudPosition() const { return m_cloudPosition; }
    void setCloudPosition(int bit) { m_cloudPosition = bit; }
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
    int cloudIcon() const { return m_cloudIcon; }
    void setCloudIcon(int);
    int cloudBlend() const { return m_cloudBlend; }
    void setCloudBlend(int);
    const std::shared_ptr<plat::Texture>& cloudTexture() const { return m_cloudTexture; }
    /// A different texture object is given to every cloud held.
    void setCloudTexture(std::shared_ptr<plat::Texture>);
    const plat::Rect& cloudBox() const { return m_cloudBox; }
    void setCloudBox(const plat::Rect& box) { m_cloudBox = box; }
    std::shared_ptr<NBCloudBank> parentBank() const { return m_parentBank.lock(); }

    /// The wanted number of clouds: the coverage code's count, or for a fill, three (six, twelve)
    /// per cell of the grid of scaled textures that covers the band with one cloud's margin;
    /// 0 without texture; never above `MaximumClouds`.
    int cloudCount() const;
    const std::vector<std::shared_ptr<NBCloud>>& cloudArray() const { return m_cloudArray; }

    bool isActive() const { return m_active; }
    /// Active: shows the wanted clouds at once. Inactive: lets every cloud go.
    void setActive(bool active);
    /// Works the raised flags off (nothing while inactive).
    void update();
    /// A cloud set up for this tier (texture, band, next slot, codes) and held; the caller adds
    /// it as a child.
    std::shared_ptr<NBCloud> newCloud();
    /// The next slot across the band, jittered within it.
    plat::Point generateCloudPosition();

    bool needsRebox() const { return m_needsRebox; }
    void setNeedsRebox(bool value) { m_needsRebox = value; }
    bool needsRedraw() const { return m_needsRedraw; }
    bool needsRecount() const { return m_needsRecount; }
    bool needsReanimation() const { return m_needsReanimation; }
    int lastXPosition() const { return m_lastXPosition; }

protected:
    NBCloudTier() = default;

private:
    plat::Rect boxFromBank() const;
    void addClouds(int count);

    int m_cloudPosition { 0 };
    int m_cloudSpeed { 0 };
    int m_cloudCoverage { 0 };
    int m_cloudScale { 0 };
    int m_cloudGrowth { 0 };
    int m_cloudFade { 0 };
    int m_cloudTransparency { 0 };
    int m_cloudIcon { 0 };
    int m_cloudBlend { 0 };
    plat::Rect m_cloudBox;
    bool m_active { false };
    bool m_needsRebox { false };
    bool m_needsRedraw { false };
    bool m_needsRecount { false };
    bool m_needsReanimation { false };
    std::shared_ptr<plat::Texture> m_cloudTexture;
    std::vector<std::shared_ptr<NBCloud>> m_cloudArray;
    int m_lastXPosition { 0 };
    std::weak_ptr<NBCloudBank> m_parentBank;
};
