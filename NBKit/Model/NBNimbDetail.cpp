/*
 * Implements hashing, archiving and a log text for the detail record that a location carries as
 * its `details`. The four methods walk the same 22 fields in the same order, so a new field needs
 * a line in each of them. They pass the values to shared helpers and do not interpret or validate
 * them.
 */
#include "NBKit/Model/NBNimbDetail.h"

#include "NBKit/Model/NBRecordArchiving.h"

// Equality of this type has to take in each field added here; if it ignored one, two equal records
// could get different hashes and be missed in a hash-based container. Leaving a field out of the
// hash would be harmless by comparison, costing only more collisions.
std::size_t NBNimbDetail::hash() const
{
    NBHasher hasher;
    hasher.add(m_key);
    hasher.add(m_canonicalLocationKey);
    hasher.add(m_canonicalPostalCode);
    hasher.add(m_stationCode);
    hasher.add(m_bandMap);
    hasher.add(m_climo);
    hasher.add(m_localRadar);
    hasher.add(m_mediaRegion);
    hasher.add(m_metar);
    hasher.add(m_nxMetro);
    hasher.add(m_nxState);
    hasher.add(m_primaryWarningCountyCode);
    hasher.add(m_primaryWarningZoneCode);
    hasher.add(m_satellite);
    hasher.add(m_synoptic);
    hasher.add(m_marineStation);
    hasher.add(m_videoCode);
    hasher.add(m_marineStationGmtOffset);
    hasher.add(m_population);
    hasher.add(m_stationGmtOffset);
    hasher.add(m_dma);
    hasher.add(m_sources);
    return hasher.value();
}

// Each string names its value within the archive and forms part of the stored format. Member names
// can change freely, but changing a string here means that `decode` no longer finds the value in
// archives written earlier.
void NBNimbDetail::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "key", m_key);
    nb_encodeField(archiver, "canonicalLocationKey", m_canonicalLocationKey);
    nb_encodeField(archiver, "canonicalPostalCode", m_canonicalPostalCode);
    nb_encodeField(archiver, "stationCode", m_stationCode);
    nb_encodeField(archiver, "bandMap", m_bandMap);
    nb_encodeField(archiver, "climo", m_climo);
    nb_encodeField(archiver, "localRadar", m_localRadar);
    nb_encodeField(archiver, "mediaRegion", m_mediaRegion);
    nb_encodeField(archiver, "metar", m_metar);
    nb_encodeField(archiver, "nxMetro", m_nxMetro);
    nb_encodeField(archiver, "nxState", m_nxState);
    nb_encodeField(archiver, "primaryWarningCountyCode", m_primaryWarningCountyCode);
    nb_encodeField(archiver, "primaryWarningZoneCode", m_primaryWarningZoneCode);
    nb_encodeField(archiver, "satellite", m_satellite);
    nb_encodeField(archiver, "synoptic", m_synoptic);
    nb_encodeField(archiver, "marineStation", m_marineStation);
    nb_encodeField(archiver, "videoCode", m_videoCode);
    // The marine station's offset and the station's offset below are separate values under similar
    // names. Exchanging the two strings here but not in `decode` would swap the offsets on reading
    // without a compile error if their types match.
    nb_encodeField(archiver, "marineStationGmtOffset", m_marineStationGmtOffset);
    nb_encodeField(archiver, "population", m_population);
    nb_encodeField(archiver, "stationGmtOffset", m_stationGmtOffset);
    nb_encodeField(archiver, "dma", m_dma);
    nb_encodeField(archiver, "sources", m_sources);
}

