/*
 * Hashes, archives and describes a geographic position. The four bodies name the same three
 * fields, so a new field has to be added to each of them.
 */
#include "NBKit/Model/NBGeoPosition.h"

#include "NBKit/Model/NBRecordArchiving.h"

std::size_t NBGeoPosition::hash() const
{
    NBHasher hasher;
    hasher.add(m_latitude);
    hasher.add(m_longitude);
    // Elevation is an optional measurement record, not a number, so the hasher has to handle the
    // nested type too.
    hasher.add(m_elevation);
    return hasher.value();
}

void NBGeoPosition::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "latitude", m_latitude);
    nb_encodeField(archiver, "longitude", m_longitude);
    nb_encodeField(archiver, "elevation", m_elevation);
}

NBGeoPosition NBGeoPosition::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBGeoPosition record;
    nb_decodeField(unarchiver, "latitude", record.m_latitude);
    nb_decodeField(unarchiver, "longitude", record.m_longitude);
    nb_decodeField(unarchiver, "elevation", record.m_elevation);
    return record;
}

std::string NBGeoPosition::description() const
{
    // Starts from a std::string so that the following + operators join text; two bare literals
    // can't be added.
    return std::string("<NBGeoPosition: latitude: ")
        + nb_describe(m_latitude)
        + "; longitude: "
        + nb_describe(m_longitude)
        + "; elevation: "
        + nb_describe(m_elevation)
        + ";>";
}
