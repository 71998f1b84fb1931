/*
 * Drives the whole hourly card in a 320 by 568 window: the strip of hours, the bar graph with its
 * slider, the details view, the quantity switch and the saved layout. The fixture feeds the card
 * 24 observed and normally 72 forecast hours, runs the merge inline, and moves a manual clock so
 * that animations reach a known point. Tests then touch the window or call the card's handlers,
 * and read back views, layout attributes, preferences and recorded screen names. A final test
 * obtains the card from the app's factory and varies the device model.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"

#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"
#include "Locations/NBUserLocation.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBHourlyForecastService.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastAnalytics.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastCell.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastDayLabelView.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastExtremes.h"
#include "ViewControllers/ForecastCards/NBLayoutModelsDataSource.h"
#include "ViewControllers/ForecastCards/SelectionIndicator/NBCollectionSelectionIndicatorView.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBWeatherIconUtilities.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "ViewControllers/NBViewControllersInstallation.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/Support/SkyBearer.h"
#include "tests/Support/TextContrast.h"
#include "tests/ViewControllers/ForecastCards/Hourly/NBHourlyTestSupport.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/Device.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"

#include <cmath>

using namespace veldrin::test;
using namespace veldrin::test::hourly;
using Geometry = NBHourlyForecastGraphGeometry;
using plat::IndexPath;

namespace {

// The clock's now, 2014-12-08 00:53:20 UTC; the forecast starts at 01:00.
constexpr double FirstForecastHour = 1418000400;

/// Runs each merge at once, so the card installs on the next turn of the main queue.
class InlineQueue final : public plat::DispatchQueue {
public:
    InlineQueue()
        : DispatchQueue("inline")
    {
    }
    // The merge is finished when this returns, but its result still waits for the main run loop,
    // so callers must let that loop run before they read the hours.
    void async(std::function<void()> block) override { block(); }
    void sync(const std::function<void()>& block) override { block(); }
    bool isCurrent() const override { return false; }
};

// Keeps the screen names in the order they were reported, each read from the card at that moment.
// The cast is to a reference, so a controller of another type would throw instead of being
// recorded.
class RecordingHourlyAnalytics : public NBHourlyForecastAnalytics {
public:
    void captureScreenViewForViewController(const plat::ViewController& card) override
    {
        names.push_back(dynamic_cast<const NBHourlyForecastViewController&>(card).analyticsScreenName());
    }
    std::vector<std::string> names;
};

/// 24 observed hours (re-timed onto Dec 7 01:00 ... Dec 8 00:00) and `forecastCount` forecast
/// hours from Dec 8 01:00; with 72 the days are Dec 7 (23 hours), 8, 9, 10 (24 each) and 11 (one).
/// `laterBy` hours later, the first day holds that many hours fewer.
NBServiceList services(std::size_t forecastCount = 72, int laterBy = 0)
{
    std::vector<NBHourlyForecast> forecast;
    for (std::size_t i = 0; i < forecastCount; ++i) {
        // Values rise by half a degree an hour and start again every 24 hours: forecast hour 6 has
        // 5 + 3 = 8 degrees. The second quantity stays two below the first, so the two can't be
        // confused.
        auto hour = forecastHour(at(FirstForecastHour + double(laterBy + int(i)) * 3600), 5 + double(i % 24) / 2, 3 + double(i % 24) / 2);
        hour.setIconPhrase("Forecast " + std::to_string(i));
        // Steps of 7, wrapped at 100, give neighbouring hours clearly different chances: hour 1
        // has 7, hour 6 has 42 and hour 15 has 5.
        hour.setPrecipitationProbability(int(i * 7 % 100));
        hour.setWeatherIcon(int(i % 7) + 1);
        forecast.push_back(hour);
    }
    std::vector<NBCurrentConditions> observed;
    for (int i = 0; i < 24; ++i) {
        char stamp[40];
        const int hourOfDay = i + laterBy;
        // The day is carried over by hand: with a shift of 8, observation 20 has hour 28, which is
        // written as 04:53 on the 8th.
        std::snprintf(stamp, sizeof stamp, "2014-12-%02dT%02d:53:00+00:00", 7 + hourOfDay / 24, hourOfDay % 24);
        auto hour = observedHour(stamp);
        hour.setWeatherText("Observed " + std::to_string(i));
        observed.push_back(hour);
    }
    auto hourly = NBHourlyForecastService::serviceWithLocationKey("K", 72);
    hourly->setResult(NBEntity::make(forecast));
    auto historical = NBCurrentConditionsService::serviceWithLocationKey("K", true);
    historical->setResult(NBEntity::make(observed));
    return { hourly, historical };
}

// Holds the window, the preferences and the recorder that a test's cards share. The helpers that
// look up hours and bars read the `card` member, so a test must store the result of makeCard there
// before it uses them.
class NBHourlyForecastViewControllerTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        openPreferences();
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
    }
    // Runs against the order of creation: the card goes before the window that shows it, and the
    // stores are closed before the base fixture is torn down.
    void TearDown() override
    {
        card.reset();
        window.reset();
        plat::UserDefaults::closeAll();
        AppShellTest::TearDown();
    }

    // The layout models write through these same preferences, so a layout saved by one card can be
    // read by the next card made in the test.
    void openPreferences()
    {
        preferences = NBUserPreferences::createWithStore(plat::UserDefaults::open(home->path() / "hourly.plist"));
        layoutModels = NBLayoutModelsDataSource::createWithPreferences(preferences);
    }

    // Brings a card to rest with its hours installed. The models and the queue are set before the
    // view is loaded and placed, since placement applies the saved layout and the data starts a
    // merge. The run loop then delivers the merged hours, and half a second lets the first
    // animations end.
    std::shared_ptr<NBHourlyForecastViewController> makeCard(const NBServiceList& answers = services())
    {
        auto made = NBStripViewCellViewController::create<NBHourlyForecastViewController>(nullptr, nullptr, {}, std::make_shared<NBUserLocation>());
        made->setLayoutModelsDataSource(layoutModels);
        made->setUserPreferences(preferences);
        // The inline queue has to be in place before the data arrives below, because it is what
        // makes the merge complete within this call.
        made->setMergeQueue(std::make_shared<InlineQueue>());
        made->setGoogleAnalyticsController(analytics);
        window->addSubview(made->view());
        made->stripViewCellWillBePlacedInStrip();
        made->dataRetrievalDidCompleteWithServices(answers, std::nullopt);
        plat::RunLoop::main().runUntilIdle();
        advance(0.5);
        return made;
    }

    // Gives the selection as a flat index, or nothing when no item is selected. The strip itself
    // knows only section and item, so the card's hours do the conversion.
    std::optional<std::size_t> selectedHour() const
    {
        auto selected = card->collectionView()->indexPathsForSelectedItems();
        return selected.empty() ? std::nullopt : card->hours().flatIndexForIndexPath(selected.front());
    }

    // The index must exist in the card's hours, as the path is used unchecked. The bar may still
    // be null if the graph has no cell for it, which is why callers assert on it before use.
    std::shared_ptr<NBBarGraphCollectionViewCell> bar(std::size_t flatIndex) const
    {
        auto path = card->hours().indexPathForFlatIndex(flatIndex);
        return std::dynamic_pointer_cast<NBBarGraphCollectionViewCell>(card->graphCollectionView()->cellForItemAtIndexPath(*path));
    }

    std::shared_ptr<plat::Window> window;
    std::shared_ptr<NBUserPreferences> preferences;
    std::shared_ptr<NBLayoutModelsDataSource> layoutModels;
    std::shared_ptr<RecordingHourlyAnalytics> analytics { std::make_shared<RecordingHourlyAnalytics>() };
    std::shared_ptr<NBHourlyForecastViewController> card;
};

TEST_F(NBHourlyForecastViewControllerTest, AFreshCardShowsEveryHourAndSelectsTheFirstForecastHour)
{
    card = makeCard();
    // An empty day before and after the five days.
    const auto& days = card->hours().conditionsByDay();
    // The 96 hours run from 01:00 on 7 December to 00:00 on the 11th: 23 + 24 + 24 + 24 + 1, with
    // an empty section at either end.
    ASSERT_EQ(days.size(), 7u);
    EXPECT_EQ(days[1].size(), 23u);
    EXPECT_EQ(days[5].size(), 1u);
    auto strip = card->collectionView();
    auto graph = card->graphCollectionView();
    EXPECT_EQ(strip->numberOfSections(), 7u);
    EXPECT_EQ(graph->numberOfSections(), 7u);

    // Nothing remembered: the hour after the 24 observed ones, under the indicator.
    EXPECT_EQ(selectedHour(), 24u);
    EXPECT_EQ(card->weatherTextLabel()->text(), "Forecast 0");
    EXPECT_TRUE(card->actualsLabel()->isHidden());
    // Section 2 is 8 December. Its item 0 is the last observation, moved to 00:00, so the first
    // forecast hour is item 1: flat index 23 + 1 = 24.
    auto cell = std::dynamic_pointer_cast<NBHourlyForecastCell>(strip->cellForItemAtIndexPath({ .item = 1, .section = 2 }));
    ASSERT_TRUE(cell);
    // 160 is the middle of the 320-point window. Taking off the content offset turns the cell's
    // place in the scrolled content into its place on screen.
    EXPECT_NEAR(cell->frame().midX() - strip->contentOffset().x, 160, 0.5);
    // The slider stands at the selected index plus one over the number of hours: (24 + 1) / 96.
    EXPECT_EQ(card->graphSlider()->value(), 25.0 / 96);
    EXPECT_TRUE(card->graphSlider()->isEnabled());

    // The now hour is Dec 8 00:00 (hour 23): the selected hour is the one after it.
    EXPECT_EQ(card->currentlySelectedHourForGoogleAnalytics(), 0);
    // The section number in the name is the distance from the hour after now: 24 - 23 - 1 = 0.
    EXPECT_EQ(card->analyticsScreenName(), "Hourly Summary Section 0");

    // The selected day's label floats over the middle; the next day's waits over its first hour.
    auto label = strip->supplementaryViewForElementKind(NBHourlyForecastCollectionViewLayout::DayLabelKind, { .item = 0, .section = 2 });
    ASSERT_TRUE(label);
    EXPECT_NEAR(label->frame().midX() - strip->contentOffset().x, 160, 1);
    EXPECT_EQ(std::dynamic_pointer_cast<NBHourlyForecastDayLabelView>(label)->dayString(), "MONDAY");
    // The next day's first hour is 23 hours further on, well outside the window, so the layout is
    // asked for the label's place and not the strip for a view.
    auto next = strip->collectionViewLayout()->layoutAttributesForSupplementaryViewOfKind(NBHourlyForecastCollectionViewLayout::DayLabelKind,
        { .item = 0, .section = 3 });
    auto firstOfNext = strip->layoutAttributesForItemAtIndexPath({ .item = 0, .section = 3 });
    EXPECT_NEAR(next->frame().midX(), firstOfNext->frame().midX(), 1);

    // In the graph, every hour fits the width; the days' labels sit below their first bars, the
    // last (one-hour) day's extending left of its dot.
    auto firstBar = graph->layoutAttributesForItemAtIndexPath({ .item = 0, .section = 1 })->frame();
    // Each of the 96 hours gets an equal share of the width and gives up one point of it as the
    // gap to its neighbour.
    EXPECT_NEAR(firstBar.size.width, graph->bounds().size.width / 96 - 1, 1e-9);
    struct Case {
        std::size_t section;
        Geometry::Anchor anchor;
    };
    // The first day's label starts at its bar, a middle day's is centred on its bar, and the last
    // day's ends at it, which keeps the outer labels from running over the graph's edges.
    for (auto c : { Case { 1, Geometry::Anchor::Left }, Case { 2, Geometry::Anchor::Centre }, Case { 5, Geometry::Anchor::Right } }) {
        SCOPED_TRACE(c.section);
        auto attributes = graph->collectionViewLayout()->layoutAttributesForSupplementaryViewOfKind(NBHourlyForecastCollectionViewLayout::DayLabelKind,
            { .item = 0, .section = c.section });
        auto bar = graph->layoutAttributesForItemAtIndexPath({ .item = 0, .section = c.section })->frame();
        ASSERT_TRUE(attributes);
        auto frame = attributes->frame();
        EXPECT_EQ(frame.minY(), bar.maxY() + 1);
        // The dot's middle lies two points inside the end of the label that the anchor names, or
        // at the label's centre. That point, not the frame, has to line up with the bar.
        double dot = c.anchor == Geometry::Anchor::Left ? frame.minX() + 2 : c.anchor == Geometry::Anchor::Centre ? frame.midX() : frame.maxX() - 2;
        EXPECT_NEAR(dot, bar.midX(), 1e-9);
        EXPECT_EQ(card->anchorPointForDayLabelInSection(*graph, *std::dynamic_pointer_cast<NBHourlyForecastCollectionViewLayout>(graph->collectionViewLayout()),
                      c.section),
            c.anchor);
    }
}

// However many hours the first, partial day holds, the graph's day labels never run into each
// other: the first day's label gives way where it would reach the second's (at noon "SAT" stood
// over "SUN"), and every full day keeps its label.
TEST_F(NBHourlyForecastViewControllerTest, TheGraphsDayLabelsNeverRunIntoEachOther)
{
    // A shift takes hours from the first day and adds them to the last: with 12 the first holds 11
    // and the last 13, while the three days between keep 24 each. The steps are closer around 12,
    // where the first label comes near the second.
    for (int laterBy : { 0, 8, 10, 11, 12, 13, 14, 16 }) {
        SCOPED_TRACE(testing::Message() << "the first day holds " << 23 - laterBy << " hours");
        card = makeCard(services(72, laterBy));
        auto graph = card->graphCollectionView();
        graph->layoutIfNeeded();
        auto layout = graph->collectionViewLayout();
        std::vector<plat::Rect> labels;
        for (std::size_t section = 0; section < graph->numberOfSections(); ++section) {
            auto attributes = layout->layoutAttributesForSupplementaryViewOfKind(NBHourlyForecastCollectionViewLayout::DayLabelKind, { .item = 0, .section = section });
            const bool fullDay = section >= 2 && section <= 4;
            // A label that gives way may show up as no attributes or as a frame without width;
            // both count as absent. Sections 0 and 6 are padding days, so only 2 to 4 are required
            // to have one.
            if (!attributes || attributes->frame().size.width <= 0) {
                EXPECT_FALSE(fullDay) << "the full day of section " << section << " keeps its label";
                continue;
            }
            labels.push_back(attributes->frame());
        }
        ASSERT_GE(labels.size(), 3u);
        // Labels were gathered in section order, so comparing each with the one before it covers
        // every neighbouring pair.
        for (std::size_t i = 1; i < labels.size(); ++i)
            EXPECT_GE(labels[i].minX() - labels[i - 1].maxX(), NBHourlyForecastGraphCollectionViewLayout::MinimumDayLabelGap) << "label " << i;
        // What the graph shows is what the layout says.
        auto shown = layout->layoutAttributesForElementsInRect(graph->bounds());
        // Asking for a whole rectangle must agree with asking section by section; otherwise a
        // label dropped by one query could still be drawn through the other.
        auto labelCount = std::count_if(shown.begin(), shown.end(), [](const auto& attributes) {
            return attributes->representedElementKind() == NBHourlyForecastCollectionViewLayout::DayLabelKind;
        });
        EXPECT_EQ(std::size_t(labelCount), labels.size());
        // The next round makes a new card in the same window, so this one is taken out first and
        // can't lie under it.
        card->view()->removeFromSuperview();
        card.reset();
    }
}

// The selected hour's icon, grown, sits in the middle of the tinted circle behind it and keeps its
// art inside it: the snow and the moon icons, whose art reaches furthest, included.
TEST_F(NBHourlyForecastViewControllerTest, TheSelectedHoursIconStaysInsideTheIndicatorsCircle)
{
    card = makeCard();
    auto strip = card->collectionView();
    auto cell = std::dynamic_pointer_cast<NBHourlyForecastCell>(strip->cellForItemAtIndexPath(*card->hours().indexPathForFlatIndex(24)));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->isSelected());
    std::shared_ptr<NBCollectionSelectionHourlyIndicatorView> indicator;
    // The indicator is found by type among the card's direct subviews; the assertion after the
    // loop stops the test if it has been moved deeper.
    for (const auto& view : card->view()->subviews()) {
        if (auto found = std::dynamic_pointer_cast<NBCollectionSelectionHourlyIndicatorView>(view))
            indicator = found;
    }
    ASSERT_TRUE(indicator);
    ASSERT_TRUE(indicator->circleLayer());
    // The circle and the icon live in different views, so both are converted to the card's
    // coordinates before they are compared.
    const auto circle = indicator->convertRectTo(indicator->circleLayer()->frame(), card->view().get());
    const double radius = circle.width() / 2;

    auto icon = cell->weatherIconImageView();
    // A view's centre is given in its superview's coordinates, so the conversion has to start from
    // the superview and not from the icon.
    const auto centre = icon->superview()->convertPointTo(icon->center(), card->view().get());
    EXPECT_NEAR(centre.x, circle.midX(), 0.5);
    EXPECT_NEAR(centre.y, circle.midY(), 0.5);

    const auto grown = icon->transform();
    // Bounds leave out the transform, so the enlargement is applied here by hand. Reading only the
    // two scale factors is enough as long as the transform doesn't rotate or skew.
    const plat::Size box { icon->bounds().width() * grown.a, icon->bounds().height() * grown.d };
    for (long code : { 22L, 35L, 44L }) {
        SCOPED_TRACE(code);
        auto art = NBWeatherIconUtilities::imageForWeatherIcon(code);
        ASSERT_TRUE(art);
        double reach = 0;
        for (int y = 0; y < art->pixelHeight(); ++y) {
            for (int x = 0; x < art->pixelWidth(); ++x) {
                // Nearly clear pixels, such as soft edges, are not counted as art; without this
                // limit they would stretch the measured reach.
                if (art->pixelColor(x, y).alpha < 0.25)
                    continue;
                // The image fills the icon's box, grown about its centre.
                const double dx = ((x + 0.5) / art->pixelWidth() - 0.5) * box.width;
                const double dy = ((y + 0.5) / art->pixelHeight() - 0.5) * box.height;
                // The distance is taken from the circle's centre, so the small offset allowed
                // between icon and circle above also uses up part of the room.
                reach = std::max(reach, std::hypot(centre.x + dx - circle.midX(), centre.y + dy - circle.midY()));
            }
        }
        EXPECT_LE(reach, radius);
    }
}

TEST_F(NBHourlyForecastViewControllerTest, TappingTheSelectedHourOpensItsDetailsAndTheHourButtonComesBack)
{
    card = makeCard();
    // A tap on another hour selects it and brings it under the indicator.
    plat::TouchScript::tap(window, { 160 + 56, 40 + 20 + 40 });
    advance(1);
    EXPECT_EQ(selectedHour(), 25u);
    EXPECT_FALSE(card->isOnDetailsView());
    ASSERT_FALSE(analytics->names.empty());
    // Hour 25 is one further than the hour after now: 25 - 23 - 1 = 1.
    EXPECT_EQ(analytics->names.back(), "Hourly Summary Section 1");

    // A tap on the selected hour opens its details.
    plat::TouchScript::tap(window, { 160, 40 + 20 + 40 });
    advance(1);
    EXPECT_TRUE(card->isOnDetailsView());
    EXPECT_TRUE(preferences->isOnDetailsView());
    EXPECT_EQ(selectedHour(), 25u);
    EXPECT_EQ(card->detailedView()->currentlySelectedHour(), 25);
    EXPECT_EQ(card->detailedView()->alpha(), 1);
    EXPECT_EQ(card->hourlyForecastGraphView()->alpha(), 0);

    // Stepping two hours on, then the hour button: the strip follows the details.
    card->detailedView()->selectNextHour(NBHourlyForecastDetailedView::Direction::Next);
    card->detailedView()->selectNextHour(NBHourlyForecastDetailedView::Direction::Next);
    card->detailedView()->pressedHourlyIconButton();
    advance(1);
    EXPECT_FALSE(card->isOnDetailsView());
    EXPECT_FALSE(preferences->isOnDetailsView());
    EXPECT_EQ(selectedHour(), 27u);
    EXPECT_EQ(card->detailedView()->alpha(), 0);
}

// Follows one bar while its height moves from the temperature to the chance of precipitation, and
// checks that the strip and the preferences take the new quantity too. Hour 30 is forecast hour 6,
// whose chance is 42.
TEST_F(NBHourlyForecastViewControllerTest, ChangingTheQuantityGlidesTheBarsAndIsRemembered)
{
    card = makeCard();
    auto before = bar(30);
    ASSERT_TRUE(before);
    const double temperatureHeight = before->barHeight();
    card->extremesSegmentedControl()->setSelectedSegmentIndex(2);
    // The handler is called directly, in place of the event that a touch on the control would
    // send.
    card->extremesSegmentedControlValueChanged();

    const auto& forecast = dynamic_cast<const NBHourlyForecast&>(*card->hours().conditions()[30]);
    // The bar gets 0.75 points per percent, so 42 gives 31.5 and 100 would give 75.
    const double precipitationHeight = forecast.precipitationProbability() * 0.75;
    // Equal heights would let the halfway checks below fail or prove nothing about the movement,
    // so the data is checked first.
    ASSERT_NE(temperatureHeight, precipitationHeight);
    // A quarter of a second is partway through the glide: the bar must have left the old height
    // and not yet reached the new one. By 0.55 seconds it has arrived.
    advance(0.25);
    EXPECT_GT(std::abs(bar(30)->barHeight() - temperatureHeight), 0.1);
    EXPECT_GT(std::abs(bar(30)->barHeight() - precipitationHeight), 0.1);
    advance(0.3);
    EXPECT_NEAR(bar(30)->barHeight(), precipitationHeight, 1e-9);

    // The strip's hours show the chance of precipitation at once.
    auto strip = card->collectionView();
    auto cell = std::dynamic_pointer_cast<NBHourlyForecastCell>(strip->cellForItemAtIndexPath(*card->hours().indexPathForFlatIndex(25)));
    ASSERT_TRUE(cell);
    // Hour 25 is forecast hour 1, with a chance of 7; the strip's text has no percent sign.
    EXPECT_EQ(cell->weatherDataText(), "7");
    EXPECT_EQ(preferences->hourlyForecastExtremesType(), 2u);
}

TEST_F(NBHourlyForecastViewControllerTest, HoldingTheSliderZoomsTheGraphAndLettingGoBringsTheHourToTheStrip)
{
    card = makeCard();
    auto graph = card->graphCollectionView();
    auto slider = card->graphSlider();
    auto strip = card->collectionView();

    // A touch on the slider zooms: 10 empty bars on either side, 24 bars across.
    auto thumb = slider->convertRectTo(slider->thumbRectForBounds(slider->bounds(), slider->trackRectForBounds(slider->bounds()), slider->value()), nullptr);
    plat::TouchScript::longPress(window, { thumb.midX(), thumb.midY() }, 0.1);
    // Just after the touch the card already counts as zoomed, while the bars are still moving:
    // both flags are true at the same time.
    advance(0.01);
    EXPECT_TRUE(card->isZoomed());
    EXPECT_TRUE(card->isTransitioningToZoomedGraph());
    EXPECT_EQ(graph->numberOfItemsInSection(0), 10u);
    EXPECT_EQ(graph->numberOfItemsInSection(6), 10u);
    // Before the bars have made room, moving the thumb moves nothing.
    auto stripOffset = strip->contentOffset();
    // The new value is ignored during the transition. Acting on it would scroll the strip by a
    // layout whose bars are not yet at their zoomed width.
    slider->setValue(0.6);
    card->sliderValueChanged();
    EXPECT_EQ(strip->contentOffset(), stripOffset);
    advance(0.2);
    EXPECT_FALSE(card->isZoomed()) << "the touch lifted";

    // Held in code from here, so the values are exact.
    card->startedSliding();
    // A full second lets the transition end, after which slider changes take effect.
    advance(1);
    EXPECT_FALSE(card->isTransitioningToZoomedGraph());
    auto zoomedBar = graph->layoutAttributesForItemAtIndexPath({ .item = 0, .section = 2 })->frame();
    // Zoomed, the width is shared by 24 bars and the gap grows from one point to three.
    EXPECT_NEAR(zoomedBar.size.width, graph->bounds().size.width / 24 - 3, 1e-9);
    slider->setValue(0.5);
    card->sliderValueChanged();
    EXPECT_NE(strip->contentOffset(), stripOffset);
    // The slider's value is a share of the whole content, padding bars included, so half the value
    // scrolls by half the content's width.
    EXPECT_EQ(graph->contentOffset().x, 0.5 * graph->contentSize().width);
    // Every second hour carries its value; the padding bars none.
    for (std::size_t index : { 60u, 61u }) {
        auto cell = bar(index);
        ASSERT_TRUE(cell) << index;
        EXPECT_EQ(cell->accessoryText().empty(), index % 2 == 1) << index;
    }

    // The hour under the thumb's centre is the one the strip centres after letting go.
    auto band = card->rectForCircleOnSliderRelativeToView(*graph);
    std::optional<IndexPath> under;
    // The first visible bar that meets the band and has an hour behind it is taken. Padding bars
    // have no conditions, so the second test skips them and the path can be used as an hour.
    for (const auto& path : graph->indexPathsForVisibleItems()) {
        if (graph->cellForItemAtIndexPath(path)->frame().intersects(band) && card->hours().conditionsForIndexPath(path)) {
            under = path;
            break;
        }
    }
    ASSERT_TRUE(under);
    // Letting go has to choose the hour before the graph shrinks back, since the bar under the
    // thumb is a different one once all hours fit the width again.
    card->finishedSliding();
    advance(2);
    EXPECT_FALSE(card->isZoomed());
    EXPECT_EQ(graph->numberOfItemsInSection(0), 0u);
    EXPECT_EQ(graph->contentOffset().x, 0);
    EXPECT_EQ(strip->indexPathsForSelectedItems(), std::vector<IndexPath> { *under });
    // The slider returns to the value it has for a selected hour on an unzoomed graph, index plus
    // one over 96, and no longer keeps the 0.5 set above.
    EXPECT_NEAR(slider->value(), (double(*card->hours().flatIndexForIndexPath(*under)) + 1) / 96, 1e-9);
    EXPECT_EQ(bar(*card->hours().flatIndexForIndexPath(*under))->accessoryText(), "");
}

TEST_F(NBHourlyForecastViewControllerTest, TooFewHoursShowPlaceholderBarsAndNoSlider)
{
    // Ten forecast hours and 24 observed ones make 34, too few for the graph but not for the
    // strip.
    card = makeCard(services(10));
    auto graph = card->graphCollectionView();
    ASSERT_EQ(graph->numberOfSections(), 1u);
    EXPECT_EQ(graph->numberOfItemsInSection(0), Geometry::PlaceholderBarCount);
    EXPECT_FALSE(card->graphSlider()->isEnabled());
    // Placeholder bars stand for no hours, so they are flat, and the one section's label has no
    // width.
    for (const auto& cell : graph->visibleCells())
        EXPECT_EQ(std::dynamic_pointer_cast<NBBarGraphCollectionViewCell>(cell)->barHeight(), 0);
    EXPECT_EQ(card->graphCollectionView()->collectionViewLayout()->layoutAttributesForSupplementaryViewOfKind(
                  NBHourlyForecastCollectionViewLayout::DayLabelKind, { .item = 0, .section = 0 })->frame().size.width,
        0);
    // The strip still shows the 34 hours, the first forecast hour selected.
    EXPECT_EQ(selectedHour(), 24u);
}

// The card lies straight on the sky of its page: its texts (white, and the tint of the title and
// the quantity switch, in its colour for the sky) each read at 4.5:1 against what lies right round
// their letters, over the clear day sky and a white cloud by day, and over grey cloud and the night
// sky by night.
TEST_F(NBHourlyForecastViewControllerTest, TheTextsReadOverTheDaySkyCloudAndTheNightSky)
{
    card = makeCard();
    auto page = SkyBearer::create();
    page->view()->setFrame(window->bounds());
    window->addSubview(page->view());
    // Adding the card's view to the page takes it out of the window's own list, so it now finds
    // the page, and with it the page's sky, among its superviews.
    page->view()->addSubview(card->view());
    auto strip = card->collectionView();
    auto graph = card->graphCollectionView();
    auto cell = std::dynamic_pointer_cast<NBHourlyForecastCell>(strip->cellForItemAtIndexPath(*card->hours().indexPathForFlatIndex(24)));
    auto day = std::dynamic_pointer_cast<NBHourlyForecastDayLabelView>(
        strip->supplementaryViewForElementKind(NBHourlyForecastCollectionViewLayout::DayLabelKind, { .item = 0, .section = 2 }));
    // Section 3 is a full day, so its label in the graph is one that doesn't give way to a
    // neighbour.
    auto graphDay = std::dynamic_pointer_cast<NBHourlyForecastDayLabelView>(
        graph->supplementaryViewForElementKind(NBHourlyForecastCollectionViewLayout::DayLabelKind, { .item = 0, .section = 3 }));
    auto selector = card->extremesSegmentedControl();
    ASSERT_TRUE(cell && day && graphDay && selector);
    // The contrast is measured on the last segment as an unselected one, which holds only while
    // the first is selected.
    ASSERT_EQ(selector->selectedSegmentIndex(), 0u);
    // The app's window gives every view its tint.
    window->setTintColor(NBColor::appTintColor());
    struct Case {
        const char* what;
        NBSky sky;
        plat::Color backdrop;
    };
    const Case skies[] = {
        { "clear day", NBSky::Day, NBColor::daySkyColor() },
        { "white cloud", NBSky::Day, plat::Color::fromWhite(0.9) },
        { "grey cloud at night", NBSky::Night, plat::Color::fromWhite(0.45) },
        { "night", NBSky::Night, NBColor::nightSkyColor() },
    };
    for (const auto& sky : skies) {
        SCOPED_TRACE(sky.what);
        page->shown = sky.sky;
        // The page's sky is set first and announced second, so that the views read the new value
        // when they choose their colours. The picture is taken after both.
        nb_skyDidChange(*page->view());
        window->setBackgroundColor(sky.backdrop);
        plat::LayerRenderer renderer(window->bounds().size, 2);
        auto picture = renderer.render(*window->layer());
        ASSERT_TRUE(picture);
        // Without a target view the conversion gives window coordinates, which match the picture
        // because the window's layer is what was rendered.
        const auto in = [&](const plat::View& view) { return view.convertRectTo(view.bounds(), nullptr); };
        const plat::Color white = plat::Color::white(), tint = NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), sky.sky);
        EXPECT_GE(veldrin::test::textContrast(*picture, in(*card->titleLabel()), tint), 4.5) << "the title";
        EXPECT_GE(veldrin::test::textContrast(*picture, in(*cell->timeLabel()), white), 4.5) << "the selected hour's time";
        EXPECT_GE(veldrin::test::textContrast(*picture, in(*cell->weatherDataLabel()), white), 4.5) << "the selected hour's value";
        EXPECT_GE(veldrin::test::textContrast(*picture, in(*card->weatherTextLabel()), white), 4.5) << "the hour's weather";
        EXPECT_GE(veldrin::test::textContrast(*picture, in(*day->label()), white), 4.5) << "the strip's day";
        EXPECT_GE(veldrin::test::textContrast(*picture, in(*graphDay->label()), white), 4.5) << "the graph's day";
        // The last segment's title, within the control's outline; the selected first one is white
        // on the control's own tinted fill.
        const plat::Rect control = in(*selector);
        // The three segments share the width equally. With a control 300 points wide the last
        // title is sought from x = 204 over 92 points, four points in from each side so that the
        // outline isn't taken for text.
        const double third = control.width() / 3;
        EXPECT_EQ(selector->titleTextAttributes(plat::SegmentedControl::TitleState::Normal).foregroundColor, tint) << "follows the sky";
        EXPECT_GE(veldrin::test::textContrast(*picture, plat::Rect { control.minX() + 2 * third + 4, control.minY() + 4, third - 8, control.height() - 8 }, tint),
            4.5)
            << "an unselected quantity";
    }
}

// Follows the layout in both directions: what a card saves, and what a new card does with a saved
// one. The model holds whether the details are open, the hour's flat index and the quantity, in
// that order.
TEST_F(NBHourlyForecastViewControllerTest, TheLayoutIsPersistedAndAppliedOnPlacement)
{
    card = makeCard();
    card->stripViewCellPersistLayout();
    EXPECT_EQ(*layoutModels->hourlyForecastViewControllerLayoutModel(), NBHourlyForecastViewControllerLayoutModel(false, 24, 0));

    // Details at hour 30 with the Thermara quantity: a card placed now opens that way at once.
    layoutModels->persistHourlyForecastViewControllerLayoutModel(std::make_shared<const NBHourlyForecastViewControllerLayoutModel>(true, 30, 1));
    auto other = makeCard();
    EXPECT_TRUE(other->isOnDetailsView());
    EXPECT_EQ(other->detailedView()->alpha(), 1);
    EXPECT_EQ(other->extremesSegmentedControl()->selectedSegmentIndex(), 1u);
    EXPECT_EQ(other->hours().extremes()->extremesType(), 1u);
    EXPECT_EQ(other->detailedView()->currentlySelectedHour(), 30);
    // The selection helper reads the member, so the new card has to be put there before its strip
    // can be checked.
    card = other;
    EXPECT_EQ(selectedHour(), 30u);
    // Counted from the hour after now: 30 - 23 - 1 = 6. The word in the middle changes with the
    // view that is open.
    EXPECT_EQ(card->analyticsScreenName(), "Hourly Details Section 6");

    // A remembered hour the new list lacks falls back to the hour of now.
    layoutModels->persistHourlyForecastViewControllerLayoutModel(std::make_shared<const NBHourlyForecastViewControllerLayoutModel>(false, 500, 0));
    card = makeCard();
    EXPECT_EQ(selectedHour(), 23u);

    // That hour was observed: the "Actuals" marker shows, in English only.
    EXPECT_FALSE(card->actualsLabel()->isHidden());
    EXPECT_EQ(card->actualsLabel()->text(), "- Actuals -");
    plat::Locale::setPreferredLanguages({ "de" });
    // Selecting the centred hour again makes the card refresh its labels, since the language was
    // changed after they were filled in.
    card->selectCenteredCell();
    EXPECT_TRUE(card->actualsLabel()->isHidden());
    // The language setting is shared by the whole process and is put back for the tests that
    // follow.
    plat::Locale::resetConfiguration();
}

}

namespace {

class NBHourlyCardInstallationTest : public AppCompositionTest { };

TEST_F(NBHourlyCardInstallationTest, TheCardFactoryMakesTheHourlyCardAsItsThirdKindWithTheSliderForTheDevice)
{
    // The view controllers' assemblies have to be installed before the factory can be asked for
    // one of them.
    installViewControllers(*factory);
    auto cards = factory->assemblyAs<NBStripViewCellViewControllerAssembly, NBStripViewCellViewControllerFactory>().lock();
    ASSERT_TRUE(cards);
    struct Case {
        const char* model;
        bool sliderEnabled;
    };
    const Case cases[] = { { "iPhone7,2", true }, { "iPhone3,1", false }, { "iPad1,1", false }, { "iPad2,5", true }, { "x86_64", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        auto configuration = plat::Device::Configuration::phone();
        // All else stays as on the default phone, so a difference in the slider can come only from
        // the model string.
        configuration.model = c.model;
        // The device is set before the card is made, because the factory picks the slider setting
        // when it builds the card.
        plat::Device::configure(configuration);
        auto location = std::make_shared<NBUserLocation>();
        // The model is part of the key, so each case has a location of its own.
        location->setLocation(makeLocation(std::string("100") + c.model));
        auto card = std::dynamic_pointer_cast<NBHourlyForecastViewController>(cards->hourlyForecastViewControllerWithUserLocation(location, {}));
        ASSERT_TRUE(card);
        EXPECT_EQ(card->isGraphSliderEnabled(), c.sliderEnabled);
        EXPECT_TRUE(card->refreshDelegate());
    }
    // The configuration outlives the test, so the default phone is put back at the end.
    plat::Device::configure(plat::Device::Configuration::phone());
}

}
