/*
 * Checks the weather model by itself, then checks that the forecasts and map tiles built on it
 * tell the same story. The model tests sample many places and times and hold the results to broad
 * climate limits and to exact repeatability. The agreement tests first ask the model where it
 * rains or is cloudy, then compare that with the service's JSON or with pixels decoded from
 * rendered PNG tiles. Such comparisons hold only while model and service share a seed and the
 * times asked for line up.
 */
#include "tests/tools/weather-service/PngDecoding.h"
#include "tests/tools/weather-service/ServiceTestSupport.h"

#include "tools/weather-service/Products.h"
#include "tools/weather-service/TileRenderer.h"
#include "tools/weather-service/WeatherIcons.h"
#include "tools/weather-service/WeatherModel.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

using weather::PrecipitationType;
using weather::UnixTime;
using weather::WeatherModel;
using veldrin::test::decodePNG;

namespace {

constexpr double boulderLat = 40.0194, boulderLon = -105.2928;

// Averages eight samples a day, one each three hours, so that day and night weigh equally. Ten
// days give h = 0, 3 ... 237, which is 80 samples, matching the divisor of days * 8.
double meanTemperature(const WeatherModel& model, double lat, double lon, UnixTime from, int days)
{
    double sum = 0;
    for (int h = 0; h < days * 24; h += 3)
        sum += model.sample(lat, lon, from + h * 3600).temperatureC;
    return sum / (days * 8);
}

// The alpha of the tile pixel over a coordinate, read back from the PNG.
int tileAlphaAt(const std::string& png, double lat, double lon, int z, int x, int y)
{
    cairo_surface_t* surface = decodePNG(png);
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    // Web Mercator: the world is n tiles wide, and subtracting x and y leaves the fraction within
    // this tile. Boulder at zoom 7 lies at 26.56 tiles from the left, so in tile 26 px is about
    // 144.
    double n = std::ldexp(1.0, z);
    double px = ((lon + 180.0) / 360.0 * n - x) * 256.0;
    double latRad = lat * std::numbers::pi / 180.0;
    double py = ((1.0 - std::log(std::tan(latRad) + 1.0 / std::cos(latRad)) / std::numbers::pi) / 2.0 * n - y) * 256.0;
    // Stays -1 when the coordinate is not on this tile, so a wrong tile number fails both a "> 0"
    // and an "== 0" expectation instead of passing as a clear pixel.
    int alpha = -1;
    if (px >= 0 && px < 256 && py >= 0 && py < 256) {
        cairo_surface_flush(surface);
        auto* row = cairo_image_surface_get_data(surface) + static_cast<int>(py) * cairo_image_surface_get_stride(surface);
        // Cairo keeps a pixel as a native-endian 32-bit word with alpha in the top byte, so the
        // shift works on either byte order.
        alpha = static_cast<int>(reinterpret_cast<std::uint32_t*>(row)[static_cast<int>(px)] >> 24);
    }
    cairo_surface_destroy(surface);
    return alpha;
}

}

// Two models with one seed must match bit for bit, hence EXPECT_EQ on doubles. The third model,
// with another seed, must differ in temperature or reflectivity at more than 150 of the 200
// points; some may coincide, for example where both are dry and equally warm.
TEST(WeatherModelTest, SameSeedSameWeatherOtherSeedOtherWeather)
{
    WeatherModel a(7), b(7), c(8);
    int differences = 0;
    for (int i = 0; i < 200; ++i) {
        UnixTime t = veldrin::test::serviceNow + i * 5400;
        // The multipliers scatter the points over latitudes -60 to 59 and longitudes -180 to 179,
        // while time moves on 90 minutes a step.
        double lat = -60 + (i * 37) % 120, lon = -180 + (i * 53) % 360;
        auto first = a.sample(lat, lon, t), second = b.sample(lat, lon, t), other = c.sample(lat, lon, t);
        EXPECT_EQ(first.temperatureC, second.temperatureC);
        EXPECT_EQ(first.reflectivity, second.reflectivity);
        EXPECT_EQ(first.icon, second.icon);
        differences += first.temperatureC != other.temperatureC || first.reflectivity != other.reflectivity;
    }
    EXPECT_GT(differences, 150);
}

