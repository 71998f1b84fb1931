/*
 * Keeps one band of a cloud bank filled with clouds and carries changes of its codes through to
 * them. Codes arrive from the bank or a dictionary, and the macro-made setters only store them and
 * raise a flag. Activation fills the band through newCloud, which asks generateCloudPosition for a
 * place; deactivation hands the clouds back. While the tier is active, update works the flags off,
 * each step raising the next one's flag, so one call finishes a change. The bank is held weakly,
 * so methods that need it lock it first and may get null.
 */
#include "Animations/Quorlith/NBCloudTier.h"

#include "Animations/Quorlith/NBCloud.h"
#include "Animations/Quorlith/NBCloudBank.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Scene/Texture.h"

#include <algorithm>
#include <cmath>

// The order matters. The bank link, texture and scale go in before boxFromBank, because a
// top-right band is shifted by the scaled texture width; the box goes in before cloudCount, which
// measures it for a fill. Codes that differ from their initial 0 leave flags raised, and these
// wait for the first update after activation.
std::shared_ptr<NBCloudTier> NBCloudTier::cloudTierWithBank(const std::shared_ptr<NBCloudBank>& bank, int tier)
{
    auto result = std::shared_ptr<NBCloudTier>(new NBCloudTier());
    result->m_parentBank = bank;
    result->m_cloudPosition = tier;
    if (bank) {
        result->setCloudTexture(bank->cloudTexture());
        result->setCloudScale(bank->cloudScale());
    }
    result->m_cloudBox = result->boxFromBank();
    if (bank) {
        result->setCloudSpeed(bank->cloudSpeed());
        result->setCloudFade(bank->cloudFade());
        result->setCloudGrowth(bank->cloudGrowth());
        result->setCloudBlend(bank->cloudBlend());
        result->setCloudTransparency(bank->cloudTransparency());
        result->setCloudCoverage(bank->cloudCoverage());
        result->setCloudIcon(bank->cloudIcon());
    }
    result->m_cloudArray.reserve(static_cast<std::size_t>(result->cloudCount()));
    return result;
}

std::shared_ptr<NBCloudTier> NBCloudTier::fromDictionaryRepresentation(const NBCloudDictionary& dictionary)
{
    auto tier = std::shared_ptr<NBCloudTier>(new NBCloudTier());
    tier->updateWithDictionaryRepresentation(&dictionary);
    return tier;
}

void NBCloudTier::updateWithDictionaryRepresentation(const NBCloudDictionary* dictionary)
{
    if (!dictionary)
        return;
    auto& d = *dictionary;
    // The position raises no flag, so on a tier already in use the band follows it only at the
    // next rebox. Activation closes this method because it creates clouds from the codes read
    // before it.
    m_cloudPosition = nb_cloudCode(d, "cloudPosition");
    setCloudSpeed(nb_cloudCode(d, "cloudSpeed"));
    setCloudCoverage(nb_cloudCode(d, "cloudCoverage"));
    setCloudScale(nb_cloudCode(d, "cloudScale"));
    setCloudGrowth(nb_cloudCode(d, "cloudGrowth"));
    setCloudFade(nb_cloudCode(d, "cloudFade"));
    setCloudTransparency(nb_cloudCode(d, "cloudTransparency"));
    setCloudIcon(nb_cloudCode(d, "cloudIcon"));
    setCloudBlend(nb_cloudCode(d, "cloudBlend"));
    // The stored count is never read back: `cloudCount` always computes it.
    setActive(nb_cloudCode(d, "active") != 0);
}

NBCloudDictionary NBCloudTier::dictionaryRepresentation() const
{
    return {
        { "cloudPosition", m_cloudPosition },
        { "cloudSpeed", m_cloudSpeed },
        { "cloudCoverage", m_cloudCoverage },
        { "cloudScale", m_cloudScale },
        { "cloudGrowth", m_cloudGrowth },
        { "cloudFade", m_cloudFade },
        { "cloudTransparency", m_cloudTransparency },
        { "cloudIcon", m_cloudIcon },
        { "cloudBlend", m_cloudBlend },
        { "cloudCount", cloudCount() },
        { "active", m_active ? 1 : 0 },
    };
}

// An unchanged value returns early, so the same codes can be pushed again without a rebuild. Scale
// raises the rebox flag because it alters the cell size, the slot width and the top-right band.
#define NB_CLOUD_TIER_SETTER(Name, member, flag) \
    void NBCloudTier::set##Name(int value)       \
    {                                            \
        if (value == member)                     \
            return;                              \
        member = value;                          \
        flag = true;                             \
    }
