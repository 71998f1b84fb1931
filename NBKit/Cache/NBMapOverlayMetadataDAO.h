#pragma once

#include "NBKit/Cache/NBGenericArchiveDAO.h"

/// The result store of map-overlay metadata, by overlay type (nothing fills it: that metadata is always fetched fresh).
class NBMapOverlayMetadataDAO : public NBGenericArchiveDAO {
public:
    static constexpr const char* KeyPrefix = "com.nimbrix.MapOverlayMetadata";

    using NBGenericArchiveDAO::NBGenericArchiveDAO;

    std::string generateKeyForId(const std::string& id) const override { return std::string(KeyPrefix) + "." + id; }
};