TEST(WeatherModelTest, TemperaturesFollowLatitudeAndSeason)
{
    WeatherModel model(1);
    const UnixTime january = 1768478400, july = 1784116800;   // mid-January and mid-July 2026
    double boulderJanuary = meanTemperature(model, boulderLat, boulderLon, january, 10);
    double boulderJuly = meanTemperature(model, boulderLat, boulderLon, july, 10);
    // The limits are deliberately loose: they catch a lost season or a swapped sign, not a change
    // of a degree or two in the model.
    EXPECT_GT(boulderJuly - boulderJanuary, 10.0);
    EXPECT_GT(boulderJuly, 15.0);
    EXPECT_LT(boulderJanuary, 10.0);

    double mumbaiJanuary = meanTemperature(model, 18.975, 72.826, january, 10);
    double mumbaiJuly = meanTemperature(model, 18.975, 72.826, july, 10);
    EXPECT_GT(mumbaiJanuary, 18.0);
    EXPECT_GT(mumbaiJuly, 22.0);

    double tromsoJanuary = meanTemperature(model, 69.667, 18.917, january, 10);
    EXPECT_LT(tromsoJanuary, 0.0);
    // Same dates, different latitude: this isolates the effect of latitude from that of the
    // season.
    EXPECT_GT(mumbaiJanuary - tromsoJanuary, 15.0);

    // The southern hemisphere has its summer in January.
    EXPECT_GT(meanTemperature(model, -33.87, 151.21, january, 10), meanTemperature(model, -33.87, 151.21, july, 10) + 5.0);
}

TEST(WeatherModelTest, PrecipitationKindFollowsTemperatureAndIcon)
{
    WeatherModel model(3);
    int wet = 0, snowy = 0;
    for (int i = 0; i < 4000; ++i) {
        // A step of 3607 seconds is an hour and seven seconds, so the samples drift through the
        // minutes of the hour. 4000 of them span about 167 days, from December into May, which
        // takes in both snow and rain.
        UnixTime t = veldrin::test::serviceNow + i * 3607;
        double lat = 25 + (i * 7) % 45, lon = -120 + (i * 13) % 150;
        auto s = model.sample(lat, lon, t);
        // Type, reflectivity and icon must agree on whether a sample is wet; the next line ties
        // the icon to the type in the same way.
        EXPECT_EQ(s.type != PrecipitationType::None, s.reflectivity > 0);
        EXPECT_EQ(weather::iconIsWet(s.icon), s.type != PrecipitationType::None) << "icon " << s.icon;
        EXPECT_GE(s.icon, 1);
        EXPECT_LE(s.icon, 44);
        EXPECT_FALSE(weather::iconPhrase(s.icon).empty()) << s.icon;
        if (s.type == PrecipitationType::None)
            continue;
        ++wet;
        // Between 0 and 1.5 degrees no kind is demanded, since rain, snow and ice may all occur
        // near freezing.
        if (s.temperatureC > 1.5) {
            EXPECT_EQ(s.type, PrecipitationType::Rain) << s.temperatureC;
        }
        if (s.temperatureC <= 0.0) {
            EXPECT_TRUE(s.type == PrecipitationType::Snow || s.type == PrecipitationType::Ice) << s.temperatureC;
            ++snowy;
        }
        EXPECT_GT(s.rateMmPerHour, 0.0);
        EXPECT_GE(s.cloudCover, 75);
    }
    // It rains now and then, snows in winter, and is mostly dry.
    EXPECT_GT(wet, 100);
    // Less than half of the 4000 samples may be wet.
    EXPECT_LT(wet, 2000);
    EXPECT_GT(snowy, 5);
}

