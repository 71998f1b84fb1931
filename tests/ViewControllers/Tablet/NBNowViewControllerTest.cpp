// The tablet's now screen and its temperature views: the columns as a table, the intro on the
// manual clock (with its conditional fade and a rotation), the swap between columns, the frosted
// pieces, and the load against the weather-service executable (fresh, stored and missing answers,
// no active location), which leaves tablet-now.png and tablet-swipe.png to be looked at.

#include "ViewControllers/Tablet/NBNowScrimView.h"
#include "ViewControllers/Tablet/NBNowTemperatureView.h"
#include "ViewControllers/Tablet/NBNowViewController.h"

#include "AppShell/Strips/NBSpringyReorderableCollectionViewFlowLayout.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Cache/NBCacheController.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBDailyForecast.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Model/NBHourlyForecast.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBViewAdditions.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubbleCell.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleView.h"
#include "ViewControllers/ForecastCards/NBLayoutModelsDataSource.h"
#include "ViewControllers/ForecastCards/NBWeatherBubblesViewControllerLayoutModel.h"
#include "ViewControllers/Tablet/NBAnimationTransitionController.h"
#include "ViewControllers/Tablet/NBHourlyForecastGraphViewController.h"
#include "ViewControllers/Tablet/NBNavigationContainerViewController.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/ScreenRenderer.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/Tween.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/Support/TestOutput.h"
#include "tests/Support/TextContrast.h"
#include "tests/ViewControllers/Tablet/NBTabletWholeDegrees.h"
#ifdef VELDRIN_WEATHER_SERVICE_EXE
#include "tests/EndToEnd/EndToEndSupport.h"
#endif

#include <gtest/gtest.h>

using namespace veldrin::test;

namespace {

NBMeasurement nowCelsius(std::optional<double> value) { return NBMeasurement::measurementWithValue(value, 17, "C"); }

NBDailyForecast nowDay(std::optional<double> low, std::optional<double> high, std::optional<double> feelsLow, std::optional<double> feelsHigh)
{
    NBDailyForecast day;
    NBTemperatureRange range, feels;
    range.setMinimum(nowCelsius(low));
    range.setMaximum(nowCelsius(high));
    feels.setMinimum(nowCelsius(feelsLow));
    feels.setMaximum(nowCelsius(feelsHigh));
    day.setTemperature(range);
    day.setThermaraTemperature(feels);
    return day;
}

std::vector<NBWeatherBubble> nowBubbles(std::initializer_list<int> types)
{
    std::vector<NBWeatherBubble> bubbles;
    for (int type : types)
        bubbles.emplace_back(type);
    return bubbles;
}

std::vector<int> nowTypes(const std::vector<NBWeatherBubble>& bubbles)
{
    std::vector<int> types;
    for (const auto& bubble : bubbles)
        types.push_back(bubble.type());
    return types;
}

}

// MARK: - Temperature view

class NBNowTemperatureViewTest : public AppShellTest {
protected:
    void TearDown() override
    {
        NBUnitPreferences::sharedPreferences()->setUnitSystem(0);
        AppShellTest::TearDown();
    }
};

// White type on the now screen's shaded picture: the texts and the line cast a faint, soft shadow,
// no outline, and the view lays no pool of its own under them (the screen's shade does that work).
TEST_F(NBNowTemperatureViewTest, ItsWhiteTypeCastsAFaintSoftShadowAndNoPool)
{
    auto view = NBNowTemperatureView::load();
    ASSERT_TRUE(view);
    view->setFrame({ 0, 0, 1024, NBNowTemperatureView::Height });
    view->configureForDailyForecast(nowDay(1, 9, 0, 8), true);
    view->setTemperature(42);
    view->layoutIfNeeded();
    for (plat::Layer* layer : { view->temperatureLabel()->layer().get(), view->highLowLabel()->layer().get(), view->thermaraLabel()->layer().get(),
             static_cast<plat::Layer*>(view->lineShapeLayer().get()) }) {
        EXPECT_EQ(layer->shadowColor(), plat::Color::black());
        EXPECT_GT(layer->shadowOpacity(), 0);
        EXPECT_LE(layer->shadowOpacity(), 0.6) << "faint";
        EXPECT_GE(layer->shadowRadius(), 3) << "soft";
        EXPECT_EQ(layer->shadowSpread(), 0) << "no outline round the strokes";
    }

    // Drawn over white: white again a few points from the texts, between the caption and the
    // temperature too.
    auto backdrop = plat::View::create({ 0, 0, 1024, NBNowTemperatureView::Height });
    backdrop->setBackgroundColor(plat::Color::white());
    backdrop->addSubview(view);
    auto picture = plat::LayerRenderer::snapshot(*backdrop->layer());
    ASSERT_TRUE(picture);
    auto brightness = [&](double x, double y) {
        auto c = picture->pixelColor(int(x * 2), int(y * 2));
        return (c.red + c.green + c.blue) / 3;
    };
    const auto temperature = view->temperatureLabel()->frame();
    const double middle = NBNowTemperatureView::Height / 2;
    EXPECT_GT(brightness(temperature.minX() - 8, middle - 12), 0.97) << "between the caption and the temperature";
    EXPECT_GT(brightness(temperature.maxX() + 20, middle), 0.97) << "beside the temperature";
}

