#include "Platform/Storage/ObjectCache.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/WorkerThread.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/container/inlined_vector.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

namespace plat {

namespace {

// File layout: magic, key length (4 bytes little-endian), key bytes, value bytes.
constexpr char Magic[4] = { 'V', 'O', 'C', '1' };

// The name of a key's file: two independent 64-bit FNV-1a hashes. 128 bits make accidental
// collisions negligible, and the key stored in the file catches the rest.
struct FileId {
    std::uint64_t a { 0 };
    std::uint64_t b { 0 };
    bool operator==(const FileId&) const = default;

    template <typename H>
    friend H AbslHashValue(H state, const FileId& id)
    {
        return H::combine(std::move(state), id.a, id.b);
    }
};

FileId fileIdForKey(std::string_view key)
{
    FileId id { 0xcbf29ce484222325ull, 0x84222325cbf29ce4ull };
    for (unsigned char c : key) {
        id.a = (id.a ^ c) * 0x100000001b3ull;
        id.b = (id.b ^ (c + 0x9e)) * 0x100000001b3ull;
        id.b ^= id.b >> 29;
    }
    return id;
}

// The tables' own view of a key: Abseil's string view is not the standard one here.
absl::string_view tableKey(std::string_view key)
{
    return { key.data(), key.size() };
}

std::string fileName(FileId id)
{
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(id.a), static_cast<unsigned long long>(id.b));
    return text;
}

std::string hashName(const std::string& key)
{
    return fileName(fileIdForKey(key));
}

// The id a file name stands for; none for anything else in the folder (a temporary file).
std::optional<FileId> fileIdOfName(const std::string& name)
{
    if (name.size() != 32)
        return std::nullopt;
    FileId id;
    for (std::size_t i = 0; i < 32; ++i) {
        char c = name[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else
            return std::nullopt;
        auto& half = i < 16 ? id.a : id.b;
        half = (half << 4) | digit;
    }
    return id;
}

// Writes the bytes to a new temporary file beside `path`; returns its path, or none on failure.
std::optional<std::filesystem::path> writeTemporary(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    static std::atomic<unsigned> counter { 0 };
    auto temporary = path;
    temporary += ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ENOENT) {
        // The folder went away (someone cleared the caches): make it again, but not its parents,
        // which belong to the container.
        std::error_code error;
        std::filesystem::create_directory(path.parent_path(), error);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    if (fd < 0)
        return std::nullopt;
    std::size_t written = 0;
    while (written < bytes.size()) {
        auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // No fsync: this is a cache, and a torn or empty file reads back as a miss (magic and key
    // are checked), while a sync per write would cost milliseconds on every stored answer.
    bool ok = written == bytes.size();
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    return temporary;
}

std::shared_ptr<const CacheableObject> readFile(const std::filesystem::path& path, const std::string& key)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    std::vector<std::uint8_t> contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (contents.size() < 8 || std::memcmp(contents.data(), Magic, 4) != 0)
        return nullptr;
    std::uint32_t keyLength = contents[4] | (contents[5] << 8) | (contents[6] << 16) | (std::uint32_t(contents[7]) << 24);
    if (contents.size() < 8 + std::size_t(keyLength)
        || key.size() != keyLength
        || std::memcmp(contents.data() + 8, key.data(), keyLength) != 0)
        return nullptr;
    return std::make_shared<const ArchivedBytes>(std::vector<std::uint8_t>(contents.begin() + 8 + keyLength, contents.end()));
}

std::vector<std::uint8_t> fileContents(const std::string& key, const CacheableObject& object)
{
    auto value = object.archivedData();
    std::vector<std::uint8_t> contents;
    contents.reserve(8 + key.size() + value.size());
    contents.insert(contents.end(), Magic, Magic + 4);
    auto keyLength = static_cast<std::uint32_t>(key.size());
    for (int shift = 0; shift < 32; shift += 8)
        contents.push_back(static_cast<std::uint8_t>(keyLength >> shift));
    contents.insert(contents.end(), key.begin(), key.end());
    contents.insert(contents.end(), value.begin(), value.end());
    return contents;
}

}

// How much less CPU the disk writer claims than the threads that store: it still gets about a
// tenth of a busy core, and all of an idle one.
constexpr int WriterNiceness = 10;

// The most changes' room the queue keeps once it is empty.
constexpr std::size_t QueueCapacityKeptWhenIdle = 1024;

/// The disk tier of every cache on one folder: a queue of the newest write or removal of each key,
/// and the one thread that carries them out. Only this thread changes the folder, so its files
/// always follow the order in which the changes were queued.
class ObjectCache::DiskWriter {
public:
    /// The writer of `root`, shared with any cache already open on it.
    static std::shared_ptr<DiskWriter> forFolder(const std::filesystem::path& root)
    {
        // Never destroyed: caches may still go away during the static destructors at exit.
        static auto* mutex = new std::mutex;
        static auto* writers = new std::unordered_map<std::string, std::weak_ptr<DiskWriter>>;
        std::error_code error;
        auto absolute = std::filesystem::absolute(root, error).lexically_normal();
        std::lock_guard lock(*mutex);
        std::erase_if(*writers, [](auto& entry) { return entry.second.expired(); });
        auto& slot = (*writers)[absolute.string()];
        auto writer = slot.lock();
        if (!writer) {
            writer = std::make_shared<DiskWriter>(root);
            slot = writer;
        }
        return writer;
    }

