/*
 * Checks the catalog of drawn images from three sides: which names it lists, whether the files it
 * writes can be found again by name, and what the pictures show. The picture tests get an image
 * through draw, then count the pixels that satisfy a colour predicate with countIn or countAll, or
 * count separate marks with inkedBlobs. Regions are given in points and turned into pixels by the
 * image's scale, so they hold at whatever scale the image was rendered. Keep the two units apart:
 * pixelColor takes pixels, colorAt takes points.
 */
#include "tools/assets/AssetCatalog.h"
#include "tools/assets/ContactSheet.h"

#include "Platform/Graphics/Image.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>

using plat::Color;
using plat::Image;
using plat::Rect;

namespace {

// Pads the code to two digits, so 7 with "color_" gives "color_07". A result longer than 63
// characters would be cut off, not written past the buffer.
std::string numbered(const char* prefix, int code)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%02d", prefix, code);
    return buffer;
}

// Every name the app looks up, with the point size it is drawn at, built here from the naming
// rules rather than taken from the catalog.
std::map<std::string, plat::Size> expectedNames()
{
    // Comes to 129 names: 88 weather icons, 32 precipitation icons, the clear button and 8 share
    // tiles.
    std::map<std::string, plat::Size> names;
    for (int code = 1; code <= 44; ++code) {
        names[numbered("weatherIconNoPadding", code)] = { 60, 60 };
        names[numbered("color_", code)] = { 60, 60 };
    }
    for (const char* type : { "rain_", "snow_", "ice_", "mix_" }) {
        // The lowest intensity has no word of its own: its empty string gives "rain_small", not
        // "rain_light_small".
        for (const char* intensity : { "", "mediumlow_", "medium_", "heavy_" }) {
            names[std::string(type) + intensity + "small"] = { 20, 20 };
            names[std::string(type) + intensity + "large"] = { 40, 40 };
        }
    }
    names["Search_TextCancelCircle"] = { 20, 20 };
    // The share sheet's tiles, by the names of its activities.
    for (const char* activity : { "message", "mail", "postToTwitter", "postToFacebook", "saveToCameraRoll", "assignToContact", "copyToPasteboard", "print" })
        names[std::string("ShareActivity_") + activity] = { 30, 30 };
    return names;
}

// ASSERT_ macros return without a value and so can't be used in a function with a result. An
// unknown name is therefore recorded as a failure here, and the caller gets null.
std::shared_ptr<const Image> draw(const std::string& name)
{
    const auto* asset = assets::findAsset(name);
    EXPECT_TRUE(asset) << name;
    return asset ? assets::render(*asset) : nullptr;
}

// Pixel predicates on straight colours; a pixel counts when it is mostly opaque.
using Predicate = std::function<bool(const Color&)>;
const Predicate inked = [](const Color& c) { return c.alpha > 0.5; };
// Also matches everything boltYellow matches, since its limits are wider on each channel. A check
// that no sun is present must therefore use a region the bolt stays out of.
const Predicate warm = [](const Color& c) { return c.alpha > 0.5 && c.red > 0.85 && c.green > 0.4 && c.blue < 0.35; };
const Predicate rainBlue = [](const Color& c) { return c.alpha > 0.5 && c.blue > 0.75 && c.red < 0.3; };
// Red tells snow from rain: rainBlue needs it below 0.3 and this needs it above 0.45, so no pixel
// counts as both. The mix icons rely on that.
const Predicate snowBlue = [](const Color& c) { return c.alpha > 0.5 && c.blue > 0.85 && c.red > 0.45 && c.red < 0.7; };
const Predicate iceCyan = [](const Color& c) { return c.alpha > 0.5 && c.green > 0.65 && c.red < 0.45 && c.blue < 0.9; };
const Predicate boltYellow = [](const Color& c) { return c.alpha > 0.5 && c.red > 0.9 && c.green > 0.6 && c.blue < 0.2; };
// The blue floor of 0.55 keeps the moon apart from the sun, as warm stops at 0.35.
const Predicate paleMoon = [](const Color& c) { return c.alpha > 0.5 && c.red > 0.9 && c.blue > 0.55 && c.blue < 0.75; };

