#include "tools/weather-service/TileRenderer.h"

#include "tools/weather-service/PngEncoder.h"
#include "tools/weather-service/Products.h"
#include "tools/weather-service/WeatherModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace weather::tiles {

namespace {

using std::numbers::pi;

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

// Premultiplied ARGB: colour channels already scaled by the alpha, ready to blend.
std::uint32_t premultiplied(std::uint32_t rgb, double alpha)
{
    auto channel = [&](int shift) { return static_cast<std::uint32_t>(std::lround(((rgb >> shift) & 0xff) * alpha)); };
    auto a = static_cast<std::uint32_t>(std::lround(alpha * 255));
    return (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// Where a tile pixel takes its colour from in the row (or column) of samples: the two nearest
// sample centres and the weight of the second, in 256ths. Outside the outer centres the edge
// sample holds.
struct Tap {
    int first { 0 };
    int second { 0 };
    int weight { 0 };
};

std::array<Tap, tileSize> tapsFor(int samples)
{
    std::array<Tap, tileSize> taps;
    for (int x = 0; x < tileSize; ++x) {
        double at = std::clamp((x + 0.5) * samples / tileSize - 0.5, 0.0, samples - 1.0);
        Tap& tap = taps[static_cast<std::size_t>(x)];
        tap.first = static_cast<int>(at);
        tap.second = std::min(tap.first + 1, samples - 1);
        tap.weight = static_cast<int>(std::lround((at - tap.first) * 256));
    }
    return taps;
}

// 255 / alpha in 16.16 fixed point, to take the alpha back out of premultiplied channels.
const std::array<std::uint32_t, 256>& unpremultiplyFactors()
{
    static const auto factors = [] {
        std::array<std::uint32_t, 256> f {};
        for (std::uint32_t a = 1; a < 256; ++a)
            f[a] = (255u * 65536u + a / 2) / a;
        return f;
    }();
    return factors;
}

// The samples (premultiplied ARGB, `samples` × `samples`, 16 or 64) scaled up smoothly to the tile
// size and written as a PNG: grey and alpha for the clouds, colour for the radar. The blending
// happens on premultiplied values, so colours don't darken towards transparent neighbours.
std::string encode(const std::vector<std::uint32_t>& pixels, int samples, png::Channels channels)
{
    static const auto cloudTaps = tapsFor(16), radarTaps = tapsFor(64);
    const auto& taps = samples == 16 ? cloudTaps : radarTaps;
    const auto& factors = unpremultiplyFactors();
    const bool colour = channels == png::Channels::RGBA;
    const int perPixel = colour ? 4 : 2;    // premultiplied channels kept: A, R, G, B or A, grey

    // Across first: each row of samples widened to the tile's width, in 256ths.
    thread_local std::vector<std::uint32_t> wide;
    thread_local std::vector<std::uint8_t> image;
    wide.assign(static_cast<std::size_t>(samples * tileSize * perPixel), 0);
    std::vector<bool> rowIsClear(static_cast<std::size_t>(samples), true);
    for (int j = 0; j < samples; ++j) {
        const std::uint32_t* source = pixels.data() + static_cast<std::size_t>(j * samples);
        if (std::all_of(source, source + samples, [](std::uint32_t p) { return p == 0; }))
            continue;
        rowIsClear[static_cast<std::size_t>(j)] = false;
        std::uint32_t* out = wide.data() + static_cast<std::size_t>(j * tileSize * perPixel);
        for (int x = 0; x < tileSize; ++x) {
            const Tap& tap = taps[static_cast<std::size_t>(x)];
            std::uint32_t a = source[tap.first], b = source[tap.second];
            auto w1 = static_cast<std::uint32_t>(tap.weight), w0 = 256 - w1;
            for (int c = 0; c < perPixel; ++c) {
                int shift = 24 - 8 * c;
                out[x * perPixel + c] = ((a >> shift) & 0xff) * w0 + ((b >> shift) & 0xff) * w1;
            }
        }
    }

    // Then down, and out of premultiplied form.
    const std::size_t rowBytes = static_cast<std::size_t>(tileSize * perPixel);
    image.assign(rowBytes * tileSize, 0);
    for (int y = 0; y < tileSize; ++y) {
        const Tap& tap = taps[static_cast<std::size_t>(y)];
        if (rowIsClear[static_cast<std::size_t>(tap.first)] && rowIsClear[static_cast<std::size_t>(tap.second)])
            continue;
        const std::uint32_t* upper = wide.data() + static_cast<std::size_t>(tap.first * tileSize * perPixel);
        const std::uint32_t* lower = wide.data() + static_cast<std::size_t>(tap.second * tileSize * perPixel);
        auto w1 = static_cast<std::uint32_t>(tap.weight), w0 = 256 - w1;
        std::uint8_t* out = image.data() + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < tileSize; ++x) {
            auto value = [&](int c) { return (upper[x * perPixel + c] * w0 + lower[x * perPixel + c] * w1 + 32768) >> 16; };
            std::uint32_t alpha = value(0);
            if (alpha == 0)
                continue;
            auto straight = [&](std::uint32_t premultipliedValue) {
                return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (premultipliedValue * factors[alpha] + 32768) >> 16));
            };
            std::uint8_t* pixel = out + x * perPixel;
            if (colour) {
                pixel[0] = straight(value(1));
                pixel[1] = straight(value(2));
                pixel[2] = straight(value(3));
                pixel[3] = static_cast<std::uint8_t>(alpha);
            } else {
                pixel[0] = straight(value(1));
                pixel[1] = static_cast<std::uint8_t>(alpha);
            }
        }
    }
    return png::encode(image.data(), tileSize, tileSize, channels);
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
    double lonWest = tileLongitude(x, z), lonEast = tileLongitude(x + 1, z);
    double latNorth = tileLatitude(y, z), latSouth = tileLatitude(y + 1, z);