using ProductsAgreeTest = veldrin::test::WeatherServiceTest;

TEST_F(ProductsAgreeTest, HourlyMinuteAndRadarAgreeOnWhereItRains)
{
    // The seed must equal the one given to makeService below; otherwise the rainy hour found here
    // means nothing to the service.
    WeatherModel model(1);
    // The first hour from now on in which it rains steadily at Boulder.
    UnixTime hourStart = 0;
    // Both probes matter later: the minute forecast starts at h + 300 and the radar frame is taken
    // at h + 600. Asking for 24 dBZ at each keeps the test away from the faint edge of an echo,
    // where products may part.
    for (UnixTime h = veldrin::test::serviceNow / 3600 * 3600; h < veldrin::test::serviceNow + 120 * 86400; h += 3600)
        if (model.reflectivity(boulderLat, boulderLon, h + 300) >= 24 && model.reflectivity(boulderLat, boulderLon, h + 600) >= 24) {
            hourStart = h;
            break;
        }
    ASSERT_NE(hourStart, 0) << "no rain at Boulder in four months";

    // The minute forecast starts wet.
    service = makeService(1, hourStart + 300);
    auto minute = getJSON("/forecasts/v1/minute/1minute", { { "q", "40.0194,-105.2928" } });
    EXPECT_GT(minute["Intervals"][0]["Dbz"].get<double>(), 0.0);
    EXPECT_FALSE(minute["Intervals"][0]["PrecipitationType"].is_null());
    EXPECT_NE(minute["Summary"]["Phrase"].get<std::string>().find("in"), std::string::npos);

    // The hourly forecast of that hour has precipitation.
    service = makeService(1, hourStart - 60);
    // One minute before the hour, so that the first entry of the hourly forecast is the rainy hour
    // itself, as the next line checks.
    auto hours = getJSON("/forecasts/v1/hourly/12hour/" + keyOf("Boulder"), { { "metric", "true" } });
    EXPECT_EQ(hours[0]["EpochDateTime"].get<UnixTime>(), hourStart);
    EXPECT_GT(hours[0]["TotalLiquid"]["Value"].get<double>(), 0.0);
    EXPECT_GE(hours[0]["PrecipitationProbability"].get<int>(), 50);

    // The radar frame of that moment shows an echo over Boulder.
    const auto* radar = weather::overlayProduct("l2radar");
    // Zoom 7 has 128 tiles a side; Boulder falls in column 26, row 48.
    int z = 7, x = static_cast<int>((boulderLon + 180.0) / 360.0 * 128);
    double latRad = boulderLat * std::numbers::pi / 180.0;
    int y = static_cast<int>((1.0 - std::log(std::tan(latRad) + 1.0 / std::cos(latRad)) / std::numbers::pi) / 2.0 * 128);
    std::string wetTile = weather::tiles::render(model, *radar, hourStart + 600, z, x, y);
    EXPECT_GT(tileAlphaAt(wetTile, boulderLat, boulderLon, z, x, y), 0);
    // Outside the product's area the tile stays clear.
    const auto* japan = weather::overlayProduct("japanrad");
    // Same place and moment as the wet tile above, so only the product's area can make the
    // difference. Exactly 0 is wanted, as -1 would mean the pixel was never read.
    EXPECT_EQ(tileAlphaAt(weather::tiles::render(model, *japan, hourStart + 600, z, x, y), boulderLat, boulderLon, z, x, y), 0);
}

