#pragma once

#include "NBKit/Cache/NBGenericArchiveDAO.h"

/// The result store of hourly forecasts, by location key and number of hours.
class NBHourlyForecastDAO : public NBGenericArchiveDAO {
public:
    static constexpr const char* KeyPrefix = "com.nimbrix.HourlyForecast";

    using NBGenericArchiveDAO::NBGenericArchiveDAO;

    std::string generateKeyForId(const std::string& id) const override { return std::string(KeyPrefix) + "." + id; }
};
