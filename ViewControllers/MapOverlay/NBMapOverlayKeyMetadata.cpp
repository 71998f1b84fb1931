/*
 * Turns legend dictionaries from a property list into plain value structs. Both factories read
 * through two small lookups that treat a missing key and a value of the wrong kind alike, so a
 * malformed entry leaves its field at the default instead of failing. A legend passes its nested
 * scales to the description factory one by one and keeps their order.
 */
#include "ViewControllers/MapOverlay/NBMapOverlayKeyMetadata.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Resources.h"

namespace {

// The pointer leads into the dictionary's own entries, so use it while that dictionary lives
// unchanged.
const plat::PropertyList* keyMetadataValue(const plat::PropertyList& dictionary, const char* key)
{
    auto* entries = dictionary.asDictionary();
    if (!entries)
        return nullptr;
    auto it = entries->find(key);
    return it == entries->end() ? nullptr : &it->second;
}

// An empty text returns before the lookup, so it is not used as a localization key.
std::string keyMetadataLocalizedString(const plat::PropertyList& dictionary, const char* key)
{
    auto* value = keyMetadataValue(dictionary, key);
    auto* text = value ? value->asString() : nullptr;
    if (!text || text->empty())
        return {};
    return plat::resources::localizedString(*text);
}

}

NBMapOverlayKeyDescription NBMapOverlayKeyDescription::fromDictionary(const plat::PropertyList& dictionary)
{
    NBMapOverlayKeyDescription description;
    if (auto* value = keyMetadataValue(dictionary, "imageName"); value && value->asString())
        description.imageName = *value->asString();
    description.title = keyMetadataLocalizedString(dictionary, "title");
    return description;
}

NBMapOverlayKeyMetadata NBMapOverlayKeyMetadata::fromDictionary(const plat::PropertyList& dictionary)
{
    NBMapOverlayKeyMetadata metadata;
    metadata.leftLabelTitle = keyMetadataLocalizedString(dictionary, "leftLabelTitle");
    metadata.middleLabelTitle = keyMetadataLocalizedString(dictionary, "middleLabelTitle");
    metadata.rightLabelTitle = keyMetadataLocalizedString(dictionary, "rightLabelTitle");
    // A missing or non-numeric offset leaves the struct's 0.
    if (auto* offset = keyMetadataValue(dictionary, "middleLabelOffset"); offset && offset->isNumber())
        metadata.middleLabelOffset = static_cast<float>(offset->doubleValue());
    if (auto* list = keyMetadataValue(dictionary, "keyDescriptions"); list && list->asArray()) {
        for (auto& entry : *list->asArray()) {
            if (entry.isDictionary())
                metadata.keyDescriptions.push_back(NBMapOverlayKeyDescription::fromDictionary(entry));
        }
    }
    return metadata;
}