    explicit DiskWriter(std::filesystem::path root)
        : m_root(std::move(root))
    {
    }

    ~DiskWriter()
    {
        requestStop();
        m_thread = nullptr; // joins it: it writes out what is queued first
    }

    /// Queues the changes in order, each replacing any queued change of its key. Each change's
    /// object is taken over and replaced by the object of the queued change it replaced, for the
    /// caller to let go outside its locks.
    void enqueue(std::span<ObjectCache::Change> changes)
    {
        bool queued = false;
        {
            std::unique_lock lock(m_mutex);
            bool emptyingPending = m_removeAllDone != m_removeAllRequested;
            for (auto& change : changes) {
                // Removing a key that has no file and nothing queued changes nothing: most
                // removals are of expiry dates that were never stored, and each would cost the
                // writer a system call.
                if (!change.object && !emptyingPending && !m_changes.contains(tableKey(change.key))
                    && !indexedFiles().contains(fileIdForKey(change.key)))
                    continue;
                auto [it, inserted] = m_changes.try_emplace(tableKey(change.key));
                auto& pending = it->second;
                change.object = std::exchange(pending.object, std::move(change.object));
                pending.ticket = m_nextTicket++;
                // A key being written now is queued again when that write ends.
                if (inserted)
                    m_order.emplace_back(change.key);
                queued = true;
            }
            if (queued)
                startIfNeeded(lock);
        }
        if (queued)
            m_wake.notify_one();
    }

    /// Starts fetching the memory where `enqueue` will look for the files of the changes'
    /// removals: among hundreds of thousands of files each is a cache miss, which the caller's
    /// other work can hide.
    void prefetch(std::span<const ObjectCache::Change> changes)
    {
        if (std::ranges::all_of(changes, [](auto& change) { return change.object != nullptr; }))
            return;
        std::lock_guard lock(m_mutex);
        for (auto& change : changes) {
            if (!change.object && m_files)
                m_files->prefetch(fileIdForKey(change.key));
        }
    }

    /// Forgets every queued change and empties the folder before any later change.
    void enqueueRemoveAll()
    {
        {
            std::unique_lock lock(m_mutex);
            for (auto it = m_changes.begin(); it != m_changes.end();) {
                if (!it->second.isBeingWritten) {
                    m_changes.erase(it++);
                    continue;
                }
                // Turned into a removal, queued again when its write ends.
                it->second.object = nullptr;
                it->second.ticket = m_nextTicket++;
                ++it;
            }
            m_order.clear();
            ++m_removeAllRequested;
            startIfNeeded(lock);
        }
        m_wake.notify_one();
    }