// Each text keeps its faint shadow over a ground dark enough for it, or one not known, and wears
// the soft shade of light text where the ground under its own letters is bright (a snowy branch),
// and back again when it moves off; the line takes its caption's.
TEST_F(NBNowTemperatureViewTest, ATextOnABrightGroundWearsASoftShadeAndOnADarkOneItsFaintShadow)
{
    auto view = NBNowTemperatureView::load();
    ASSERT_TRUE(view);
    auto window = plat::Window::create({ 0, 0, 1024, 768 });
    window->addSubview(view);
    view->setFrame({ 0, 80, 1024, NBNowTemperatureView::Height });
    view->configureForDailyForecast(nowDay(1, 9, 0, 8), true);
    view->setTemperature(42);
    view->layoutIfNeeded();
    const double numberLeft = view->temperatureLabel()->convertRectTo(view->temperatureLabel()->bounds(), nullptr).minX();
    // The snow as the screen's shade leaves it, and the sky beside it.
    static constexpr double snow = 0.45, sky = 0.1;
    const auto faint = [](const plat::Layer& layer) {
        return layer.shadowColor() == plat::Color::black() && layer.shadowOpacity() == NBNowTemperatureView::LegibilityShadowOpacity
            && layer.shadowSpread() == 0;
    };
    const auto shaded = [](const plat::Layer& layer) { return layer.shadowColor() != plat::Color::black() && layer.shadowOpacity() > 0 && layer.shadowSpread() > 0; };
    const struct {
        const char* what;
        NBNowTemperatureView::GroundMeasure ground;
        bool numberShaded, captionShaded;
    } cases[] = {
        { "no ground known", nullptr, false, false },
        { "unknown under every text", [](const plat::Rect&) { return std::optional<double>(); }, false, false },
        { "the sky under every text", [](const plat::Rect&) { return std::optional(sky); }, false, false },
        { "snow under every text", [](const plat::Rect&) { return std::optional(snow); }, true, true },
        { "snow under the number only", [=](const plat::Rect& r) { return std::optional(r.minX() >= numberLeft ? snow : sky); }, true, false },
        { "the sky again", [](const plat::Rect&) { return std::optional(sky); }, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view->keepLegibleOver(c.ground);
        const plat::Layer& number = *view->temperatureLabel()->layer();
        const plat::Layer& caption = *view->highLowLabel()->layer();
        EXPECT_TRUE(c.numberShaded ? shaded(number) : faint(number));
        EXPECT_TRUE(c.captionShaded ? shaded(caption) : faint(caption));
        EXPECT_TRUE(c.captionShaded ? shaded(*view->thermaraLabel()->layer()) : faint(*view->thermaraLabel()->layer()));
        EXPECT_EQ(view->lineShapeLayer()->shadowColor(), caption.shadowColor());
        EXPECT_EQ(view->lineShapeLayer()->shadowOpacity(), caption.shadowOpacity());
        EXPECT_EQ(view->lineShapeLayer()->shadowSpread(), caption.shadowSpread());
    }
}

TEST_F(NBNowTemperatureViewTest, CaptionFeelsLikeInTheUsersUnitAndALineToTheCaptionsEnd)
{
    auto view = NBNowTemperatureView::load();
    ASSERT_TRUE(view);
    view->setFrame({ 0, 0, 1024, NBNowTemperatureView::Height });
    const struct {
        bool high;
        int unitSystem;
        const char* caption;
        const char* feelsLike;
    } cases[] = {
        { true, 0, "High", "68\u00B0" }, // 20 °C felt, shown in °F
        { false, 0, "Low", "21\u00B0" }, // -6.2 °C is 20.84 °F, rounded
        { true, 1, "High", "20\u00B0" },
        { false, 1, "Low", "-6\u00B0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption + std::to_string(c.unitSystem));
        NBUnitPreferences::sharedPreferences()->setUnitSystem(c.unitSystem);
        view->configureForDailyForecast(nowDay(1, 9, -6.2, 20), c.high);
        EXPECT_EQ(view->highLowLabel()->text(), c.caption);
        EXPECT_EQ(view->thermaraLabel()->text(), c.feelsLike);
    }
    // A day without the value keeps the text shown.
    view->configureForDailyForecast(nowDay(std::nullopt, std::nullopt, std::nullopt, std::nullopt), false);
    EXPECT_EQ(view->thermaraLabel()->text(), "-6\u00B0");
    view->setTemperature(-3);
    EXPECT_EQ(view->temperatureLabel()->text(), "-3\u00B0");

    view->layoutIfNeeded();
    auto caption = view->highLowLabel()->frame();
    auto end = view->path().currentPoint();
    ASSERT_TRUE(end);
    EXPECT_NEAR(end->x, caption.minX() + caption.width(), 0.01);
    EXPECT_NEAR(end->y, NBNowTemperatureView::Height / 2, 0.01);
    EXPECT_EQ(view->lineShapeLayer()->strokeColor(), plat::Color::white());
    EXPECT_EQ(view->lineShapeLayer()->lineWidth(), 1.0);
    EXPECT_LT(caption.maxY(), NBNowTemperatureView::Height / 2) << "the caption over the line";
    EXPECT_GT(view->thermaraLabel()->frame().minY(), NBNowTemperatureView::Height / 2) << "the feels-like value under it";
}

// MARK: - Now screen

class NBNowViewControllerTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        plat::Device::configure(plat::Device::Configuration::tablet());
        locations = NBUserLocationsController::create();
        layoutModels = NBLayoutModelsDataSource::createWithPreferences(NBUserPreferences::sharedUserPreferences());
        chooseBubbles({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    }
    void TearDown() override
    {
        plat::Tween::removeAll();
        window.reset();
        backdrop.reset();
        screen.reset();
        locations.reset();
        plat::Device::configure(plat::Device::Configuration::phone());
        AppShellTest::TearDown();
        NBServiceSettings::setBaseURL(std::nullopt);
        NBUnitPreferences::sharedPreferences()->setUnitSystem(0);
    }

    void chooseBubbles(std::initializer_list<int> types)
    {
        layoutModels->persistWeatherBubblesViewControllerLayoutModel(std::make_shared<const NBWeatherBubblesViewControllerLayoutModel>(nowBubbles(types)));
    }
    // The screen in a tablet-sized window over a backdrop that stays put while screens slide, as
    // the tablet's own backgrounds do: red on the left 600 points and blue on the right, so a
    // frosted piece shows where it was cut, or the tablet's dusk picture.
    std::shared_ptr<NBNowViewController> showNow(bool withLocations = true, bool picture = false, const char* pictureName = "Tablet_EventPlaceholder")
    {
        screen = NBNowViewController::create();
        if (withLocations)
            screen->setUserLocationsController(locations);
        screen->setLayoutModelsDataSource(layoutModels);
        window = plat::Window::create({ 0, 0, 1024, 768 });
        window->setBackgroundColor(NBColor::nightSkyColor());
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        if (picture) {
            auto dusk = plat::ImageView::create(plat::Image::named(pictureName));
            dusk->setFrame(window->bounds());
            dusk->setContentMode(plat::ContentMode::ScaleAspectFill);
            window->insertSubview(dusk, 0);
            backdrop = dusk;
        } else {
            auto left = plat::View::create({ 0, 0, 600, 768 });
            left->setBackgroundColor(plat::Color::fromRGB(1, 0, 0));
            auto right = plat::View::create({ 600, 0, 424, 768 });
            right->setBackgroundColor(plat::Color::fromRGB(0, 0, 1));
            window->insertSubview(left, 0);
            window->insertSubview(right, 1);
        }
        window->layoutIfNeeded();
        return screen;
    }
    // A finished fetch whose answers are these (no stored answers behind them).
    void answer(std::optional<NBForecastSummary> summary, std::optional<NBCurrentConditions> conditions)
    {
        NBServiceList services;
        if (summary) {
            auto daily = NBDailyForecastService::serviceWithLocationKey("now-test", NBNowViewController::ForecastDays);
            daily->setResult(NBEntity::make(*summary));
            services.push_back(daily);
        }
        if (conditions) {
            auto current = NBCurrentConditionsService::serviceWithLocationKey("now-test", false);
            current->setResult(NBEntity::make(std::vector<NBCurrentConditions> { *conditions }));
            services.push_back(current);
        }
        screen->showResultsOfServices(services);
        window->layoutIfNeeded();
    }
    static NBForecastSummary summaryOf(NBDailyForecast day)
    {
        NBForecastSummary summary;
        summary.setDailyForecasts({ std::move(day) });
        return summary;
    }
    plat::CollectionView& bubbles() { return *screen->weatherBubblesCollectionView(); }
    std::shared_ptr<NBWeatherBubbleCell> cell(std::size_t item, std::size_t section)
    {
        bubbles().layoutIfNeeded();
        return std::dynamic_pointer_cast<NBWeatherBubbleCell>(bubbles().cellForItemAtIndexPath({ item, section }));
    }
    // The reveal's extent: the height of what the mask lets through.
    double revealed() { return screen->revealMask()->path() ? screen->revealMask()->path()->bounds().height() : -1; }
    // The blue share of a frosted piece's middle.
    static double blueAtMiddle(const std::shared_ptr<const plat::Image>& image)
    {
        return image ? image->colorAt({ image->size().width / 2, image->size().height / 2 }).blue : -1;
    }
    // The screen as the root shows it on a `display` lying or standing, between the button bar and
    // the ad-and-branding band, over the colours or over the picture named, after its intro.
    void showNowBetweenBars(plat::Size display, const char* pictureName = nullptr)
    {
        using Root = NBNavigationContainerViewController;
        if (pictureName)
            showNow(false, true, pictureName);
        else
            showNow(false);
        window->setFrame({ { 0, 0 }, display });
        if (backdrop)
            backdrop->setFrame(window->bounds());
        screen->view()->setFrame({ 0, Root::ButtonBarHeight, display.width, display.height - Root::ButtonBarHeight - Root::AdAndBrandingBarHeight });
        window->layoutIfNeeded();
        answer(summaryOf(nowDay(-1, 6, -4, 3)), NBCurrentConditions {});
        advance(1.0 / 60);
        advance(2.0);
        advance(1.0);
        window->layoutIfNeeded();
    }
    // How much of what lies behind shows through the screen's shade at the middle of `view`: a
    // piece is of the backdrop as shaded.
    double throughShade(const plat::View& view) const
    {
        const auto& shade = *screen->shadeView();
        const plat::Rect at = view.convertRectTo(view.bounds(), nullptr);
        return 1 - shade.opacityAt(shade.convertPointFrom({ at.midX(), at.midY() }, nullptr));
    }

    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<NBLayoutModelsDataSource> layoutModels;
    std::shared_ptr<NBNowViewController> screen;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<plat::View> backdrop;
};

TEST_F(NBNowViewControllerTest, ColumnsTakeFourAndAtMostAsManyAgainWithoutTheMap)
{
    const struct {
        std::initializer_list<int> chosen;
        std::vector<int> left, right;
    } cases[] = {
        { { 0, 1, 2, 3, 4, 5, 6, 7, 8 }, { 1, 2, 3, 4 }, { 5, 6, 7, 8 } },
        { { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, { 1, 2, 3, 4 }, { 5, 6, 7, 8 } }, // a ninth is dropped
        { { 8, 0, 6 }, { 8, 6 }, {} },
        { { 3, 2, 1, 0, 9, 8 }, { 3, 2, 1, 9 }, { 8 } },
        { { 0 }, {}, {} },
    };
    showNow(false);
    NBCurrentConditions conditions;
    NBPressureTendency rising;
    rising.setPressureTendencyCode("R");
    conditions.setPressureTendency(rising);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.left));
        chooseBubbles(c.chosen);
        screen->configureViewForCurrentConditions(std::make_shared<const NBCurrentConditions>(conditions));
        EXPECT_EQ(nowTypes(screen->leftWeatherBubbles()), c.left);
        EXPECT_EQ(nowTypes(screen->rightWeatherBubbles()), c.right);
        bubbles().layoutIfNeeded();
        ASSERT_EQ(bubbles().numberOfItemsInSection(0), c.left.size());
        ASSERT_EQ(bubbles().numberOfItemsInSection(1), c.right.size());
        for (std::size_t section = 0; section < 2; ++section) {
            for (std::size_t item = 0; item < bubbles().numberOfItemsInSection(section); ++item) {
                auto shown = cell(item, section);
                ASSERT_TRUE(shown);
                EXPECT_EQ(shown->weatherBubble()->type(), (section == 0 ? c.left : c.right)[item]);
                EXPECT_EQ(shown->arrowType(), NBWeatherBubbleCell::ArrowType::None) << "no arrows, pressure included";
                EXPECT_EQ(shown->bubbleColor(), plat::Color::white());
                EXPECT_FALSE(shown->isDeleteEnabled());
            }
        }
    }
    // The two columns stand at the screen's two sides.
    chooseBubbles({ 1, 2, 3, 4, 5, 6, 7, 8 });
    screen->configureViewForCurrentConditions(nullptr);
    auto leftFrame = cell(0, 0)->frame();
    auto rightFrame = cell(3, 1)->frame();
    EXPECT_DOUBLE_EQ(leftFrame.minX(), NBNowViewController::ColumnMargin);
    EXPECT_DOUBLE_EQ(rightFrame.maxX(), 1024 - NBNowViewController::ColumnMargin);
    EXPECT_DOUBLE_EQ(cell(3, 0)->frame().minX(), leftFrame.minX()) << "four in one column";
}

