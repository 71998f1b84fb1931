/*
 * Checks the panel that shows a street address, a precipitation icon and a phrase, by handing it
 * records and forecasts directly, without network or lookup. The same panel is configured several
 * times in a row, so the tests also show what one call leaves behind for the next, such as the
 * icon's image after a missing forecast. The icon is hidden by setting its width constraint to 0,
 * so checks of positions need a layout pass after the configuring call. The preferred languages
 * are global and are reset after each test.
 */
#include "Widgets/NBPrecipioWidgetView.h"

#include "Platform/Foundation/Locale.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "UIToolkit/NBWeatherIconUtilities.h"
#include "Widgets/NBPrecipioWidgetViewDelegate.h"
#include "tests/Widgets/WidgetsTestSupport.h"

using namespace veldrin::test;

namespace {

// Counts the calls, so that a touch reported twice would show.
class PressCounter final : public NBPrecipioWidgetViewDelegate {
public:
    void precipioWidgetViewWasPressed(NBPrecipioWidgetView&) override { ++presses; }
    int presses { 0 };
};

// A minute forecast of one minute of each precipitation type and intensity, after a dry start.
NBPrecipioForecast forecastWithFirstPrecipitation(int type, int threshold)
{
    // Begins all dry, with the phrase fixed, so the phrase on the panel is the same for each type
    // and intensity and only the icon varies.
    NBPrecipioForecast forecast = minuteForecast(plat::Date::now(), std::nullopt, "Light rain starting in 20 min");
    auto minutes = forecast.intervals();
    // Minute 20 becomes the first wet one. For type 1 the later minute 30 gets type 2, for the
    // others type 1, so an icon taken from the last or strongest minute doesn't match.
    minutes[20].setPrecipitationType(type);
    minutes[20].setThreshold(threshold);
    minutes[30].setPrecipitationType(type == 1 ? 2 : 1); // a later, different minute is not the one shown
    minutes[30].setThreshold(4);
    forecast.setIntervals(std::move(minutes));
    // The summaries carry no precipitation details, so the right icon can only come from the
    // minutes.
    forecast.setSummaries({ NBPrecipioSummary(), NBPrecipioSummary() });
    return forecast;
}

class NBPrecipioWidgetViewTest : public WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        panel = NBPrecipioWidgetView::loadFromNib();
        // A fatal failure in SetUp skips the test body, which uses the panel without checking it
        // again.
        ASSERT_TRUE(panel);
    }
    void TearDown() override
    {
        // The languages a test sets apply to the whole process and would change the address
        // wording in later tests.
        plat::Locale::resetConfiguration();
        WidgetsTest::TearDown();
    }

    std::shared_ptr<NBPrecipioWidgetView> panel;
};

TEST_F(NBPrecipioWidgetViewTest, TheNibMakesAClearPanelWithEveryOutletAndNothingToShowYet)
{
    EXPECT_EQ(panel->backgroundColor(), plat::Color::clear()) << "the widget's background shows through";
    ASSERT_TRUE(panel->streetAddressLabel() && panel->precipioIconImageView() && panel->precipioSummaryLabel() && panel->precipioIconWidthConstraint());
    // Holds before a layout pass too: the height comes with the nib.
    EXPECT_EQ(panel->frame().size.height, NBPrecipioWidgetView::NibHeight);
    EXPECT_EQ(panel->streetAddressLabel()->text(), "--");
    EXPECT_EQ(panel->precipioSummaryLabel()->text(), "--");
    EXPECT_EQ(panel->precipioIconWidthConstraint()->constant(), 0);
}

TEST_F(NBPrecipioWidgetViewTest, TheAddressReadsForAndTheNameInEnglishAndAColonInOtherLanguages)
{
    plat::Placemark street;
    street.subThoroughfare = "1777";
    street.thoroughfare = "Broadway";
    street.locality = "Boulder";
    plat::Placemark nameless;
    struct Case {
        std::vector<std::string> languages;
        std::optional<plat::Placemark> placemark;
        const char* shown;
    };
    // Only the first preferred language decides: "en-GB" before "de" reads as English, while
    // "de-CH" before "en" gets the colon. A placemark without a street or place name is treated
    // like a missing one.
    const Case cases[] = {
        { { "en" }, street, "for 1777 Broadway" },
        { { "en-GB", "de" }, street, "for 1777 Broadway" },
        { { "de-CH", "en" }, street, ": 1777 Broadway" },
        { { "fr" }, street, ": 1777 Broadway" },
        { {}, street, "for 1777 Broadway" }, // no preferred language counts as English
        { { "en" }, std::nullopt, "--" },    // geocoding failed
        { { "en" }, nameless, "--" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        plat::Locale::setPreferredLanguages(c.languages);
        // A new record for each case, so that no placemark is carried over when the case has none.
        NBUserLocation userLocation;
        userLocation.setPinpointLocation(c.placemark);
        panel->configureForUserLocation(&userLocation);
        EXPECT_EQ(panel->streetAddressLabel()->text(), c.shown);
    }
    // No record at all also has to clear the address shown before.
    panel->configureForUserLocation(nullptr);
    EXPECT_EQ(panel->streetAddressLabel()->text(), "--");
}

TEST_F(NBPrecipioWidgetViewTest, TheIconShowsTheFirstPrecipitationByTypeAndIntensity)
{
    for (int type : { 1, 2, 3, 4 }) {
        for (int threshold : { 1, 2, 3, 4 }) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", threshold " << threshold);
            auto forecast = forecastWithFirstPrecipitation(type, threshold);
            panel->configureForPrecipioForecast(&forecast);
            EXPECT_EQ(panel->precipioIconWidthConstraint()->constant(), NBPrecipioWidgetView::IconWidth);
            // The expected image comes from the icon utilities, and the check for null matters:
            // two missing images would compare as equal.
            auto expected = NBWeatherIconUtilities::smallImageForPrecipitationType(type, threshold, false);
            ASSERT_TRUE(expected) << "every small precipitation image is drawn";
            EXPECT_EQ(panel->precipioIconImageView()->image(), expected);
            EXPECT_EQ(panel->precipioSummaryLabel()->text(), "Light rain starting in 20 min");
            // The constraint's constant changes at once, but the frames follow only after layout.
            panel->layoutIfNeeded();
            EXPECT_EQ(panel->precipioIconImageView()->frame().size.width, NBPrecipioWidgetView::IconWidth);
            // Greater and not equal, because there is a gap between icon and phrase while the icon
            // shows.
            EXPECT_GT(panel->precipioSummaryLabel()->frame().origin.x, panel->precipioIconImageView()->frame().origin.x + NBPrecipioWidgetView::IconWidth);
        }
    }
}

