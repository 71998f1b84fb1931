/*
 * Checks colours, image names, language lookup and device model parsing, mostly as tables of
 * inputs and expected answers. Several helpers read settings shared by the whole process: the
 * directory of named images, the preferred languages and the device configuration. The tests that
 * change one of these put it back as their last step, and a new test should do the same, or those
 * after it would see its values.
 */
#include "Platform/Foundation/Locale.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Device.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBColorShading.h"
#include "UIToolkit/NBImageAdditions.h"
#include "UIToolkit/NBLocalizationUtilities.h"
#include "UIToolkit/NBSystemUtilities.h"
#include "UIToolkit/NBWeatherIconUtilities.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace {

// Colours are written here as bytes from 0 to 255 and stored as fractions of 1. The alpha is a
// fraction already and is not divided.
plat::Color bytes(int r, int g, int b, double a = 1)
{
    return plat::Color::fromRGB(r / 255.0, g / 255.0, b / 255.0, a);
}

}

TEST(NBColorTest, AppColoursAndHexValues)
{
    EXPECT_EQ(NBColor::appTintColor(), bytes(24, 111, 136));
    // The addresses are compared, not the values: day and night tint are the very same object as
    // the app tint.
    EXPECT_EQ(&NBColor::appTintColor(), &NBColor::dayTintColor());
    EXPECT_EQ(&NBColor::appTintColor(), &NBColor::nightTintColor());
    EXPECT_EQ(NBColor::appTintColorWithAlpha(0.4), bytes(24, 111, 136, 0.4));
    EXPECT_EQ(NBColor::daySkyColor(), bytes(67, 177, 227));
    EXPECT_EQ(NBColor::nightSkyColor(), bytes(19, 20, 50));

    // The bytes run red, green, blue, alpha from the highest down: 0x18, 0x6F and 0x88 are 24, 111
    // and 136, and FF is opaque.
    EXPECT_EQ(NBColor::colorWithHexValue(0x186F88FF), NBColor::appTintColor());
    EXPECT_EQ(NBColor::colorWithHexValue(0xFFFFFF00), plat::Color::fromRGB(1, 1, 1, 0));
    EXPECT_EQ(NBColor::colorWithHexValue(0x01020380), bytes(1, 2, 3, 128 / 255.0));
}

// The factor multiplies the brightness of 0.8 and the result is kept within 0 and 1: 1.5 would
// give 1.2 and is cut to 1, and -1 would give -0.8 and is raised to 0.
TEST(NBColorTest, BrightnessIsScaledAndLimited)
{
    const plat::Color base = plat::Color::fromHSB(0.5, 0.6, 0.8, 0.7);
    struct Case {
        double factor;
        double brightness;
    } cases[] = { { 1.5, 1.0 }, { 0.5, 0.4 }, { 1.0, 0.8 }, { -1, 0 } };
    for (const auto& c : cases) {
        auto hsb = nb_colorWithBrightnessPercentage(base, c.factor).hsb();
        EXPECT_NEAR(hsb.brightness, c.brightness, 1e-9) << c.factor;
        // Black has no saturation or hue to recover, so at brightness 0 the value is compared with
        // itself and the check always passes.
        EXPECT_NEAR(hsb.saturation, c.brightness > 0 ? 0.6 : hsb.saturation, 1e-9) << c.factor;
        EXPECT_NEAR(hsb.hue, c.brightness > 0 ? 0.5 : hsb.hue, 1e-9) << c.factor;
        EXPECT_EQ(hsb.alpha, 0.7);
    }
    EXPECT_EQ(nb_colorWithAlpha(bytes(1, 2, 3), 0.25), bytes(1, 2, 3, 0.25));
}