TEST_F(NBNowViewControllerTest, IntroRevealsCountsUpMovesAndFadesTheBubblesInOnlyAfterTheLowViewArrived)
{
    // The day comes in degrees Celsius, the user's unit.
    NBUnitPreferences::sharedPreferences()->setUnitSystem(1);
    showNow(false);
    answer(summaryOf(nowDay(-3.7, 72, 0, 70)), NBCurrentConditions {});
    ASSERT_TRUE(screen->isAnimating());
    EXPECT_FALSE(screen->nowContainerView()->isHidden());
    ASSERT_TRUE(screen->revealMask());
    EXPECT_EQ(screen->nowContainerView()->layer()->mask(), screen->revealMask());
    EXPECT_EQ(screen->weatherBubblesCollectionView()->alpha(), 0);
    EXPECT_EQ(screen->highTemperatureView()->highLowLabel()->text(), "High");
    EXPECT_EQ(screen->lowTemperatureView()->highLowLabel()->text(), "Low");

    advance(1.0 / 60); // the tweens' clocks start at their first frame
    advance(0.3);
    EXPECT_NEAR(revealed(), 2 * 57.6, 1) << "0.3 of 2 s: 57.6 of 384 points each side of the centre line";
    EXPECT_EQ(screen->highTemperatureView()->temperatureLabel()->text(), "13\u00B0") << "eased in: 0.18 of 72 at 0.3 of the time, 12.96 rounded";
    EXPECT_NEAR(screen->highCenterAlignment()->constant(), -354.0 * 0.3, 1);
    EXPECT_NEAR(screen->lowCenterAlignment()->constant(), 334.0 * 0.3, 1);
    EXPECT_EQ(screen->weatherBubblesCollectionView()->alpha(), 0) << "not before the low view has arrived";

    advance(0.7);
    EXPECT_EQ(screen->highTemperatureView()->temperatureLabel()->text(), "72\u00B0") << "the value as delivered, in the user's unit";
    EXPECT_EQ(screen->lowTemperatureView()->temperatureLabel()->text(), "-4\u00B0") << "-3.7 rounded";
    EXPECT_NEAR(screen->highCenterAlignment()->constant(), 30 - 384, 1e-6);
    EXPECT_NEAR(screen->lowCenterAlignment()->constant(), 384 - 50, 1e-6);
    EXPECT_NEAR(screen->highTemperatureView()->center().y, 30, 0.5);
    EXPECT_NEAR(screen->lowTemperatureView()->center().y, 768 - 50, 0.5);
    advance(1.0);
    EXPECT_NEAR(revealed(), 768, 1);
    advance(1.0 / 60);
    EXPECT_FALSE(screen->nowContainerView()->layer()->mask()) << "fully revealed: no mask left to draw through";
    EXPECT_EQ(screen->weatherBubblesCollectionView()->alpha(), 1);

    // The same data again plays nothing: the intro has played for it.
    auto mask = screen->revealMask();
    screen->animate();
    EXPECT_EQ(screen->revealMask(), mask);

    // New data mid-intro starts it again, and only the new low view's arrival fades the bubbles in.
    const auto replay = [&] {
        screen->loadData(); // no locations: the placeholder, and the intro may play again
        answer(summaryOf(nowDay(-3.7, 72, 0, 70)), NBCurrentConditions {});
        advance(1.0 / 60);
    };
    replay();
    advance(0.6);
    replay();
    advance(0.6);
    EXPECT_EQ(screen->weatherBubblesCollectionView()->alpha(), 0) << "the replaced intro's move ends nothing";
    advance(0.5);
    EXPECT_EQ(screen->weatherBubblesCollectionView()->alpha(), 1);

    // A rotation mid-intro stops every tween: the bubbles stay out and the container hides; after
    // it, a new picture is taken and the intro plays again to its end.
    screen->loadData(); // no locations: the placeholder, and the intro may play again
    answer(summaryOf(nowDay(std::nullopt, 72, 0, 70)), NBCurrentConditions {});
    advance(0.5);
    auto picture = screen->blurredScreenshot();
    ASSERT_TRUE(picture);
    screen->willRotateToInterfaceOrientation(3, 0.4);
    EXPECT_TRUE(screen->nowContainerView()->isHidden());
    advance(1.0);
    EXPECT_EQ(screen->weatherBubblesCollectionView()->alpha(), 0) << "a move removed early fades nothing in";
    EXPECT_EQ(screen->lowTemperatureView()->temperatureLabel()->text(), "--") << "a day without a minimum counts nothing up";
    screen->didRotateFromInterfaceOrientation(1);
    EXPECT_TRUE(screen->isAnimating());
    EXPECT_NE(screen->blurredScreenshot(), picture);
    EXPECT_FALSE(screen->nowContainerView()->isHidden());
    advance(1.0);
    advance(0.7);
    EXPECT_EQ(screen->weatherBubblesCollectionView()->alpha(), 1);
}

