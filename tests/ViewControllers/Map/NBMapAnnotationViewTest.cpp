/*
 * Tests the map's pin views and attribution label one at a time, then draws the pins with the open
 * options panel over the base map and samples the picture's colours. A shared fixture fixes the
 * unit system, runs on a manual clock and gives each test one annotation and one recording
 * delegate. Animated views are called directly, and advance() moves the clock past the animation
 * before the end state is compared. Work that comes through the run loop is awaited with
 * runUntil() instead.
 */
#include "ViewControllers/Map/NBMapAttributionLabel.h"
#include "ViewControllers/Map/NBMapLocationAnnotationView.h"
#include "ViewControllers/Map/NBPointerAnnotationView.h"
#include "ViewControllers/Map/NBSecondaryMapAnnotationView.h"
#include "ViewControllers/Map/NBSecondaryMapAnnotationViewDelegate.h"
#include "ViewControllers/MapOverlay/NBMapOptionsPulldownView.h"
#include "ViewControllers/MapOverlay/NBMapOverlayKeyView.h"
#include "ViewControllers/MapOverlay/NBMapOverlayOptionsView.h"

#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Model/NBMeasurement.h"
#include "NBKit/Tiles/NBMapOverlayMetadataService.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Map/Annotation.h"
#include "Platform/Map/BaseMap.h"
#include "Platform/Map/MapView.h"
#include "Platform/Map/MapViewDelegate.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBInsetLabel.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TestOutput.h"

#include <gtest/gtest.h>

namespace map_pins_test {

class PinAnnotation : public plat::Annotation {
public:
    explicit PinAnnotation(plat::LocationCoordinate2D at)
        : at(at)
    {
    }
    plat::LocationCoordinate2D coordinate() const override { return at; }
    plat::LocationCoordinate2D at;
};

// Answers the preferred side unless told otherwise, and records what it was asked.
class SideChoosingDelegate : public NBSecondaryMapAnnotationViewDelegate {
public:
    void didSelectDeleteOnSecondaryMapAnnotationView(NBSecondaryMapAnnotationView&) override { ++deletes; }
    int secondaryMapAnnotationView(NBSecondaryMapAnnotationView&, plat::Size size, int preferred) override
    {
        asked.push_back({ size, preferred });
        return answer.value_or(preferred);
    }
    // Left empty, the preferred side wins; otherwise this value does, whatever was preferred. In
    // the tests below 0 is the right of the pin and 1 the left.
    std::optional<int> answer;
    std::vector<std::pair<plat::Size, int>> asked;
    int deletes { 0 };
};

// Fills both units from one Celsius value, so that either unit setting finds a matching number:
// 21.4 gives 21.4 and 21.4 * 9 / 5 + 32 = 70.52. An empty value stays empty in both, which is how
// a test asks for a pin without a temperature.
NBWeatherMeasurements pinCelsius(std::optional<double> value)
{
    NBWeatherMeasurements temperature;
    temperature.setMetric(NBMeasurement::measurementWithValue(value, 17, "C"));
    temperature.setImperial(NBMeasurement::measurementWithValue(value ? std::optional(*value * 9 / 5 + 32) : std::nullopt, 18, "F"));
    return temperature;
}

class NBMapAnnotationViewTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        // The preferences are one shared object, so the earlier setting is kept for TearDown(),
        // with -1 noting that none had been set. Unit 1 fixes the texts expected below: 21.4 reads
        // as 21°, where the Fahrenheit value would be about 71.
        auto preferences = NBUnitPreferences::sharedPreferences();
        previousUnits = preferences->unitSystemHasBeenSet() ? preferences->unitSystem() : -1;
        preferences->setUnitSystem(1);
        annotation = std::make_shared<PinAnnotation>(plat::LocationCoordinate2D { 42.36, -71.06 });
    }
    void TearDown() override
    {
        NBUnitPreferences::sharedPreferences()->setUnitSystem(previousUnits);
        ManualClockTest::TearDown();
    }

    std::shared_ptr<NBSecondaryMapAnnotationView> secondaryPin(std::optional<std::string> name, std::optional<double> celsius)
    {
        auto pin = NBSecondaryMapAnnotationView::create(annotation, "tapped");
        pin->setDelegate(delegate);
        pin->setLocationName(std::move(name));
        pin->setTemperature(pinCelsius(celsius));
        return pin;
    }

    int previousUnits { -1 };
    std::shared_ptr<PinAnnotation> annotation;
    std::shared_ptr<SideChoosingDelegate> delegate = std::make_shared<SideChoosingDelegate>();
};