    /// What the folder holds under `key` once the queue is done, when that is known without
    /// reading the file: a queued change (null for a removal), an emptying of the folder not done
    /// yet, or a key without a file. Else none: the file decides.
    ///
    /// Only this writer changes the folder, so the files it holds are known from one listing and
    /// the writes since: a key without a file costs a lookup here, never a failed open. Most keys
    /// of expiry dates never exist, and a hit looks for one every time.
    std::optional<std::shared_ptr<const CacheableObject>> knownObject(std::string_view key)
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_changes.find(tableKey(key)); it != m_changes.end())
            return it->second.object;
        if (m_removeAllDone != m_removeAllRequested || !indexedFiles().contains(fileIdForKey(key)))
            return nullptr;
        return std::nullopt;
    }

    void flush()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_changes.empty() && m_removeAllDone == m_removeAllRequested; });
    }

private:
    struct Pending {
        std::shared_ptr<const CacheableObject> object; // null: remove the file
        std::uint64_t ticket { 0 };
        bool isBeingWritten { false };
    };

    /// Starts the writer thread if it isn't running. Once the process has stopped its worker
    /// threads there is none: the caller writes the queued changes itself, so nothing stored at
    /// the very end is lost.
    ///
    /// The thread is started with the lock released: the process's stop of its workers asks this
    /// writer to stop (which takes the lock) while holding the new thread's record, and starting
    /// the thread takes that record too. Holding the lock there, a write that started the writer
    /// as the process stopped hung both. Callers that come meanwhile wait for the outcome.
    void startIfNeeded(std::unique_lock<std::mutex>& lock)
    {
        if (m_starting) {
            m_started.wait(lock, [this] { return !m_starting; });
        } else if (!m_thread && !m_threadGone) {
            m_starting = true;
            lock.unlock();
            auto thread = WorkerThread::start(WorkerThread::StopOrder::Storage, [this] { run(); }, [this] { requestStop(); });
            lock.lock();
            m_starting = false;
            m_thread = std::move(thread);
            // A thread that ended already (stopped with nothing queued) set `m_threadGone` itself.
            if (!m_thread)
                m_threadGone = true;
            m_started.notify_all();
        }
        if (m_threadGone) {
            while (hasQueuedWork())
                carryOutNext(lock);
        }
    }

    void requestStop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
    }

    bool hasQueuedWork() const { return !m_order.empty() || m_removeAllDone != m_removeAllRequested; }

    void run()
    {
        // Writing behind is background work. At a lower priority the writes fill the gaps the
        // callers leave rather than cut into their work: when hundreds of answers are stored at
        // once on a busy core, writing in between them cost every thread its caches, and far more
        // CPU time than the same writes made after the burst. (Linux gives each thread its own
        // nice value; a thread may always lower its own.)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), WriterNiceness);
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || hasQueuedWork(); });
            if (!hasQueuedWork()) {
                // Stopping with everything written. Only the process stopping its workers
                // leaves the writer without a thread while it is still used.
                m_threadGone = true;
                return;
            }
            carryOutNext(lock);
        }
    }

    /// Carries out the oldest queued change (or an emptying of the folder), with the lock held
    /// except around the file system's work.
    void carryOutNext(std::unique_lock<std::mutex>& lock)
    {
        if (m_removeAllDone != m_removeAllRequested) {
            auto requested = m_removeAllRequested;
            lock.unlock();
            removeAllFiles();
            lock.lock();
            m_removeAllDone = requested;
            if (m_files)
                m_files->clear();
        } else {
            auto key = std::move(m_order.front());
            m_order.pop_front();
            auto& change = m_changes.at(key);
            change.isBeingWritten = true;
            auto object = change.object;
            auto ticket = change.ticket;
            lock.unlock();
            bool fileExists = carryOut(key, object);
            object = nullptr; // the last reference may go here, outside the lock
            lock.lock();
            // Before the change leaves the queue, so that no read finds neither.
            if (m_files) {
                if (fileExists)
                    m_files->insert(fileIdForKey(key));
                else
                    m_files->erase(fileIdForKey(key));
            }
            auto it = m_changes.find(key);
            if (it->second.ticket == ticket) {
                m_changes.erase(it);
            } else {
                // Changed again while it was written: write the newer change too.
                it->second.isBeingWritten = false;
                m_order.push_back(key);
            }
        }
        if (m_changes.empty() && m_removeAllDone == m_removeAllRequested) {
            // A burst leaves the queue's table as large as it grew, and every later change
            // would land in a table mostly empty and far out of the caches.
            if (m_changes.capacity() > QueueCapacityKeptWhenIdle) {
                m_changes = {};
                m_order = {};
            }
            m_idle.notify_all();
        }
    }

    /// Returns whether the key may have a file afterwards: after a failure the file is taken to
    /// be there, so that reads look at it rather than miss a value.
    bool carryOut(const std::string& key, const std::shared_ptr<const CacheableObject>& object)
    {
        auto path = m_root / hashName(key);
        if (!object) {
            std::error_code error;
            std::filesystem::remove(path, error);
            if (error) {
                log::warning("Object cache: could not remove " + path.string() + ": " + error.message());
                return true;
            }
            return false;
        }
        auto temporary = writeTemporary(path, fileContents(key, *object));
        if (!temporary) {
            log::warning("Object cache: could not write " + path.string() + ": " + std::strerror(errno));
            return true;
        }
        // The old file goes first: renaming over an existing file makes ext4 write the new file's
        // data out at once (it guards replacements made without fsync), a block-device round trip
        // on every store that grows costly when many stores come at once. A cache needs no such
        // guard: a reader in another process that looks in between finds a miss, and a file cut
        // short by a crash reads back as one too.
        ::unlink(path.c_str());
        if (::rename(temporary->c_str(), path.c_str()) != 0) {
            log::warning("Object cache: could not replace " + path.string() + ": " + std::strerror(errno));
            ::unlink(temporary->c_str());
        }
        return true;
    }

    /// The files of the folder, listed on first use (called with the lock held). Kept up to date
    /// by the writer; may name a file that is gone, never misses one that is there.
    const absl::flat_hash_set<FileId>& indexedFiles()
    {
        if (!m_files) {
            m_files.emplace();
            std::error_code error;
            for (std::filesystem::directory_iterator it(m_root, error), end; !error && it != end; it.increment(error)) {
                if (auto id = fileIdOfName(it->path().filename().string()))
                    m_files->insert(*id);
            }
        }
        return *m_files;
    }

    void removeAllFiles()
    {
        std::error_code error;
        for (auto& entry : std::filesystem::directory_iterator(m_root, error))
            std::filesystem::remove(entry.path(), error);
    }

    const std::filesystem::path m_root;
    mutable std::mutex m_mutex; // guards the members below
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::condition_variable m_started; // a start of the thread ended
    absl::flat_hash_map<std::string, Pending> m_changes;
    std::deque<std::string> m_order; // keys of the changes not yet begun, oldest first
    std::uint64_t m_nextTicket { 1 };
    /// The files the folder holds: 16 bytes a file, whatever the keys carry. An open-addressing
    /// set, like the memory tier: a store looks up its keys here, and in a chained table of
    /// hundreds of thousands of files each lookup walked nodes scattered over the heap.
    std::optional<absl::flat_hash_set<FileId>> m_files;
    std::uint64_t m_removeAllRequested { 0 };
    std::uint64_t m_removeAllDone { 0 };
    bool m_stopping { false };
    bool m_threadGone { false }; // the process stopped its workers: callers write
    bool m_starting { false }; // a caller is starting the thread, without the lock
    std::shared_ptr<WorkerThread> m_thread; // last: it goes first, before what it writes
};

