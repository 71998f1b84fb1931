/*
 * Keeps one set of cloud codes and a texture, and hands both to eight tiers that do the layout. A
 * new description is stored in one go, then `updateTexture` fetches the picture and calls
 * `updateTiers`, and `activateTiers` finally shows the tiers in the mask. The single setters take
 * a shorter path: each changed value goes straight to `updateTiers`. Tiers are created by
 * `activateTiers` alone, so before its first call updates have nothing to reach.
 */
#include "Animations/Quorlith/NBCloudBank.h"

#include "Animations/Quorlith/NBCloud.h"
#include "Animations/Quorlith/NBCloudTier.h"
#include "Platform/Scene/Texture.h"

std::shared_ptr<NBCloudBank> NBCloudBank::cloudBankWithFrame(const plat::Rect& frame)
{
    auto bank = std::shared_ptr<NBCloudBank>(new NBCloudBank());
    bank->m_cloudFrame = frame;
    // No tier is in the mask and no texture is loaded, so the bank shows nothing until it gets a
    // description.
    bank->m_usedTiers = 0;
    bank->m_cloudIcon = 1;
    bank->m_cloudBlend = 0;
    bank->m_cloudCoverage = 0;
    bank->m_cloudFade = 0;
    bank->m_cloudGrowth = 0;
    bank->m_cloudScale = 3;
    bank->m_cloudSpeed = 5;
    bank->m_cloudTransparency = 12;
    bank->setZPosition(50);
    // Called here rather than in the constructor, because `shared_from_this` works only once a
    // shared pointer owns the bank.
    bank->activateTiers();
    return bank;
}

std::shared_ptr<NBCloudBank> NBCloudBank::cloudBankWithFrame(const plat::Rect& frame, int elevation, int icon, int speed, int coverage,
    int growth, int fade, int scale, int transparency, int blend)
{
    auto bank = std::shared_ptr<NBCloudBank>(new NBCloudBank());
    bank->m_cloudFrame = frame;
    // `elevation` is the bit mask of tiers, not a height.
    bank->m_usedTiers = elevation;
    bank->m_cloudSpeed = speed;
    bank->m_cloudCoverage = coverage;
    bank->m_cloudGrowth = growth;
    bank->m_cloudFade = fade;
    bank->m_cloudScale = scale;
    bank->m_cloudTransparency = transparency;
    bank->m_cloudBlend = blend;
    bank->m_cloudIcon = icon;
    bank->setZPosition(50);
    // Fetched before the tiers are made, so that any cloud requested through `newCloud` from then
    // on already has its picture.
    bank->m_cloudTexture = plat::Texture::named(NBCloudTypes::textureNameForIcon(icon));
    bank->activateTiers();
    return bank;
}

std::shared_ptr<NBCloudBank> NBCloudBank::fromDictionaryRepresentation(const NBCloudDictionary& d)
{
    auto bank = std::shared_ptr<NBCloudBank>(new NBCloudBank());
    // No tiers exist yet, so the setters only store their values here; `setCloudIcon` also fetches
    // the texture.
    bank->setCloudSpeed(nb_cloudCode(d, "cloudSpeed"));
    bank->setCloudCoverage(nb_cloudCode(d, "cloudCoverage"));
    bank->setCloudScale(nb_cloudCode(d, "cloudScale"));
    bank->setCloudGrowth(nb_cloudCode(d, "cloudGrowth"));
    bank->setCloudFade(nb_cloudCode(d, "cloudFade"));
    bank->setCloudTransparency(nb_cloudCode(d, "cloudTransparency"));
    bank->setUsedTiers(nb_cloudCode(d, "usedTiers"));
    bank->setCloudIcon(nb_cloudCode(d, "cloudIcon"));
    bank->setCloudBlend(nb_cloudCode(d, "cloudBlend"));
    bank->activateTiers();
    return bank;
}

void NBCloudBank::storeCodes(const NBCloudDictionary& d)
{
    // Writes the members directly: going through the setters could update all the tiers once for
    // each changed code.
    m_cloudSpeed = nb_cloudCode(d, "cloudSpeed");
    m_cloudCoverage = nb_cloudCode(d, "cloudCoverage");
    m_cloudScale = nb_cloudCode(d, "cloudScale");
    m_cloudGrowth = nb_cloudCode(d, "cloudGrowth");
    m_cloudFade = nb_cloudCode(d, "cloudFade");
    m_cloudTransparency = nb_cloudCode(d, "cloudTransparency");
    m_usedTiers = nb_cloudCode(d, "usedTiers");
    m_cloudIcon = nb_cloudCode(d, "cloudIcon");
    m_cloudBlend = nb_cloudCode(d, "cloudBlend");
}

