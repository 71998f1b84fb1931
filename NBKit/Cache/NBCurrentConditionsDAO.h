#pragma once

#include "NBKit/Cache/NBGenericArchiveDAO.h"

/// The result store of current conditions, by location key ("_historical" appended for the past 24 hours).
class NBCurrentConditionsDAO : public NBGenericArchiveDAO {
public:
    static constexpr const char* KeyPrefix = "com.nimbrix.CurrentConditions";

    using NBGenericArchiveDAO::NBGenericArchiveDAO;

    std::string generateKeyForId(const std::string& id) const override { return std::string(KeyPrefix) + "." + id; }
};