// Pixels matching in a rect given in points.
int countIn(const Image& image, const Rect& points, const Predicate& matches)
{
    int count = 0;
    // At scale 2, Rect(38, 18, 6, 6) becomes columns 76 to 87 and rows 36 to 47, 144 pixels in
    // all. Nothing is clamped to the image, so a region has to lie inside it.
    const Rect pixels(points.x() * image.scale(), points.y() * image.scale(), points.width() * image.scale(), points.height() * image.scale());
    for (int y = static_cast<int>(pixels.minY()); y < static_cast<int>(pixels.maxY()); ++y) {
        for (int x = static_cast<int>(pixels.minX()); x < static_cast<int>(pixels.maxX()); ++x) {
            if (matches(image.pixelColor(x, y)))
                ++count;
        }
    }
    return count;
}

int countAll(const Image& image, const Predicate& matches)
{
    return countIn(image, Rect({}, image.size()), matches);
}

// Whether more than `count` pixels match, stopping at the first `count` + 1: large pictures (the
// first-launch sky) need not be counted to the end.
bool moreThan(const Image& image, const Predicate& matches, int count)
{
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            // Only a matching pixel lowers the count, because && skips the decrement otherwise.
            // With 20, the twentieth match brings it to 0 and the twenty-first to -1, which
            // returns true.
            if (matches(image.pixelColor(x, y)) && --count < 0)
                return true;
        }
    }
    return false;
}

// Separate marks: groups of inked pixels touching side by side.
int inkedBlobs(const Image& image)
{
    // Flood fill: the scan finds an inked pixel no earlier group has reached, counts it as a new
    // mark, then spreads from it until the whole mark is in seen. An explicit stack is used
    // instead of recursion, so a large mark can't exhaust the call stack.
    const int width = image.pixelWidth(), height = image.pixelHeight();
    std::vector<bool> seen(static_cast<std::size_t>(width * height));
    int blobs = 0;
    for (int start = 0; start < width * height; ++start) {
        // Pixels are numbered row by row: in an image 40 wide, 85 is x 5, y 2.
        if (seen[start] || !inked(image.pixelColor(start % width, start / width)))
            continue;
        ++blobs;
        std::vector<int> stack { start };
        // Marked when pushed, not when popped, so a pixel with several inked neighbours goes on
        // the stack once.
        seen[start] = true;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % width, y = at / width;
            // Diagonals are left out: two marks that touch only at a corner count as two.
            for (auto [dx, dy] : { std::pair { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } }) {
                const int nx = x + dx, ny = y + dy;
                // Has to come before the index is computed. An nx of -1 would otherwise name the
                // last pixel of the row above and join marks at opposite edges.
                if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                    continue;
                const int next = ny * width + nx;
                if (!seen[next] && inked(image.pixelColor(nx, ny))) {
                    seen[next] = true;
                    stack.push_back(next);
                }
            }
        }
    }
    return blobs;
}

}

// Compares in both directions. The first loop catches duplicates and wrong sizes, the second
// catches names the catalog lacks; extra names are allowed.
TEST(AssetCatalogTest, ListsEveryNameTheAppLooksUpOnceAtItsSize)
{
    const auto expected = expectedNames();
    std::set<std::string> listed;
    for (const auto& asset : assets::catalog()) {
        EXPECT_TRUE(listed.insert(asset.name).second) << "listed twice: " << asset.name;
        auto it = expected.find(asset.name);
        if (it == expected.end())
            continue; // images added for other screens
        EXPECT_EQ(asset.size, it->second) << asset.name;
    }
    for (const auto& [name, size] : expected)
        EXPECT_TRUE(listed.count(name)) << "missing: " << name;
    // Near misses of real names: codes start at 01, and the lowest intensity isn't spelled out.
    EXPECT_FALSE(assets::findAsset("weatherIconNoPadding00"));
    EXPECT_FALSE(assets::findAsset("rain_light_small"));
}