// Numbers are padded to two digits, so 7 becomes 07, but 101 keeps its three. Zero and negative
// icons have no name and no image.
TEST(NBWeatherIconUtilitiesTest, IconImageNames)
{
    struct Case {
        long icon;
        std::optional<std::string> plain, color;
    } cases[] = {
        { 1, "weatherIconNoPadding01", "color_01" },
        { 7, "weatherIconNoPadding07", "color_07" },
        { 33, "weatherIconNoPadding33", "color_33" },
        { 101, "weatherIconNoPadding101", "color_101" },
        { 0, std::nullopt, std::nullopt },
        { -4, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NBWeatherIconUtilities::imageNameForWeatherIcon(c.icon), c.plain) << c.icon;
        EXPECT_EQ(NBWeatherIconUtilities::colorImageNameForWeatherIcon(c.icon), c.color) << c.icon;
    }
    EXPECT_EQ(NBWeatherIconUtilities::imageForWeatherIcon(0), nullptr);
}

// The type picks the first word, the threshold the middle one and the flag the size. Thresholds 0,
// 1 and 5 give no middle word, and a type outside 1 to 4 gives no name at all.
TEST(NBWeatherIconUtilitiesTest, PrecipitationImageNames)
{
    struct Case {
        int type, threshold;
        bool small;
        std::optional<std::string> name;
    } cases[] = {
        { 1, 1, true, "rain_small" },
        { 2, 4, false, "snow_heavy_large" },
        { 4, 2, true, "mix_mediumlow_small" },
        { 3, 3, false, "ice_medium_large" },
        { 1, 0, false, "rain_large" },
        { 3, 5, true, "ice_small" },
        { 0, 3, true, std::nullopt },
        { 5, 2, true, std::nullopt },
        { -1, 2, false, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NBWeatherIconUtilities::imageNameForPrecipitationType(c.type, c.threshold, c.small), c.name)
            << c.type << "/" << c.threshold;

    // Every type and threshold names one of the 32 precipitation images.
    std::set<std::string> names;
    for (int type = 1; type <= 4; ++type)
        for (int threshold = 0; threshold <= 4; ++threshold)
            for (bool small : { true, false })
                names.insert(*NBWeatherIconUtilities::imageNameForPrecipitationType(type, threshold, small));
    // The loops make 4 × 5 × 2 = 40 combinations, but thresholds 0 and 1 share a name: 4 × 4 × 2 =
    // 32.
    EXPECT_EQ(names.size(), 32u);
}

// Only three images are written, with "@2x" in the file name and without it in the lookup. The
// last argument of the precipitation calls decides whether the image comes as a template to be
// tinted.
TEST(NBWeatherIconUtilitiesTest, ImagesComeByNameTintedOrAsTheyAre)
{
    veldrin::test::TemporaryDirectory folder;
    for (const char* name : { "snow_heavy_small", "weatherIconNoPadding07", "color_07" })
        ASSERT_TRUE(plat::Image::solidColor(plat::Color::white(), { 4, 4 })->writePNG(folder.path() / (std::string(name) + "@2x.png")));
    plat::Image::setNamedImagesDirectory(folder.path());

    auto tinted = NBWeatherIconUtilities::smallImageForPrecipitationType(2, 4, true);
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(tinted->renderingMode(), plat::ImageRenderingMode::AlwaysTemplate);
    auto plain = NBWeatherIconUtilities::smallImageForPrecipitationType(2, 4, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->renderingMode(), plat::ImageRenderingMode::AlwaysTemplate);
    EXPECT_EQ(NBWeatherIconUtilities::largeImageForPrecipitationType(2, 4, true), nullptr); // not drawn here
    EXPECT_EQ(NBWeatherIconUtilities::smallImageForPrecipitationType(0, 4, true), nullptr);
    EXPECT_NE(NBWeatherIconUtilities::imageForWeatherIcon(7), nullptr);
    EXPECT_NE(NBWeatherIconUtilities::colorImageForWeatherIcon(7), nullptr);
    EXPECT_EQ(nb_tintedImageNamed("no such image"), nullptr);

    // The setting belongs to the Image class and would outlast this test's temporary folder.
    plat::Image::setNamedImagesDirectory({});
}

// The first preferred language alone decides: English in second place does not count, and an empty
// list counts as English.
TEST(NBLocalizationUtilitiesTest, EnglishTestAndLookup)
{
    struct Case {
        std::vector<std::string> languages;
        bool english;
    } cases[] = {
        { { "en-US" }, true }, { { "en" }, true }, { { "en-GB", "fr-FR" }, true }, { {}, true },
        { { "fr-CA", "en-US" }, false }, { { "de-DE" }, false },
    };
    for (const auto& c : cases) {
        plat::Locale::setPreferredLanguages(c.languages);
        EXPECT_EQ(NBLocalizationUtilities::isCurrentLanguageEnglish(), c.english) << (c.languages.empty() ? "none" : c.languages[0]);
    }
    plat::Locale::setPreferredLanguages({ "en-GB" });
    // In English the second argument is returned as it stands. In another language the key is
    // looked up, and one that is not found comes back itself, not the English text.
    EXPECT_EQ(NBLocalizationUtilities::localizedStringForKey("Noon", "NOON"), "NOON");
    plat::Locale::setPreferredLanguages({ "fr-CA" });
    EXPECT_EQ(NBLocalizationUtilities::localizedStringForKey("Noon", "NOON"), "Noon");
    EXPECT_EQ(NBLocalizationUtilities::localizedStringForKey("NoSuchKeyAnywhere", "English"), "NoSuchKeyAnywhere");
    plat::Locale::resetConfiguration();
}

// The family is the name before the digits and the generation is the number up to the comma, so
// "iPad13,16" is 13. A model of no known family has neither.
TEST(NBSystemUtilitiesTest, ModelFamilyAndGeneration)
{
    struct Case {
        const char* model;
        std::optional<std::string> family;
        std::optional<int> generation;
        bool phone, pad, pod;
        bool olderThan8;
    } cases[] = {
        { "iPhone7,2", "iPhone", 7, true, false, false, true },
        { "iPhone5,2", "iPhone", 5, true, false, false, true },
        // A two-digit generation is read whole, not as its first digit.
        { "iPhone10,3", "iPhone", 10, true, false, false, false },
        { "iPad4,1", "iPad", 4, false, true, false, true },
        { "iPad13,16", "iPad", 13, false, true, false, false },
        { "iPod5,1", "iPod", 5, false, false, true, true },
        { "x86_64", std::nullopt, std::nullopt, false, false, false, false },
        { ",1", std::nullopt, std::nullopt, false, false, false, false },
    };
    for (const auto& c : cases) {
        auto configuration = plat::Device::Configuration::phone();
        configuration.model = c.model;
        plat::Device::configure(configuration);
        EXPECT_EQ(NBSystemUtilities::systemName(), c.model);
        EXPECT_EQ(NBSystemUtilities::prettySystemName(), c.family) << c.model;
        EXPECT_EQ(NBSystemUtilities::hardwareGeneration(), c.generation) << c.model;
        EXPECT_EQ(NBSystemUtilities::iPhone(), c.phone) << c.model;
        EXPECT_EQ(NBSystemUtilities::iPad(), c.pad) << c.model;
        EXPECT_EQ(NBSystemUtilities::iPod(), c.pod) << c.model;
        // A model without a generation is not older than any version asked about here, so the last
        // two rows expect false.
        EXPECT_EQ(NBSystemUtilities::isOlderThanVersion(8), c.olderThan8) << c.model;
    }
    auto configuration = plat::Device::Configuration::phone();
    configuration.model = "iPhone5,2";
    plat::Device::configure(configuration);
    // The comparison is strict: generation 5 is older than 6 but not older than 5.
    EXPECT_TRUE(NBSystemUtilities::isOlderThanVersion(6));
    EXPECT_FALSE(NBSystemUtilities::isOlderThanVersion(5));
    plat::Device::configure(plat::Device::Configuration::phone());
}