// In °C a day round freezing: the High and the Low, counted up by the intro or set by a later
// answer, and their feels-like values read the whole degrees the centre and the bar read.
TEST_F(NBNowViewControllerTest, HighLowAndFeelsLikeReadRoundedWholeDegrees)
{
    NBUnitPreferences::sharedPreferences()->setUnitSystem(1);
    showNow(false);
    const auto expectShown = [&](const char* how, const std::string& degrees) {
        for (const auto& view : { screen->highTemperatureView(), screen->lowTemperatureView() }) {
            SCOPED_TRACE(how + (" " + view->highLowLabel()->text()));
            EXPECT_EQ(view->temperatureLabel()->text(), degrees);
            EXPECT_EQ(view->thermaraLabel()->text(), degrees) << "feels like";
        }
    };
    for (const auto& c : tabletWholeDegrees) {
        SCOPED_TRACE(c.value);
        const std::string degrees = std::string(c.whole) + "\u00B0";
        screen->loadData(); // no locations: the placeholder, and the intro plays for the day
        answer(summaryOf(nowDay(c.value, c.value, c.value, c.value)), NBCurrentConditions {});
        advance(1.0 / 60);
        advance(NBNowViewController::CountUpDuration + 0.1);
        expectShown("counted up", degrees);

        // After the intro an answer sets the values at once.
        answer(summaryOf(nowDay(20, 20, 20, 20)), NBCurrentConditions {});
        answer(summaryOf(nowDay(c.value, c.value, c.value, c.value)), NBCurrentConditions {});
        expectShown("set", degrees);
    }
}

