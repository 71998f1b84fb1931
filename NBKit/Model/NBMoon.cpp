/*
 * Holds the moon data of one day, compares, hashes and archives it, and maps the service's phase
 * code to a number and a localized name. One table drives both mappings: `phase` finds the row and
 * `localizedPhase` uses that row's string key.
 */
#include "NBKit/Model/NBMoon.h"

#include "NBKit/Model/NBRecordArchiving.h"
#include "Platform/Foundation/Resources.h"

// Compares the members declared in this class only. `hash` has to stay within these six fields, or
// equal moons could hash differently.
bool NBMoon::operator==(const NBMoon& other) const
{
    return m_rise == other.m_rise
        && m_epochRise == other.m_epochRise
        && m_set == other.m_set
        && m_epochSet == other.m_epochSet
        && m_phaseCode == other.m_phaseCode
        && m_age == other.m_age;
}

std::size_t NBMoon::hash() const
{
    NBHasher hasher;
    hasher.add(m_rise);
    hasher.add(m_epochRise);
    hasher.add(m_set);
    hasher.add(m_epochSet);
    hasher.add(m_phaseCode);
    hasher.add(m_age);
    return hasher.value();
}

// The names must stay in step with those in `decode`.
void NBMoon::encode(plat::KeyedArchiver& archiver) const
{
    nb_encodeField(archiver, "rise", m_rise);
    nb_encodeField(archiver, "epochRise", m_epochRise);
    nb_encodeField(archiver, "set", m_set);
    nb_encodeField(archiver, "epochSet", m_epochSet);
    nb_encodeField(archiver, "phaseCode", m_phaseCode);
    nb_encodeField(archiver, "age", m_age);
}

NBMoon NBMoon::decode(const plat::KeyedUnarchiver& unarchiver)
{
    NBMoon record;
    nb_decodeField(unarchiver, "rise", record.m_rise);
    nb_decodeField(unarchiver, "epochRise", record.m_epochRise);
    nb_decodeField(unarchiver, "set", record.m_set);
    nb_decodeField(unarchiver, "epochSet", record.m_epochSet);
    nb_decodeField(unarchiver, "phaseCode", record.m_phaseCode);
    nb_decodeField(unarchiver, "age", record.m_age);
    return record;
}

namespace {

struct Phase {
    const char* code;
    const char* localizationKey;
};

// A row's position is the phase number that `phase` returns, so reordering rows changes the
// meaning of the numbers for callers.
constexpr Phase Phases[] = {
    { "WaningGibbous", "WaningGibbous_Abbr14" },
    { "Last", "Last" },
    { "WaningCrescent", "WaningCrescent_Abbr14" },
    { "New", "NewMoon" },
    { "WaxingCrescent", "WaxingCrescent_Abbr14" },
    { "First", "First_Moon" },
    { "WaxingGibbous", "WaxingGibbous_Abbr14" },
    { "Full", "Full" },
};

}

// The match is exact and case-sensitive: "New" gives 3, "new" gives -1, as does an absent code.
int NBMoon::phase() const
{
    if (!m_phaseCode)
        return -1;
    // The bound equals the number of table rows and has to change with it.
    for (int i = 0; i < 8; ++i) {
        if (*m_phaseCode == Phases[i].code)
            return i;
    }
    return -1;
}

// The negative result must be handled before indexing the table. "New" leads to row 3 and the
// string key "NewMoon"; an absent code stays absent.
std::optional<std::string> NBMoon::localizedPhase() const
{
    const int number = phase();
    if (number < 0)
        return m_phaseCode;
    return plat::resources::localizedString(Phases[number].localizationKey);
}
