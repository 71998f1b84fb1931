#include "NBKit/Cache/NBEntityIdList.h"

#include "Platform/Foundation/BinaryPropertyListWriter.h"

#include <span>

NBEntityIdList::NBEntityIdList(const plat::PropertyList::Array* stored)
{
    if (!stored)
        return;
    for (auto& element : *stored) {
        if (auto* id = element.asString())
            add(*id);
    }
}

void NBEntityIdList::prefetch(const std::string& id) const
{
    std::lock_guard lock(m_mutex);
    m_positions.prefetch(id);
}

bool NBEntityIdList::add(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    if (m_positions.contains(id))
        return false;
    auto& stored = m_arena->emplace_back(id);
    m_positions.emplace(stored, m_slots.size());
    m_slots.push_back(&stored);
    return true;
}

bool NBEntityIdList::remove(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    auto it = m_positions.find(id);
    if (it == m_positions.end())
        return false;
    m_slots[it->second] = nullptr;
    m_positions.erase(it);
    // Slots stay empty until they outnumber the ids, so that removing every id in turn stays
    // linear.
    if (m_slots.size() > 32 && m_slots.size() > 2 * m_positions.size())
        compact();
    return true;
}

void NBEntityIdList::compact()
{
    // A new arena: archiving that still reads the old one holds it until it is done.
    auto arena = std::make_shared<Arena>();
    std::vector<const std::string*> slots;
    slots.reserve(m_positions.size());
    m_positions.clear();
    for (auto* id : m_slots) {
        if (!id)
            continue;
        auto& stored = arena->emplace_back(*id);
        m_positions.emplace(stored, slots.size());
        slots.push_back(&stored);
    }
    m_arena = std::move(arena);
    m_slots = std::move(slots);
}

std::vector<std::string> NBEntityIdList::ids() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> ids;
    ids.reserve(m_positions.size());
    for (auto* id : m_slots) {
        if (id)
            ids.push_back(*id);
    }
    return ids;
}

std::size_t NBEntityIdList::count() const
{
    std::lock_guard lock(m_mutex);
    return m_positions.size();
}

std::vector<std::uint8_t> NBEntityIdList::archivedData() const
{
    // Runs on the disk writer's thread while stores go on adding ids: under the lock only the
    // pointers are copied. The ids they point to never change, and the arena holding them stays
    // alive for as long as this holds it.
    std::shared_ptr<const Arena> arena;
    std::vector<const std::string*> ids;
    {
        std::lock_guard lock(m_mutex);
        arena = m_arena;
        ids.reserve(m_positions.size());
        for (auto* id : m_slots) {
            if (id)
                ids.push_back(id);
        }
    }
    return plat::BinaryPropertyListWriter::writeStringArray(ids);
}