TEST_F(NBMapAnnotationViewTest, ThePointerPinStandsOnItsTip)
{
    auto pin = NBPointerAnnotationView::create(annotation, "pointer");
    auto image = plat::Image::named("map_pointer");
    ASSERT_TRUE(image);
    EXPECT_EQ(pin->bounds().size, image->size());
    // An anchor of (0.5, 1.0) is the middle of the bottom edge, so setCenter() places that point
    // and not the middle of the picture. With (100, 100) the frame ends at y = 100 and reaches
    // equally far to both sides of x = 100.
    EXPECT_EQ(pin->layer()->anchorPoint(), (plat::Point { 0.5, 1.0 }));
    pin->setCenter({ 100, 100 });
    EXPECT_EQ(pin->frame().maxY(), 100) << "the bottom of the picture lies on the point";
    EXPECT_EQ(pin->frame().midX(), 100);
    ASSERT_EQ(pin->subviews().size(), 1u);
    auto* imageView = dynamic_cast<plat::ImageView*>(pin->subviews()[0].get());
    ASSERT_TRUE(imageView && imageView->image());
    EXPECT_EQ(imageView->image()->renderingMode(), plat::ImageRenderingMode::AlwaysTemplate);
}

TEST_F(NBMapAnnotationViewTest, TheLocationPinFoldsAndUnfoldsAndDropsIn)
{
    auto annotationView = NBMapLocationAnnotationView::mapLocationAnnotationViewWithAnnotation(annotation, "location");
    auto pin = NBMapLocationAnnotationView::pinInAnnotationView(*annotationView);
    ASSERT_TRUE(pin);
    EXPECT_EQ(annotationView->bounds().size, pin->bounds().size);
    // A map view centres an annotation view on its coordinate, so moving it up by half its height
    // brings the bottom edge onto the place. A pin 60 points high would need an offset of -30.
    EXPECT_EQ(annotationView->centerOffset(), (plat::Point { 0, -pin->bounds().height() / 2 }));
    EXPECT_TRUE(pin->isExpanded());

    pin->setTemperature(pinCelsius(21.4));
    EXPECT_EQ(pin->temperatureLabel()->text(), "21°");
    pin->setTemperature(pinCelsius(std::nullopt));
    EXPECT_EQ(pin->temperatureLabel()->text(), "") << "no value in the user's unit";
    pin->setWeatherIcon(1);
    EXPECT_TRUE(pin->weatherIconImageView()->image());
    pin->setWeatherIcon(0);
    EXPECT_FALSE(pin->weatherIconImageView()->image());

    auto expandedPicture = pin->backgroundImageView()->image();
    pin->tapped();
    EXPECT_FALSE(pin->isExpanded());
    EXPECT_NE(pin->backgroundImageView()->image(), expandedPicture);
    EXPECT_FALSE(pin->temperatureLabel()->isHidden()) << "fading out";
    // The background picture changes at once, but the details are hidden only when their fade has
    // ended. Unfolding goes the other way round: the hidden flag is cleared first, since a hidden
    // view could not show its fade-in.
    advance(0.35);
    for (auto& detail : std::vector<std::shared_ptr<plat::View>> { pin->temperatureLabel(), pin->weatherIconImageView(), pin->shadowImageView() }) {
        EXPECT_TRUE(detail->isHidden());
        EXPECT_EQ(detail->alpha(), 0);
    }
    pin->tapped();
    EXPECT_TRUE(pin->isExpanded());
    EXPECT_FALSE(pin->temperatureLabel()->isHidden());
    advance(0.35);
    EXPECT_FALSE(pin->shadowImageView()->isHidden());
    EXPECT_EQ(pin->shadowImageView()->alpha(), 1);
    EXPECT_EQ(pin->backgroundImageView()->image()->renderingMode(), plat::ImageRenderingMode::AlwaysTemplate);

    auto window = plat::Window::create({ 0, 0, 320, 568 });
    window->addSubview(annotationView);
    // Joining the window starts the drop. The transform is already the identity while the
    // animation is attached to the layer, so code that reads the pin's position during the drop
    // gets its resting place.
    EXPECT_EQ(pin->transform(), plat::AffineTransform::makeTranslation(0, 0)) << "the model is back at once";
    EXPECT_TRUE(pin->layer()->animation(pin->layer()->animationKeys().empty() ? "" : pin->layer()->animationKeys().front()))
        << "only what is drawn drops";
}

