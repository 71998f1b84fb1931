#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Map/MapTypes.h"

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace plat {

class GraphicsContext;

namespace basemap {
class File;
}

/// The land, lakes and borders drawn under the map's overlays, from the base-map files that the
/// build makes ("basemap_c.vbm", "basemap_l.vbm", "basemap_i.vbm" in the generated resources):
/// crude shorelines for the world, low ones for a country, intermediate ones for a region.
///
/// A file is opened when a drawing first needs it, and the shapes of each of its cells are read
/// when a drawing first reaches into the cell (`basemap::File`). They stay in memory only while
/// someone holds what `drawMapRect` answers (a map view keeps it for the resolutions it drew):
/// the shapes a radar overlay's map read go with the overlay's map and are read again when a map
/// needs them again. A missing or unreadable file, or one found damaged in a cell a drawing read,
/// logs one error and draws water only at the zooms that use it from then on; the map goes on
/// working.
///
/// Threads: `drawMapRect` may be called from any number of threads at once (the map draws its
/// base tiles on worker threads); a file is opened under a lock, once for all the drawings that
/// need it meanwhile, and each cell decoded once.
class BaseMap {
public:
    enum class Resolution { Crude, Low, Intermediate };

    /// The base map of the app's resources.
    static std::shared_ptr<BaseMap> shared();
    /// A base map of the given files (tests); a resolution without a file draws water.
    static std::shared_ptr<BaseMap> createWithFiles(std::array<std::optional<std::filesystem::path>, 3> files);

    static Resolution resolutionForZoomLevel(unsigned zoomLevel);

    static Color waterColor();
    static Color landColor();
    static Color borderColor();

    /// Paints the land and water of `mapRect` into `destination` of the context (which is
    /// filled completely), and the national borders over it. Answers the shapes it drew with
    /// (none when the resolution has no file): holding them keeps them from being read again.
    std::shared_ptr<const void> drawMapRect(const MapRect& mapRect, Resolution resolution, GraphicsContext& context, const Rect& destination) const;

    /// Whether the file of a resolution opened (opening it when it was not yet).
    bool hasData(Resolution resolution) const;
    /// Whether the shapes of a resolution are in memory now (held by a drawing or its answer).
    bool holdsData(Resolution resolution) const;

private:
    explicit BaseMap(std::array<std::optional<std::filesystem::path>, 3> files);
    std::shared_ptr<const basemap::File> file(Resolution resolution) const;
    void fileIsDamaged(Resolution resolution) const;

    std::array<std::optional<std::filesystem::path>, 3> m_files;
    // One per resolution: opening the intermediate file keeps no crude tile waiting.
    mutable std::array<std::mutex, 3> m_mutexes;
    mutable std::array<std::weak_ptr<const basemap::File>, 3> m_openFiles;
    // A file that could not be read, or was found damaged, is not tried again (and its error not
    // logged again).
    mutable std::array<bool, 3> m_unreadable {};
};

}
