#pragma once

#include "NBKit/Model/NBLocation.h"
#include "NBKit/Refresh/NBRefreshable.h"
#include "UIToolkit/NBSky.h"

#include <functional>
#include <memory>
#include <optional>

class NBCurrentConditions;
class NBCurrentConditionsService;
class NBDailyForecastService;
class NBServiceQueue;
class NBTimeOfDayData;

/// Loads what the weather scene shows for one location: the present conditions and the
/// day-and-night model of a 25-day daily forecast. Like every screen it offers the stored answers
/// at once and the fresh ones when they arrive, so one update may call its block twice.
///
/// Each update replaces the service queue and cancels the one before, so at most one fetch per
/// loader is in flight and a superseded update never delivers its fresh answers. Main thread only.
class NBAnimationDataController : public std::enable_shared_from_this<NBAnimationDataController> {
public:
    static constexpr int ForecastDays = 25;

    /// Conditions and model, either may be none.
    using CompletionHandler = std::function<void(const NBCurrentConditions*, const NBTimeOfDayData*)>;
    /// Told once per update, after the fresh delivery, how the fetch went.
    using FinishedHandler = std::function<void(NBRefreshStatus)>;

    static std::shared_ptr<NBAnimationDataController> create(std::optional<NBLocation> location);

    /// Whether the scene shows the location's day sky, by its stored 25-day forecast whatever its
    /// age (nothing is asked of the network); day where none is stored, as the scene's first sky
    /// is. The side menu's panel takes the day's or the night's colour by it.
    static bool storedIsDay(const std::optional<NBLocation>& location);
    /// The sky the texts over the location's page lie on, by the stored answers the scene shows:
    /// where a stored forecast says it is day, the day sky as bright as the scene draws it for the
    /// stored present weather (`NBSkyBrightness`); else the night's, which
    /// is also the sky not known yet (nothing stored, or a location without a key): texts in the
    /// night's colours read on any sky, on their halos.
    static NBSky storedSky(const std::optional<NBLocation>& location);

    /// Stored answers (both present) go to `completion` before this returns; the fresh ones (a
    /// failed service's stored answer standing in) when both services have finished, then
    /// `finished` hears the outcome. A location without a key fetches nothing and delivers a model
    /// without dates.
    void updateAnimationData(CompletionHandler completion, FinishedHandler finished = {});
    /// Cancels the fetch in flight; its fresh answers are never delivered.
    void cancel();

    const std::optional<NBLocation>& location() const { return m_location; }
    /// The model of the latest fresh answer (never of stored answers alone).
    const std::shared_ptr<const NBTimeOfDayData>& animationData() const { return m_animationData; }
    const std::shared_ptr<NBServiceQueue>& serviceQueue() const { return m_serviceQueue; }

private:
    explicit NBAnimationDataController(std::optional<NBLocation> location) : m_location(std::move(location)) { }

    std::optional<NBLocation> m_location;
    std::shared_ptr<NBServiceQueue> m_serviceQueue;
    std::shared_ptr<const NBTimeOfDayData> m_animationData;
};