// The tablet's root shows its screens between the button bar and the ad-and-branding band: lying,
// the now screen is far shorter than the display, and the intro still leaves the temperatures at
// its top and bottom, over the left column.
TEST_F(NBNowViewControllerTest, TheBubblesClearTheTemperaturesOnTheRootsScreenLyingAndStanding)
{
    for (const plat::Size display : { plat::Size { 1024, 768 }, plat::Size { 768, 1024 } }) {
        SCOPED_TRACE(display.width);
        showNowBetweenBars(display);
        ASSERT_EQ(screen->weatherBubblesCollectionView()->alpha(), 1);

        std::vector<plat::Rect> texts;
        for (const auto& temperature : { screen->highTemperatureView(), screen->lowTemperatureView() }) {
            for (const auto& label : { temperature->temperatureLabel(), temperature->highLowLabel(), temperature->thermaraLabel() })
                texts.push_back(nb_absoluteBounds(*label));
        }
        const plat::Rect shown = nb_absoluteBounds(*screen->view());
        ASSERT_EQ(bubbles().numberOfItemsInSection(0), 4u);
        for (std::size_t section = 0; section < 2; ++section) {
            for (std::size_t item = 0; item < 4; ++item) {
                SCOPED_TRACE(testing::Message() << "bubble " << item << " of column " << section);
                auto bubble = cell(item, section);
                ASSERT_TRUE(bubble);
                const plat::Rect ring = nb_absoluteBounds(*bubble->backgroundImageView());
                const plat::Rect caption = nb_absoluteBounds(*bubble->titleLabel());
                EXPECT_TRUE(shown.contains(ring) && shown.contains(caption)) << "on the screen";
                for (const plat::Rect& text : texts) {
                    EXPECT_FALSE(ring.intersects(text)) << "ring at " << ring.minY() << " on a text at " << text.minY() << "..." << text.maxY();
                    EXPECT_FALSE(caption.intersects(text)) << "caption at " << caption.minY() << "..." << caption.maxY() << " on a text at "
                                                           << text.minY() << "..." << text.maxY();
                }
                if (item > 0) {
                    const plat::Rect above = nb_absoluteBounds(*cell(item - 1, section)->titleLabel());
                    EXPECT_LE(above.maxY(), ring.minY()) << "a caption clear of the next ring";
                }
            }
        }
        // Where the screen is tall enough, the columns keep their spacing and stand centred.
        if (display.height > display.width) {
            EXPECT_EQ(cell(1, 0)->frame().minY() - cell(0, 0)->frame().maxY(), NBNowViewController::BubbleSpacing);
            EXPECT_NEAR(cell(0, 0)->frame().minY() + cell(3, 0)->frame().maxY(), screen->view()->bounds().height(), 1);
        }
        if (display.width == 1024) {
            ASSERT_TRUE(plat::ScreenRenderer().writePNG(testOutputFolder("NBNowViewControllerTest") / "tablet-now-between-bars.png"));
        }
        plat::Tween::removeAll();
        window->setRootViewController(nullptr);
    }
}

