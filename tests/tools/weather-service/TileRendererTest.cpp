// The radar and satellite tiles, read back pixel by pixel: weather where the model says it
// rains, in the legend's colours, with structure, continuous from tile to tile and fading out
// beyond a product's area.
#include "tests/tools/weather-service/PngDecoding.h"
#include "tests/tools/weather-service/ServiceTestSupport.h"

#include "tools/weather-service/PinnedWeather.h"
#include "tools/weather-service/Products.h"
#include "tools/weather-service/TileRenderer.h"
#include "tools/weather-service/WeatherModel.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <vector>

using weather::UnixTime;
using weather::WeatherModel;

namespace {

constexpr double seattleLat = 47.61, seattleLon = -122.33;
const UnixTime frame = veldrin::test::serviceNow - 600;

// A tile decoded to straight RGBA pixels.
struct Tile {
    std::vector<std::uint32_t> argb;   // premultiplied, as cairo reads it

    std::uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y * weather::tiles::tileSize + x)]; }
    int alpha(int x, int y) const { return static_cast<int>(at(x, y) >> 24); }
    // The straight colour (0xRRGGBB) of a pixel that is not clear.
    std::uint32_t rgb(int x, int y) const
    {
        std::uint32_t p = at(x, y), a = p >> 24;
        if (a == 0)
            return 0;
        auto straight = [&](int shift) { return std::min<std::uint32_t>(255, (((p >> shift) & 0xff) * 255 + a / 2) / a); };
        return (straight(16) << 16) | (straight(8) << 8) | straight(0);
    }
};

Tile decode(const std::string& png)
{
    Tile tile;
    cairo_surface_t* surface = veldrin::test::decodePNG(png);
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < weather::tiles::tileSize; ++y) {
            auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) + y * stride);
            tile.argb.insert(tile.argb.end(), row, row + weather::tiles::tileSize);
        }
    }
    cairo_surface_destroy(surface);
    return tile;
}

Tile render(const WeatherModel& model, const char* product, int z, int x, int y)
{
    return decode(weather::tiles::render(model, *weather::overlayProduct(product), frame, z, x, y));
}

// The tile of zoom z holding a coordinate, and where in it (pixels).
struct Place {
    int x, y;
    double px, py;
};
Place placeOf(double lat, double lon, int z)
{
    double n = std::ldexp(1.0, z);
    double fx = (lon + 180.0) / 360.0 * n;
    double latRad = lat * std::numbers::pi / 180.0;
    double fy = (1.0 - std::log(std::tan(latRad) + 1.0 / std::cos(latRad)) / std::numbers::pi) / 2.0 * n;
    return { static_cast<int>(fx), static_cast<int>(fy), (fx - std::floor(fx)) * 256, (fy - std::floor(fy)) * 256 };
}
double pixelLongitude(int z, int x, double px) { return (x + px / 256.0) / std::ldexp(1.0, z) * 360.0 - 180.0; }
double pixelLatitude(int z, int y, double py)
{
    double n = std::numbers::pi * (1.0 - 2.0 * (y + py / 256.0) / std::ldexp(1.0, z));
    return std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
}

std::shared_ptr<const weather::PinnedWeather> pinned(weather::PinnedState state, std::optional<std::string> key = std::nullopt,
    double lat = 0, double lon = 0)
{
    weather::Pin pin;
    pin.locationKey = std::move(key);
    pin.latitude = lat;
    pin.longitude = lon;
    pin.state = state;
    return std::make_shared<weather::PinnedWeather>(std::vector { pin });
}

int channelDistance(std::uint32_t a, std::uint32_t b)
{
    int sum = 0;
    for (int shift : { 0, 8, 16, 24 })
        sum += std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
    return sum;
}

}

