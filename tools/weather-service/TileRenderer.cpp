#include "tools/weather-service/TileRenderer.h"

#include "tools/weather-service/PinnedWeather.h"
#include "tools/weather-service/PngEncoder.h"
#include "tools/weather-service/Products.h"
#include "tools/weather-service/TileTexture.h"
#include "tools/weather-service/WeatherModel.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

namespace weather::tiles {

namespace {

using std::numbers::pi;

constexpr double kmPerDegree = 111.32;

double tileLongitude(double x, int z) { return x / std::ldexp(1.0, z) * 360.0 - 180.0; }
double tileLatitude(double y, int z)
{
    double n = pi * (1.0 - 2.0 * y / std::ldexp(1.0, z));
    return std::atan(std::sinh(n)) * 180.0 / pi;
}
double mercatorY(double latitude, int z)
{
    double lat = std::clamp(latitude, -85.05, 85.05) * pi / 180.0;
    return (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / pi) / 2.0 * std::ldexp(1.0, z);
}

double smoothStep(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// How much of a product's picture shows at a point: all of it inside its area, fading to
// nothing over `coverageFadeKm` beyond.
double coverageAt(const OverlayProduct& product, double latitude, double longitude)
{
    if (product.covers(latitude, longitude))
        return 1;
    double north = std::max({ product.latMin - latitude, latitude - product.latMax, 0.0 }) * kmPerDegree;
    double east = std::max({ product.lonMin - longitude, longitude - product.lonMax, 0.0 }) * kmPerDegree
        * std::max(0.05, std::cos(latitude * pi / 180.0));
    return smoothStep(1.0 - std::hypot(north, east) / coverageFadeKm);
}

// Samples at the corners of an n × n grid over the tile, (n + 1)² of them: point (i, j) lies at
// the fraction (i/n, j/n) of the tile, so the samples along an edge are the neighbour's too.
struct Corners {
    int n;
    std::vector<double> latitudes;  // rows, north to south
    std::vector<double> longitudes; // columns, west to east

    Corners(int intervals, int z, int x, int y)
        : n(intervals)
        , latitudes(static_cast<std::size_t>(intervals + 1))
        , longitudes(static_cast<std::size_t>(intervals + 1))
    {
        for (int k = 0; k <= n; ++k) {
            latitudes[static_cast<std::size_t>(k)] = tileLatitude(y + static_cast<double>(k) / n, z);
            longitudes[static_cast<std::size_t>(k)] = tileLongitude(x + static_cast<double>(k) / n, z);
        }
    }
    std::size_t index(int i, int j) const { return static_cast<std::size_t>(j * (n + 1) + i); }
    std::size_t size() const { return static_cast<std::size_t>((n + 1) * (n + 1)); }
};

// How much of the product's area each corner of a tile's grid lies in (0 outside, 1 well inside),
// and whether any or all of them do: a tile wholly outside is clear, one wholly inside needs no fade.
struct Coverage {
    std::vector<double> values;
    bool anything { false };
    bool everywhere { true };
};
Coverage coverageOn(const OverlayProduct& product, const Corners& grid)
{
    Coverage coverage { std::vector<double>(grid.size()) };
    for (int j = 0; j <= grid.n; ++j)
        for (int i = 0; i <= grid.n; ++i) {
            double c = coverageAt(product, grid.latitudes[static_cast<std::size_t>(j)], grid.longitudes[static_cast<std::size_t>(i)]);
            coverage.values[grid.index(i, j)] = c;
            coverage.anything = coverage.anything || c > 0;
            coverage.everywhere = coverage.everywhere && c >= 1;
        }
    return coverage;
}

// Where the pixels of a row (or column) fall among the corners of a grid of n intervals: the
// interval and the weight of its far corner. The same for every tile, so worked out once.
struct Axis {
    std::array<int, tileSize> cell;
    std::array<double, tileSize> weight;
};
const Axis& axisOf(int n)
{
    auto make = [](int intervals) {
        Axis axis;
        for (int p = 0; p < tileSize; ++p) {
            double u = (p + 0.5) * intervals / tileSize;
            int i = std::min(static_cast<int>(u), intervals - 1);
            axis.cell[static_cast<std::size_t>(p)] = i;
            axis.weight[static_cast<std::size_t>(p)] = u - i;
        }
        return axis;
    };
    static const Axis eight = make(8), sixteen = make(16), sixtyFour = make(64);
    assert(n == 8 || n == 16 || n == 64);
    return n == 8 ? eight : (n == 16 ? sixteen : sixtyFour);
}

// A value of the grid at the pixel (px, py), blended from the corners around it.
struct Blend {
    const std::vector<double>& values;
    const Corners& grid;
    const Axis& axis;

    double at(int px, int py) const
    {
        int i = axis.cell[static_cast<std::size_t>(px)], j = axis.cell[static_cast<std::size_t>(py)];
        double fx = axis.weight[static_cast<std::size_t>(px)], fy = axis.weight[static_cast<std::size_t>(py)];
        double a = values[grid.index(i, j)], b = values[grid.index(i + 1, j)];
        double c = values[grid.index(i, j + 1)], d = values[grid.index(i + 1, j + 1)];
        return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
    }
};

std::uint8_t toByte(double unit) { return static_cast<std::uint8_t>(std::clamp(unit, 0.0, 1.0) * 255 + 0.5); }

// How far apart a tile's samples lie on the ground at a latitude, in km: the detail the tile can
// show there. Taken at each sample's own latitude, so the tiles above and below agree on it.
double sampleSpacingKm(int z, int intervals, double latitude)
{
    return 360.0 / std::ldexp(1.0, z) / intervals * kmPerDegree * std::cos(latitude * pi / 180.0);
}

std::string encodeClear(png::Channels channels)
{
    thread_local std::vector<std::uint8_t> clear;
    clear.assign(static_cast<std::size_t>(tileSize * tileSize * static_cast<int>(channels)), 0);
    return png::encode(clear.data(), tileSize, tileSize, channels);
}

std::string renderClouds(const WeatherModel& model, const OverlayProduct& product, UnixTime frame, int z, int x, int y)
{
    // The cover is broad and soft: a coarse grid of it is enough. The lumps need more.
    const Corners coarse(16, z, x, y), fine(64, z, x, y);
    const Coverage area = coverageOn(product, fine);
    const std::vector<double>& coverage = area.values;
    const bool everywhere = area.everywhere;
    if (!area.anything)
        return encodeClear(png::Channels::GreyAlpha);

    // The density of the clouds at the fine corners, from the cover there and the lumps.
    auto covers = model.cloudCoverGrid(coarse.latitudes, coarse.longitudes, frame);
    const std::vector<double> cover(covers.begin(), covers.end());
    const Blend coverAtCorner { cover, coarse, axisOf(coarse.n) };
    const TileTexture texture(model.seed(), frame);
    const int step = tileSize / fine.n;
    std::vector<double> density(fine.size());
    for (int j = 0; j <= fine.n; ++j) {
        double lat = fine.latitudes[static_cast<std::size_t>(j)];
        double detail = sampleSpacingKm(z, fine.n, lat);
        for (int i = 0; i <= fine.n; ++i) {
            // The cover at the corner, blended from the coarse grid like a pixel's.
            double fraction = coverAtCorner.at(std::min(i * step, tileSize - 1), std::min(j * step, tileSize - 1)) / 100.0;
            double lump = texture.cloudTexture(lat, fine.longitudes[static_cast<std::size_t>(i)], detail);
            // A twentieth or less is clear sky; thin decks break up into wisps, lumps and gaps,
            // thick ones show their lumps as shade.
            double base = std::clamp((fraction - 0.1) / 0.9, 0.0, 1.0);
            density[fine.index(i, j)] = base * (0.66 + 0.34 * lump) + 0.5 * (1.0 - base) * lump * smoothStep((fraction - 0.05) / 0.2);
        }
    }

    // The shade of every density, a thousandth apart: the pixels only look it up.
    struct ShadeTable {
        std::array<std::uint8_t, 1025> grey;
        std::array<std::uint8_t, 1025> alpha;
        std::array<double, 1025> opacity;
    };
    static const ShadeTable shades = [] {
        ShadeTable table;
        // In steps of four levels: the eye sees no difference, and the tile compresses in half
        // the time, as its rows repeat.
        auto level = [](double unit) { return static_cast<std::uint8_t>(std::min(255, toByte(unit) / 4 * 4 + (unit >= 1 ? 3 : 0))); };
        for (std::size_t k = 0; k <= 1024; ++k) {
            CloudShade shade = cloudShade(static_cast<double>(k) / 1024);
            table.grey[k] = level(shade.grey);
            table.alpha[k] = level(shade.alpha);
            table.opacity[k] = table.alpha[k] / 255.0;
        }
        return table;
    }();

    const Axis& axis = axisOf(fine.n);
    const Blend densityAtPixel { density, fine, axis }, coverageAtPixel { coverage, fine, axis };
    thread_local std::vector<std::uint8_t> image;
    image.assign(static_cast<std::size_t>(tileSize * tileSize * 2), 0);
    for (int py = 0; py < tileSize; ++py) {
        std::uint8_t* out = image.data() + static_cast<std::size_t>(py * tileSize * 2);
        for (int px = 0; px < tileSize; ++px) {
            double d = densityAtPixel.at(px, py);
            if (d <= 0)
                continue;
            auto k = static_cast<std::size_t>(std::min(d, 1.0) * 1024 + 0.5);
            out[px * 2] = shades.grey[k];
            out[px * 2 + 1] = everywhere ? shades.alpha[k] : toByte(shades.opacity[k] * coverageAtPixel.at(px, py));
        }
    }
    return png::encode(image.data(), tileSize, tileSize, png::Channels::GreyAlpha);
}

std::string renderRadar(const WeatherModel& model, const OverlayProduct& product, UnixTime frame, int z, int x, int y)
{
    constexpr double wet = WeatherModel::wetReflectivity;
    const Corners grid(64, z, x, y);
    const int n = grid.n;
    const Coverage area = coverageOn(product, grid);
    const std::vector<double>& coverage = area.values;
    const bool everywhere = area.everywhere;
    if (!area.anything)
        return encodeClear(png::Channels::RGBA);

    // The cells' echo at every sample, each cell visiting only the samples within its reach.
    double lonWest = tileLongitude(x, z), lonEast = tileLongitude(x + 1, z);
    double latNorth = tileLatitude(y, z), latSouth = tileLatitude(y + 1, z);
    std::vector<double> dbz(grid.size(), 0.0);
    auto cells = model.cellsNear(std::max(-85.0, latSouth), std::min(85.0, latNorth), lonWest, lonEast, frame);
    for (const auto& cell : cells) {
        double reachKm = cell.radiusKm * WeatherModel::cellReach;
        double reachLat = reachKm / kmPerDegree;
        double reachLon = reachKm / (kmPerDegree * std::max(0.05, std::cos(std::min(85.0, std::fabs(cell.latitude) + reachLat) * pi / 180.0)));
        double cellLon = cell.longitude;
        // A cell near the antimeridian may reach into the tile from the other side.
        if (cellLon - lonEast > 180.0)
            cellLon -= 360.0;
        else if (lonWest - cellLon > 180.0)
            cellLon += 360.0;
        auto column = [&](double lon) { return (lon - lonWest) / (lonEast - lonWest) * n; };
        auto row = [&](double lat) { return (mercatorY(lat, z) - y) * n; };
        int i0 = std::max(0, static_cast<int>(std::floor(column(cellLon - reachLon))));
        int i1 = std::min(n, static_cast<int>(std::ceil(column(cellLon + reachLon))));
        int j0 = std::max(0, static_cast<int>(std::floor(row(cell.latitude + reachLat))));
        int j1 = std::min(n, static_cast<int>(std::ceil(row(cell.latitude - reachLat))));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                double& value = dbz[grid.index(i, j)];
                value = std::max(value, WeatherModel::cellReflectivity(cell, grid.latitudes[static_cast<std::size_t>(j)], grid.longitudes[static_cast<std::size_t>(i)]));
            }
    }

    // The model's echo (wet exactly where its forecasts say it rains or snows) and the echo
    // drawn: the same with the storms' fine structure laid in, never below the wet threshold
    // where it is wet. The synthetic field has shape of its own and takes a little structure;
    // a pinned state fills its area evenly and takes the full structure, except near the pinned
    // place itself, which keeps the state it was given.
    const PinnedWeather* pins = model.pins();
    const TileTexture texture(model.seed(), frame);
    std::vector<double> echo(grid.size(), 0.0), drawn(grid.size(), wet);
    bool wetAnywhere = false;
    for (int j = 0; j <= n; ++j) {
        double lat = grid.latitudes[static_cast<std::size_t>(j)];
        double detail = sampleSpacingKm(z, n, lat);
        for (int i = 0; i <= n; ++i) {
            std::size_t k = grid.index(i, j);
            double value = dbz[k];
            if (coverage[k] <= 0 || (value <= 0 && !pins))
                continue;
            double lon = grid.longitudes[static_cast<std::size_t>(i)];
            if (value > 0)
                value *= model.texture(lat, lon, frame);
            double structureWeight = 0.4;
            if (pins) {
                double pinned = model.pinnedReflectivity(lat, lon, frame, value);
                // Where nothing rules but the synthetic field, its value below the threshold is
                // kept, so the edge of its echo runs smoothly between samples.
                if (!(pinned == 0 && value < wet))
                    value = pinned;
                if (auto hit = pins->at(lat, lon, frame))
                    structureWeight = hit->pin->locationKey ? 0.4 + 0.6 * (1.0 - std::exp(-std::pow(hit->reach / 0.35, 2))) : 1.0;
            }
            echo[k] = value;
            if (value < wet)
                continue;
            wetAnywhere = true;
            double structure = texture.stormStructure(lat, lon, detail);
            drawn[k] = std::max(wet, value * (1.0 + structureWeight * (0.35 + 0.75 * structure - 1.0)));
        }
    }
    if (!wetAnywhere)
        return encodeClear(png::Channels::RGBA);

    // Rain or snow by the temperature (or a pin) at the corners of a coarse grid, asked only
    // where something falls and blended between them, so the line between them is a curve.
    const Corners coarse(8, z, x, y);
    std::vector<std::optional<double>> warmth(coarse.size());
    auto warmthAt = [&](int i, int j) {
        auto& w = warmth[coarse.index(i, j)];
        if (!w) {
            double lat = coarse.latitudes[static_cast<std::size_t>(j)], lon = coarse.longitudes[static_cast<std::size_t>(i)];
            w = model.isPinnedRain(lat, lon, frame) ? 5.0 : model.sample(lat, lon, frame).temperatureC;
        }
        return *w;
    };
    // Each coarse square is all rain, all snow, or mixed and decided pixel by pixel.
    enum class Fall : std::uint8_t { Unknown, Rain, Snow, Mixed };
    std::vector<Fall> falls(static_cast<std::size_t>(coarse.n * coarse.n), Fall::Unknown);
    const Axis& coarseAxis = axisOf(coarse.n);
    auto isSnow = [&](int px, int py) {
        int i = coarseAxis.cell[static_cast<std::size_t>(px)], j = coarseAxis.cell[static_cast<std::size_t>(py)];
        Fall& fall = falls[static_cast<std::size_t>(j * coarse.n + i)];
        double a = 0, b = 0, c = 0, d = 0;
        if (fall == Fall::Unknown || fall == Fall::Mixed) {
            a = warmthAt(i, j), b = warmthAt(i + 1, j), c = warmthAt(i, j + 1), d = warmthAt(i + 1, j + 1);
            fall = std::min({ a, b, c, d }) > 0 ? Fall::Rain : (std::max({ a, b, c, d }) <= 0 ? Fall::Snow : Fall::Mixed);
        }
        if (fall != Fall::Mixed)
            return fall == Fall::Snow;
        double fx = coarseAxis.weight[static_cast<std::size_t>(px)], fy = coarseAxis.weight[static_cast<std::size_t>(py)];
        return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy <= 0.0;
    };

    // Pixel by pixel, a run of the pixels of one grid square at a time.
    const Axis& axis = axisOf(n);
    const int run = tileSize / n;
    const double pixelsPerInterval = run;
    thread_local std::vector<std::uint8_t> image;
    image.assign(static_cast<std::size_t>(tileSize * tileSize * 4), 0);
    for (int py = 0; py < tileSize; ++py) {
        std::uint8_t* out = image.data() + static_cast<std::size_t>(py * tileSize * 4);
        int j = axis.cell[static_cast<std::size_t>(py)];
        double fy = axis.weight[static_cast<std::size_t>(py)];
        for (int i = 0; i < n; ++i) {
            double e00 = echo[grid.index(i, j)], e10 = echo[grid.index(i + 1, j)];
            double e01 = echo[grid.index(i, j + 1)], e11 = echo[grid.index(i + 1, j + 1)];
            if (std::max({ e00, e10, e01, e11 }) < wet)
                continue;
            // Down the square to this row first; then across it.
            double eLeft = e00 + (e01 - e00) * fy, eRight = e10 + (e11 - e10) * fy;
            double dLeft = drawn[grid.index(i, j)] + (drawn[grid.index(i, j + 1)] - drawn[grid.index(i, j)]) * fy;
            double dRight = drawn[grid.index(i + 1, j)] + (drawn[grid.index(i + 1, j + 1)] - drawn[grid.index(i + 1, j)]) * fy;
            double cLeft = 1, cRight = 1;
            if (!everywhere) {
                cLeft = coverage[grid.index(i, j)] + (coverage[grid.index(i, j + 1)] - coverage[grid.index(i, j)]) * fy;
                cRight = coverage[grid.index(i + 1, j)] + (coverage[grid.index(i + 1, j + 1)] - coverage[grid.index(i + 1, j)]) * fy;
            }
            const bool atEdge = std::min({ e00, e10, e01, e11 }) < wet;
            const double slopeX = (eRight - eLeft) / pixelsPerInterval;
            for (int px = i * run; px < (i + 1) * run; ++px) {
                double fx = axis.weight[static_cast<std::size_t>(px)];
                double value = eLeft + (eRight - eLeft) * fx;
                // The edge of the echo is smoothed over a pixel: how far, in pixels, the wet
                // threshold lies from the pixel's middle.
                double edge = 1;
                if (atEdge) {
                    double slopeY = ((e01 - e00) * (1 - fx) + (e11 - e10) * fx) / pixelsPerInterval;
                    double slope = std::max(std::sqrt(slopeX * slopeX + slopeY * slopeY), 1e-6);
                    edge = std::clamp((value - wet) / slope + 0.5, 0.0, 1.0);
                }
                double alpha = radarAlpha * edge * (cLeft + (cRight - cLeft) * fx);
                if (alpha <= 0)
                    continue;
                std::uint32_t rgb = radarColor(dLeft + (dRight - dLeft) * fx, isSnow(px, py));
                std::uint8_t* pixel = out + px * 4;
                pixel[0] = static_cast<std::uint8_t>(rgb >> 16);
                pixel[1] = static_cast<std::uint8_t>(rgb >> 8);
                pixel[2] = static_cast<std::uint8_t>(rgb);
                pixel[3] = toByte(alpha);
            }
        }
    }
    return png::encode(image.data(), tileSize, tileSize, png::Channels::RGBA);
}

}

std::optional<UnixTime> frameTime(std::string_view name, UnixTime now)
{
    if (name.size() != 4 || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int hour = (name[0] - '0') * 10 + (name[1] - '0');
    int minute = (name[2] - '0') * 10 + (name[3] - '0');
    if (hour > 23 || minute > 59)
        return std::nullopt;
    UnixTime day = now >= 0 ? now / 86400 * 86400 : (now - 86399) / 86400 * 86400;
    UnixTime candidate = day + hour * 3600 + minute * 60;
    if (candidate > now)
        candidate -= 86400;
    return candidate;
}

std::string render(const WeatherModel& model, const OverlayProduct& product, UnixTime frame, int z, int x, int y)
{
    return product.isRadar ? renderRadar(model, product, frame, z, x, y) : renderClouds(model, product, frame, z, x, y);
}

}
