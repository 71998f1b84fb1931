#pragma once

#include "NBKit/Cache/NBGenericArchiveDAO.h"

/// The result store of minute forecasts, by coordinate text.
class NBPrecipioForecastDAO : public NBGenericArchiveDAO {
public:
    static constexpr const char* KeyPrefix = "com.nimbrix.PrecipioForecast";

    using NBGenericArchiveDAO::NBGenericArchiveDAO;

    std::string generateKeyForId(const std::string& id) const override { return std::string(KeyPrefix) + "." + id; }
};
