#include "tools/weather-service/TileRenderer.h"

#include "tools/weather-service/Products.h"
#include "tools/weather-service/WeatherModel.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace weather::tiles {

namespace {

constexpr double pi = std::numbers::pi;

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

// Premultiplied ARGB, as cairo stores pixels.
std::uint32_t premultiplied(std::uint32_t rgb, double alpha)
{
    auto channel = [&](int shift) { return static_cast<std::uint32_t>(std::lround(((rgb >> shift) & 0xff) * alpha)); };
    auto a = static_cast<std::uint32_t>(std::lround(alpha * 255));
    return (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The samples are drawn into a small surface and scaled up smoothly to the tile size.
std::string encode(const std::vector<std::uint32_t>& pixels, int samples)
{
    cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, samples, samples);
    cairo_surface_flush(small);
    unsigned char* data = cairo_image_surface_get_data(small);
    int stride = cairo_image_surface_get_stride(small);
    for (int j = 0; j < samples; ++j)
        std::copy_n(pixels.begin() + j * samples, samples, reinterpret_cast<std::uint32_t*>(data + j * stride));
    cairo_surface_mark_dirty(small);

    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tileSize, tileSize);
    cairo_t* cr = cairo_create(tile);
    cairo_scale(cr, static_cast<double>(tileSize) / samples, static_cast<double>(tileSize) / samples);
    cairo_set_source_surface(cr, small, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);

    std::string png;
    cairo_surface_write_to_png_stream(tile, appendBytes, &png);
    cairo_surface_destroy(tile);
    cairo_surface_destroy(small);
    return png;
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

std::uint32_t radarColor(double dbz, bool snow)
{
    if (snow) {
        if (dbz < 20)
            return 0x9BD3F5;
        if (dbz < 28)
            return 0x5AA9E6;
        if (dbz < 36)
            return 0x2E6FD1;
        return 0x1B3FA0;
    }
    if (dbz < 20)
        return 0x76D860;
    if (dbz < 25)
        return 0x3BA53B;
    if (dbz < 32)
        return 0x1E7A1E;
    if (dbz < 40)
        return 0xF4D33A;
    if (dbz < 47)
        return 0xF28C28;
    if (dbz < 54)
        return 0xE5332A;
    return 0xC2188F;
}

std::string render(const WeatherModel& model, const OverlayProduct& product, UnixTime frame, int z, int x, int y)
{
    double lonWest = tileLongitude(x, z), lonEast = tileLongitude(x + 1, z);
    double latNorth = tileLatitude(y, z), latSouth = tileLatitude(y + 1, z);

    if (!product.isRadar) {
        // Clouds are broad and soft: a coarse grid of cloud cover is enough.
        constexpr int samples = 16;
        std::vector<std::uint32_t> pixels(samples * samples, 0);
        auto cells = model.cellsNear(std::max(-85.0, latSouth), std::min(85.0, latNorth), lonWest, lonEast, frame);
        for (int j = 0; j < samples; ++j) {
            double lat = tileLatitude(y + (j + 0.5) / samples, z);
            for (int i = 0; i < samples; ++i) {
                double lon = tileLongitude(x + (i + 0.5) / samples, z);
                if (!product.covers(lat, lon))
                    continue;
                double cover = model.cloudCover(cells, lat, lon, frame) / 100.0;
                double alpha = std::clamp((cover - 0.15) / 0.85, 0.0, 1.0) * 0.9;
                std::uint32_t grey = cover > 0.85 ? 0xE8E8E8 : 0xFFFFFF;
                pixels[static_cast<std::size_t>(j * samples + i)] = premultiplied(grey, alpha);
            }
        }
        return encode(pixels, samples);
    }

    constexpr int samples = 64;
    std::vector<double> dbz(samples * samples, 0.0);
    auto cells = model.cellsNear(std::max(-85.0, latSouth), std::min(85.0, latNorth), lonWest, lonEast, frame);
    constexpr double kmPerDegree = 111.32;
    for (const auto& cell : cells) {
        // Only the samples within the cell's reach.
        double reachKm = cell.radiusKm * WeatherModel::cellReach;
        double reachLat = reachKm / kmPerDegree;
        double reachLon = reachKm / (kmPerDegree * std::max(0.05, std::cos(std::min(85.0, std::fabs(cell.latitude) + reachLat) * pi / 180.0)));
        double cellLon = cell.longitude;
        // A cell near the antimeridian may reach into the tile from the other side.
        if (cellLon - lonEast > 180.0)
            cellLon -= 360.0;
        else if (lonWest - cellLon > 180.0)
            cellLon += 360.0;
        auto column = [&](double lon) { return (lon - lonWest) / (lonEast - lonWest) * samples - 0.5; };
        auto row = [&](double lat) { return (mercatorY(lat, z) - y) * samples - 0.5; };
        int i0 = std::max(0, static_cast<int>(std::floor(column(cellLon - reachLon))));
        int i1 = std::min(samples - 1, static_cast<int>(std::ceil(column(cellLon + reachLon))));
        int j0 = std::max(0, static_cast<int>(std::floor(row(cell.latitude + reachLat))));
        int j1 = std::min(samples - 1, static_cast<int>(std::ceil(row(cell.latitude - reachLat))));
        for (int j = j0; j <= j1; ++j) {
            double lat = tileLatitude(y + (j + 0.5) / samples, z);
            for (int i = i0; i <= i1; ++i) {
                double lon = tileLongitude(x + (i + 0.5) / samples, z);
                double& value = dbz[static_cast<std::size_t>(j * samples + i)];
                value = std::max(value, WeatherModel::cellReflectivity(cell, lat, lon));
            }
        }
    }

    // Rain or snow by the temperature on a coarse grid.
    constexpr int coarse = 8;
    std::array<bool, coarse * coarse> snowy {};
    bool anyEcho = std::any_of(dbz.begin(), dbz.end(), [](double v) { return v > WeatherModel::wetReflectivity * 0.8; });
    if (anyEcho) {
        for (int j = 0; j < coarse; ++j)
            for (int i = 0; i < coarse; ++i) {
                double lat = tileLatitude(y + (j + 0.5) / coarse, z), lon = tileLongitude(x + (i + 0.5) / coarse, z);
                auto s = model.sample(lat, lon, frame);
                snowy[static_cast<std::size_t>(j * coarse + i)] = s.temperatureC <= 0.0;
            }
    }

    std::vector<std::uint32_t> pixels(samples * samples, 0);
    for (int j = 0; j < samples && anyEcho; ++j) {
        double lat = tileLatitude(y + (j + 0.5) / samples, z);
        for (int i = 0; i < samples; ++i) {
            double value = dbz[static_cast<std::size_t>(j * samples + i)];
            if (value <= 0)
                continue;
            double lon = tileLongitude(x + (i + 0.5) / samples, z);
            if (!product.covers(lat, lon))
                continue;
            value *= model.texture(lat, lon, frame);
            if (value < WeatherModel::wetReflectivity)
                continue;
            bool snow = snowy[static_cast<std::size_t>((j * coarse / samples) * coarse + i * coarse / samples)];
            pixels[static_cast<std::size_t>(j * samples + i)] = premultiplied(radarColor(value, snow), 0.8);
        }
    }
    return encode(pixels, samples);
}

}