void NBCloudBank::updateWithDictionaryRepresentation(const NBCloudDictionary* dictionary)
{
    if (!dictionary)
        return;
    // Keeps the bank alive until the last step, whatever the tiers release meanwhile.
    auto protector = shared_from_this();
    storeCodes(*dictionary);
    // Comes before `activateTiers`, so the tiers hold the new codes and texture by the time they
    // are switched on.
    updateTexture();
    activateTiers();
}

NBCloudDictionary NBCloudBank::dictionaryRepresentation() const
{
    return {
        { "cloudSpeed", m_cloudSpeed },
        { "cloudCoverage", m_cloudCoverage },
        { "cloudScale", m_cloudScale },
        { "cloudGrowth", m_cloudGrowth },
        { "cloudFade", m_cloudFade },
        { "cloudTransparency", m_cloudTransparency },
        { "usedTiers", m_usedTiers },
        { "cloudIcon", m_cloudIcon },
        { "cloudBlend", m_cloudBlend },
    };
}

void NBCloudBank::activateTiers()
{
    auto self = std::static_pointer_cast<NBCloudBank>(shared_from_this());
    for (int i = 0; i < TierCount; ++i) {
        int bit = 1 << i;
        // A mask of 5 (binary 101) shows tiers 0 and 2; bits above the eighth are ignored.
        bool active = (m_usedTiers & bit) != 0;
        // A tier that exists is only switched on or off, so repeated calls never add a second one
        // for the same bit.
        if (static_cast<std::size_t>(i) < m_tierArray.size()) {
            m_tierArray[i]->setActive(active);
            continue;
        }
        auto tier = NBCloudTier::cloudTierWithBank(self, bit);
        m_tierArray.push_back(tier);
        addChild(tier);
        tier->setActive(active);
    }
}

void NBCloudBank::updateTiers()
{
    // The normal case while a factory is still filling in the codes.
    if (m_tierArray.empty())
        return;
    auto protector = shared_from_this();
    for (auto& tier : m_tierArray) {
        tier->setCloudBlend(m_cloudBlend);
        tier->setCloudCoverage(m_cloudCoverage);
        tier->setCloudFade(m_cloudFade);
        tier->setCloudGrowth(m_cloudGrowth);
        tier->setCloudIcon(m_cloudIcon);
        tier->setCloudScale(m_cloudScale);
        tier->setCloudSpeed(m_cloudSpeed);
        tier->setCloudTransparency(m_cloudTransparency);
        tier->setCloudTexture(m_cloudTexture);
        // Runs after all the values are set, so a tier lays itself out once with a consistent set.
        tier->update();
    }
    m_tiersNeedUpdated = false;
}

void NBCloudBank::updateTexture()
{
    // Replaces whatever `setCloudTexture` stored, as the picture is chosen from the icon code
    // again.
    m_cloudTexture = plat::Texture::named(NBCloudTypes::textureNameForIcon(m_cloudIcon));
    updateTiers();
}

std::shared_ptr<NBCloud> NBCloudBank::newCloud()
{
    // The cloud has only its texture; its codes are 0 and its box is empty until the caller sets
    // them, which must happen before `appear`.
    return NBCloud::create(m_cloudTexture);
}

// An unchanged value returns early and spares the tiers an update. A changed one sends all the
// codes to every tier, not just its own.
#define NB_CLOUD_BANK_SETTER(Name, member) \
    void NBCloudBank::set##Name(int value) \
    {                                      \
        if (value == member)               \
            return;                        \
        member = value;                    \
        updateTiers();                     \
    }
NB_CLOUD_BANK_SETTER(CloudSpeed, m_cloudSpeed)
NB_CLOUD_BANK_SETTER(CloudCoverage, m_cloudCoverage)
NB_CLOUD_BANK_SETTER(CloudScale, m_cloudScale)
NB_CLOUD_BANK_SETTER(CloudGrowth, m_cloudGrowth)
NB_CLOUD_BANK_SETTER(CloudFade, m_cloudFade)
NB_CLOUD_BANK_SETTER(CloudTransparency, m_cloudTransparency)
NB_CLOUD_BANK_SETTER(CloudBlend, m_cloudBlend)
NB_CLOUD_BANK_SETTER(UsedTiers, m_usedTiers)
#undef NB_CLOUD_BANK_SETTER

void NBCloudBank::setCloudIcon(int icon)
{
    // The texture is checked too, because a bank made with the defaults already has icon 1 but no
    // picture; setting icon 1 must still fetch it.
    if (icon == m_cloudIcon && m_cloudTexture)
        return;
    m_cloudIcon = icon;
    updateTexture();
}

void NBCloudBank::setCloudFrame(const plat::Rect& frame)
{
    m_cloudFrame = frame;
    // The flags must be set before `updateTiers`, so each tier's update finds its own. There is no
    // check for an equal frame: setting the same one marks the tiers again.
    for (auto& tier : m_tierArray)
        tier->setNeedsRebox(true);
    updateTiers();
}