TEST_F(NBMapAnnotationViewTest, TheBannerShowsNameAndTemperatureOnTheSideTheDelegateChooses)
{
    auto pin = secondaryPin("Springfield", 21.4);
    EXPECT_EQ(pin->label()->label()->text(), "Springfield: 21°");
    double half = pin->bounds().width() / 2;
    EXPECT_EQ(pin->centerOffset(), (plat::Point { 0, -pin->bounds().height() / 2 }));
    EXPECT_EQ(pin->layer()->zPosition(), 0);

    pin->setShowingBanner(true);
    ASSERT_EQ(delegate->asked.size(), 1u);
    double width = pin->label()->sizeThatFits(pin->label()->bounds().size).width;
    EXPECT_GT(width, 0);
    EXPECT_EQ(delegate->asked[0].second, 0) << "the right is preferred";
    // The delegate is told how far the banner reaches past the pin's edge, not its whole width.
    // Were the pin 40 points wide and the container 140, half would be 20 and the delegate would
    // hear 120.
    EXPECT_NEAR(delegate->asked[0].first.width, pin->labelContainerView()->frame().width() - half, 1e-9);
    EXPECT_EQ(pin->labelContainerView()->frame().minX(), half) << "from the pin's middle to the right";
    EXPECT_EQ(pin->layer()->zPosition(), 10) << "above the other pins";
    EXPECT_EQ(pin->label()->edgeInsets().left, half) << "the text clears the pin";

    // A new temperature re-lays the banner without asking again.
    pin->setTemperature(pinCelsius(std::nullopt));
    EXPECT_EQ(pin->label()->label()->text(), "Springfield") << "no value, the name alone";
    EXPECT_EQ(delegate->asked.size(), 1u);
    advance(0.35);
    EXPECT_TRUE(pin->isShowingBanner());

    // Shown again after hiding, near the right edge: to the left of the pin.
    pin->setShowingBanner(false);
    // The frame collapses and the pin drops back among the others at once, before the clock moves.
    EXPECT_EQ(pin->labelContainerView()->frame().width(), 0);
    EXPECT_EQ(pin->layer()->zPosition(), 0);
    // The delegate now overrules the preferred right. The container then ends at the pin's middle,
    // and the inset of half a pin moves from the label's left edge to its right, so the text still
    // clears the pin.
    delegate->answer = 1;
    pin->setShowingBanner(true);
    EXPECT_EQ(pin->bannerPresentationSide(), 1);
    EXPECT_EQ(pin->labelContainerView()->frame().maxX(), half) << "ends at the pin's middle";
    EXPECT_EQ(pin->label()->edgeInsets().right, half);
    EXPECT_EQ(pin->label()->edgeInsets().left, 0);

    // A very long name ends in an ellipsis rather than a cut word.
    pin->setLocationName(std::string(60, 'w') + " end");
    advance(0.35);
    EXPECT_LE(pin->labelContainerView()->frame().width(), 240);
    EXPECT_EQ(pin->label()->label()->lineBreakMode(), plat::LineBreakMode::TruncateTail);
}