TEST(AssetCatalogTest, WritesEveryImageWhereNamedImagesAreLookedUp)
{
    // Declared before lookups, so it is destroyed after it: the lookup folder is reset while the
    // directory object still exists.
    veldrin::test::TemporaryDirectory dir;
    const auto folder = dir.path() / "Resources" / "Images"; // made on the way
    plat::Error error;
    ASSERT_TRUE(assets::writeAll(assets::catalog(), folder, &error)) << error.localizedDescription();

    // Named lookups read the folder just written; the default comes back however the test ends.
    struct NamedImagesFolder {
        // A destructor does the reset because a failed ASSERT_ returns from the test at once and
        // would skip a plain call at the end.
        explicit NamedImagesFolder(const std::filesystem::path& folder) { Image::setNamedImagesDirectory(folder); }
        ~NamedImagesFolder() { Image::setNamedImagesDirectory({}); }
    } lookups(folder);
    for (const auto& asset : assets::catalog()) {
        // The file carries the "@2x" suffix but the lookup below uses the bare name. Pixel sizes
        // are therefore twice the point sizes: 60 points give 120 pixels.
        const auto file = folder / (asset.name + "@2x.png");
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        auto image = Image::named(asset.name);
        ASSERT_TRUE(image) << asset.name;
        EXPECT_EQ(image->pixelWidth(), static_cast<int>(asset.size.width * 2)) << asset.name;
        EXPECT_EQ(image->pixelHeight(), static_cast<int>(asset.size.height * 2)) << asset.name;
        EXPECT_TRUE(moreThan(*image, inked, 20)) << "blank: " << asset.name;
    }
}

TEST(AssetCatalogTest, AFolderThatCannotBeMadeIsAnError)
{
    veldrin::test::TemporaryDirectory dir;
    // A regular file takes the place of a parent folder, so "file/Images" can't be created. The
    // temporary stream closes at the end of this statement, so the file is there before writeAll
    // runs.
    std::ofstream(dir.path() / "file") << "in the way";
    plat::Error error;
    EXPECT_FALSE(assets::writeAll(assets::catalog(), dir.path() / "file" / "Images", &error));
    EXPECT_EQ(error.domain, Image::ErrorDomain);
    EXPECT_FALSE(error.localizedDescription().empty());
}

TEST(AssetCatalogTest, LineIconsAreWhiteGlyphsOnTransparent)
{
    for (int code = 1; code <= 44; ++code) {
        auto image = draw(numbered("weatherIconNoPadding", code));
        ASSERT_TRUE(image);
        // The alpha limit is lower than the 0.5 of inked, so soft edges are checked for stray
        // colour too. Taking the smallest channel catches any tint, as white needs all three high.
        const auto notWhite = [](const Color& c) { return c.alpha > 0.2 && std::min({ c.red, c.green, c.blue }) < 0.9; };
        EXPECT_EQ(countAll(*image, notWhite), 0) << code;
        const int area = image->pixelWidth() * image->pixelHeight();
        // For a 60 point icon at scale 2 the area is 14400 pixels, so fewer than 7200 may be
        // inked.
        EXPECT_LT(countAll(*image, inked), area / 2) << "lines, not filled shapes: " << code;
    }
}

