#pragma once

#include "NBKit/Cache/NBGenericArchiveDAO.h"

/// The result store of alerts of a location key.
class NBAlertDAO : public NBGenericArchiveDAO {
public:
    static constexpr const char* KeyPrefix = "com.nimbrix.Alert";

    using NBGenericArchiveDAO::NBGenericArchiveDAO;

    std::string generateKeyForId(const std::string& id) const override { return std::string(KeyPrefix) + "." + id; }
};
