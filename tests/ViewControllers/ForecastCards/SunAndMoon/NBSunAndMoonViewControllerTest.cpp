#include "ViewControllers/ForecastCards/SunAndMoon/NBSunAndMoonViewController.h"

#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Model/NBGeoPosition.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBTintedLabel.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "ViewControllers/ForecastCards/SunAndMoon/NBSunAndMoonAnimationView.h"
#include "ViewControllers/NBViewControllersInstallation.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/ShapeLayer.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/Support/TextContrast.h"
#include "tests/ViewControllers/ForecastCards/NBForecastCardsTestSupport.h"

#include <cmath>
#include <numbers>

using namespace veldrin::test;

namespace {

// 2014-12-09 01:30:00 UTC: 7:00 in Mumbai, 18:30 the evening before in Denver.
constexpr double sunriseInstant = 1418088600;

// One forecast day: the sun and moon a fixed number of hours after the sunrise instant.
NBDailyForecast makeDay(const std::string& zone, std::optional<std::string> phaseCode = "WaxingCrescent", bool moonrise = true)
{
    NBDailyForecast day;
    day.setTimeZone(plat::TimeZone::named(zone));
    NBSun sun;
    sun.setRise(at(sunriseInstant));
    sun.setSet(at(sunriseInstant + 11 * 3600));
    day.setSun(sun);
    NBMoon moon;
    if (moonrise)
        moon.setRise(at(sunriseInstant + 3 * 3600 + 15 * 60));
    moon.setSet(at(sunriseInstant + 14 * 3600 + 45 * 60));
    moon.setPhaseCode(std::move(phaseCode));
    day.setMoon(moon);
    return day;
}

}

class NBSunAndMoonViewControllerTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        card = placedCard();
    }

    // No key: the card's own fetches ask for nothing, the tests hand it the services.
    static std::shared_ptr<NBSunAndMoonViewController> placedCard()
    {
        auto placed = NBStripViewCellViewController::create<NBSunAndMoonViewController>(nullptr, nullptr, {}, std::make_shared<NBUserLocation>());
        placed->view();
        placed->stripViewCellWillBePlacedInStrip();
        plat::RunLoop::main().runUntilIdle();
        return placed;
    }

    std::vector<std::string> times() const
    {
        return { labelText(*card->sunriseLabel()), labelText(*card->sunsetLabel()), labelText(*card->moonriseLabel()), labelText(*card->moonsetLabel()) };
    }
    bool scenePlaying() const { return !card->animationView()->celestialBodyContainerLayer()->isHidden(); }
    const plat::Animation* sunRise() const { return card->animationView()->sunLayer()->animation("position"); }

    std::shared_ptr<NBSunAndMoonViewController> card;
};

TEST_F(NBSunAndMoonViewControllerTest, TheCardMakesOneTwentyFiveDayServiceForItsLocationAndIsDraggedByItsTitle)
{
    EXPECT_TRUE(card->dataRetrievalServices().empty()) << "a location without a key";
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation("204108", 19.07, 72.88, "IN", std::nullopt, "Mumbai"));
    card->setUserLocation(location);
    auto services = card->dataRetrievalServices();
    ASSERT_EQ(services.size(), 1u);
    auto daily = std::dynamic_pointer_cast<NBDailyForecastService>(services[0]);
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->locationKey(), "204108");
    EXPECT_EQ(daily->dailyForecastDuration(), 25);
    EXPECT_EQ(card->reorderHandle(), card->titleLabel());
    EXPECT_TRUE(card->isReorderable());
}

TEST_F(NBSunAndMoonViewControllerTest, BeforeAnyDataTheTimesAreDashesAndTheSceneIsHidden)
{
    EXPECT_EQ(card->titleLabel()->text(), "Sun & Moon");
    EXPECT_EQ(card->titleLabel()->useShadow(), false);
    EXPECT_EQ(card->titleLabel()->font(), NBFont::stripElementTitleFont());
    EXPECT_EQ(card->sunLabel()->text(), "Sun");
    EXPECT_EQ(card->moonLabel()->text(), "");
    EXPECT_EQ(times(), (std::vector<std::string>(4, "--")));
    auto dashes = card->sunriseLabel()->attributedText();
    ASSERT_TRUE(dashes);
    ASSERT_EQ(dashes->runs().size(), 1u);
    EXPECT_FALSE(dashes->runs()[0].attributes.foregroundColor) << "the label's own colour";
    EXPECT_EQ(dashes->runs()[0].attributes.font, NBFont::regularAppFontWithMinSize(13, 16, 19));
    EXPECT_FALSE(scenePlaying());

    card->stripViewCellWillActivate();
    EXPECT_TRUE(card->readyToAnimate());
    EXPECT_FALSE(card->hasStartedAnimation()) << "no day, no scene";
    EXPECT_FALSE(scenePlaying());
}