TEST(TileRendererTest, RadarTilesJoinWithoutSeams)
{
    // A storm pinned at a place near a corner of four tiles: its echo runs across both edges.
    const int z = 8;
    Place seattle = placeOf(seattleLat, seattleLon, z);
    double cornerLat = pixelLatitude(z, seattle.y + 1, 0), cornerLon = pixelLongitude(z, seattle.x + 1, 0);
    WeatherModel model(1, pinned(weather::PinnedState::Thunderstorm, "351409", cornerLat - 0.02, cornerLon - 0.02));
    Tile nw = render(model, "l2radar", z, seattle.x, seattle.y), ne = render(model, "l2radar", z, seattle.x + 1, seattle.y);
    Tile sw = render(model, "l2radar", z, seattle.x, seattle.y + 1);

    // Neighbouring pixels across an edge differ no more than neighbouring pixels inside a tile.
    long seam = 0, inside = 0;
    int wetAcross = 0;
    for (int k = 0; k < 256; ++k) {
        seam += channelDistance(nw.at(255, k), ne.at(0, k)) + channelDistance(nw.at(k, 255), sw.at(k, 0));
        inside += channelDistance(nw.at(127, k), nw.at(128, k)) + channelDistance(nw.at(k, 127), nw.at(k, 128));
        wetAcross += nw.alpha(255, k) > 0 && ne.alpha(0, k) > 0;
    }
    ASSERT_GT(wetAcross, 60) << "the storm reaches across the edge";
    EXPECT_LE(seam, inside * 3 / 2 + 2000) << "seam " << seam << ", inside " << inside;
}

TEST(TileRendererTest, AStormPinnedEverywhereShowsCellsAndBandsInTheLegendsColours)
{
    WeatherModel model(1, pinned(weather::PinnedState::Thunderstorm));
    Place seattle = placeOf(seattleLat, seattleLon, 7);
    Tile tile = render(model, "l2radar", 7, seattle.x, seattle.y);
    std::map<std::uint32_t, int> colours;
    int wet = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (tile.alpha(x, y) > 0) {
                ++wet;
                ++colours[tile.rgb(x, y)];
            }
    // It rains everywhere: every pixel has its echo.
    EXPECT_EQ(wet, 256 * 256);
    // Bands and cells: light and moderate rain, and cores of heavy rain, in the legend's colours.
    std::set<std::uint32_t> legend;
    for (double dbz = 15; dbz < 70; dbz += 0.5)
        legend.insert(weather::tiles::radarColor(dbz, false));
    int shown = 0, largest = 0;
    // Colours read back from premultiplied pixels, to the legend's colour they were drawn in.
    std::map<std::uint32_t, int> shares;
    for (auto [colour, count] : colours) {
        auto nearest = std::min_element(legend.begin(), legend.end(), [&](std::uint32_t a, std::uint32_t b) {
            return channelDistance(a, colour) < channelDistance(b, colour);
        });
        EXPECT_LE(channelDistance(*nearest, colour), 6) << std::hex << colour;
        shares[*nearest] += count;
    }
    for (auto [colour, count] : shares) {
        ++shown;
        largest = std::max(largest, count);
    }
    colours = shares;
    EXPECT_GE(shown, 4) << "bands and cores";
    EXPECT_LT(largest, wet * 7 / 10) << "no one flat colour";
    auto share = [&](double dbz) { return colours[weather::tiles::radarColor(dbz, false)]; };
    EXPECT_GT(share(17) + share(22) + share(28), wet / 5) << "light and moderate rain around the cores";
    EXPECT_GT(share(43) + share(50) + share(57), 0) << "heavy cores";
}