// Over the tablet's own picture, pale sky and snow, paler toward the bottom, every text of the
// screen reads as body text, lying and standing: the temperatures round every part of their
// letters (standing, the high one lies across a snowy branch), the bubbles' captions and values
// and the circle's texts on the whole. The shade behind them is soft: it dims the sides and the
// bottom most, and nowhere ends in an edge, and it reaches up behind the button bar.
TEST_F(NBNowViewControllerTest, OverTheSnowyPictureEveryTextReadsLyingAndStanding)
{
    for (const plat::Size display : { plat::Size { 1024, 768 }, plat::Size { 768, 1024 } }) {
        SCOPED_TRACE(display.width);
        showNowBetweenBars(display, NBNavigationContainerViewController::BackgroundPictureName);
        ASSERT_EQ(screen->weatherBubblesCollectionView()->alpha(), 1);
        auto picture = plat::LayerRenderer(display, 2).render(*window->layer());
        ASSERT_TRUE(picture);
        ASSERT_TRUE(picture->writePNG(testOutputFolder("NBNowViewControllerTest") / (display.width > display.height ? "tablet-now-snow.png" : "tablet-now-snow-portrait.png")));

        std::vector<std::pair<std::string, std::shared_ptr<plat::Label>>> texts;
        for (const auto& temperature : { screen->highTemperatureView(), screen->lowTemperatureView() }) {
            for (const auto& label : { temperature->temperatureLabel(), temperature->highLowLabel(), temperature->thermaraLabel() })
                texts.emplace_back("a temperature's", label);
        }
        auto circle = screen->landingScreenCircleView();
        for (const auto& label : { circle->temperatureLabel(), circle->thermaraLabel(), circle->weatherTextLabel() })
            texts.emplace_back("the circle's", label);
        for (std::size_t section = 0; section < 2; ++section) {
            for (std::size_t item = 0; item < 4; ++item) {
                auto bubble = cell(item, section);
                ASSERT_TRUE(bubble);
                texts.emplace_back("a caption", bubble->titleLabel());
                texts.emplace_back("a value", bubble->innerLabel());
            }
        }
        for (const auto& [what, label] : texts) {
            if (label->text().empty() && !label->attributedText())
                continue;
            const plat::Rect at = label->convertRectTo(label->bounds(), nullptr);
            SCOPED_TRACE(testing::Message() << what << " " << label->text() << " at " << at.minY());
            const LetterContrast contrast = textContrastParts(*picture, at, plat::Color::white(), label->font().pointSize(), 0.08);
            EXPECT_GE(what == "a temperature's" ? contrast.worst : contrast.whole, 4.5);
        }

        const auto& shade = *screen->shadeView();
        EXPECT_EQ(shade.convertRectTo(shade.bounds(), nullptr).minY(), 0) << "up to the window's top";
        const plat::Rect s = shade.bounds();
        EXPECT_GT(shade.opacityAt({ 0, s.midY() }), shade.opacityAt({ s.midX(), s.midY() })) << "deeper at the side";
        EXPECT_GT(shade.opacityAt({ 0, s.maxY() }), shade.opacityAt({ 0, s.minY() })) << "deeper at the bottom";
        for (double x = 0; x < s.width(); x += 4)
            ASSERT_LT(std::abs(shade.opacityAt({ x + 4, s.midY() }) - shade.opacityAt({ x, s.midY() })), 0.01) << "no edge at " << x;
        plat::Tween::removeAll();
        window->setRootViewController(nullptr);
    }
}

TEST_F(NBNowViewControllerTest, APieceOfTheBlurredPictureFollowsTheCircleAndStaysPutWhileTheScreenSlides)
{
    showNow(false);
    chooseBubbles({ 1, 2, 3, 4, 5, 6, 7, 8 });
    answer(summaryOf(nowDay(1, 9, 0, 8)), NBCurrentConditions {});
    auto picture = screen->blurredScreenshot();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), plat::Size(1024, 768)) << "taken upright in landscape: not turned";

    auto background = screen->landingScreenCircleView()->backgroundImageView();
    auto piece = background->image();
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->size(), background->bounds().size) << "cut where the round background stands";
    EXPECT_DOUBLE_EQ(background->layer()->cornerRadius(), background->bounds().width() / 2);
    EXPECT_LT(blueAtMiddle(piece), 0.1) << "the circle stands over the red part";
    // A right-column bubble stands over the blue part, as the shade lets it through.
    auto right = cell(0, 1);
    ASSERT_TRUE(right && right->backgroundImageView()->image());
    EXPECT_NEAR(blueAtMiddle(right->backgroundImageView()->image()), throughShade(*right->backgroundImageView()), 0.08);
    EXPECT_LT(throughShade(*right->backgroundImageView()), 0.8) << "at the screen's side, the shade is deep";
    EXPECT_EQ(right->backgroundImageView()->image()->size(), right->backgroundImageView()->bounds().size);
    // The left column's pieces are of the red behind them: the picture is taken without the
    // temperatures, whose dark pools still stand in the middle when the intro begins.
    for (std::size_t item = 0; item < 4; ++item) {
        SCOPED_TRACE(item);
        auto left = cell(item, 0);
        ASSERT_TRUE(left && left->backgroundImageView()->image());
        auto image = left->backgroundImageView()->image();
        EXPECT_NEAR(image->colorAt({ image->size().width / 2, image->size().height / 2 }).red, throughShade(*left->backgroundImageView()), 0.08);
        // Its caption, on the shaded picture itself, and its value cast the temperatures' faint
        // shadow, and lay no pool of their own.
        for (const auto& label : { left->titleLabel(), left->innerLabel() })
            EXPECT_DOUBLE_EQ(label->layer()->shadowOpacity(), NBNowTemperatureView::LegibilityShadowOpacity);
        for (const auto& subview : left->contentView()->subviews())
            EXPECT_FALSE(std::dynamic_pointer_cast<NBNowScrimView>(subview)) << "no pool";
    }

    // While the screen slides 300 points left the pieces are cut 300 points further right.
    screen->transitioningToContentOffset({ -300, 0 });
    EXPECT_GT(blueAtMiddle(background->image()), 0.6);
    screen->transitioningToContentOffset({ 0, 0 });
    EXPECT_LT(blueAtMiddle(background->image()), 0.1);

    const std::pair<int, double> turns[] = { { 1, 0 }, { 2, 180 }, { 4, -90 }, { 3, 90 }, { 0, 0 }, { 7, 0 } };
    for (auto [orientation, degrees] : turns)
        EXPECT_EQ(NBNowViewController::blurredScreenshotRotation(orientation), degrees) << orientation;
}

