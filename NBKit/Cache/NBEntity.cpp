/*
 * Turns archived property lists back into typed entities through a process-wide registry of
 * decoders, keyed by class name. Registration takes the registry's lock exclusively and lookups
 * share it. Decoding picks the class from the record's tag or the caller's hint, then runs the
 * matching decoder after the lock is released.
 */
#include "NBKit/Cache/NBEntity.h"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace {

struct Decoders {
    std::function<std::optional<NBEntity>(const plat::PropertyList&)> single;
    std::function<NBEntity(const plat::PropertyList::Array&)> array;
};

std::shared_mutex& registryMutex()
{
    static std::shared_mutex mutex;
    return mutex;
}

std::map<std::string, Decoders, std::less<>>& registry()
{
    static std::map<std::string, Decoders, std::less<>> decoders;
    return decoders;
}

const Decoders* decodersFor(std::string_view className)
{
    std::shared_lock lock(registryMutex());
    auto it = registry().find(className);
    // A std::map keeps its nodes in place on insertion and nothing here erases one, so the pointer
    // stays valid after the lock is gone.
    return it == registry().end() ? nullptr : &it->second;
}

}

void NBEntity::registerDecoders(const std::string& className, SingleDecoder single, ArrayDecoder array)
{
    std::unique_lock lock(registryMutex());
    // The first registration of a name wins; a later one changes nothing.
    registry().try_emplace(className, Decoders { std::move(single), std::move(array) });
}

bool NBEntity::operator==(const NBEntity& other) const
{
    if (!m_holder || !other.m_holder)
        return !m_holder && !other.m_holder;
    // The pointer test comes first: copies are equal even when their record type has no equality
    // of its own.
    return m_holder == other.m_holder || m_holder->equals(*other.m_holder);
}

plat::PropertyList NBEntity::archive() const
{
    return m_holder ? m_holder->archive() : plat::PropertyList();
}

std::optional<NBEntity> NBEntity::unarchive(const plat::PropertyList& value, std::string_view elementClass)
{
    if (auto* array = value.asArray()) {
        std::string className(elementClass);
        // Without a hint the first element's tag names the class for the whole array. An empty
        // array has no element to ask, so it needs the hint.
        if (className.empty() && !array->empty()) {
            if (auto* tag = (*array)[0].find(plat::ArchiveClassKey); tag && tag->asString())
                className = *tag->asString();
        }
        // Entries map to one decoder that stays registered for the process: safe to call unlocked.
        auto* decoders = decodersFor(className);
        if (!decoders)
            return std::nullopt;
        return decoders->array(*array);
    }
    auto* tag = value.find(plat::ArchiveClassKey);
    if (!tag || !tag->asString())
        return std::nullopt;
    auto* decoders = decodersFor(*tag->asString());
    if (!decoders)
        return std::nullopt;
    return decoders->single(value);
}