NB_CLOUD_TIER_SETTER(CloudSpeed, m_cloudSpeed, m_needsReanimation)
NB_CLOUD_TIER_SETTER(CloudFade, m_cloudFade, m_needsReanimation)
NB_CLOUD_TIER_SETTER(CloudGrowth, m_cloudGrowth, m_needsReanimation)
NB_CLOUD_TIER_SETTER(CloudBlend, m_cloudBlend, m_needsReanimation)
NB_CLOUD_TIER_SETTER(CloudTransparency, m_cloudTransparency, m_needsReanimation)
NB_CLOUD_TIER_SETTER(CloudCoverage, m_cloudCoverage, m_needsRecount)
NB_CLOUD_TIER_SETTER(CloudScale, m_cloudScale, m_needsRebox)
#undef NB_CLOUD_TIER_SETTER

void NBCloudTier::setCloudIcon(int icon)
{
    if (icon == m_cloudIcon)
        return;
    // The code selects no image by itself: the texture is read from the bank, which must already
    // hold the new one when this is called.
    m_cloudIcon = icon;
    auto bank = parentBank();
    std::shared_ptr<plat::Texture> bankTexture = bank ? bank->cloudTexture() : nullptr;
    double presentWidth = m_cloudTexture ? m_cloudTexture->size().width : 0;
    double bankWidth = bankTexture ? bankTexture->size().width : 0;
    if (presentWidth == bankWidth) {
        // Same width: every cloud changes image where it is.
        setCloudTexture(bankTexture);
    } else {
        // Another width changes the band and the counts: the clouds are laid out anew.
        m_needsRebox = true;
        // Assigned directly rather than through setCloudTexture, so clouds already held keep their
        // old image until the redraw replaces them.
        m_cloudTexture = bankTexture;
    }
}

void NBCloudTier::setCloudTexture(std::shared_ptr<plat::Texture> texture)
{
    if (texture == m_cloudTexture)
        return;
    m_cloudTexture = std::move(texture);
    for (auto& cloud : m_cloudArray)
        cloud->setTexture(m_cloudTexture);
}

plat::Rect NBCloudTier::boxFromBank() const
{
    auto bank = parentBank();
    plat::Rect frame = bank ? bank->cloudFrame() : plat::Rect {};
    if (m_cloudPosition == NBCloudPositionTopRight) {
        double width = (m_cloudTexture ? m_cloudTexture->size().width : 0) * NBCloudTypes::scaleAsFloat(m_cloudScale);
        return NBCloudTypes::generateWideCloudBoxForTier(m_cloudPosition, frame, static_cast<float>(width));
    }
    return NBCloudTypes::generateCloudBoxForTier(m_cloudPosition, frame);
}

int NBCloudTier::cloudCount() const
{
    int n = NBCloudTypes::cloudsForCount(m_cloudCoverage);
    // Tested before the fixed counts as well, so a coverage that asks for 3 clouds still gives 0
    // until the texture has loaded.
    if (!m_cloudTexture || !m_cloudTexture->isLoaded())
        return 0;
    if (n >= 0)
        return std::min(n, MaximumClouds);
    double s = NBCloudTypes::scaleAsFloat(m_cloudScale);
    plat::Size texture = m_cloudTexture->size();
    double cellWidth = texture.width * s, cellHeight = texture.height * s;
    if (!(cellWidth > 0) || !(cellHeight > 0))
        return 0;
    // One extra cell each way covers clouds hanging over the edges. With a 300 by 60 band and 100
    // by 50 cells, columns are ceil(400 / 100) = 4 and rows ceil(110 / 50) = 3.
    double columns = std::ceil((m_cloudBox.width() + cellWidth) / cellWidth);
    double rows = std::ceil((m_cloudBox.height() + cellHeight) / cellHeight);
    // n is negative here, so -3 * n is positive: those 12 cells give 36 clouds for n = -1, and
    // 144, cut to 100, for n = -4. Clamping comes before the cast so that a huge value never
    // overflows int.
    double wanted = std::floor(-3.0 * n * columns * rows);
    return static_cast<int>(std::clamp(wanted, 0.0, static_cast<double>(MaximumClouds)));
}