// Each row: an icon, a region in points and what must (or must not) be found there. The regions
// follow from what the icon means: sun in the middle, rain under the cloud.
TEST(AssetCatalogTest, WeatherIconsShowWhatTheirCodeMeans)
{
    struct Case {
        const char* name;
        Rect region;
        Predicate matches;
        bool present;
        const char* why;
    };
    // The regions assume 60 by 60 point icons. The strip below the cloud is the last 8 points, and
    // the sky stops at 36, which is why a bolt lower down doesn't count as sun in the night
    // thundershower row.
    const Rect middle(22, 22, 16, 16), belowCloud(0, 52, 60, 8), sky(0, 0, 60, 36), wholeIcon(0, 0, 60, 60);
    const Case cases[] = {
        { "color_01", middle, warm, true, "sunny: a warm disc in the middle" },
        { "color_01", belowCloud, rainBlue, false, "sunny: no rain" },
        { "color_03", wholeIcon, warm, true, "partly sunny: some sun" },
        { "color_35", wholeIcon, warm, false, "partly cloudy at night: no sun" },
        { "color_14", sky, warm, true, "partly sunny with showers: some sun" },
        { "color_35", wholeIcon, paleMoon, true, "partly cloudy at night: the moon" },
        { "color_33", Rect(10, 32, 10, 10), paleMoon, true, "clear night: the crescent's body" },
        { "color_33", Rect(38, 18, 6, 6), inked, false, "clear night: the crescent's hollow" },
        { "color_07", belowCloud, inked, false, "cloudy: nothing under the cloud" },
        { "color_18", belowCloud, rainBlue, true, "rain: rain under the cloud" },
        { "color_12", belowCloud, rainBlue, true, "showers: rain under the cloud" },
        { "color_22", belowCloud, snowBlue, true, "snow: flakes under the cloud" },
        { "color_22", belowCloud, rainBlue, false, "snow: no rain" },
        { "color_29", belowCloud, rainBlue, true, "rain and snow: rain" },
        { "color_29", belowCloud, snowBlue, true, "rain and snow: snow" },
        { "color_24", belowCloud, iceCyan, true, "ice: ice under the cloud" },
        { "color_15", wholeIcon, boltYellow, true, "thunderstorms: a bolt" },
        { "color_41", wholeIcon, boltYellow, true, "thundershowers at night: a bolt" },
        { "color_41", sky, warm, false, "thundershowers at night: no sun" },
        { "color_30", wholeIcon, [](const Color& c) { return c.alpha > 0.5 && c.red > 0.85 && c.green < 0.45 && c.blue < 0.3; }, true, "hot: red mercury" },
        { "color_31", wholeIcon, [](const Color& c) { return c.alpha > 0.5 && c.blue > 0.8 && c.red < 0.25 && c.green < 0.6; }, true, "cold: blue mercury" },
        { "weatherIconNoPadding07", belowCloud, inked, false, "cloudy: nothing under the cloud" },
        { "weatherIconNoPadding11", belowCloud, inked, true, "fog: lines under the cloud" },
        { "weatherIconNoPadding18", belowCloud, inked, true, "rain: strokes under the cloud" },
        { "weatherIconNoPadding44", belowCloud, inked, true, "snow at night: flakes under the cloud" },
        { "weatherIconNoPadding33", Rect(38, 18, 6, 6), inked, false, "clear night: the crescent's hollow" },
    };
    for (const auto& c : cases) {
        auto image = draw(c.name);
        ASSERT_TRUE(image) << c.name;
        // Presence needs at least 5 pixels, so a few stray edge pixels don't pass for a feature.
        // Absence is strict: a single match fails.
        const int found = countIn(*image, c.region, c.matches);
        if (c.present)
            EXPECT_GT(found, 4) << c.name << ": " << c.why;
        else
            EXPECT_EQ(found, 0) << c.name << ": " << c.why;
    }
}

TEST(AssetCatalogTest, WeatherIconsDifferFromEachOther)
{
    // The codes the service sends each have their own picture in each look.
    const std::set<int> unused { 9, 10, 27, 28 };
    // The map is made anew for each look, so a line icon is compared only with line icons and a
    // colour icon only with colour icons.
    for (const char* prefix : { "weatherIconNoPadding", "color_" }) {
        std::map<std::vector<std::uint8_t>, int> seen;
        for (int code = 1; code <= 44; ++code) {
            if (unused.count(code))
                continue;
            auto png = draw(numbered(prefix, code))->pngData();
            ASSERT_TRUE(png);
            // On a duplicate, emplace keeps the earlier entry and returns it, so the message can
            // name both codes.
            auto [it, inserted] = seen.emplace(*png, code);
            EXPECT_TRUE(inserted) << prefix << code << " looks like " << prefix << it->second;
        }
    }
}

