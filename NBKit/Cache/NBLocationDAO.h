#pragma once

#include "NBKit/Cache/NBGenericArchiveDAO.h"

/// The result store of locations, by location key, coordinate text, or search text and query type.
class NBLocationDAO : public NBGenericArchiveDAO {
public:
    static constexpr const char* KeyPrefix = "com.nimbrix.Location";

    using NBGenericArchiveDAO::NBGenericArchiveDAO;

    std::string generateKeyForId(const std::string& id) const override { return std::string(KeyPrefix) + "." + id; }
};