std::shared_ptr<NBCloud> NBCloudTier::newCloud()
{
    auto bank = parentBank();
    auto cloud = bank ? bank->newCloud() : NBCloud::create(m_cloudTexture);
    cloud->setTexture(m_cloudTexture);
    cloud->setCloudBox(m_cloudBox);
    cloud->setPosition(generateCloudPosition());
    cloud->setCloudSpeed(m_cloudSpeed);
    cloud->setCloudFade(m_cloudFade);
    cloud->setCloudGrowth(m_cloudGrowth);
    cloud->setCloudBlend(m_cloudBlend);
    cloud->setCloudScale(m_cloudScale);
    cloud->setCloudTransparency(m_cloudTransparency);
    m_cloudArray.push_back(cloud);
    return cloud;
}

plat::Point NBCloudTier::generateCloudPosition()
{
    // At least 1, because n is both a divisor and a modulus below.
    int n = std::max(1, cloudCount());
    double w = (m_cloudTexture ? m_cloudTexture->size().width : 0) * NBCloudTypes::scaleAsFloat(m_cloudScale);
    double slot = (m_cloudBox.width() + w) / n;
    // Slots span the band plus half a cloud on either side. For a band from 0 to 300, clouds 100
    // wide and n = 4, a slot is 100 wide; slot 2 with a draw of 0.5 gives x = -50 + 200 + 50 =
    // 200.
    double x = m_cloudBox.x() - w / 2 + slot * m_lastXPosition + slot * plat::random::uniform();
    double y = m_cloudBox.y() + m_cloudBox.height() * plat::random::uniform();
    m_lastXPosition = (m_lastXPosition + 1) % n;
    return { x, y };
}

void NBCloudTier::addClouds(int count)
{
    for (int i = 0; i < count; ++i) {
        auto cloud = newCloud();
        // newCloud has already stored the cloud in m_cloudArray, so it only has to join the node
        // tree, which happens before it appears.
        addChild(cloud);
        cloud->appear();
    }
}

void NBCloudTier::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active) {
        addClouds(cloudCount());
        return;
    }
    auto bank = parentBank();
    // The list is moved out first, so the tier already counts as empty while its clouds are being
    // returned. The clear gives the moved-from vector a definite state.
    auto clouds = std::move(m_cloudArray);
    m_cloudArray.clear();
    for (auto& cloud : clouds)
        cloud->returnToBank(bank);
}

void NBCloudTier::update()
{
    if (!m_active)
        return;
    // Keeps the tier alive to the end of the pass even if a call below drops the last outside
    // reference. The tier must be owned by a shared_ptr, as both factories ensure.
    auto protector = shared_from_this();
    auto bank = parentBank();
    if (m_needsRebox) {
        m_cloudBox = boxFromBank();
        m_needsRebox = false;
        m_needsRedraw = true;
    }
    if (m_needsRedraw) {
        // Positions were drawn from the old band, so the clouds are replaced, not shifted. The
        // emptied list makes the recount below add the full number.
        auto clouds = std::move(m_cloudArray);
        m_cloudArray.clear();
        for (auto& cloud : clouds) {
            if (bank)
                bank->returnCloud(cloud);
            cloud->returnToBank(bank);
        }
        m_needsRedraw = false;
        m_needsRecount = true;
    }
    if (m_needsRecount) {
        int wanted = cloudCount();
        int held = static_cast<int>(m_cloudArray.size());
        for (; held > wanted; --held) {
            // A random pick spreads the gaps; clouds are stored in slot order, so trimming one end
            // would tend to bare one side. The pointer is copied before the erase so the cloud
            // outlives its removal.
            auto index = plat::random::uniformBelow(static_cast<std::uint32_t>(m_cloudArray.size()));
            auto cloud = m_cloudArray[index];
            m_cloudArray.erase(m_cloudArray.begin() + index);
            cloud->returnToBank(bank);
        }
        if (wanted > held)
            addClouds(wanted - held);
        m_needsRecount = false;
        m_needsReanimation = true;
    }
    if (m_needsReanimation) {
        // Scale is absent here because a scale change goes through the redraw, where newCloud
        // applies it.
        for (auto& cloud : m_cloudArray) {
            cloud->setCloudSpeed(m_cloudSpeed);
            cloud->setCloudFade(m_cloudFade);
            cloud->setCloudGrowth(m_cloudGrowth);
            cloud->setCloudBlend(m_cloudBlend);
            cloud->setCloudTransparency(m_cloudTransparency);
            cloud->loadActions();
        }
        m_needsReanimation = false;
    }
}