TEST(TileRendererTest, RadarEchoesWhereTheModelSaysItRainsAndOnlyThere)
{
    // Somewhere in the United States it rains steadily at that frame.
    WeatherModel unpinned(1);
    std::optional<std::pair<double, double>> rainy;
    for (double lat = 30; lat <= 46 && !rainy; lat += 1.5)
        for (double lon = -120; lon <= -72 && !rainy; lon += 1.5)
            if (unpinned.reflectivity(lat, lon, frame) >= 30)
                rainy = { lat, lon };
    ASSERT_TRUE(rainy) << "no rain in the whole country";

    // The model's own cells, and a rain pinned at a place.
    struct Case {
        const char* name;
        std::shared_ptr<const weather::PinnedWeather> pins;
        double lat, lon;
        int z;
    };
    const Case cases[] = {
        { "the model's own cells", nullptr, rainy->first, rainy->second, 6 },
        { "rain pinned at a place", pinned(weather::PinnedState::RainSoon, "351409", seattleLat, seattleLon), seattleLat, seattleLon, 8 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WeatherModel model(1, c.pins);
        Place place = placeOf(c.lat, c.lon, c.z);
        int checked = 0, wet = 0, mismatched = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                Tile tile = render(model, "l2radar", c.z, place.x + dx, place.y + dy);
                for (int py = 4; py < 256; py += 8)
                    for (int px = 4; px < 256; px += 8) {
                        double lat = pixelLatitude(c.z, place.y + dy, py + 0.5), lon = pixelLongitude(c.z, place.x + dx, px + 0.5);
                        double dbz = model.reflectivity(lat, lon, frame);
                        // Near the edge of an echo a pixel may go either way: only pixels whose
                        // neighbours three pixels away are alike count.
                        bool alike = true;
                        for (auto [ox, oy] : { std::pair { -3, 0 }, { 3, 0 }, { 0, -3 }, { 0, 3 } }) {
                            double near = model.reflectivity(pixelLatitude(c.z, place.y + dy, py + oy + 0.5),
                                pixelLongitude(c.z, place.x + dx, px + ox + 0.5), frame);
                            alike = alike && (near > 0) == (dbz > 0);
                        }
                        if (!alike)
                            continue;
                        ++checked;
                        wet += dbz > 0;
                        // The tile blends its samples, the model is exact: where the rain is weak
                        // they may part by a little; a clear echo is always drawn.
                        mismatched += (tile.alpha(px, py) > 0) != (dbz > 0);
                        if (dbz >= 20) {
                            EXPECT_GT(tile.alpha(px, py), 0) << dbz << " dBZ at " << lat << "," << lon;
                        }
                    }
            }
        EXPECT_LE(mismatched, checked / 100) << "of " << checked;
        EXPECT_GT(wet, 20) << "some rain to look at";
        EXPECT_GT(checked - wet, 20) << "some dry ground to look at";
    }
}

TEST(TileRendererTest, RadarFadesOutBeyondItsAreaInsteadOfEndingAtAMeridian)
{
    // The United States' radar ends at 125° W, in the sea west of Seattle.
    WeatherModel model(1, pinned(weather::PinnedState::Thunderstorm));
    const int z = 7;
    Place edge = placeOf(seattleLat, -125.0, z);
    std::vector<int> alphas;
    for (int dx = -1; dx <= 0; ++dx) {
        Tile tile = render(model, "l2radar", z, edge.x + dx, edge.y);
        for (int px = 0; px < 256; ++px)
            alphas.push_back(tile.alpha(px, static_cast<int>(edge.py)));
    }
    int steepest = 0;
    for (std::size_t k = 1; k < alphas.size(); ++k)
        steepest = std::max(steepest, std::abs(alphas[k] - alphas[k - 1]));
    EXPECT_LE(steepest, 12) << "no hard edge";
    EXPECT_EQ(alphas.front(), 0) << "nothing far beyond the area";
    EXPECT_EQ(alphas.back(), static_cast<int>(std::lround(weather::tiles::radarAlpha * 255))) << "all of it inside";
}

TEST(TileRendererTest, AnOvercastDeckHasLumpsAndShade)
{
    WeatherModel model(1, pinned(weather::PinnedState::Thunderstorm));
    Place seattle = placeOf(seattleLat, seattleLon, 6);
    Tile tile = render(model, "worldsat", 6, seattle.x, seattle.y);
    int darkest = 255, brightest = 0, thinnest = 255, thick = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            std::uint32_t rgb = tile.rgb(x, y);
            int grey = static_cast<int>(rgb & 0xff);
            EXPECT_EQ(rgb >> 16, rgb & 0xff) << "grey";
            darkest = std::min(darkest, grey);
            brightest = std::max(brightest, grey);
            thinnest = std::min(thinnest, tile.alpha(x, y));
            thick += tile.alpha(x, y) >= 128;
        }
    EXPECT_GE(brightest - darkest, 30) << "lumps and shade, not one flat grey";
    // An overcast sky hides the ground: only its thinnest parts let some of it show.
    EXPECT_GE(thinnest, 64);
    EXPECT_GE(thick, 256 * 256 * 8 / 10);
}

TEST(TileRendererTest, TheSameFrameDrawsTheSameBytes)
{
    WeatherModel a(1, pinned(weather::PinnedState::Thunderstorm)), b(1, pinned(weather::PinnedState::Thunderstorm));
    Place seattle = placeOf(seattleLat, seattleLon, 7);
    for (const char* product : { "l2radar", "worldsat" })
        EXPECT_EQ(weather::tiles::render(a, *weather::overlayProduct(product), frame, 7, seattle.x, seattle.y),
            weather::tiles::render(b, *weather::overlayProduct(product), frame, 7, seattle.x, seattle.y))
            << product;
}
