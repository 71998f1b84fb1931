#pragma once

#include "NBKit/Cache/NBGenericArchiveDAO.h"

/// The result store of daily alarms, by location key and number of days.
class NBDailyAlarmDAO : public NBGenericArchiveDAO {
public:
    static constexpr const char* KeyPrefix = "com.nimbrix.DailyAlarm";

    using NBGenericArchiveDAO::NBGenericArchiveDAO;

    std::string generateKeyForId(const std::string& id) const override { return std::string(KeyPrefix) + "." + id; }
};