TEST(WeatherModelTest, CloudCoverOverAGridIsThatOfEachPoint)
{
    // The grid visits each cell's reach only; every point must still get what it gets alone,
    // also across the antimeridian, near the poles and on a small high-zoom box.
    struct Grid {
        const char* name;
        double latFrom, latTo, lonFrom, lonTo;
    };
    // Latitudes run from north to south, like the rows of a tile. In the second grid the
    // longitudes step by 337.5 / 15 = 22.5 degrees, the middles of 16 equal columns around the
    // world.
    const Grid grids[] = {
        { "whole world", 84.0, -84.0, -179.5, 179.5 },
        { "centres of a whole-world tile", 83.979259, -83.979259, -168.75, 168.75 },
        { "eastern edge of the map", 30.0, 10.0, 170.0, 179.99 },
        { "western edge of the map", -10.0, -30.0, -179.99, -170.0 },
        { "polar", 85.0, 70.0, -40.0, 40.0 },
        { "city block", 40.1, 39.9, -105.4, -105.2 },
    };
    WeatherModel model(1);
    for (const auto& grid : grids)
        for (UnixTime at : { veldrin::test::serviceNow - 600, veldrin::test::serviceNow + 7 * 86400 + 1234 }) {
            constexpr int n = 16;
            std::vector<double> latitudes, longitudes;
            for (int k = 0; k < n; ++k) {
                // Dividing by n - 1 puts the first and last points on the ends of the range, so
                // the borders named above are themselves tested.
                latitudes.push_back(grid.latFrom + (grid.latTo - grid.latFrom) * k / (n - 1));
                longitudes.push_back(grid.lonFrom + (grid.lonTo - grid.lonFrom) * k / (n - 1));
            }
            auto cover = model.cloudCoverGrid(latitudes, longitudes, at);
            ASSERT_EQ(cover.size(), static_cast<std::size_t>(n * n));
            int cloudy = 0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    int alone = model.cloudCover(latitudes[static_cast<std::size_t>(j)], longitudes[static_cast<std::size_t>(i)], at);
                    // The result is row by row: latitude index j times n, plus longitude index i.
                    EXPECT_EQ(cover[static_cast<std::size_t>(j * n + i)], alone) << grid.name << " at " << j << "," << i;
                    cloudy += alone >= 75;
                }
            if (std::string(grid.name) == "whole world") {
                // Without some thick cloud, a grid and a point lookup that both gave clear sky
                // would agree and prove nothing.
                EXPECT_GT(cloudy, 0) << "no precipitation clouds anywhere on Earth";
            }
        }
}