/// The objects by key. An open-addressing table: a lookup reads one group of slots, where a
/// chained table walks nodes scattered over the heap, a cache miss each. With hundreds of
/// thousands of keys that made every store and every hit several times dearer than with a few.
struct ObjectCache::MemoryTier : absl::flat_hash_map<std::string, std::shared_ptr<const CacheableObject>> { };

std::shared_ptr<ObjectCache> ObjectCache::create(std::string name, std::filesystem::path rootFolder)
{
    return std::shared_ptr<ObjectCache>(new ObjectCache(std::move(name), std::move(rootFolder)));
}

ObjectCache::ObjectCache(std::string name, std::filesystem::path root)
    : m_name(std::move(name))
    , m_root(std::move(root))
    , m_writer(DiskWriter::forFolder(m_root))
    , m_memory(std::make_unique<MemoryTier>())
{
    std::error_code error;
    std::filesystem::create_directories(m_root, error);
    std::weak_ptr<DiskWriter> weakWriter = m_writer;
    m_terminateToken = NotificationCenter::defaultCenter().addObserver(ApplicationWillTerminateNotification,
        [weakWriter](const Notification&) {
            if (auto writer = weakWriter.lock())
                writer->flush();
        });
}

ObjectCache::~ObjectCache()
{
    flush();
}