TEST(AssetCatalogTest, PrecipitationIconsShowTheirKindAndOneMarkPerIntensityStep)
{
    // The number is how many separate marks the icon must show, the same for the small and the
    // large size. The mix isn't among the kinds below because it has to show two colours at once.
    const std::pair<const char*, int> intensities[] = { { "", 1 }, { "mediumlow_", 2 }, { "medium_", 3 }, { "heavy_", 4 } };
    const std::pair<const char*, Predicate> kinds[] = { { "rain_", rainBlue }, { "snow_", snowBlue }, { "ice_", iceCyan } };
    for (const char* size : { "small", "large" }) {
        for (const auto& [intensity, marks] : intensities) {
            for (const auto& [kind, colour] : kinds) {
                auto image = draw(std::string(kind) + intensity + size);
                ASSERT_TRUE(image);
                EXPECT_EQ(inkedBlobs(*image), marks) << kind << intensity << size;
                EXPECT_GT(countAll(*image, colour), 4) << kind << intensity << size;
            }
            auto mix = draw(std::string("mix_") + intensity + size);
            ASSERT_TRUE(mix);
            // With one step the maximum gives 2, since one mark can't show both kinds. From
            // "mediumlow_" on, the count equals the step again: 2, 3, 4.
            EXPECT_EQ(inkedBlobs(*mix), std::max(marks, 2)) << "a mix shows a drop and a flake at least: " << intensity << size;
            EXPECT_GT(countAll(*mix, rainBlue), 4) << intensity << size;
            EXPECT_GT(countAll(*mix, snowBlue), 4) << intensity << size;
        }
    }
}

TEST(AssetCatalogTest, TheClearButtonIsALightDiscWithACrossCutOut)
{
    auto image = draw("Search_TextCancelCircle");
    ASSERT_TRUE(image);
    // The centre of the 20 point button, where the strokes of the cross meet. The alpha must be
    // exactly 0, so what lies behind shows through fully.
    EXPECT_EQ(image->colorAt({ 10, 10 }).alpha, 0) << "the cross is cut out";
    const Color disc = image->colorAt({ 10, 4 });
    EXPECT_GT(disc.alpha, 0.5);
    EXPECT_GT(std::min({ disc.red, disc.green, disc.blue }), 0.95);
    EXPECT_EQ(image->colorAt({ 0.5, 0.5 }).alpha, 0) << "round, not square";
}

TEST(AssetCatalogTest, ContactSheetShowsEveryAssetInItsOwnCell)
{
    std::vector<assets::Asset> some;
    // Chosen so that each colour check below has one source: the sun from color_01, the rain from
    // color_18. The line icon is white and adds to neither count.
    for (const char* name : { "color_01", "color_18", "weatherIconNoPadding01" })
        some.push_back(*assets::findAsset(name));
    auto sheet = assets::contactSheet(some, 1);
    ASSERT_TRUE(sheet);
    // Three icons side by side take 180 points, so the sheet must also have room around them.
    EXPECT_GT(sheet->size().width, 3 * 60);
    EXPECT_GT(countAll(*sheet, warm), 20) << "the sun shows";
    EXPECT_GT(countAll(*sheet, rainBlue), 4) << "the rain shows";

    auto empty = assets::contactSheet({}, 1);
    EXPECT_TRUE(empty) << "an empty list still gives a sheet";
}

TEST(AssetCatalogTest, TheCloudLegendThickensSmoothlyFromThinToThick)
{
    // As the satellite tiles' clouds do: no step anywhere along the scale.
    auto scale = draw("mapKeyClouds");
    ASSERT_TRUE(scale);
    // Follows one pixel row at mid-height, reading only the green channel.
    const int y = static_cast<int>(scale->size().height * scale->scale() / 2);
    const int width = static_cast<int>(scale->size().width * scale->scale());
    double steepest = 0;
    for (int x = 1; x < width; ++x)
        steepest = std::max(steepest, std::abs(scale->pixelColor(x, y).green - scale->pixelColor(x - 1, y).green));
    // About 5 levels of 255 between neighbouring pixels. A flat picture would pass this too, which
    // is why the next check asks for an overall rise.
    EXPECT_LT(steepest, 0.02);
    EXPECT_GT(scale->pixelColor(width - 1, y).green - scale->pixelColor(0, y).green, 0.4) << "thin to thick";
}
