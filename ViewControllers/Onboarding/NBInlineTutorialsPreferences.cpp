/*
 * Keeps the record of seen tips in the user-defaults store and the tips' contents in a map filled
 * once, when the shared instance is constructed. The flags and the count are read from the store
 * on every query, so the object caches neither. Marking a tip goes through setHasViewed, which
 * writes the flag and then raises the count. One key string names both a tip's flag in the store
 * and its entry in the property list, so the two spellings must stay equal.
 */
#include "ViewControllers/Onboarding/NBInlineTutorialsPreferences.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/UserDefaults.h"

namespace {

std::shared_ptr<NBInlineTutorialsPreferences>& sharedTutorialsPreferences()
{
    static std::shared_ptr<NBInlineTutorialsPreferences> instance;
    return instance;
}

}

std::shared_ptr<NBInlineTutorialsPreferences> NBInlineTutorialsPreferences::sharedInlineTutorialsPreferences()
{
    auto& instance = sharedTutorialsPreferences();
    // The constructor is private, so make_shared cannot reach it and the pointer is made with new.
    if (!instance)
        instance = std::shared_ptr<NBInlineTutorialsPreferences>(new NBInlineTutorialsPreferences());
    return instance;
}

void NBInlineTutorialsPreferences::resetShared()
{
    // Drops this reference only: whoever took the pointer earlier keeps the old instance with its
    // tips.
    sharedTutorialsPreferences().reset();
}

NBInlineTutorialsPreferences::NBInlineTutorialsPreferences()
{
    loadTutorialData();
}

void NBInlineTutorialsPreferences::loadTutorialData()
{
    auto path = plat::resources::pathForResource("InlineTutorials", "plist");
    if (!path) {
        plat::log::error("inline tips: \"InlineTutorials.plist\" is missing; no tip can show");
        return;
    }
    auto list = plat::PropertyList::readFile(*path);
    // The pointer leads into list, which therefore has to live until the loop below is done.
    const auto* tips = list ? list->asDictionary() : nullptr;
    if (!tips) {
        plat::log::error("inline tips: \"InlineTutorials.plist\" is not a dictionary of tips; no tip can show");
        return;
    }
    // A bad entry is logged and passed over, and the remaining tips still load.
    for (const auto& [identifier, entry] : *tips) {
        if (const auto* dictionary = entry.asDictionary())
            m_inlineTutorials.emplace(identifier, NBInlineTutorial(*dictionary));
        else
            plat::log::error("inline tips: the entry \"" + identifier + "\" of \"InlineTutorials.plist\" is not a tip; it cannot show");
    }
}

std::optional<NBInlineTutorial> NBInlineTutorialsPreferences::tip(const char* key) const
{
    auto found = m_inlineTutorials.find(key);
    // Hands out a copy, so the caller's tip does not depend on this instance staying alive.
    return found == m_inlineTutorials.end() ? std::nullopt : std::optional(found->second);
}

bool NBInlineTutorialsPreferences::hasViewedLocationBarTip() const { return plat::UserDefaults::standard()->boolForKey(LocationBarTipKey); }
bool NBInlineTutorialsPreferences::hasViewedHourlyDetailsTip() const { return plat::UserDefaults::standard()->boolForKey(HourlyDetailsTipKey); }
bool NBInlineTutorialsPreferences::hasViewedDailyForecastTip() const { return plat::UserDefaults::standard()->boolForKey(DailyForecastTipKey); }
bool NBInlineTutorialsPreferences::hasViewedPrecipioTip() const { return plat::UserDefaults::standard()->boolForKey(PrecipioTipKey); }

// Does not look at the flag first: the count grows on each call, so a caller asks the matching
// hasViewed method before.
void NBInlineTutorialsPreferences::setHasViewed(const char* key)
{
    plat::UserDefaults::standard()->setBool(key, true);
    completedTip();
}

void NBInlineTutorialsPreferences::setHasViewedLocationBarTip() { setHasViewed(LocationBarTipKey); }
void NBInlineTutorialsPreferences::setHasViewedHourlyDetailsTip() { setHasViewed(HourlyDetailsTipKey); }
void NBInlineTutorialsPreferences::setHasViewedDailyForecastTip() { setHasViewed(DailyForecastTipKey); }
void NBInlineTutorialsPreferences::setHasViewedPrecipioTip() { setHasViewed(PrecipioTipKey); }

void NBInlineTutorialsPreferences::completedTip()
{
    // With no usable count in the store this writes 1, because the getter then gives 0.
    plat::UserDefaults::standard()->setInteger(NumberOfCompletedTipsKey, numberOfCompletedTips() + 1);
}

std::int64_t NBInlineTutorialsPreferences::numberOfCompletedTips() const
{
    // A count written by anything else than this class (a hand-edited store) is no count.
    auto stored = plat::UserDefaults::standard()->objectForKey(NumberOfCompletedTipsKey);
    const std::int64_t* count = stored ? stored->asInteger() : nullptr;
    return count ? *count : 0;
}

void NBInlineTutorialsPreferences::enableTips(bool enabled)
{
    auto store = plat::UserDefaults::standard();
    for (const char* key : { LocationBarTipKey, HourlyDetailsTipKey, DailyForecastTipKey, PrecipioTipKey })
        store->setBool(key, !enabled);
    // Written outright rather than through completedTip, which would add to whatever count is
    // stored.
    store->setInteger(NumberOfCompletedTipsKey, enabled ? 0 : TotalNumberOfTips);
}
