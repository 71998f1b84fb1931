/*
 * Hashes, archives, restores and describes a data source by passing its two strings through the
 * shared field helpers.
 */
#include "NBKit/Model/NBSource.h"

#include "NBKit/Model/NBRecordArchiving.h"

// Folds the same two fields that the defaulted equality compares, so equal sources hash alike.
std::size_t NBSource::hash() const
{
    NBHasher hasher;
    hasher.add(m_dataType);
    hasher.add(m_sourceName);
    return hasher.value();
}

void NBSource::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "dataType", m_dataType);
    nb_encodeField(archiver, "sourceName", m_sourceName);
}

// The keys must match those in encode.
NBSource NBSource::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBSource record;
    nb_decodeField(unarchiver, "dataType", record.m_dataType);
    nb_decodeField(unarchiver, "sourceName", record.m_sourceName);
    return record;
}

std::string NBSource::description() const
{
    return std::string("<NBSource: dataType: ")
        + nb_describe(m_dataType)
        + "; sourceName: "
        + nb_describe(m_sourceName)
        + ";>";
}
