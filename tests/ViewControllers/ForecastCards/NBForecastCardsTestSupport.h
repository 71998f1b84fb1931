#pragma once

// Helpers several cards' tests share. The cards' test files are compiled in batches, so a helper
// two files need lives here once rather than in each file's anonymous namespace.

#include "NBKit/Cache/NBEntity.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Error.h"
#include "Platform/UI/Label.h"

#include <memory>
#include <string>
#include <vector>

namespace veldrin::test {

inline constexpr double OneHour = 3600;

inline plat::Date at(double secondsSince1970) { return plat::Date::fromTimeIntervalSince1970(secondsSince1970); }

/// What a label shows, styled or plain.
inline std::string labelText(const plat::Label& label)
{
    return label.attributedText() ? label.attributedText()->string() : label.text();
}

/// A finished daily service with the days as its answer.
inline std::shared_ptr<NBNetworkService> answeredDays(std::vector<NBDailyForecast> days)
{
    auto service = NBDailyForecastService::serviceWithLocationKey("K", 25);
    NBForecastSummary summary;
    summary.setDailyForecasts(std::move(days));
    service->setResult(NBEntity::make(summary));
    return service;
}

/// A daily service that could not reach the server.
inline std::shared_ptr<NBNetworkService> failedDays()
{
    auto service = NBDailyForecastService::serviceWithLocationKey("K", 25);
    service->setError(plat::Error::make("NBNetworkService", 2, "cannot connect"));
    return service;
}

}