TEST_F(NBMapAnnotationViewTest, APinWithoutANameNeverShowsItsBanner)
{
    auto pin = secondaryPin(std::nullopt, 5);
    auto window = plat::Window::create({ 0, 0, 320, 568 });
    window->addSubview(pin);
    // One second is longer than the 0.8 after which the named pin below shows its banner. A banner
    // missing here is therefore due to the missing name and not to a check made too early.
    advance(1.0);
    EXPECT_FALSE(pin->isShowingBanner()) << "not after its drop";
    pin->tapHandler();
    EXPECT_FALSE(pin->isShowingBanner()) << "nor on a tap";

    auto named = secondaryPin("Dover", 5);
    window->addSubview(named);
    EXPECT_FALSE(named->isShowingBanner());
    advance(0.8);
    EXPECT_TRUE(named->isShowingBanner()) << "a named pin shows its banner after the drop";
    named->tapHandler();
    EXPECT_FALSE(named->isShowingBanner());
}

TEST_F(NBMapAnnotationViewTest, TheDeleteButtonSitsBesideThePinTakesTouchesThereAndHidesOnTapsElsewhere)
{
    auto pin = secondaryPin("Dover", 5);
    auto window = plat::Window::create({ 0, 0, 320, 568 });
    pin->setCenter({ 160, 300 });
    window->addSubview(pin);
    advance(1.0);
    double half = pin->bounds().width() / 2;
    auto& button = *pin->deleteButton();
    EXPECT_EQ(button.bounds().size, (plat::Size { 30, 30 }));
    EXPECT_EQ(button.layer()->cornerRadius(), 15);
    EXPECT_TRUE(button.isHidden());

    plat::Point outside { -20, -10 }; // left of and above the pin, inside the button's disc
    EXPECT_NE(pin->hitTest(outside).get(), &button) << "a hidden button takes nothing";

    struct Case {
        std::optional<int> answer;
        int side;
        double x;
    };
    // The first case lets the preferred left stand, the second answers right. The button keeps 10
    // points from the pin's middle on either side: with half at 15 its left edge would be at 15 -
    // 10 - 30 = -25 or at 15 + 10 = 25.
    for (auto c : { Case { std::nullopt, 1, half - 10 - 30 }, Case { 0, 0, half + 10 } }) {
        SCOPED_TRACE(c.side);
        delegate->answer = c.answer;
        // The button is not hidden between the cases, so the second call must ask and place it
        // again although it is already showing. Clearing the list keeps the expected count at one
        // for each pass.
        delegate->asked.clear();
        pin->setShowingDeleteButton(true);
        ASSERT_EQ(delegate->asked.size(), 1u);
        EXPECT_EQ(delegate->asked[0].second, 1) << "the left is preferred";
        EXPECT_EQ(delegate->asked[0].first, (plat::Size { 30 - half - 8, std::fabs(button.frame().minY()) }));
        EXPECT_EQ(pin->deleteButtonPresentationSide(), c.side);
        EXPECT_EQ(button.frame().minX(), c.x);
        EXPECT_FALSE(button.isHidden());
        auto inDisc = button.frame().center();
        // The button's middle lies where a view normally gets no touches. hitTest() has to offer
        // the point to the button itself, while pointInside() goes on describing the pin alone.
        EXPECT_FALSE(pin->pointInside(inDisc));
        EXPECT_EQ(pin->hitTest(inDisc).get(), &button) << "outside the pin's bounds";
    }
    pin->deleteButtonSelected();
    EXPECT_EQ(delegate->deletes, 1);

    pin->setShowingDeleteButton(false);
    pin->setShowingBanner(true);
    // A tap inside the pin leaves the button; a tap elsewhere hides it on the next pass.
    pin->setShowingDeleteButton(true);
    plat::NotificationCenter::defaultCenter().post("NBTapDetectingWindowDidDetectTapNotification", nullptr,
        { { "NBTapDetectingWindowTappedViewKey", std::shared_ptr<plat::View>(pin->deleteButton()) } });
    // The condition never holds, so the loop runs for the full 0.05 seconds. Hiding is
    // asynchronous, and a check made at once would pass even if the button were about to go.
    runUntil([] { return false; }, 0.05);
    EXPECT_TRUE(pin->isShowingDeleteButton());
    plat::NotificationCenter::defaultCenter().post("NBTapDetectingWindowDidDetectTapNotification", nullptr,
        { { "NBTapDetectingWindowTappedViewKey", std::shared_ptr<plat::View>(window) } });
    EXPECT_TRUE(pin->isShowingDeleteButton()) << "hidden asynchronously";
    EXPECT_TRUE(runUntil([&] { return !pin->isShowingDeleteButton(); }, 1.0));
    EXPECT_TRUE(button.isHidden());

    pin->setShowingDeleteButton(true);
    // With button and banner both showing, the tap is used up by the button. In the test above the
    // same call closed the banner, because no button was showing there.
    pin->tapHandler();
    EXPECT_FALSE(pin->isShowingDeleteButton());
    EXPECT_TRUE(pin->isShowingBanner()) << "the tap only hid the button";
}