    if (!product.isRadar) {
        // Clouds are broad and soft: a coarse grid of cloud cover is enough.
        constexpr int samples = 16;
        std::vector<double> latitudes(samples), longitudes(samples);
        for (int k = 0; k < samples; ++k) {
            latitudes[static_cast<std::size_t>(k)] = tileLatitude(y + (k + 0.5) / samples, z);
            longitudes[static_cast<std::size_t>(k)] = tileLongitude(x + (k + 0.5) / samples, z);
        }
        auto cover = model.cloudCoverGrid(latitudes, longitudes, frame);
        std::vector<std::uint32_t> pixels(samples * samples, 0);
        for (int j = 0; j < samples; ++j) {
            double lat = latitudes[static_cast<std::size_t>(j)];
            for (int i = 0; i < samples; ++i) {
                if (!product.covers(lat, longitudes[static_cast<std::size_t>(i)]))
                    continue;
                auto index = static_cast<std::size_t>(j * samples + i);
                double fraction = cover[index] / 100.0;
                double alpha = std::clamp((fraction - 0.15) / 0.85, 0.0, 1.0) * 0.9;
                std::uint32_t grey = fraction > 0.85 ? 0xE8E8E8 : 0xFFFFFF;
                pixels[index] = premultiplied(grey, alpha);
            }
        }
        return encode(pixels, samples, png::Channels::GreyAlpha);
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

    // Rain or snow by the temperature (or a pin) on a coarse grid, asked only where something falls.
    constexpr int coarse = 8;
    enum class Kind : std::uint8_t { Unknown, Rain, Snow };
    std::array<Kind, coarse * coarse> kinds {};
    auto isSnow = [&](int j, int i) {
        int cj = j * coarse / samples, ci = i * coarse / samples;
        Kind& kind = kinds[static_cast<std::size_t>(cj * coarse + ci)];
        if (kind == Kind::Unknown) {
            double lat = tileLatitude(y + (cj + 0.5) / coarse, z), lon = tileLongitude(x + (ci + 0.5) / coarse, z);
            bool freezing = model.sample(lat, lon, frame).temperatureC <= 0.0 && !model.isPinnedRain(lat, lon, frame);
            kind = freezing ? Kind::Snow : Kind::Rain;
        }
        return kind == Kind::Snow;
    };

    // Pinned weather may make rain where the synthetic field has none, so every sample is asked.
    const bool pinned = model.pins() != nullptr;
    std::vector<std::uint32_t> pixels(samples * samples, 0);
    for (int j = 0; j < samples; ++j) {
        double lat = tileLatitude(y + (j + 0.5) / samples, z);
        for (int i = 0; i < samples; ++i) {
            double value = dbz[static_cast<std::size_t>(j * samples + i)];
            if (value <= 0 && !pinned)
                continue;
            double lon = tileLongitude(x + (i + 0.5) / samples, z);
            if (!product.covers(lat, lon))
                continue;
            if (value > 0)
                value *= model.texture(lat, lon, frame);
            if (pinned)
                value = model.pinnedReflectivity(lat, lon, frame, value);
            if (value < WeatherModel::wetReflectivity)
                continue;
            pixels[static_cast<std::size_t>(j * samples + i)] = premultiplied(radarColor(value, isSnow(j, i)), 0.8);
        }
    }
    return encode(pixels, samples, png::Channels::RGBA);
}

}
