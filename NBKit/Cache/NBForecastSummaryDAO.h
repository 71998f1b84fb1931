#pragma once

#include "NBKit/Cache/NBGenericArchiveDAO.h"

/// The result store of daily forecast summaries, by location key and number of days.
class NBForecastSummaryDAO : public NBGenericArchiveDAO {
public:
    static constexpr const char* KeyPrefix = "com.nimbrix.ForecastSummary";

    using NBGenericArchiveDAO::NBGenericArchiveDAO;

    std::string generateKeyForId(const std::string& id) const override { return std::string(KeyPrefix) + "." + id; }
};
