/*
 * Opens a base-map file, checks its head and directory, then reads and decodes a cell's shapes
 * when a query first needs them. `open` gives a `File` once the directory has decoded;
 * `polygonsIn` and `bordersIn` then go through `shapesIn`, which compares bounds and asks `cell`
 * for the cells meeting the window. Decoded cells stay in their slots, so the shape pointers
 * handed out are good for as long as the `File` lives.
 */
#include "Platform/Map/BaseMapFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::basemap {

namespace {

// The files are a few megabytes; anything much larger is not ours.
constexpr std::uint64_t MaximumFileSize = 64ull * 1024 * 1024;

// `length` bytes at `offset` (pread: the drawings' threads read their cells side by side).
std::optional<std::vector<std::uint8_t>> readAt(int descriptor, std::uint64_t offset, std::uint64_t length)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t got = ::pread(descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before `length` bytes came: a short read fails as a whole and
        // gives no partial bytes.
        if (got <= 0)
            return std::nullopt;
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

}

std::shared_ptr<const File> File::open(const std::filesystem::path& path)
{
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat status {};
    std::optional<Directory> directory;
    if (::fstat(descriptor, &status) == 0 && status.st_size > 0 && static_cast<std::uint64_t>(status.st_size) <= MaximumFileSize) {
        auto fileSize = static_cast<std::uint64_t>(status.st_size);
        auto head = readAt(descriptor, 0, std::min<std::uint64_t>(HeadLength, fileSize));
        auto length = head ? directoryLength(*head) : std::nullopt;
        // The length read from the head is checked before memory is taken for it: in a file of 100
        // bytes the directory may have at most 92.
        auto bytes = length && *length <= fileSize - HeadLength ? readAt(descriptor, HeadLength, *length) : std::nullopt;
        if (bytes)
            directory = decodeDirectory(*bytes, fileSize);
    }
    // No `File` exists yet to own the descriptor, so it is closed here; after this point the
    // destructor closes it.
    if (!directory) {
        ::close(descriptor);
        return nullptr;
    }
    return std::shared_ptr<const File>(new File(descriptor, std::move(*directory)));
}

File::File(int descriptor, Directory directory)
    : m_descriptor(descriptor)
    , m_directory(std::move(directory))
    , m_slots(std::make_unique<Slot[]>(m_directory.cells.size()))
{
}

File::~File()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

std::size_t File::decodedCellCount() const { return m_decodedCells.load(); }

const Cell* File::cell(std::size_t index) const
{
    Slot& slot = m_slots[index];
    // Threads wanting the same cell wait here until the first has filled the slot. A failed read
    // also counts as done, so a damaged cell is not tried again.
    std::call_once(slot.decoded, [&] {
        const CellEntry& entry = m_directory.cells[index];
        auto bytes = readAt(m_descriptor, entry.offset, entry.length);
        if (bytes)
            slot.cell = decodeCell(m_directory, entry, *bytes);
        if (slot.cell)
            ++m_decodedCells;
        else
            m_damaged = true;
    });
    return slot.cell ? &*slot.cell : nullptr;
}

template<typename Select>
std::vector<const Shape*> File::shapesIn(const IntRect& window, Select select) const
{
    std::vector<const Shape*> found;
    for (std::size_t i = 0; i < m_directory.cells.size(); ++i) {
        // A cell that misses the window is skipped before its bytes are read.
        if (!m_directory.cells[i].bounds.intersects(window))
            continue;
        if (const Cell* cell = this->cell(i)) {
            for (const Shape& shape : select(*cell)) {
                if (shape.bounds.intersects(window))
                    found.push_back(&shape);
            }
        }
    }
    // Each shape lies in one cell: in the map's order again, neighbouring pieces are painted as
    // they would be from the whole map.
    std::sort(found.begin(), found.end(), [](const Shape* a, const Shape* b) { return a->ordinal < b->ordinal; });
    return found;
}

std::vector<const Shape*> File::polygonsIn(const IntRect& window) const
{
    return shapesIn(window, [](const Cell& cell) -> const std::vector<Shape>& { return cell.polygons; });
}

std::vector<const Shape*> File::bordersIn(const IntRect& window) const
{
    return shapesIn(window, [](const Cell& cell) -> const std::vector<Shape>& { return cell.borders; });
}

}
