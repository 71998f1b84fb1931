// veldrin-basemap: turns the binned shoreline and border data (netCDF files of GSHHG and WDBII)
// into the map's compact base-map files, one per resolution: closed polygons of land, lakes,
// islands in lakes and ponds, and the national borders, in map points. Run by the build.
//
//   veldrin-basemap --data DIR --output DIR --stamp FILE
//
// A resolution whose data files are missing is skipped with a message (the map then shows water
// only at the zooms that would use it); a file that is there but unreadable fails the build.

#include "Platform/Map/BaseMapData.h"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace plat::basemap;

namespace {

constexpr double WorldSize = 268435456.0; // 2^28 map points
// Mercator's y runs off to infinity at the poles. At this latitude, north or south, it just
// reaches the edge of the square world (0 or WorldSize), so clamping to it keeps projected points
// on the map.
constexpr double MaximumLatitude = 85.0511287798066;

// Holds one netCDF handle for as long as the object lives. An id below zero means the open failed,
// and the destructor then has nothing to close; callers ask isOpen() before reading.
struct NetCDFFile {
    int id { -1 };
    explicit NetCDFFile(const fs::path& path)
    {
        if (nc_open(path.c_str(), NC_NOWRITE, &id) != NC_NOERR)
            id = -1;
    }
    ~NetCDFFile()
    {
        if (id >= 0)
            nc_close(id);
    }
    bool isOpen() const { return id >= 0; }

    // Reads a whole variable, whatever its shape, into one flat vector. False means the variable
    // is missing or netCDF reported an error, and the contents of the vector are then not to be
    // used.
    template<typename T>
    bool read(const char* name, std::vector<T>& out) const
    {
        int var;
        if (nc_inq_varid(id, name, &var) != NC_NOERR)
            return false;
        int dims[NC_MAX_VAR_DIMS];
        int ndims;
        if (nc_inq_varndims(id, var, &ndims) != NC_NOERR || nc_inq_vardimid(id, var, dims) != NC_NOERR)
            return false;
        // Starts at 1 because a variable without dimensions still holds one value; scalar()
        // depends on that. A 3 by 4 variable gives 12.
        std::size_t length = 1;
        for (int d = 0; d < ndims; ++d) {
            std::size_t l;
            if (nc_inq_dimlen(id, dims[d], &l) != NC_NOERR)
                return false;
            length *= l;
        }
        out.resize(length);
        // An empty variable counts as read, without asking netCDF for data.
        if (length == 0)
            return true;
        if constexpr (std::is_same_v<T, int>)
            return nc_get_var_int(id, var, out.data()) == NC_NOERR;
        else if constexpr (std::is_same_v<T, unsigned short>)
            // Stored as signed shorts: the bits are what count.
            return nc_get_var_short(id, var, reinterpret_cast<short*>(out.data())) == NC_NOERR;
        else
            return nc_get_var_short(id, var, out.data()) == NC_NOERR;
    }
    // Gives 0 both for a missing variable and for a failed read, so the readers' "<= 0" tests on
    // the grid reject either case.
    int scalar(const char* name) const
    {
        std::vector<int> v;
        return read(name, v) && !v.empty() ? v[0] : 0;
    }
};

// Bins are numbered eastwards from longitude 0, row after row. With bins of 1200 minutes (20°) in
// 18 columns, bin 20 is column 2 of row 1: its west edge is at 40° and its south edge at 90 - 2 *
// 20 = 50°.
struct BinGrid {
    int binMinutes { 0 };
    int columns { 0 };

