#pragma once

#include "ViewControllers/Onboarding/NBInlineTutorial.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

/// Which inline tips the user has seen and how many, in the standard user-defaults store, and the
/// tips themselves, read once from the property list "InlineTutorials" of the app's resources.
///
/// The flags and the count only grow, except through `enableTips`. A missing or malformed file,
/// or a malformed entry in it, gives no tip for what is missing, with one logged error naming it.
/// One process-wide instance. Main thread only.
class NBInlineTutorialsPreferences {
public:
    static constexpr const char* LocationBarTipKey = "com.nimbrix.inline.tutorials.location.bar.tip";
    static constexpr const char* HourlyDetailsTipKey = "com.nimbrix.inline.tutorials.hourly.details.tip";
    static constexpr const char* DailyForecastTipKey = "com.nimbrix.inline.tutorials.daily.forecast.tip";
    static constexpr const char* PrecipioTipKey = "com.nimbrix.inline.tutorials.precipio.tip";
    static constexpr const char* NumberOfCompletedTipsKey = "com.nimbrix.inline.tutorials.number.of.completed.tips";
    static constexpr int TotalNumberOfTips = 3;

    static std::shared_ptr<NBInlineTutorialsPreferences> sharedInlineTutorialsPreferences();
    /// Forgets the shared instance, so the next one reads the tips again (tests).
    static void resetShared();

    const std::map<std::string, NBInlineTutorial>& inlineTutorials() const { return m_inlineTutorials; }

    std::optional<NBInlineTutorial> locationBarTip() const { return tip(LocationBarTipKey); }
    std::optional<NBInlineTutorial> hourlyDetailsTip() const { return tip(HourlyDetailsTipKey); }
    std::optional<NBInlineTutorial> dailyForecastTip() const { return tip(DailyForecastTipKey); }
    std::optional<NBInlineTutorial> precipioTip() const { return tip(PrecipioTipKey); }

    bool hasViewedLocationBarTip() const;
    bool hasViewedHourlyDetailsTip() const;
    bool hasViewedDailyForecastTip() const;
    bool hasViewedPrecipioTip() const;

    /// Each marks its tip seen and counts it.
    void setHasViewedLocationBarTip();
    void setHasViewedHourlyDetailsTip();
    void setHasViewedDailyForecastTip();
    void setHasViewedPrecipioTip();

    void completedTip();
    /// The stored count; 0 when absent or not a whole number.
    std::int64_t numberOfCompletedTips() const;
    int totalNumberOfTips() const { return TotalNumberOfTips; }

    /// YES: every tip may show again (flags off, count 0). NO: every tip counts as seen (flags
    /// on, count 3).
    void enableTips(bool enabled);

private:
    NBInlineTutorialsPreferences();
    void loadTutorialData();
    std::optional<NBInlineTutorial> tip(const char* key) const;
    void setHasViewed(const char* key);

    std::map<std::string, NBInlineTutorial> m_inlineTutorials;
};
