#pragma once

#include "NBKit/Refresh/NBRefreshableHelperDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class NBCurrentConditions;
class NBHourlyForecast;
class NBHourlyForecastHours;
namespace plat {
class DispatchQueue;
}

/// Turns the hourly card's two service answers into an installed hour list. The merge runs on a
/// work queue; the result is handed to the main queue, where only the newest merge submitted so
/// far may install: a stored-answer pass that finishes after the fresh pass is dropped.
///
/// Main thread: `inputsFromServices`, `merge` and the install callback.
class NBHourlyForecastHoursLoader : public std::enable_shared_from_this<NBHourlyForecastHoursLoader> {
public:
    /// The two lists a merge joins; null means "no hours from this service".
    struct Inputs {
        std::shared_ptr<const std::vector<NBCurrentConditions>> observed;
        std::shared_ptr<const std::vector<NBHourlyForecast>> forecast;
    };
    using Install = std::function<void(const NBHourlyForecastHours&)>;

    static std::shared_ptr<NBHourlyForecastHoursLoader> create(std::shared_ptr<plat::DispatchQueue> workQueue = nullptr);

    /// Each service is judged by its own outcome: a finished one gives its answer (or its stored
    /// answer when it has none); a failed one gives its stored answer, or else what `shown`
    /// holds for it, so one failing service never empties the hours of the other.
    static Inputs inputsFromServices(const NBServiceList& services, const Inputs& shown);

    /// Merges on the work queue and calls `install` on the main queue, unless a later merge has
    /// installed first. The loader is held until the merge has run.
    void merge(Inputs inputs, Install install);

    /// The inputs of the merge installed last.
    const Inputs& installedInputs() const { return m_installedInputs; }

private:
    explicit NBHourlyForecastHoursLoader(std::shared_ptr<plat::DispatchQueue> workQueue);

    std::shared_ptr<plat::DispatchQueue> m_workQueue;
    std::uint64_t m_submitted { 0 };
    std::uint64_t m_installed { 0 };
    Inputs m_installedInputs;
};