TEST_F(NBMapAnnotationViewTest, TheAttributionLabelGlowsWhite)
{
    auto label = NBMapAttributionLabel::create();
    EXPECT_EQ(label->font().pointSize(), 9);
    EXPECT_EQ(label->textColor(), plat::Color::fromRGB(0, 0, 0, 0.55));
    label->setText("Radar: National Weather Service");
    EXPECT_EQ(label->text(), "Radar: National Weather Service");
    ASSERT_TRUE(label->attributedText());
    auto& runs = label->attributedText()->runs();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_TRUE(runs[0].attributes.shadow);
    // With no offset the white shadow spreads evenly round the letters, giving a halo instead of a
    // shadow on one side. The single run means that it covers the whole text.
    EXPECT_EQ(*runs[0].attributes.shadow, (plat::TextShadow { .offset = { 0, 0 }, .blur = 1.0, .color = plat::Color::white() }));
}

// Hands the map views that the test has built beforehand. at() throws for an unknown annotation,
// so a view must be entered before its annotation is added to the map. The keys are raw pointers
// and keep nothing alive; the test holds the annotations itself.
class PinsMapDelegate : public plat::MapViewDelegate {
public:
    std::shared_ptr<plat::AnnotationView> viewForAnnotation(plat::MapView&, const std::shared_ptr<plat::Annotation>& annotation) override
    {
        return views.at(annotation.get());
    }
    std::map<const plat::Annotation*, std::shared_ptr<plat::AnnotationView>> views;
};

