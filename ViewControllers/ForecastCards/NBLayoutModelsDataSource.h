#pragma once

#include <memory>

class NBDailyForecastViewControllerLayoutModel;
class NBHourlyForecastViewControllerLayoutModel;
class NBLandingScreenViewControllerLayoutModel;
class NBUserPreferences;
class NBWeatherBubblesViewControllerLayoutModel;

/// The one holder of the card settings every location page shares: the bubbles shown, the daily
/// card's day count and selector, the hourly card's view, and the landing card's memory-only
/// model. Cards read the held model when placed and hand a changed one back when their page saves
/// its layout; the last model handed in wins.
///
/// The stored parts live in the user preferences, read once when the holder is made and written
/// through the preferences' setters, which write only what changed. What is read is repaired
/// first: unknown and repeated bubble kinds are dropped, the day count is held to 1...25 and the
/// extremes choice to 0...2, and a value stored with the wrong type reads as its default. The
/// hourly card's selected hour and its extremes choice are never written here (the hourly card
/// writes the choice itself).
///
/// Main thread only; making the shared instance is safe from any thread.
class NBLayoutModelsDataSource {
public:
    /// The process's instance over the shared preferences, made on first use.
    static std::shared_ptr<NBLayoutModelsDataSource> sharedDataSource();
    /// Forgets the shared instance (tests; the next call reads the preferences afresh).
    static void resetShared();
    /// An instance over other preferences (tests).
    static std::shared_ptr<NBLayoutModelsDataSource> createWithPreferences(std::shared_ptr<NBUserPreferences> preferences);

    /// The held models themselves, shared by every page until the next persist call.
    const std::shared_ptr<const NBWeatherBubblesViewControllerLayoutModel>& weatherBubblesViewControllerLayoutModel() const
    {
        return m_weatherBubbles;
    }
    const std::shared_ptr<const NBDailyForecastViewControllerLayoutModel>& dailyForecastViewControllerLayoutModel() const
    {
        return m_daily;
    }
    const std::shared_ptr<const NBHourlyForecastViewControllerLayoutModel>& hourlyForecastViewControllerLayoutModel() const
    {
        return m_hourly;
    }
    /// None until a landing card hands one in.
    const std::shared_ptr<const NBLandingScreenViewControllerLayoutModel>& landingScreenViewControllerLayoutModel() const
    {
        return m_landing;
    }

    /// Keeps the model and stores its bubble kinds in order.
    void persistWeatherBubblesViewControllerLayoutModel(std::shared_ptr<const NBWeatherBubblesViewControllerLayoutModel> model);
    /// Keeps the model and stores the selector flag and the day count.
    void persistDailyForecastViewControllerLayoutModel(std::shared_ptr<const NBDailyForecastViewControllerLayoutModel> model);
    /// Keeps the model and stores whether the detailed view is shown.
    void persistHourlyForecastViewControllerLayoutModel(std::shared_ptr<const NBHourlyForecastViewControllerLayoutModel> model);
    /// Keeps the model in memory.
    void persistLandingScreenViewControllerLayoutModel(std::shared_ptr<const NBLandingScreenViewControllerLayoutModel> model);

private:
    explicit NBLayoutModelsDataSource(std::shared_ptr<NBUserPreferences> preferences);
    void load();

    std::shared_ptr<NBUserPreferences> m_preferences;
    std::shared_ptr<const NBWeatherBubblesViewControllerLayoutModel> m_weatherBubbles;
    std::shared_ptr<const NBDailyForecastViewControllerLayoutModel> m_daily;
    std::shared_ptr<const NBHourlyForecastViewControllerLayoutModel> m_hourly;
    std::shared_ptr<const NBLandingScreenViewControllerLayoutModel> m_landing;
};
