#pragma once

#include "Platform/Map/BaseMapData.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::basemap {

/// An open base-map file: its directory is read when it opens, and each cell's shapes the first
/// time a drawing asks for shapes in the cell's bounds; they then stay while the file does. A map
/// of a region so reads and decodes the few cells around it, not the whole world's shorelines.
///
/// A cell whose bytes turn out damaged (or cannot be read) holds no shapes, and the file says it
/// is damaged from then on (`isDamaged`).
///
/// Threads: `polygonsIn` and `bordersIn` may be called from any number of threads at once (the
/// map draws its tiles on worker threads); a cell is decoded once, by the first that needs it,
/// while drawings needing other cells go on.
class File {
public:
    /// None when the file is missing, is no base-map file, or its head or directory is damaged.
    static std::shared_ptr<const File> open(const std::filesystem::path& path);
    ~File();

    /// The polygons whose bounds meet `window`, in the map's order (so in ascending level).
    std::vector<const Shape*> polygonsIn(const IntRect& window) const;
    /// The borders whose bounds meet `window`, in the map's order.
    std::vector<const Shape*> bordersIn(const IntRect& window) const;

    /// Whether a cell read so far was damaged.
    bool isDamaged() const { return m_damaged.load(); }

    std::size_t cellCount() const { return m_directory.cells.size(); }
    /// The cells decoded so far (tests).
    std::size_t decodedCellCount() const;

private:
    struct Slot {
        std::once_flag decoded;
        std::optional<Cell> cell;
    };

    File(int descriptor, Directory directory);
    const Cell* cell(std::size_t index) const;
    template<typename Select>
    std::vector<const Shape*> shapesIn(const IntRect& window, Select select) const;

    int m_descriptor { -1 };
    Directory m_directory;
    std::unique_ptr<Slot[]> m_slots;
    mutable std::atomic<std::size_t> m_decodedCells { 0 };
    mutable std::atomic<bool> m_damaged { false };
};

}