TEST_F(NBMapAnnotationViewTest, DrawsTheOpenPanelAndThePinsOverTheBaseMap)
{
    if (!plat::BaseMap::shared()->hasData(plat::BaseMap::Resolution::Intermediate))
        GTEST_SKIP() << "the build made no base map";
    auto window = plat::Window::create({ 0, 0, 320, 568 });
    window->setBackgroundColor(plat::Color::white());
    auto map = plat::MapView::create({ 0, 0, 320, 568 });
    auto mapDelegate = std::make_shared<PinsMapDelegate>();
    map->setDelegate(mapDelegate);
    map->setRegion(plat::regionMakeWithDistance({ 42.36, -71.06 }, 500000, 500000));
    window->addSubview(map);

    auto home = std::make_shared<PinAnnotation>(plat::LocationCoordinate2D { 42.36, -71.06 });
    auto locationView = NBMapLocationAnnotationView::mapLocationAnnotationViewWithAnnotation(home, "location");
    auto locationPin = NBMapLocationAnnotationView::pinInAnnotationView(*locationView);
    locationPin->setTemperature(pinCelsius(4));
    locationPin->setWeatherIcon(1);
    mapDelegate->views[home.get()] = locationView;
    auto tapped = std::make_shared<PinAnnotation>(plat::LocationCoordinate2D { 41.5, -72.6 });
    auto tappedPin = NBSecondaryMapAnnotationView::create(tapped, "tapped");
    tappedPin->setDelegate(delegate);
    tappedPin->setLocationName("Middletown");
    tappedPin->setTemperature(pinCelsius(6));
    tappedPin->setWeatherIcon(7);
    mapDelegate->views[tapped.get()] = tappedPin;
    auto pointed = std::make_shared<PinAnnotation>(plat::LocationCoordinate2D { 43.2, -70.0 });
    mapDelegate->views[pointed.get()] = NBPointerAnnotationView::create(pointed, "pointer");
    map->addAnnotations({ home, tapped, pointed });

    auto pulldown = NBMapOptionsPulldownView::create({ 0, 0, 320, 568 });
    window->addSubview(pulldown);
    auto panel = pulldown->optionsView();
    panel->setMapOverlayType(NBMapOverlayTypeL2Radar);
    std::vector<plat::Date> dates;
    // Six frames 600 seconds apart have the indexes 0 to 5, so index 5, selected below, is the
    // last one.
    for (int i = 0; i < 6; ++i)
        dates.push_back(plat::Date::fromTimeIntervalSince1970(1418050800 + i * 600));
    panel->setAnimationFrameTimeZone(plat::TimeZone::named("America/New_York"));
    panel->setOverlayAnimationFrameDates(dates);
    panel->setSelectedOverlayAnimationFrameIndex(5);
    // Order matters here: after a first layout the panel is given its fitting height and laid out
    // again at that size, and only then does the pulldown adjust to the changed panel.
    pulldown->layoutIfNeeded();
    panel->setFrame({ 0, 0, 320, panel->fittingHeight() });
    panel->layoutIfNeeded();
    pulldown->updatePulldownForModifiedOptionsViewSize();
    window->makeKeyAndVisible();
    advance(2.0);
    // Drawing asks for the base map's tiles, which worker threads draw.
    std::shared_ptr<const plat::Image> picture;
    // The first pass cannot end the loop, because no tile is asked for until something has been
    // drawn and a count of zero means nothing yet. Later, zero means that the picture just taken
    // was waiting for no tiles. The waits add up to at most 20 * 2 = 40 seconds.
    for (int i = 0; i < 20; ++i) {
        window->layoutIfNeeded();
        picture = plat::LayerRenderer::snapshot(*window->layer(), 2);
        if (i > 0 && map->tilesInProgress() == 0)
            break;
        runUntil([&] { return map->tilesInProgress() == 0; }, 2.0);
    }
    ASSERT_TRUE(picture->writePNG(veldrin::test::testOutputFolder("NBMapAnnotationViewTest") / "panel-and-pins.png"));

    // The panel's white backdrop at the top, its rain scale, the map below, the pins on it.
    auto near = [](plat::Color a, plat::Color b) { return std::fabs(a.red - b.red) + std::fabs(a.green - b.green) + std::fabs(a.blue - b.blue) < 0.15; };
    EXPECT_GT(picture->colorAt({ 5, 5 }).red, 0.9);
    // The sample lies ten points under the row of top labels, whose height is rounded up: a line
    // height of 11.3 would give y = 12 + 10 = 22. Converting to a null view gives window
    // coordinates, which are also those of the picture.
    auto rain = panel->mapOverlayKeyView()->convertPointTo({ 100, std::ceil(NBMapOverlayKeyView::topLabelsFont().lineHeight()) + 10 }, nullptr);
    EXPECT_GT(picture->colorAt(rain).green, picture->colorAt(rain).red + 0.2) << "the rain scale's greens";
    double below = panel->frame().maxY() + 40;
    auto ground = picture->colorAt({ 20, below });
    // The comparison adds up the three channel differences and ignores alpha: 0.04 in each channel
    // makes 0.12 and counts as near, 0.06 in each makes 0.18 and does not.
    EXPECT_TRUE(near(ground, plat::BaseMap::landColor()) || near(ground, plat::BaseMap::waterColor()));
    auto homePoint = map->convertCoordinate(home->coordinate(), nullptr);
    // The pin stands with its bottom edge on the coordinate, so a point 20 higher falls inside its
    // picture. A colour unlike both land and water shows that something was drawn over the map
    // there.
    auto tip = picture->colorAt({ homePoint.x, homePoint.y - 20 });
    EXPECT_FALSE(near(tip, plat::BaseMap::landColor()) || near(tip, plat::BaseMap::waterColor())) << "the location pin";
}

}