// Builds a default record and fills its members directly, without going through setters. The names
// repeat those in `encode` and nothing but care keeps the two lists equal, since the compiler
// cannot compare the strings.
NBNimbDetail NBNimbDetail::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBNimbDetail record;
    nb_decodeField(unarchiver, "key", record.m_key);
    // This value is what `NBLocation::canonicalLocationKey` hands out, so a wrong name here would
    // affect a restored location as well as its details.
    nb_decodeField(unarchiver, "canonicalLocationKey", record.m_canonicalLocationKey);
    nb_decodeField(unarchiver, "canonicalPostalCode", record.m_canonicalPostalCode);
    nb_decodeField(unarchiver, "stationCode", record.m_stationCode);
    nb_decodeField(unarchiver, "bandMap", record.m_bandMap);
    nb_decodeField(unarchiver, "climo", record.m_climo);
    nb_decodeField(unarchiver, "localRadar", record.m_localRadar);
    nb_decodeField(unarchiver, "mediaRegion", record.m_mediaRegion);
    nb_decodeField(unarchiver, "metar", record.m_metar);
    nb_decodeField(unarchiver, "nxMetro", record.m_nxMetro);
    nb_decodeField(unarchiver, "nxState", record.m_nxState);
    nb_decodeField(unarchiver, "primaryWarningCountyCode", record.m_primaryWarningCountyCode);
    nb_decodeField(unarchiver, "primaryWarningZoneCode", record.m_primaryWarningZoneCode);
    nb_decodeField(unarchiver, "satellite", record.m_satellite);
    nb_decodeField(unarchiver, "synoptic", record.m_synoptic);
    nb_decodeField(unarchiver, "marineStation", record.m_marineStation);
    nb_decodeField(unarchiver, "videoCode", record.m_videoCode);
    nb_decodeField(unarchiver, "marineStationGmtOffset", record.m_marineStationGmtOffset);
    nb_decodeField(unarchiver, "population", record.m_population);
    nb_decodeField(unarchiver, "stationGmtOffset", record.m_stationGmtOffset);
    nb_decodeField(unarchiver, "dma", record.m_dma);
    // The sources come last in `encode` too. The lookup goes by name, so the matching order serves
    // mainly to make the lists easy to compare.
    nb_decodeField(unarchiver, "sources", record.m_sources);
    return record;
}

// Goes through `nb_describe` for each value, so fields of different types can be joined into one
// string. The leading `std::string` is needed because the chain of `+` has to begin with a string
// object and not a bare literal. The labels are for people reading a log and are independent of
// the archive names, so they can be reworded without touching stored data.
std::string NBNimbDetail::description() const
{
    return std::string("<NBNimbDetail: key: ")
        + nb_describe(m_key)
        + "; canonicalLocationKey: "
        + nb_describe(m_canonicalLocationKey)
        + "; canonicalPostalCode: "
        + nb_describe(m_canonicalPostalCode)
        + "; stationCode: "
        + nb_describe(m_stationCode)
        + "; bandMap: "
        + nb_describe(m_bandMap)
        + "; climo: "
        + nb_describe(m_climo)
        + "; localRadar: "
        + nb_describe(m_localRadar)
        + "; mediaRegion: "
        + nb_describe(m_mediaRegion)
        + "; metar: "
        + nb_describe(m_metar)
        + "; nxMetro: "
        + nb_describe(m_nxMetro)
        + "; nxState: "
        + nb_describe(m_nxState)
        + "; primaryWarningCountyCode: "
        + nb_describe(m_primaryWarningCountyCode)
        + "; primaryWarningZoneCode: "
        + nb_describe(m_primaryWarningZoneCode)
        + "; satellite: "
        + nb_describe(m_satellite)
        + "; synoptic: "
        + nb_describe(m_synoptic)
        + "; marineStation: "
        + nb_describe(m_marineStation)
        + "; videoCode: "
        + nb_describe(m_videoCode)
        + "; marineStationGmtOffset: "
        + nb_describe(m_marineStationGmtOffset)
        + "; population: "
        + nb_describe(m_population)
        + "; stationGmtOffset: "
        + nb_describe(m_stationGmtOffset)
        + "; dma: "
        + nb_describe(m_dma)
        + "; sources: "
        + nb_describe(m_sources)
        + ";>";
}
