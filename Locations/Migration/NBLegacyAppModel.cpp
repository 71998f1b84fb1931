/*
 * Rebuilds the saved-cities model from an opened legacy archive and renders it as text for the
 * log. decode checks the class name, then copies the values out of the decoder in sequence; a
 * refusal returns no model at all, not a half-filled one.
 */
#include "Locations/Migration/NBLegacyAppModel.h"

#include "Locations/Migration/NBLegacyValueDescription.h"
#include "Platform/Foundation/LegacyKeyedArchive.h"

std::optional<NBLegacyAppModel> NBLegacyAppModel::decode(plat::LegacyKeyedArchive& decoder)
{
    if (decoder.className() != ArchivedClassName)
        return std::nullopt;
    NBLegacyAppModel model;

    const plat::PropertyList* locations = decoder.decodeNextValue();
    // Nil or a missing value leaves m_locations unset and decoding goes on, while an archived
    // empty list gives a present but empty array.
    if (locations && !locations->isNull()) {
        if (!locations->isArray())
            return std::nullopt;
        model.m_locations = *locations->asArray();
    }

    if (const plat::PropertyList* gps = decoder.decodeObject(CurrentGPSLocationKey); gps && gps->isArray())
        model.m_currentGPSLocation = *gps->asArray();

    if (const plat::PropertyList* preferences = decoder.decodeNextValue(); preferences && preferences->isDictionary())
        model.m_preferences = *preferences->asDictionary();

    return model;
}

std::string NBLegacyAppModel::description() const
{
    std::optional<plat::PropertyList> locations;
    if (m_locations)
        locations = plat::PropertyList(*m_locations);
    return "locations : " + nb_legacyDescription(locations ? &*locations : nullptr);
}