// Starts with rain on purpose: a width of 0 and a new phrase on a fresh panel would not show that
// the old icon is taken away.
TEST_F(NBPrecipioWidgetViewTest, AnAllDryForecastShowsItsPhraseWithoutIconAndNoForecastKeepsTheOldImage)
{
    auto rain = forecastWithFirstPrecipitation(1, 2);
    panel->configureForPrecipioForecast(&rain);
    auto rainImage = panel->precipioIconImageView()->image();
    ASSERT_TRUE(rainImage);

    auto dry = minuteForecast(plat::Date::now(), std::nullopt, "No precipitation for at least 120 min");
    ASSERT_TRUE(dry.isAllDry());
    panel->configureForPrecipioForecast(&dry);
    EXPECT_EQ(panel->precipioIconWidthConstraint()->constant(), 0);
    EXPECT_EQ(panel->precipioSummaryLabel()->text(), "No precipitation for at least 120 min");
    panel->layoutIfNeeded();
    EXPECT_EQ(panel->precipioIconImageView()->frame().size.width, 0);
    // Equal positions mean that the gap beside the icon closes together with the icon's width.
    EXPECT_EQ(panel->precipioSummaryLabel()->frame().origin.x, panel->precipioIconImageView()->frame().origin.x) << "the phrase takes the icon's place";

    // Rain is shown once more, so that the null forecast has an open icon to close and an image to
    // leave alone.
    panel->configureForPrecipioForecast(&rain);
    panel->configureForPrecipioForecast(nullptr);
    EXPECT_EQ(panel->precipioIconWidthConstraint()->constant(), 0);
    EXPECT_EQ(panel->precipioSummaryLabel()->text(), "--");
    EXPECT_EQ(panel->precipioIconImageView()->image(), rainImage) << "a missing forecast leaves the image as it was";
}

// Where the minute forecast is not offered (Paris) the service answers an empty forecast: the
// panel says so instead of leaving its line blank under the title.
TEST_F(NBPrecipioWidgetViewTest, AnEmptyForecastSaysTheMinuteForecastIsNotOfferedThere)
{
    // Fills the panel with rain first, so the sentence and the closed icon must come from the
    // empty forecast itself.
    auto rain = forecastWithFirstPrecipitation(1, 2);
    panel->configureForPrecipioForecast(&rain);
    NBPrecipioForecast notOffered;
    panel->configureForPrecipioForecast(&notOffered);
    EXPECT_EQ(panel->precipioSummaryLabel()->text(), "Not offered at this location.");
    EXPECT_EQ(panel->precipioIconWidthConstraint()->constant(), 0) << "no icon";
    panel->layoutIfNeeded();
    EXPECT_EQ(panel->precipioSummaryLabel()->frame().origin.x, panel->precipioIconImageView()->frame().origin.x);
    EXPECT_GT(panel->precipioSummaryLabel()->frame().size.width, 0);

    // A forecast with a phrase is shown as it is, also without minutes.
    NBPrecipioForecast phraseOnly;
    // The phrase decides, not the missing minutes: the sentence about no offer is only for a
    // forecast that has neither.
    phraseOnly.setPhrase("No precipitation for at least 120 min");
    panel->configureForPrecipioForecast(&phraseOnly);
    EXPECT_EQ(panel->precipioSummaryLabel()->text(), "No precipitation for at least 120 min");
}

TEST_F(NBPrecipioWidgetViewTest, ATouchAnywhereOnThePanelTellsTheDelegate)
{
    auto counter = std::make_shared<PressCounter>();
    panel->setDelegate(counter);
    panel->layoutIfNeeded();
    // The button must cover the whole panel, or touches beside the texts would be lost.
    EXPECT_EQ(panel->button()->frame(), panel->bounds());
    panel->button()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    EXPECT_EQ(counter->presses, 1);
    // Drops the test's own reference. The panel must not keep the delegate alive, and the call
    // below passes if it simply returns.
    counter.reset();
    panel->goToPrecipio(); // a delegate that went away is not called
}

}