TEST(WeatherModelTest, SatelliteTileShowsTheCloudCoverOfItsPlaces)
{
    WeatherModel model(1);
    const auto* satellite = weather::overlayProduct("worldsat");
    const UnixTime frame = veldrin::test::serviceNow - 600;
    // Cover from 0 to 1 at a corner of the 16 by 16 squares. Index 16 is valid: it lies on the
    // tile's far edge, where the next tile begins.
    auto coverAt = [&](int z, int x, int y, int i, int j) {
        double n = std::ldexp(1.0, z);
        double lon = (x + i / 16.0) / n * 360.0 - 180.0;
        double lat = std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * (y + j / 16.0) / n))) * 180.0 / std::numbers::pi;
        return model.cloudCover(lat, lon, frame) / 100.0;
    };
    // The whole world, a quarter-width tile, and the zoom 6 tile that holds Boulder (column 26 / 2
    // = 13, row 48 / 2 = 24).
    for (auto [z, x, y] : { std::array { 0, 0, 0 }, std::array { 2, 1, 1 }, std::array { 6, 13, 24 } }) {
        std::string png = weather::tiles::render(model, *satellite, frame, z, x, y);
        ASSERT_EQ(png.substr(1, 3), "PNG");
        cairo_surface_t* surface = decodePNG(png);
        ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_image_surface_get_width(surface), 256);
        ASSERT_EQ(cairo_image_surface_get_height(surface), 256);
        cairo_surface_flush(surface);
        int clear = 0, cloudy = 0;
        // Mean alpha of the squares by their cover: thin, broken, thick.
        std::array<double, 3> alphaSum {}, squares {};
        // Each 16-pixel square lies between four places whose cover the tile blends: where all
        // four are clear or nearly, so is the square's middle; where all four are overcast, the
        // deck shows there, thin or thick; in between the clouds thicken with the cover.
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i) {
                // Start at opposite ends, so the first corner replaces both unless it already
                // equals one.
                double low = 1, high = 0;
                for (auto [ci, cj] : { std::pair { i, j }, { i + 1, j }, { i, j + 1 }, { i + 1, j + 1 } }) {
                    double cover = coverAt(z, x, y, ci, cj);
                    low = std::min(low, cover);
                    high = std::max(high, cover);
                }
                int px = i * 16 + 8, py = j * 16 + 8;
                auto* row = cairo_image_surface_get_data(surface) + py * cairo_image_surface_get_stride(surface);
                std::uint32_t pixel = reinterpret_cast<std::uint32_t*>(row)[px];
                int alpha = static_cast<int>(pixel >> 24);
                if (high <= 0.05) {
                    EXPECT_EQ(alpha, 0) << "z" << z << " " << i << "," << j;
                }
                if (low >= 0.9) {
                    EXPECT_GE(alpha, 64) << "z" << z << " " << i << "," << j;
                }
                // Halfway between the extremes, not the mean of four corners: 0.2 and 0.9 give
                // 0.55, which counts as broken.
                double middle = (low + high) / 2;
                std::size_t kind = middle < 0.3 ? 0 : (middle < 0.7 ? 1 : 2);
                alphaSum[kind] += alpha;
                squares[kind] += 1;
                // White or grey clouds: red, green and blue alike.
                EXPECT_EQ((pixel >> 16) & 0xff, pixel & 0xff);
                // Holds on the premultiplied values too, because alpha scales the three channels
                // alike.
                EXPECT_EQ((pixel >> 8) & 0xff, pixel & 0xff);
            }
        // Anywhere in the tile.
        for (int py = 0; py < 256; ++py) {
            auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) + py * cairo_image_surface_get_stride(surface));
            for (int px = 0; px < 256; ++px) {
                // Pixels with alpha 1 to 150 count as neither clear nor cloudy.
                clear += (row[px] >> 24) == 0;
                cloudy += (row[px] >> 24) > 150;
            }
        }
        // Compares thin with broken, thin with thick and broken with thick. A kind with fewer than
        // four squares is skipped: its mean would be chance, or a division by zero.
        for (std::size_t thinner = 0; thinner < 2; ++thinner)
            for (std::size_t thicker = thinner + 1; thicker < 3; ++thicker)
                if (squares[thinner] >= 4 && squares[thicker] >= 4) {
                    EXPECT_LT(alphaSum[thinner] / squares[thinner], alphaSum[thicker] / squares[thicker]) << "z" << z;
                }
        // Only the world tile is sure to hold both extremes; a closer one may lie wholly under one
        // kind of sky.
        if (z == 0) {
            EXPECT_TRUE(clear > 0 && cloudy > 0) << "the world has clear skies and thick clouds: " << clear << " clear, " << cloudy << " cloudy";
        }
        cairo_surface_destroy(surface);
    }
}

TEST(WeatherModelTest, FrameNamesResolveToTheLatestMatchingTime)
{
    const UnixTime now = 1765584840;   // 2025-12-13 00:14 UTC
    EXPECT_EQ(weather::tiles::frameTime("0010", now), 1765584600);
    // At 00:14 the time 23:30 is still to come today, so the name must mean yesterday's, 40
    // minutes before 00:10.
    EXPECT_EQ(weather::tiles::frameTime("2330", now), 1765584600 - 40 * 60);   // the evening before
    // In turn: too short, hour out of range, minute out of range, not digits, too long.
    for (const char* bad : { "010", "2400", "0060", "ab10", "00100" })
        EXPECT_FALSE(weather::tiles::frameTime(bad, now)) << bad;
}
