/*
 * Paints a rectangle of the world from the shape file of the chosen resolution: water first, then
 * the polygons level by level, then the borders. Every drawing goes through file(), which reuses
 * an open file or opens it under that resolution's lock. Damage that comes to light while shapes
 * are read is reported back through fileIsDamaged(), after which file() answers null for that
 * resolution.
 */
#include "Platform/Map/BaseMap.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Map/BaseMapFile.h"

#include <utility>

namespace plat {

namespace {

constexpr const char* BaseMapFileNames[3] = { "basemap_c", "basemap_l", "basemap_i" };

}

BaseMap::BaseMap(std::array<std::optional<std::filesystem::path>, 3> files)
    : m_files(std::move(files))
{
}

std::shared_ptr<BaseMap> BaseMap::shared()
{
    // A local static is initialised once even when several threads call first, so they all share
    // one set of locks and open files.
    static std::shared_ptr<BaseMap> instance = [] {
        std::array<std::optional<std::filesystem::path>, 3> files;
        for (std::size_t i = 0; i < 3; ++i)
            files[i] = resources::pathForResource(BaseMapFileNames[i], "vbm");
        return std::shared_ptr<BaseMap>(new BaseMap(std::move(files)));
    }();
    return instance;
}

std::shared_ptr<BaseMap> BaseMap::createWithFiles(std::array<std::optional<std::filesystem::path>, 3> files)
{
    return std::shared_ptr<BaseMap>(new BaseMap(std::move(files)));
}

BaseMap::Resolution BaseMap::resolutionForZoomLevel(unsigned zoomLevel)
{
    if (zoomLevel <= 3)
        return Resolution::Crude;
    if (zoomLevel <= 6)
        return Resolution::Low;
    return Resolution::Intermediate;
}

Color BaseMap::waterColor() { return Color::fromRGB(0xa8 / 255.0, 0xc8 / 255.0, 0xe4 / 255.0); }
Color BaseMap::landColor() { return Color::fromRGB(0xee / 255.0, 0xeb / 255.0, 0xe3 / 255.0); }
Color BaseMap::borderColor() { return Color::fromRGB(0x9c / 255.0, 0x92 / 255.0, 0xa6 / 255.0); }

std::shared_ptr<const basemap::File> BaseMap::file(Resolution resolution) const
{
    auto index = static_cast<std::size_t>(resolution);
    std::lock_guard lock(m_mutexes[index]);
    // Tested before the weak pointer: a file found damaged stays refused even while a caller still
    // holds its shapes.
    if (m_unreadable[index])
        return nullptr;
    // The weak pointer owns nothing, so this succeeds only while some caller holds the file;
    // otherwise it is opened afresh.
    if (auto held = m_openFiles[index].lock())
        return held;
    auto opened = m_files[index] ? basemap::File::open(*m_files[index]) : nullptr;
    if (!opened) {
        m_unreadable[index] = true;
        log::error(std::string("Base map \"") + BaseMapFileNames[index] + ".vbm\" is missing or unreadable: the map shows water only");
        return nullptr;
    }
    m_openFiles[index] = opened;
    return opened;
}

void BaseMap::fileIsDamaged(Resolution resolution) const
{
    auto index = static_cast<std::size_t>(resolution);
    std::lock_guard lock(m_mutexes[index]);
    // Drawings on several threads may find the same damage; exchange lets only the first one log
    // it.
    if (std::exchange(m_unreadable[index], true))
        return;
    log::error(std::string("Base map \"") + BaseMapFileNames[index] + ".vbm\" is damaged: the map shows water only");
}

bool BaseMap::hasData(Resolution resolution) const { return file(resolution) != nullptr; }

bool BaseMap::holdsData(Resolution resolution) const
{
    auto index = static_cast<std::size_t>(resolution);
    std::lock_guard lock(m_mutexes[index]);
    return !m_openFiles[index].expired();
}

std::shared_ptr<const void> BaseMap::drawMapRect(const MapRect& mapRect, Resolution resolution, GraphicsContext& context, const Rect& destination) const
{
    GraphicsContext::StateSaver saver(context);
    context.clipToRect(destination);
    context.setFillColor(waterColor());
    context.fillRect(destination);
    std::shared_ptr<const basemap::File> shapes = file(resolution);
    // Leaving before the scales are computed keeps an empty rectangle from dividing by zero; the
    // water is already painted.
    if (!shapes || mapRect.isEmpty())
        return shapes;

    // Points per map unit: a 256-point destination for 1,048,576 map units gives 1/4096, so the
    // margin of two points below is 8192 map units.
    double sx = destination.size.width / mapRect.size.width;
    double sy = destination.size.height / mapRect.size.height;
    auto toPoint = [&](basemap::IntPoint p) {
        return Point { destination.origin.x + (p.x - mapRect.origin.x) * sx, destination.origin.y + (p.y - mapRect.origin.y) * sy };
    };
    // A margin of a point or two, so a line on the tile's edge is drawn by both tiles.
    double marginX = 2 / sx, marginY = 2 / sy;
    basemap::IntRect window { static_cast<std::int32_t>(mapRect.minX() - marginX), static_cast<std::int32_t>(mapRect.minY() - marginY),
        static_cast<std::int32_t>(mapRect.maxX() + marginX), static_cast<std::int32_t>(mapRect.maxY() + marginY) };

    // One path per level, filled at once: neighbouring pieces of one level then join without
    // seams, and the levels are painted in ascending order.
    auto polygons = shapes->polygonsIn(window);
    std::size_t i = 0;
    // The outer loop takes one run of equal levels at a time, so it relies on polygonsIn()
    // answering them sorted by level.
    while (i < polygons.size()) {
        int level = polygons[i]->level;
        BezierPath path;
        for (; i < polygons.size() && polygons[i]->level == level; ++i) {
            const auto& polygon = *polygons[i];
            path.moveTo(toPoint(polygon.points[0]));
            for (std::size_t k = 1; k < polygon.points.size(); ++k)
                path.lineTo(toPoint(polygon.points[k]));
            path.close();
        }
        // Odd levels are land and even ones water: level 2 paints water over the land of level 1,
        // and level 3 land on that water.
        context.setFillColor(level % 2 == 1 ? landColor() : waterColor());
        context.fill(path);
    }

    BezierPath borders;
    for (const basemap::Shape* border : shapes->bordersIn(window)) {
        borders.moveTo(toPoint(border->points[0]));
        for (std::size_t k = 1; k < border->points.size(); ++k)
            borders.lineTo(toPoint(border->points[k]));
    }
    if (!borders.isEmpty()) {
        context.setStrokeColor(borderColor());
        context.setLineWidth(1);
        context.stroke(borders);
    }
    // Asked only after both lookups, since reading the cells is what can reveal damage. What was
    // painted stays; later drawings get water only.
    if (shapes->isDamaged())
        fileIsDamaged(resolution);
    return shapes;
}

}
