/*
 * Copies the fields of a metadata answer into a record through its setters, which filter the frame
 * names and derive the instants; the overlay type stays 0 for the service to fill in.
 */
#include "NBKit/Tiles/NBMapOverlayMetadataParser.h"

#include "NBKit/Model/NBDateFormatterAdditions.h"
#include "NBKit/Model/NBTypesafeExtraction.h"

#include <nlohmann/json.hpp>

std::optional<NBMapOverlayMetadata> NBMapOverlayMetadataParser::parseFromDictionary(const nlohmann::json* dictionary)
{
    NBMapOverlayMetadata metadata;
    // Without this text the record has no valid time, and so no frame instants, but it is still
    // returned.
    if (auto* validTime = nb_stringObjectForKey(dictionary, "validTime"))
        metadata.setTimestamp(nb_dateFromMapOverlayMetadata(*validTime));
    metadata.setBaseUrl(nb_optionalStringForKey(dictionary, "url"));
    metadata.setNumberOfZoomLevels(nb_integerValueForKey(dictionary, "maxLevels"));
    std::vector<std::string> frames;
    if (auto elements = nb_arrayObjectForKey(dictionary, "frames", NBJsonKind::String)) {
        for (auto* element : *elements)
            frames.push_back(element->get<std::string>());
    }
    metadata.setFrameTimeStrings(std::move(frames));
    return metadata;
}