// The card's texts lie on the sky: its tinted title and white names and times each keep 3:1
// against what lies right round their letters over the light clear day sky (the midnight sun).
TEST_F(NBSunAndMoonViewControllerTest, TheTextsReadOverTheClearDaySky)
{
    const auto drawn = drawnOverTheDaySky(card->view());
    ASSERT_TRUE(drawn.picture);
    const auto& picture = drawn.picture;
    const auto in = [&](const plat::View& view) { return drawn.rectOf(view); };
    EXPECT_GE(veldrin::test::textContrast(*picture, in(*card->titleLabel()), NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), NBSky::Day)), 4.5) << "the title";
    EXPECT_GE(veldrin::test::textContrast(*picture, in(*card->sunLabel()), plat::Color::white()), 3.0) << "Sun";
    EXPECT_GE(veldrin::test::textContrast(*picture, in(*card->sunriseLabel()), plat::Color::white()), 3.0) << "the sunrise";
}

// The same instant reads as each location's own local time; the phase has its name.
TEST_F(NBSunAndMoonViewControllerTest, TimesAreTheLocationsLocalTimesAndTheMoonIsNamedForItsPhase)
{
    struct Case {
        const char* zone;
        std::vector<std::string> times;
    };
    const Case cases[] = {
        { "Asia/Kolkata", { "7:00AM", "6:00PM", "10:15AM", "9:45PM" } },
        { "America/Denver", { "6:30PM", "5:30AM", "9:45PM", "9:15AM" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        card->dataRetrievalDidCompleteWithServices({ answeredDays({ makeDay(c.zone), makeDay("UTC", "Full") }) }, std::nullopt);
        EXPECT_EQ(times(), c.times) << "the first day only";
        EXPECT_EQ(card->moonLabel()->text(), "Waxing Crescent");
        auto sunrise = card->sunriseLabel()->attributedText();
        ASSERT_TRUE(sunrise);
        EXPECT_EQ(sunrise->runs().front().attributes.foregroundColor, plat::Color::white());
    }

    card->dataRetrievalDidCompleteWithServices({ answeredDays({ makeDay("Asia/Kolkata", "Full", false) }) }, std::nullopt);
    EXPECT_EQ(times(), (std::vector<std::string> { "7:00AM", "6:00PM", "--", "9:45PM" })) << "no moonrise that day";
    EXPECT_EQ(card->moonLabel()->text(), "Full Moon");

    const plat::Font before = card->sunriseLabel()->font();
    plat::Application::shared().setPreferredContentSizeCategory(plat::ContentSizeCategory::ExtraExtraExtraLarge);
    EXPECT_NE(card->sunriseLabel()->font(), before);
    EXPECT_EQ(card->sunriseLabel()->font(), NBFont::regularAppFontWithMinSize(13, 16, 19));
    EXPECT_EQ(card->titleLabel()->font(), NBFont::stripElementTitleFont()) << "fonts follow the text size";
}

// Whichever of the strip's activation and the day comes second starts the scene, once per
// placement.
TEST_F(NBSunAndMoonViewControllerTest, TheSceneStartsOncePerPlacementWhenBothActivationAndADayAreThere)
{
    struct Case {
        const char* what;
        std::vector<char> steps; // 'a' activation, 'd' a day
        bool plays;
    };
    const Case cases[] = {
        { "activated only", { 'a', 'a' }, false },
        { "the day only", { 'd', 'd' }, false },
        { "activated, then the day", { 'a', 'd' }, true },
        { "the day, then activated", { 'd', 'a' }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        card = placedCard();
        EXPECT_FALSE(card->readyToAnimate());
        EXPECT_FALSE(card->hasStartedAnimation());
        EXPECT_FALSE(scenePlaying()) << "placing hides the scene";
        for (char step : c.steps) {
            if (step == 'a')
                card->stripViewCellWillActivate();
            else
                card->dataRetrievalDidCompleteWithServices({ answeredDays({ makeDay("UTC", "New") }) }, std::nullopt);
        }
        EXPECT_EQ(card->hasStartedAnimation(), c.plays);
        EXPECT_EQ(scenePlaying(), c.plays);
    }

    // Placed again, the card hides the scene and plays it on the next activation with the day it
    // keeps; a later refresh changes the texts but neither replays the scene nor changes the moon.
    card->stripViewCellWillBePlacedInStrip();
    EXPECT_FALSE(scenePlaying());
    EXPECT_FALSE(card->hasStartedAnimation());
    card->stripViewCellWillActivate();
    EXPECT_TRUE(scenePlaying());
    const auto* playing = sunRise();
    auto moon = card->animationView()->moonLayer()->contents();
    EXPECT_EQ(card->animationView()->moonPhase(), 3);
    card->dataRetrievalDidCompleteWithServices({ answeredDays({ makeDay("Asia/Kolkata", "Full") }) }, std::nullopt);
    EXPECT_EQ(sunRise(), playing);
    EXPECT_EQ(card->animationView()->moonLayer()->contents(), moon);
    EXPECT_EQ(card->moonLabel()->text(), "Full Moon");
}

// A phase the service does not name, and a day without any sun or moon data, draw the full moon.
TEST_F(NBSunAndMoonViewControllerTest, AnUnknownPhaseOrADayWithoutMoonDataDrawsTheFullMoon)
{
    auto fullMoon = plat::Image::named(NBSunAndMoonAnimationView::FullMoonImageName);
    for (auto code : { std::optional<std::string>("Gibbous?"), std::optional<std::string>() }) {
        SCOPED_TRACE(code.value_or("none"));
        card->stripViewCellWillBePlacedInStrip();
        card->stripViewCellWillActivate();
        NBDailyForecast day = code ? makeDay("UTC", code) : NBDailyForecast {};
        card->dataRetrievalDidCompleteWithServices({ answeredDays({ day }) }, std::nullopt);
        EXPECT_TRUE(card->hasStartedAnimation());
        EXPECT_EQ(card->animationView()->moonPhase(), -1);
        EXPECT_EQ(card->animationView()->moonLayer()->contents(), fullMoon);
        EXPECT_EQ(card->moonLabel()->text(), code.value_or("")) << "an unknown code is shown as it is";
    }
    EXPECT_EQ(times(), (std::vector<std::string>(4, "--")));
}

// A daily service is judged by its own outcome: a failure keeps what the card shows even when the
// fetch as a whole reports none, and an answer without days brings nothing either.
TEST_F(NBSunAndMoonViewControllerTest, AFailedOrEmptyAnswerKeepsWhatTheCardShows)
{
    card->stripViewCellWillActivate();
    struct Case {
        const char* what;
        NBServiceList services;
        std::optional<plat::Error> error;
    };
    const Case nothingYet[] = {
        { "failed, the fetch reports it", { failedDays() }, plat::Error::make("NBServiceQueue", 1, "failed") },
        { "failed, the fetch reports nothing", { failedDays() }, std::nullopt },
        { "no days", { answeredDays({}) }, std::nullopt },
        { "no services", {}, std::nullopt },
    };
    for (const auto& c : nothingYet) {
        SCOPED_TRACE(c.what);
        card->dataRetrievalDidCompleteWithServices(c.services, c.error);
        EXPECT_EQ(times(), (std::vector<std::string>(4, "--")));
        EXPECT_FALSE(card->forecast());
        EXPECT_FALSE(card->hasStartedAnimation()) << "the scene starts only with a day";
    }

    card->dataRetrievalDidCompleteWithServices({ answeredDays({ makeDay("Asia/Kolkata") }) }, std::nullopt);
    const auto shown = times();
    ASSERT_EQ(shown[0], "7:00AM");
    for (const auto& c : nothingYet) {
        SCOPED_TRACE(c.what);
        card->dataRetrievalDidCompleteWithServices(c.services, c.error);
        EXPECT_EQ(times(), shown);
        EXPECT_EQ(card->moonLabel()->text(), "Waxing Crescent");
        ASSERT_TRUE(card->forecast());
    }
}

// In Tromsø the day comes without sunrise and sunset twice a year: in December the sun stays
// below the horizon the whole scene long, while the moon rises as ever; in June it stands at its
// resting place from the start and never goes down.
TEST_F(NBSunAndMoonViewControllerTest, PolarNightKeepsTheSunDownAndMidnightSunKeepsItUp)
{
    struct Case {
        const char* what;
        double date;
        double hoursOfSun;
        bool sunUp;
    };
    const Case cases[] = {
        { "polar night", 1418018400, 0, false },
        { "midnight sun", 1434000000, 9.9, true },
    };
    // The scene's own coordinates: the arc around (160, 175) with radius 150.
    auto onSceneArc = [](double degrees) {
        const double radians = degrees * std::numbers::pi / 180;
        return plat::Point { 160 + 150 * std::cos(radians), 175 + 150 * std::sin(radians) };
    };
    auto drawnAt = [](const plat::Image& image, plat::Point point) {
        return image.pixelColor(static_cast<int>(point.x * image.scale()), static_cast<int>(point.y * image.scale())).alpha;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Tromsø's position; no key, so the card fetches nothing of its own.
        NBGeoPosition position;
        position.setLatitude(69.65);
        position.setLongitude(18.96);
        NBLocation tromso;
        tromso.setGeoPosition(position);
        auto location = std::make_shared<NBUserLocation>();
        location->setLocation(tromso);
        card = NBStripViewCellViewController::create<NBSunAndMoonViewController>(nullptr, nullptr, {}, location);
        card->view();
        card->stripViewCellWillBePlacedInStrip();
        plat::RunLoop::main().runUntilIdle();

        NBDailyForecast day;
        day.setDate(at(c.date));
        day.setTimeZone(plat::TimeZone::named("Europe/Oslo"));
        day.setHoursOfSun(c.hoursOfSun);
        NBMoon moon;
        moon.setPhaseCode("WaningGibbous");
        day.setMoon(moon);
        card->stripViewCellWillActivate();
        card->dataRetrievalDidCompleteWithServices({ answeredDays({ day }) }, std::nullopt);
        EXPECT_EQ(times(), (std::vector<std::string>(4, "--")));
        ASSERT_TRUE(card->hasStartedAnimation());
        auto scene = card->animationView();

        // 1.3 s in, the rising sun of an ordinary day is still low on its way up, clear of its
        // resting place.
        advance(1.3);
        auto drawn = plat::LayerRenderer::snapshot(*scene->layer());
        EXPECT_EQ(drawnAt(*drawn, onSceneArc(237)) > 0.5, c.sunUp) << "at the sun's resting place";
        // 3.9 s in, the fading copy crosses the top of the arc, if the sun is up at all.
        advance(2.6375);
        drawn = plat::LayerRenderer::snapshot(*scene->layer());
        EXPECT_EQ(drawnAt(*drawn, onSceneArc(270)) > 0.05, c.sunUp) << "the copy over the top";
        advance(16);
        drawn = plat::LayerRenderer::snapshot(*scene->layer());
        EXPECT_EQ(drawnAt(*drawn, onSceneArc(237)) > 0.5, c.sunUp) << "at rest";
        EXPECT_GT(drawnAt(*drawn, onSceneArc(303)), 0.5) << "the moon rose";
    }
}

class NBSunAndMoonCardInstallationTest : public AppCompositionTest { };

TEST_F(NBSunAndMoonCardInstallationTest, TheCardFactoryMakesTheSunAndMoonCardAsItsFifthKind)
{
    installViewControllers(*factory);
    auto cards = factory->assemblyAs<NBStripViewCellViewControllerAssembly, NBStripViewCellViewControllerFactory>().lock();
    ASSERT_TRUE(cards);
    auto location = std::make_shared<NBUserLocation>();
    location->setLocation(makeLocation("1001"));
    auto card = std::dynamic_pointer_cast<NBSunAndMoonViewController>(cards->sunAndMoonViewControllerWithUserLocation(location, {}));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->userLocation(), location);
    EXPECT_EQ(card->refreshKey(), "1001");
    EXPECT_TRUE(card->refreshDelegate()) << "the refresh coordinator, as for every card";
}
