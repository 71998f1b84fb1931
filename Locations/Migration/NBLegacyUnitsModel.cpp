/*
 * Turns the unkeyed values of the legacy units archive into a model and prints that model for the
 * log. Nothing labels the values, so the order of the reads in decode alone decides which field
 * gets which value.
 */
#include "Locations/Migration/NBLegacyUnitsModel.h"

#include "Locations/Migration/NBLegacyValueDescription.h"
#include "Platform/Foundation/LegacyKeyedArchive.h"

namespace {

std::optional<plat::PropertyList> nextValue(plat::LegacyKeyedArchive& decoder)
{
    const plat::PropertyList* value = decoder.decodeNextValue();
    if (!value || value->isNull())
        return std::nullopt;
    return *value;
}

// The result points into the optional passed in, so it may be used only while that optional lives.
const plat::PropertyList* pointer(const std::optional<plat::PropertyList>& value)
{
    return value ? &*value : nullptr;
}

}

std::optional<NBLegacyUnitsModel> NBLegacyUnitsModel::decode(plat::LegacyKeyedArchive& decoder)
{
    if (decoder.className() != ArchivedClassName)
        return std::nullopt;
    NBLegacyUnitsModel model;
    model.m_metric = nextValue(decoder);
    model.m_wind = nextValue(decoder);
    model.m_pressure = nextValue(decoder);
    model.m_precipitation = nextValue(decoder);
    // These two reads discard their results but must stay: without them m_windDirection would
    // receive the fifth value instead of the seventh.
    nextValue(decoder);
    nextValue(decoder);
    model.m_windDirection = nextValue(decoder);
    return model;
}

std::string NBLegacyUnitsModel::description() const
{
    return "metric = " + nb_legacyDescription(pointer(m_metric))
        + ", wind = " + nb_legacyDescription(pointer(m_wind))
        + ", pressure = " + nb_legacyDescription(pointer(m_pressure))
        + ", precipitation = " + nb_legacyDescription(pointer(m_precipitation))
        + ", windDirection = " + nb_legacyDescription(pointer(m_windDirection));
}