// The circle and the bubbles stand over pieces of what lies behind the screen, and only of that:
// each piece is cut again whenever what lies behind may have changed, and never shows what stood in
// front of the screen (the first launch's flow before it, a snapshot of the tour fading out over
// it). The backdrop: red on the left, where the circle and the left column stand, blue on the right.
TEST_F(NBNowViewControllerTest, ThePiecesShowWhatLiesBehindTheScreenAfterWhateverChangedIt)
{
    chooseBubbles({ 1, 2, 3, 4, 5, 6, 7, 8 });
    auto flow = plat::ViewController::create();
    flow->view()->setBackgroundColor(NBColor::colorWithHexValue(0x0E0F2AFF));
    auto green = [&] { window->subviews().front()->setBackgroundColor(plat::Color::fromRGB(0, 1, 0)); };
    // The window's root, over the backdrop, as the app's root is over everything in its window.
    auto makeRoot = [&](const std::shared_ptr<plat::ViewController>& root) {
        window->setRootViewController(root);
        window->bringSubviewToFront(*root->view());
        plat::RunLoop::main().runUntilIdle();
    };
    auto data = [&] { answer(summaryOf(nowDay(1, 9, 0, 8)), NBCurrentConditions {}); };
    struct Case {
        const char* name;
        std::function<void()> change;
        /// The left part of the backdrop, under the circle, afterwards.
        bool leftIsGreen;
    };
    const Case cases[] = {
        { "the data came while the first launch's flow was the window's root; then the flow ended",
            [&] {
                makeRoot(flow);
                data();
                advance(4);
                makeRoot(screen);
            },
            false },
        { "the data came while a snapshot of the tour faded out over the screen",
            [&] {
                auto snapshot = plat::View::create(window->bounds());
                snapshot->setBackgroundColor(plat::Color::white());
                window->addSubview(snapshot);
                data();
                advance(0.5);
                snapshot->removeFromSuperview();
            },
            false },
        { "the first data came after a picture was taken, and what lay behind had changed since",
            [&] {
                screen->transitioningToContentOffset({ 0, 0 });
                green();
                data();
            },
            true },
        { "what lay behind changed while another screen was on top; then the screen came back",
            [&] {
                data();
                advance(4);
                makeRoot(flow);
                green();
                makeRoot(screen);
            },
            true },
        { "what lay behind changed, then the device turned",
            [&] {
                data();
                advance(4);
                green();
                screen->willRotateToInterfaceOrientation(3, 0.4);
                screen->didRotateFromInterfaceOrientation(1);
            },
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showNow(false);
        c.change();
        plat::RunLoop::main().runUntilIdle();
        advance(4);
        window->layoutIfNeeded();
        auto piece = screen->landingScreenCircleView()->backgroundImageView()->image();
        ASSERT_TRUE(piece) << "the circle stands on a piece";
        const auto middle = piece->colorAt({ piece->size().width / 2, piece->size().height / 2 });
        const double lit = throughShade(*screen->landingScreenCircleView()->backgroundImageView());
        EXPECT_LT(middle.blue, 0.1);
        EXPECT_NEAR(middle.red, c.leftIsGreen ? 0 : lit, 0.1);
        EXPECT_NEAR(middle.green, c.leftIsGreen ? lit : 0, 0.1);
        auto right = cell(0, 1);
        ASSERT_TRUE(right && right->backgroundImageView()->image());
        EXPECT_NEAR(blueAtMiddle(right->backgroundImageView()->image()), throughShade(*right->backgroundImageView()), 0.1)
            << "a right-column bubble stands over the blue part";
        plat::Tween::removeAll();
    }
}

TEST_F(NBNowViewControllerTest, ABubbleDraggedToTheOtherColumnSwapsPlacesAndTheSharedOrderStays)
{
    showNow(false);
    chooseBubbles({ 1, 2, 3, 4, 5, 6, 7, 8 });
    screen->configureViewForCurrentConditions(nullptr);
    bubbles().layoutIfNeeded();
    auto& layout = *screen->bubblesLayout();
    auto container = screen->nowContainerView();
    const auto circleOnTop = [&] { return container->subviews().back() == screen->landingScreenCircleView(); };
    ASSERT_TRUE(circleOnTop());

    // As the reorder layout reports a drag: begin, will-move, the view's move, did-move, end.
    const auto drag = [&](plat::IndexPath from, plat::IndexPath to) {
        screen->willBeginDraggingItemAtIndexPath(bubbles(), layout, from);
        EXPECT_FALSE(circleOnTop()) << "the dragged bubble passes over the circle";
        screen->willMoveItemAtIndexPath(bubbles(), from, to);
        bubbles().moveItemAtIndexPath(from, to);
        screen->didMoveItemAtIndexPath(bubbles(), from, to);
        EXPECT_TRUE(screen->moved());
        screen->didEndDraggingItemAtIndexPath(bubbles(), layout, to);
        EXPECT_TRUE(circleOnTop());
        EXPECT_FALSE(screen->moved());
        bubbles().layoutIfNeeded();
    };
    auto leftPiece = cell(0, 0)->backgroundImageView()->image();
    drag({ 0, 0 }, { 1, 1 });
    EXPECT_EQ(nowTypes(screen->leftWeatherBubbles()), (std::vector<int> { 6, 2, 3, 4 }));
    EXPECT_EQ(nowTypes(screen->rightWeatherBubbles()), (std::vector<int> { 5, 1, 7, 8 }));
    EXPECT_EQ(bubbles().numberOfItemsInSection(0), 4u);
    EXPECT_EQ(bubbles().numberOfItemsInSection(1), 4u);
    EXPECT_EQ(cell(0, 0)->weatherBubble()->type(), 6);
    EXPECT_EQ(cell(1, 1)->weatherBubble()->type(), 1);
    EXPECT_EQ(layout.longPressGestureRecognizer()->minimumPressDuration(), NBNowViewController::EditingPressDuration);
    EXPECT_TRUE(leftPiece);

    drag({ 3, 1 }, { 0, 1 }); // within a column: a move, no swap
    EXPECT_EQ(nowTypes(screen->rightWeatherBubbles()), (std::vector<int> { 8, 5, 1, 7 }));
    EXPECT_EQ(nowTypes(screen->leftWeatherBubbles()), (std::vector<int> { 6, 2, 3, 4 }));

    EXPECT_EQ(nowTypes(layoutModels->weatherBubblesViewControllerLayoutModel()->weatherBubbles()), (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8 }))
        << "the order is this screen's alone";
    screen->configureViewForCurrentConditions(nullptr);
    EXPECT_EQ(nowTypes(screen->leftWeatherBubbles()), (std::vector<int> { 1, 2, 3, 4 })) << "the next record rebuilds both columns";
}