    // The south-west corner of bin b; rows count from the north pole.
    double westLongitude(int bin) const { return (bin % columns) * binMinutes / 60.0; }
    // The 1 added to the row steps from the bin's north edge to its south edge, from which the
    // points' offsets are measured.
    double southLatitude(int bin) const { return 90.0 - (bin / columns + 1) * binMinutes / 60.0; }
};

// Turns an offset inside a bin into Mercator map points, with x growing east from the date line
// and y growing south. Longitude 0 on the equator lands in the middle of the world, at 134217728
// on both axes.
IntPoint project(const BinGrid& grid, int bin, BinPoint p)
{
    double degrees = grid.binMinutes / 60.0;
    double west = grid.westLongitude(bin);
    // Bins east of 180° are shown west of the date line, as a whole so none is split.
    if (west >= 180.0)
        west -= 360.0;
    double longitude = west + p.x * degrees / BinScale;
    // Bins that touch a pole have corners at 90° or -90°, where the logarithm below has no finite
    // value; the clamp has to come before it.
    double latitude = std::clamp(grid.southLatitude(bin) + p.y * degrees / BinScale, -MaximumLatitude, MaximumLatitude);
    double x = (longitude + 180.0) / 360.0 * WorldSize;
    double phi = latitude * std::numbers::pi / 180.0;
    double y = (1.0 - std::log(std::tan(std::numbers::pi / 4 + phi / 2)) / std::numbers::pi) / 2.0 * WorldSize;
    return { static_cast<std::int32_t>(std::lround(x)), static_cast<std::int32_t>(std::lround(y)) };
}

// Rounding to whole map points can make neighbours coincide, so a point equal to the one before it
// is dropped. The shape may shrink to a single point this way, which is why callers check its size
// afterwards and not the count in the file.
Shape makeShape(const BinGrid& grid, int bin, int level, const std::vector<BinPoint>& points)
{
    Shape shape;
    shape.level = level;
    for (auto& p : points) {
        IntPoint q = project(grid, bin, p);
        if (shape.points.empty() || !(shape.points.back() == q))
            shape.points.push_back(q);
    }
    return shape;
}

// Unpacks each bin's shoreline pieces, has closeBin join them into polygons, and projects those.
// On false, data may already hold polygons of earlier bins, so the caller has to discard it, as
// main does by stopping.
bool readShorelines(const fs::path& path, Data& data)
{
    NetCDFFile file(path);
    if (!file.isOpen())
        return false;
    BinGrid grid { file.scalar("Bin_size_in_minutes"), file.scalar("N_bins_in_360_longitude_range") };
    std::vector<int> firstSegment, segmentInfo, firstPoint;
    std::vector<short> segmentCount, nodeLevels;
    std::vector<unsigned short> dx, dy;
    if (grid.binMinutes <= 0 || grid.columns <= 0 || !file.read("Id_of_first_segment_in_a_bin", firstSegment)
        || !file.read("N_segments_in_a_bin", segmentCount) || !file.read("Embedded_node_levels_in_a_bin", nodeLevels)
        || !file.read("Embedded_npts_levels_exit_entry_for_a_segment", segmentInfo)
        || !file.read("Id_of_first_point_in_a_segment", firstPoint)
        || !file.read("Relative_longitude_from_SW_corner_of_bin", dx) || !file.read("Relative_latitude_from_SW_corner_of_bin", dy))
        return false;
    int bins = static_cast<int>(firstSegment.size());
    // The loops below index these arrays in parallel and check against the size of only one of
    // each pair, so the sizes must agree first.
    if (segmentCount.size() != firstSegment.size() || nodeLevels.size() != firstSegment.size()
        || firstPoint.size() != segmentInfo.size() || dx.size() != dy.size())
        return false;

    for (int bin = 0; bin < bins; ++bin) {
        // Three bits per corner, the south-west corner highest.
        int embedded = static_cast<unsigned short>(nodeLevels[bin]);
        CornerLevels corners;
        // The shifts are 9, 6, 3 and 0. A value of 513 (binary 001 000 000 001) gives the levels
        // 1, 0, 0, 1.
        for (int k = 0; k < 4; ++k)
            corners[k] = (embedded >> (9 - 3 * k)) & 7;
        std::vector<BinSegment> segments;
        for (int s = firstSegment[bin]; s < firstSegment[bin] + segmentCount[bin]; ++s) {
            if (s < 0 || s >= static_cast<int>(segmentInfo.size()))
                return false;
            // One integer packs four fields: the point count from bit 9 up, then three bits each
            // for level, exit side and entry side. 2640 is 5 * 512 + 1 * 64 + 2 * 8 + 0: five
            // points, level 1, exit side 2, entry side 0.
            unsigned info = static_cast<unsigned>(segmentInfo[s]);
            unsigned count = info >> 9;
            unsigned level = (info >> 6) & 7;
            unsigned exitSide = (info >> 3) & 7;
            unsigned entrySide = info & 7;
            // Antarctica comes twice: by its ice front (level 1, with the corner levels used
            // here) and by its grounding line (levels above 4), which is left out.
            if (level > 4)
                continue;
            // A segment's points are one run in the dx and dy arrays that all bins share; a run
            // reaching past their end fails the whole file.
            std::size_t first = static_cast<std::size_t>(firstPoint[s]);
            if (first + count > dx.size())
                return false;
            BinSegment segment;
            segment.level = static_cast<int>(level);
            // Side 4 means "inside the bin": a ring that never touches its edges.
            segment.isClosed = entrySide == 4 || exitSide == 4;
            for (std::size_t k = first; k < first + count; ++k)
                segment.points.push_back({ dx[k], dy[k] });
            segments.push_back(std::move(segment));
        }
        // This runs even when no segment was kept, since the corner levels are then all there is
        // to tell what fills the bin.
        for (auto& polygon : closeBin(corners, segments)) {
            Shape shape = makeShape(grid, bin, polygon.level, polygon.points);
            // Fewer than three points enclose no area.
            if (shape.points.size() >= 3)
                data.polygons.push_back(std::move(shape));
        }
    }
    return true;
}

// Borders are open lines, so segments go straight to makeShape without closeBin or corner levels.
// Count and level have arrays of their own here instead of being packed into one integer.
bool readBorders(const fs::path& path, Data& data)
{
    NetCDFFile file(path);
    if (!file.isOpen())
        return false;
    BinGrid grid { file.scalar("Bin_size_in_minutes"), file.scalar("N_bins_in_360_longitude_range") };
    std::vector<int> firstSegment, firstPoint;
    std::vector<short> segmentCount, pointCount, levels;
    std::vector<unsigned short> dx, dy;
    if (grid.binMinutes <= 0 || grid.columns <= 0 || !file.read("Id_of_first_segment_in_a_bin", firstSegment)
        || !file.read("N_segments_in_a_bin", segmentCount) || !file.read("N_points_for_a_segment", pointCount)
        || !file.read("Hierarchial_level_of_a_segment", levels) || !file.read("Id_of_first_point_in_a_segment", firstPoint)
        || !file.read("Relative_longitude_from_SW_corner_of_bin", dx) || !file.read("Relative_latitude_from_SW_corner_of_bin", dy))
        return false;
    for (int bin = 0; bin < static_cast<int>(firstSegment.size()) && bin < static_cast<int>(segmentCount.size()); ++bin) {
        for (int s = firstSegment[bin]; s < firstSegment[bin] + segmentCount[bin]; ++s) {
            // The segment id indexes three arrays, so it is checked against each of them before
            // use.
            if (s < 0 || s >= static_cast<int>(pointCount.size()) || s >= static_cast<int>(firstPoint.size()) || s >= static_cast<int>(levels.size()))
                return false;
            if (levels[s] != 1) // national borders only
                continue;
            std::size_t first = static_cast<std::size_t>(firstPoint[s]);
            std::size_t count = static_cast<std::size_t>(pointCount[s]);
            if (first + count > dx.size())
                return false;
            std::vector<BinPoint> points;
            for (std::size_t k = first; k < first + count; ++k)
                points.push_back({ dx[k], dy[k] });
            Shape shape = makeShape(grid, bin, 1, points);
            // A line needs two distinct points; shorter ones vanished in the rounding.
            if (shape.points.size() >= 2)
                data.borders.push_back(std::move(shape));
        }
    }
    return true;
}

// Writes beside the target and then renames over it, so a reader of the path finds the old file or
// the new one and not a partly written one. The temporary shares the target's folder because a
// rename can't cross file systems.
bool writeAtomically(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    fs::path temporary = path;
    temporary += ".tmp";
    {
        // The stream lives in a block of its own so that it is closed before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return false;
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    return !error;
}

}

int main(int argc, char** argv)
{
    fs::path dataDir = "/usr/share/gmt-gshhg", outputDir, stamp;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--data")
            dataDir = argv[i + 1];
        else if (option == "--output")
            outputDir = argv[i + 1];
        else if (option == "--stamp")
            stamp = argv[i + 1];
    }
    if (outputDir.empty()) {
        std::cerr << "usage: veldrin-basemap [--data DIR] --output DIR [--stamp FILE]\n";
        return 2;
    }
    fs::create_directories(outputDir);
    // The letter picks both inputs and the output: "c" reads binned_GSHHS_c.nc and
    // binned_border_c.nc and writes basemap_c.vbm.
    for (const char* resolution : { "c", "l", "i" }) {
        fs::path shorelines = dataDir / (std::string("binned_GSHHS_") + resolution + ".nc");
        fs::path borders = dataDir / (std::string("binned_border_") + resolution + ".nc");
        if (!fs::exists(shorelines)) {
            std::cerr << "veldrin-basemap: " << shorelines << " is missing; no base map of resolution " << resolution << "\n";
            continue;
        }
        // Fresh for each resolution, as both readers append to it.
        Data data;
        if (!readShorelines(shorelines, data)) {
            std::cerr << "veldrin-basemap: cannot read " << shorelines << "\n";
            return 1;
        }
        // A missing border file is no error: the base map is then written with its polygons alone.
        if (fs::exists(borders) && !readBorders(borders, data)) {
            std::cerr << "veldrin-basemap: cannot read " << borders << "\n";
            return 1;
        }
        fs::path output = outputDir / (std::string("basemap_") + resolution + ".vbm");
        if (!writeAtomically(output, encode(data))) {
            std::cerr << "veldrin-basemap: cannot write " << output << "\n";
            return 1;
        }
    }
    // Comes after the loop, so a run that returned early with an error leaves the stamp untouched.
    // A skipped resolution doesn't prevent it.
    if (!stamp.empty())
        std::ofstream(stamp) << "done\n";
    return 0;
}
