#pragma once

#include "NBKit/Model/NBJsonParser.h"
#include "NBKit/Tiles/NBMapOverlayMetadata.h"

/// Reads a tile-service metadata answer: "validTime" ("MM/dd/yyyy HH:mm", UTC), "url",
/// "maxLevels" and "frames" (its texts; names that are no "HHMM" time are dropped).
class NBMapOverlayMetadataParser final : public NBJsonParser<NBMapOverlayMetadata> {
public:
    std::optional<NBMapOverlayMetadata> parseFromDictionary(const nlohmann::json* dictionary) override;
};
