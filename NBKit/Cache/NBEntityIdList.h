#pragma once

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Storage/ObjectCache.h"

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

/// A result store's id list: the ids in the order they were first stored, with an index, so that
/// a store adds its id in constant time. It lives in the shared cache's memory tier under the
/// list's key, where every store of the kind finds the same one; each change queues it for the
/// disk writer, which archives it as it is when it gets there.
///
/// On disk it stays what it always was: a binary property list holding a plain array of the ids,
/// byte for byte as `PropertyList::toBinary` writes that array. The list writes those bytes
/// itself, in time linear in the ids, and from a snapshot taken in time linear in the ids'
/// pointers, so a store waits for the writer's archiving only as long as that snapshot takes.
///
/// Safe from any thread.
class NBEntityIdList final : public plat::CacheableObject {
public:
    /// The list of a stored array; an id stored twice counts once, where it came first.
    explicit NBEntityIdList(const plat::PropertyList::Array* stored = nullptr);

    /// Starts fetching the memory where `add` and `remove` look for `id`: in a long list it is a
    /// cache miss, which a caller with other work to do first need not wait for.
    void prefetch(const std::string& id) const;
    /// Appends `id` unless it is in the list; returns whether it was added.
    bool add(const std::string& id);
    /// Removes `id`; returns whether it was there.
    bool remove(const std::string& id);

    std::vector<std::string> ids() const;
    std::size_t count() const;

    std::vector<std::uint8_t> archivedData() const override;

private:
    /// Every id the list took since it was last compacted, removed ones included. Ids never move
    /// in it (a deque keeps its elements where they are as it grows), so a snapshot may read them
    /// outside the lock while the list goes on appending.
    using Arena = std::deque<std::string>;

    void compact();

    mutable std::mutex m_mutex; // guards the members below
    std::shared_ptr<Arena> m_arena { std::make_shared<Arena>() };
    /// The ids in order; null where one was removed, until compaction.
    std::vector<const std::string*> m_slots;
    /// Each id's slot; the views point into the arena. An open-addressing table: every store
    /// looks its id up here, and in a chained table of a large store each lookup was a few cache
    /// misses.
    absl::flat_hash_map<std::string_view, std::size_t> m_positions;
};