#ifdef VELDRIN_WEATHER_SERVICE_EXE
TEST_F(NBNowViewControllerTest, LoadsTheActiveLocationFreshThenFromTheStoreAndNothingWithoutOne)
{
    connectToWeatherService(clock);
    showNow(true, true);
    EXPECT_FALSE(screen->serviceQueue()) << "no active location: nothing asked";
    EXPECT_FALSE(screen->nowContainerView()->isHidden()) << "the circle's placeholder";
    EXPECT_TRUE(screen->landingScreenCircleView()->temperatureLabel()->attributedText()->string().starts_with("--"));

    auto mumbai = locations->saveLocationWithLocation(makeLocation(MumbaiKey, 19.07, 72.88, "IN", std::nullopt, "Mumbai"), std::nullopt);
    locations->setActiveUserLocation(mumbai);
    ASSERT_TRUE(screen->serviceQueue()) << "a location that becomes active is loaded";
    ASSERT_TRUE(runUntil([&] { return screen->isAnimating(); }, 30));
    ASSERT_TRUE(screen->forecastSummary());
    EXPECT_EQ(screen->forecastSummary()->dailyForecasts().size(), 25u);
    ASSERT_TRUE(screen->currentConditions());
    EXPECT_EQ(screen->landingScreenCircleView()->currentConditions(), screen->currentConditions());
    EXPECT_TRUE(screen->landingScreenCircleView()->hasAlerts()) << "the stand-in's Mumbai has alerts";
    EXPECT_EQ(screen->leftWeatherBubbles().size(), 4u);
    EXPECT_EQ(screen->rightWeatherBubbles().size(), 4u);
    advance(1.0);
    advance(1.0);
    window->layoutIfNeeded();
    ASSERT_TRUE(plat::ScreenRenderer().writePNG(testOutputFolder("NBNowViewControllerTest") / "tablet-now.png"));

    // Expired answers and a failing server: the stored answers are shown, and the intro plays.
    const NBCurrentConditions shown = *screen->currentConditions();
    NBCacheController().invalidateAllCache();
    ASSERT_TRUE(WeatherServiceProcess::shared()->injectFailure(R"({"path":"/","status":500})"));
    screen->loadData();
    EXPECT_FALSE(screen->isAnimating());
    ASSERT_TRUE(runUntil([&] { return screen->isAnimating(); }, 30));
    ASSERT_TRUE(screen->currentConditions());
    EXPECT_EQ(*screen->currentConditions(), shown);
    EXPECT_EQ(screen->forecastSummary()->dailyForecasts().size(), 25u);

    // A place with nothing stored while the server fails: what is shown stays.
    auto london = locations->saveLocationWithLocation(makeLocation("328328", 51.5, -0.12, "GB", std::nullopt, "London"), std::nullopt);
    locations->setActiveUserLocation(london);
    ASSERT_TRUE(runUntil([&] { return screen->isAnimating(); }, 30));
    EXPECT_EQ(*screen->currentConditions(), shown);
    EXPECT_TRUE(screen->landingScreenCircleView()->hasAlerts());
    ASSERT_TRUE(WeatherServiceProcess::shared()->clearFailures());
    locations->setActiveUserLocation(mumbai);
    ASSERT_TRUE(runUntil([&] { return screen->isAnimating(); }, 30));
    advance(1.0);
    advance(1.0);

    // The swipe navigation with this screen as its root, held part-way on the way to the hourly
    // graph.
    plat::StoryboardDefinition board;
    std::weak_ptr<NBNowViewController> root = screen;
    board.initialScene = "navigation";
    board.scenes["navigation"] = { .make = [root](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> {
        auto navigation = NBNavigationController::create(root.lock());
        navigation->setIpadAnimationController(NBAnimationTransitionController::create());
        return navigation;
    } };
    board.scenes[NBHourlyForecastGraphViewController::StoryboardIdentifier] = { .make = [](plat::StoryboardSceneContext&) -> std::shared_ptr<plat::ViewController> {
        auto graph = NBHourlyForecastGraphViewController::create();
        std::vector<NBHourlyForecast> hours(30);
        for (std::size_t i = 0; i < hours.size(); ++i)
            hours[i].setTemperature(nowCelsius(22 + 6 * std::sin(double(i) / 4)));
        graph->showHourlyForecasts(hours);
        return graph;
    } };
    plat::Storyboard::registerStoryboard("NBNowViewControllerTest", std::move(board));
    auto navigation = std::dynamic_pointer_cast<NBNavigationController>(plat::Storyboard::named("NBNowViewControllerTest")->instantiateInitialViewController());
    ASSERT_TRUE(navigation);
    window->setRootViewController(navigation);
    backdrop->removeFromSuperview();
    window->insertSubview(backdrop, 0);
    window->layoutIfNeeded();
    advance(1.0);
    advance(1.0);
    plat::Point finger { 300, 400 };
    window->touchDown(finger);
    for (int i = 0; i < 20; ++i) {
        advance(0.016);
        finger.x += 20;
        window->touchMove(finger);
    }
    window->layoutIfNeeded();
    ASSERT_EQ(navigation->viewControllers().size(), 1u) << "held part-way: the stack changes only on finish";
    ASSERT_TRUE(navigation->targetViewController());
    ASSERT_TRUE(plat::ScreenRenderer().writePNG(testOutputFolder("NBNowViewControllerTest") / "tablet-swipe.png"));
    window->touchUp(finger);
    advance(1.0);
    window->setRootViewController(nullptr);
}
#endif