std::filesystem::path ObjectCache::fileForKey(const std::string& key) const
{
    return m_root / hashName(key);
}

std::size_t ObjectCache::stripeForKey(std::string_view key) const
{
    return std::hash<std::string_view> {}(key) % m_stripeVersions.size();
}

std::shared_ptr<const CacheableObject> ObjectCache::objectForKey(const std::string& key) const
{
    auto stripe = stripeForKey(key);
    for (;;) {
        std::uint64_t version;
        {
            std::lock_guard lock(m_mutex);
            if (auto it = m_memory->find(key); it != m_memory->end())
                return it->second;
            version = m_stripeVersions[stripe];
        }
        std::shared_ptr<const CacheableObject> object;
        if (auto known = m_writer->knownObject(key))
            object = std::move(*known);
        else
            object = readFile(fileForKey(key), key);
        if (!object)
            return nullptr;
        std::lock_guard lock(m_mutex);
        // A set or removal of a key of this stripe while the file was read may have made it stale:
        // look again.
        if (m_stripeVersions[stripe] == version)
            return m_memory->emplace(key, std::move(object)).first->second;
    }
}

void ObjectCache::setObject(std::shared_ptr<const CacheableObject> object, const std::string& key)
{
    if (!object)
        return;
    Change change { key, std::move(object) };
    apply({ &change, 1 });
}

void ObjectCache::removeObjectForKey(const std::string& key)
{
    Change change { key, nullptr };
    apply({ &change, 1 });
}

void ObjectCache::apply(std::span<Change> changes)
{
    // The objects the changes replace may be the last references to large objects: they go
    // after the locks.
    absl::InlinedVector<std::shared_ptr<const CacheableObject>, 4> previous;
    // Both tiers change under the one lock, so concurrent sets of a key queue their writes in the
    // order in which they reached the memory tier, and the disk ends with the same value.
    std::lock_guard lock(m_mutex);
    // Among hundreds of thousands of keys each place in the tables is a cache miss: asked for
    // together, they arrive together.
    if (changes.size() > 1) {
        m_writer->prefetch(changes);
        for (auto& change : changes)
            m_memory->prefetch(tableKey(change.key));
    }
    for (auto& change : changes) {
        if (change.object) {
            previous.push_back(std::exchange((*m_memory)[tableKey(change.key)], change.object));
        } else if (auto it = m_memory->find(tableKey(change.key)); it != m_memory->end()) {
            previous.push_back(std::move(it->second));
            m_memory->erase(it);
        }
        ++m_stripeVersions[stripeForKey(change.key)];
    }
    m_writer->enqueue(changes);
}

void ObjectCache::removeAllObjects()
{
    MemoryTier previous;
    std::lock_guard lock(m_mutex);
    previous.swap(*m_memory);
    for (auto& version : m_stripeVersions)
        ++version;
    m_writer->enqueueRemoveAll();
}

void ObjectCache::flush()
{
    m_writer->flush();
}

void ObjectCache::promote(const std::string& key, const std::shared_ptr<const CacheableObject>& expected,
    std::shared_ptr<const CacheableObject> decoded)
{
    std::lock_guard lock(m_mutex);
    auto it = m_memory->find(key);
    if (it != m_memory->end() && it->second == expected && decoded)
        it->second = std::move(decoded);
}

}
