/*
 * Drives the map overlay's pull-down options panel, its legend view and its handle through their
 * public calls, with a hand-stepped clock in place of real time. The fixture builds a pull-down,
 * takes the panel from it and rests that panel at the frame slider, so the spring and flick tests
 * start from a known position. Control handlers and drag steps are called directly where a finger
 * would trigger them, and results are read back from the controls, property observers, a counting
 * delegate or the panel's frame. Positions settle only while the clock is advanced, so a test that
 * moves the panel must step the animator before it checks where the panel rests.
 */
#include "ViewControllers/MapOverlay/NBMapOptionsPulldownView.h"
#include "ViewControllers/MapOverlay/NBMapOverlayKeyView.h"
#include "ViewControllers/MapOverlay/NBMapOverlayOptionsView.h"
#include "ViewControllers/MapOverlay/NBMapOverlayOptionsViewDelegate.h"
#include "ViewControllers/MapOverlay/NBPulldownHandleView.h"

#include "NBKit/Tiles/NBMapOverlayMetadataService.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/AttachmentBehavior.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DynamicAnimator.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/PushBehavior.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/Slider.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <cmath>

using plat::PropertyList;

namespace maps_overlay_options_test {

// Builds one legend dictionary with fixed middle and right titles. The entries and the offset are
// taken as PropertyList values, not as typed ones, so that a test can slip in a string where a
// dictionary or a number belongs.
PropertyList::Dictionary legend(std::string left, std::vector<PropertyList> entries, PropertyList offset = 40.0)
{
    return { { "leftLabelTitle", left }, { "middleLabelTitle", "MapKeyModerate" }, { "rightLabelTitle", "MapKeyHeavy" },
        { "middleLabelOffset", offset }, { "keyDescriptions", PropertyList::Array(std::move(entries)) } };
}

PropertyList entry(std::string image, std::string title)
{
    return PropertyList::Dictionary { { "imageName", image }, { "title", title } };
}

// Counts calls instead of just flagging them, so a test can tell one notification from two.
class RecordingOptionsDelegate : public NBMapOverlayOptionsViewDelegate {
public:
    void overlayAnimationControlButtonTappedInMapOverlayOptionsView(NBMapOverlayOptionsView&) override { ++taps; }
    void userDidFinishAdjustingOpacityInMapOverlayOptionsView(NBMapOverlayOptionsView&) override { ++finished; }
    int taps { 0 };
    int finished { 0 };
};

// A pull-down over the top of a 320-point map with its panel resting at the frame slider, as the
// overlay screen sets it up.
class NBMapOverlayOptionsViewTest : public veldrin::test::ManualClockTest {
protected:
    // Layout has to run twice over. The panel first gets its fitting height at the top, because
    // its sections have no positions to ask for until it is laid out; only then can the slider's
    // snap point be read and the panel moved up by that much. The final call tells the pull-down
    // about a frame that was changed behind its back. The ASSERT ends SetUp early when there is no
    // panel, and gtest then skips the test body.
    void SetUp() override
    {
        ManualClockTest::SetUp();
        pulldown = NBMapOptionsPulldownView::create({ 0, 0, 320, 568 });
        panel = pulldown->optionsView();
        ASSERT_TRUE(panel);
        pulldown->layoutIfNeeded();
        panel->setFrame({ 0, 0, 320, panel->fittingHeight() });
        panel->layoutIfNeeded();
        double slider = panel->verticalSnapPointForAnimationSlider();
        panel->setFrame({ 0, -slider, 320, panel->fittingHeight() });
        pulldown->updatePulldownForModifiedOptionsViewSize();
    }

    // Steps the clock until the animator stops by itself. The cap of 600 steps keeps a spring that
    // never comes to rest from hanging the run; the position check after it would fail instead.
    void settle()
    {
        for (int frame = 0; frame < 60 * 10 && pulldown->pulldownAnimator()->isRunning(); ++frame)
            advance(plat::DynamicAnimator::timeStep);
    }
    // The distance the panel is pushed up past the pull-down's top, in the same terms as the snap
    // points: a frame whose minY is -120 gives 120, and a panel pulled below the top gives a
    // negative number.
    double shift() const { return -panel->frame().minY(); }
    // A section's top in the panel's own coordinates, which is also the shift that brings that
    // section to the pull-down's top edge. Index 0 is the lowest section, so larger indexes give
    // smaller tops.
    double top(std::size_t section) const { return panel->containerViews()[section]->frame().minY(); }

    std::shared_ptr<NBMapOptionsPulldownView> pulldown;
    std::shared_ptr<NBMapOverlayOptionsView> panel;
};

TEST_F(NBMapOverlayOptionsViewTest, LegendsAreReadOnlyForProductCodesAndSkipWhatIsMalformed)
{
    // Of the four legends two must survive. Damage is contained at the level where it occurs: a
    // bad entry costs that entry, a bad offset costs just the offset, and a value that is no
    // dictionary costs the whole legend.
    PropertyList list = PropertyList::Dictionary {
        { "l2radar", legend("MapKeyLight", { entry("mapKeyRain", "MapKeyRain"), PropertyList("not an entry"), entry("mapKeySnow", "NoSuchTitleKey") }) },
        { "worldsat", legend("MapKeyThin", {}, PropertyList("wide")) },
        // No product code: the type lookup answers 0 for it, and it must not replace l2radar's legend.
        { "zzz-unknown", legend("Unknown", { entry("mapKeyClouds", "MapKeyCloudCover") }) },
        { "canrad", PropertyList("not a legend") },
    };
    auto legends = NBMapOverlayOptionsView::overlayKeyMetadataFromPropertyList(&list);
    ASSERT_EQ(legends.size(), 2u);
    auto& radar = legends.at(NBMapOverlayTypeL2Radar);
    EXPECT_EQ(radar.leftLabelTitle, "Light");
    EXPECT_EQ(radar.middleLabelTitle, "Moderate");
    EXPECT_FLOAT_EQ(radar.middleLabelOffset, 40);
    ASSERT_EQ(radar.keyDescriptions.size(), 2u) << "the entry that is no dictionary is skipped";
    EXPECT_EQ(radar.keyDescriptions[0], (NBMapOverlayKeyDescription { "mapKeyRain", "Rain" }));
    EXPECT_EQ(radar.keyDescriptions[1].title, "NoSuchTitleKey") << "a missing text reads as its key";
    auto& satellite = legends.at(NBMapOverlayTypeWorldSatellite);
    EXPECT_FLOAT_EQ(satellite.middleLabelOffset, 0) << "an offset that is no number reads 0";
    EXPECT_TRUE(satellite.keyDescriptions.empty());

    // A root of the wrong kind and a null pointer both give an empty map, so a caller needs no
    // check of its own before parsing.
    PropertyList notADictionary = PropertyList::Array {};
    EXPECT_TRUE(NBMapOverlayOptionsView::overlayKeyMetadataFromPropertyList(&notADictionary).empty());
    EXPECT_TRUE(NBMapOverlayOptionsView::overlayKeyMetadataFromPropertyList(nullptr).empty());
}

// Checks the resource files as much as the code: a product added to the type mapping without a
// legend, a localized title or its images fails here.
TEST_F(NBMapOverlayOptionsViewTest, TheShippedLegendsCoverEveryProductWithImagesThatExist)
{
    auto path = plat::resources::pathForResource("MapOverlayKeyMetadata", "plist");
    ASSERT_TRUE(path);
    auto list = PropertyList::readFile(*path);
    ASSERT_TRUE(list && list->isDictionary());
    // The raw list is counted as well as the parsed one. As every mapped product must also be
    // found below, equal sizes leave no room for a legend under an unknown code, which the parser
    // would drop silently.
    EXPECT_EQ(list->asDictionary()->size(), NBMapOverlayMetadataService::mapOverlayTypeMapping().size());
    EXPECT_EQ(panel->overlayKeyMetadata().size(), 9u);
    for (auto& [type, code] : NBMapOverlayMetadataService::mapOverlayTypeMapping()) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(panel->overlayKeyMetadata().contains(type));
        auto& metadata = panel->overlayKeyMetadata().at(type);
        EXPECT_FALSE(metadata.leftLabelTitle.empty());
        // Searching backwards from position 0 can match only at the very start, so 0 means the
        // title still begins with the key prefix. A text missing from the string table reads as
        // its key and is caught this way.
        EXPECT_NE(metadata.leftLabelTitle.rfind("MapKey", 0), 0u) << "titles are localized";
        EXPECT_FALSE(metadata.keyDescriptions.empty());
        for (auto& description : metadata.keyDescriptions) {
            plat::Error error;
            EXPECT_TRUE(plat::Image::named(description.imageName, &error)) << description.imageName;
        }
    }
    for (auto* name : { "play", "pause", "map_pointer", "mapAnnotationMainPin", "mapAnnotationSmallPin", "mapAnnotationSecondaryPin",
             "mapAnnotationSecondaryPinShadow", "close_icon" })
        EXPECT_TRUE(plat::Image::named(name)) << name;

    // The product shown picks its legend; an unknown product clears it.
    panel->setMapOverlayType(NBMapOverlayTypeWorldSatellite);
    EXPECT_EQ(panel->mapOverlayKeyView()->overlayKeyDescriptions(), panel->overlayKeyMetadata().at(NBMapOverlayTypeWorldSatellite).keyDescriptions);
    // 42 has no legend. The view must be emptied and not left with the satellite legend of the
    // call before, which would describe colours the map no longer shows.
    panel->setMapOverlayType(42);
    EXPECT_TRUE(panel->mapOverlayKeyView()->overlayKeyDescriptions().empty());
    EXPECT_TRUE(panel->mapOverlayKeyView()->leftLabelTitle().empty());
}

// The height is one label line plus 4, then each image's height plus a 2-point gap, less the gap
// after the last. With a line of 14 and images 10, 20 and 10 high that is 18 + 12 + 22 + 12 - 2 =
// 62.
TEST_F(NBMapOverlayOptionsViewTest, TheLegendsNaturalSizeIsItsWidestImageOverItsStackedImages)
{
    auto key = NBMapOverlayKeyView::create();
    double line = std::ceil(NBMapOverlayKeyView::topLabelsFont().lineHeight());
    EXPECT_EQ(key->intrinsicContentSize(), (plat::Size { 0, line + 4 })) << "no descriptions";
    key->setOverlayKeyDescriptions({ { "mapKeyRain", "Rain" }, { "play", "" }, { "mapKeySnow", "Snow" } });
    auto rain = plat::Image::named("mapKeyRain")->size();
    auto play = plat::Image::named("play")->size();
    // The rain image's height is used twice, the second time for snow, and its width stands for
    // the widest. The expectation therefore holds only while rain and snow are equally high and
    // neither of the other images is wider than rain.
    EXPECT_EQ(key->intrinsicContentSize(), (plat::Size { rain.width, line + 4 + (rain.height + 2) * 2 + play.height + 2 - 2 }));
    key->configureWithOverlayKeyMetadata(nullptr);
    EXPECT_EQ(key->intrinsicContentSize().height, line + 4);
}

TEST_F(NBMapOverlayOptionsViewTest, CategoryAndOpacityStartAsLoadedAndEverySetNotifies)
{
    auto& segments = *panel->overlayCategorySegmentedControl();
    ASSERT_EQ(segments.numberOfSegments(), 2u);
    EXPECT_EQ(segments.titleForSegment(0), "Radar");
    EXPECT_EQ(segments.titleForSegment(1), "Satellite");
    EXPECT_EQ(segments.selectedSegmentIndex(), std::optional<std::size_t>(0));
    EXPECT_FLOAT_EQ(panel->overlayOpacity(), 0.75f);
    EXPECT_DOUBLE_EQ(panel->overlayOpacitySlider()->value(), 0.75);
    EXPECT_EQ(panel->overlayOpacityTitleLabel()->text(), "Opacity");

    std::vector<long> categories;
    // The returned token is kept in a local for the whole test, as the observer is needed until
    // the end. Here and below the callback records just the new value.
    auto categoryToken = panel->overlayCategoryProperty().observe([&](long, long now) { categories.push_back(now); });
    std::vector<float> opacities;
    auto opacityToken = panel->overlayOpacityProperty().observe([&](float, float now) { opacities.push_back(now); });
    // The same category set twice is announced twice: the setter does not compare with the old
    // value. That filter sits in the control's handler, tested next, so code that sets the
    // property from an observer has to guard against loops itself.
    panel->setOverlayCategory(1);
    panel->setOverlayCategory(1);
    EXPECT_EQ(categories, (std::vector<long> { 1, 1 }));
    EXPECT_EQ(segments.selectedSegmentIndex(), std::optional<std::size_t>(1));
    // Choosing the segment already chosen announces nothing.
    segments.setSelectedSegmentIndex(1);
    panel->overlayTypeChanged();
    EXPECT_EQ(categories.size(), 2u);
    // Now the segment differs from the stored category, 0 against 1, so the handler passes it on.
    segments.setSelectedSegmentIndex(0);
    panel->overlayTypeChanged();
    EXPECT_EQ(categories.back(), 0);

    // Hiding the control rebuilds the segments without touching the stored category.
    panel->setOverlayCategory(1);
    // Rebuilding puts the segment selection back to 0 while the category stays 1. While the
    // control is hidden, the property and not the control tells which category is in force.
    panel->setShowsOverlayCategoryControl(false);
    EXPECT_TRUE(segments.isHidden());
    EXPECT_EQ(segments.selectedSegmentIndex(), std::optional<std::size_t>(0));
    EXPECT_EQ(panel->overlayCategory(), 1);

    // Opacity follows the same rule as the category: one notification comes through the slider's
    // handler and a second from setting the equal value directly.
    panel->overlayOpacitySlider()->setValue(0.4);
    panel->overlayOpacityChanged();
    panel->setOverlayOpacity(0.4f);
    EXPECT_EQ(opacities, (std::vector<float> { 0.4f, 0.4f }));
    auto delegate = std::make_shared<RecordingOptionsDelegate>();
    panel->setDelegate(delegate);
    panel->overlayOpacityDidFinishTracking();
    EXPECT_EQ(delegate->finished, 1);

    // A hidden opacity section gives its height back to the panel.
    double height = panel->frame().height();
    // The frame shrinks at once, before any layout. The layout after it must then arrive at the
    // same fitting height, or the panel would jump at its next pass.
    panel->setShowsOverlayOpacityControl(false);
    EXPECT_DOUBLE_EQ(panel->frame().height(), height - NBMapOverlayOptionsView::OpacitySectionHeight);
    panel->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(panel->fittingHeight(), panel->frame().height());
}

TEST_F(NBMapOverlayOptionsViewTest, FramesDriveTheSliderTheLabelAndThePlayButton)
{
    auto& slider = *panel->overlayAnimationSlider();
    auto& button = *panel->overlayAnimationControlButton();
    auto& label = *panel->overlayAnimationFrameLabel();
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(slider.isEnabled()) << "no frames, nothing to slide";
    EXPECT_EQ(label.text(), "");

    // Two separate settings feed the label: this one supplies the code written after the time,
    // while the plat::TimeZone set below decides which hour is shown.
    NBTimeZone zone;
    zone.setTimeZoneCode("EST");
    panel->setOverlayAnimationFrameDatesTimeZone(zone);
    panel->setAnimationFrameTimeZone(plat::TimeZone::named("America/New_York"));
    // 15:00 to 16:00 UTC, a quarter of an hour apart.
    std::vector<plat::Date> dates;
    for (int i = 0; i < 5; ++i)
        dates.push_back(plat::Date::fromTimeIntervalSince1970(1418050800 + i * 900));
    // Setting the dates also selects the last of them: five frames give a slider from 0 to 4 with
    // the thumb on 4. The observer is attached after this, so that the initial selection does not
    // count among the recorded ones.
    panel->setOverlayAnimationFrameDates(dates);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(slider.isEnabled());
    EXPECT_DOUBLE_EQ(slider.maximumValue(), 4);
    EXPECT_DOUBLE_EQ(slider.value(), 4) << "the newest frame";

    std::vector<long> selected;
    auto token = panel->selectedOverlayAnimationFrameIndexProperty().observe([&](long, long now) { selected.push_back(now); });
    // The slider moves continuously and its handler rounds to the nearest frame: 2.6 becomes 3
    // and, further down, 2.4 becomes 2. Frame 3 is 45 minutes after 15:00 UTC, which is 10:45 in
    // New York in winter.
    slider.setValue(2.6);
    panel->overlayAnimationSliderChanged();
    EXPECT_EQ(selected, (std::vector<long> { 3 }));
    EXPECT_DOUBLE_EQ(slider.value(), 3) << "the thumb snaps to the frame";
    // The escape is a narrow no-break space; a plain space in the expected text would not compare
    // equal.
    EXPECT_EQ(label.text(), "10:45\u202FAM EST") << "in the zone handed in, with its code";
    slider.setValue(2.4);
    panel->overlayAnimationSliderChanged();
    EXPECT_EQ(panel->selectedOverlayAnimationFrameIndex(), 2);

    panel->setOverlayAnimationFrameDatesTimeZone(NBTimeZone {});
    EXPECT_EQ(label.text(), "10:30\u202FAM") << "no code, no suffix";
    // The valid indexes are 0 to 4. One beyond them is accepted, and blanks the label instead of
    // keeping the last time or reading past the dates.
    panel->setSelectedOverlayAnimationFrameIndex(9);
    EXPECT_EQ(label.text(), "") << "outside the frames";
    panel->setOverlayAnimationFrameDates({});
    EXPECT_FALSE(button.isEnabled());

    struct Case {
        long state;
        bool selected, hidden, spinning;
    };
    // State 1 swaps the button for the spinner, and state 2 shows the button as selected, with its
    // pause image. State 0 is run again at the end to prove that leaving state 2 clears the
    // selection.
    for (auto c : { Case { 0, false, false, false }, Case { 1, false, true, true }, Case { 2, true, false, false }, Case { 0, false, false, false } }) {
        SCOPED_TRACE(c.state);
        panel->setOverlayAnimationPlaybackState(c.state);
        EXPECT_EQ(button.isSelected(), c.selected);
        EXPECT_EQ(button.isHidden(), c.hidden);
        EXPECT_EQ(panel->overlayAnimationLoadingSpinner()->isAnimating(), c.spinning);
    }
    EXPECT_TRUE(button.imageForState(plat::ControlStateNormal));
    EXPECT_NE(button.imageForState(plat::ControlStateSelected), button.imageForState(plat::ControlStateNormal)) << "pause while playing";

    auto delegate = std::make_shared<RecordingOptionsDelegate>();
    panel->setDelegate(delegate);
    panel->overlayAnimationControlButtonTapped();
    EXPECT_EQ(delegate->taps, 1);
}

// Without a zone handed in (a map with no location at all) the time is the device's: the label
// says which zone that is, so it is not read as the reader's own.
TEST_F(NBMapOverlayOptionsViewTest, AFrameTimeInTheDevicesZoneSaysWhichZone)
{
    // The device's zone is shared by the whole process. The destructor puts it back even when a
    // failed check leaves the test early, so later tests do not inherit Denver.
    struct DeviceZone {
        ~DeviceZone() { plat::TimeZone::resetDevice(); }
    } restore;
    auto& label = *panel->overlayAnimationFrameLabel();
    panel->setOverlayAnimationFrameDates({ plat::Date::fromTimeIntervalSince1970(1418050800) }); // 15:00 UTC
    struct Case {
        const char* device;
        std::optional<NBTimeZone> location;
        const char* label;
    };
    // 15:00 UTC in December is 8:00 in Denver, seven hours behind. The last row hands in a
    // location without a code; since no animation frame zone was set either, the device's zone
    // still applies and is still named, unlike in the test before, where such a zone was set and
    // the suffix was left out.
    const Case cases[] = {
        { "America/Denver", std::nullopt, "8:00\u202FAM MST" },
        { "GMT", std::nullopt, "3:00\u202FPM GMT" },
        { "America/Denver", NBTimeZone {}, "8:00\u202FAM MST" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        plat::TimeZone::setDevice(*plat::TimeZone::named(c.device));
        // The device's zone is changed before this call because the label is expected to be up to
        // date as soon as the call returns.
        panel->setOverlayAnimationFrameDatesTimeZone(c.location);
        EXPECT_EQ(label.text(), c.label);
    }
}

TEST_F(NBMapOverlayOptionsViewTest, SnapPointsWeighSectionsBelowDoubleAndFlicksProposeByTheirSpeed)
{
    // Sections lowest first: handle, frame slider, legend, opacity, category (top 0).
    ASSERT_EQ(panel->containerViews().size(), 5u);
    double handle = top(0), slider = top(1), legendTop = top(2), opacity = top(3);
    EXPECT_EQ(top(4), 0);
    EXPECT_EQ(panel->verticalSnapPointForHandle(), handle);
    EXPECT_EQ(panel->verticalSnapPointForAnimationSlider(), slider);
    EXPECT_DOUBLE_EQ(shift(), slider) << "the screen rests the panel at the frame slider";

    struct Case {
        const char* name;
        double proposed;
        bool categoryShown;
        double expected;
    };
    double between = (legendTop + slider) / 2;
    // The third row shows the weighting just past its tipping point. With the sections 90 apart
    // the proposal lies 61 below the legend's top and 29 above the slider's; doubled, 29 becomes
    // 58, which is less than 61, so the slider wins. One third of the gap is where the two
    // distances balance.
    const Case cases[] = {
        { "exactly at a section", legendTop, true, legendTop },
        // Halfway between two sections the upper one wins: the lower one's distance counts double.
        { "halfway", between, true, legendTop },
        { "a third of the way down", legendTop + (slider - legendTop) * 2 / 3 + 1, true, slider },
        { "past the handle", handle + 500, true, handle },
        { "above the top", -300, true, 0 },
        { "above the top, category hidden", -300, false, opacity },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->setShowsOverlayCategoryControl(c.categoryShown);
        EXPECT_EQ(panel->verticalSnapPointForProposedVerticalSnapPoint(c.proposed), c.expected);
    }
    // The last case left the category hidden. It has to be back before the flicks, since the
    // fastest one expects to reach the category's top at 0.
    panel->setShowsOverlayCategoryControl(true);

    // Flicks released over the resting panel: v × |v| ÷ 6000 points further.
    struct Flick {
        double velocity;
        double expected;
        bool closed;
    };
    // Downward speed is positive and lowers the shift. 1200 gives 1200 × 1200 ÷ 6000 = 240 points
    // less, -3000 gives 1500 more, which ends past the handle and so closes the panel, and 6000
    // gives 6000 less, which stops at the top.
    const Flick flicks[] = {
        { 1200, panel->verticalSnapPointForProposedVerticalSnapPoint(slider - 240), false },
        { 0, slider, false },
        { -3000, handle, true },
        { 6000, 0, false },
    };
    for (auto& f : flicks) {
        SCOPED_TRACE(f.velocity);
        pulldown->dragStep(plat::GestureRecognizer::State::Began, 500, 0);
        EXPECT_TRUE(panel->isDragInProgress());
        EXPECT_EQ(panel->handleView()->direction(), NBPulldownHandleView::Flat);
        // Released where it rests now, at the frame slider.
        pulldown->setupSnapBehaviourForVerticalSnapPoint(slider);
        panel->setCenter({ 160, panel->frame().height() / 2 - slider });
        pulldown->dragStep(plat::GestureRecognizer::State::Ended, 500, f.velocity);
        EXPECT_FALSE(panel->isDragInProgress());
        settle();
        EXPECT_NEAR(shift(), f.expected, 1.5);
        EXPECT_EQ(panel->isFullyClosed(), f.closed);
        EXPECT_EQ(panel->handleView()->direction(), f.closed ? NBPulldownHandleView::Flat : NBPulldownHandleView::Up);
        // Brings the panel back to the slider, so that the next flick does not start from where
        // this one came to rest.
        panel->setCenter({ 160, panel->frame().height() / 2 - slider });
        pulldown->setupSnapBehaviourForVerticalSnapPoint(slider);
        settle();
    }
}

TEST_F(NBMapOverlayOptionsViewTest, DraggingBelowTheTopIsHeldBackAndTapsCloseOrBounce)
{
    // The finger takes the handle and pulls 400 points down: the panel's top would come 400 - shift
    // below the pull-down's top, but the stiff top spring joins and holds it back.
    double handleY = panel->frame().maxY() - 10;
    double unheld = 400 - shift();
    // Makes sure the free drag would go well below the top; with less room, the bound of half that
    // distance would say little about the spring.
    ASSERT_GT(unheld, 100);
    pulldown->dragStep(plat::GestureRecognizer::State::Began, handleY, 0);
    pulldown->dragStep(plat::GestureRecognizer::State::Changed, handleY + 400, 0);
    bool topJoined = false;
    for (int frame = 0; frame < 120; ++frame) {
        advance(plat::DynamicAnimator::timeStep);
        // Looked at on each step and remembered, since a behaviour has an animator only while it
        // is attached and the spring could join and leave again before the loop ends.
        topJoined = topJoined || pulldown->topOfPulldownAttachmentBehavior()->dynamicAnimator();
    }
    EXPECT_TRUE(topJoined);
    EXPECT_GT(panel->frame().minY(), 0) << "pulled below the top";
    EXPECT_LT(panel->frame().minY(), unheld / 2) << "held back by the top spring";
    // Up to the screen's top: the panel, hanging from the finger, comes back above the top.
    pulldown->dragStep(plat::GestureRecognizer::State::Changed, -50, 0);
    for (int frame = 0; frame < 120; ++frame)
        advance(plat::DynamicAnimator::timeStep);
    EXPECT_LT(panel->frame().minY(), 0);
    EXPECT_FALSE(pulldown->topOfPulldownAttachmentBehavior()->dynamicAnimator()) << "released once back above the top";
    // Cancelling has to drop the finger's attachment as a normal release does, or the panel would
    // go on hanging from a finger that is gone.
    pulldown->dragStep(plat::GestureRecognizer::State::Cancelled, handleY, 0);
    EXPECT_FALSE(pulldown->dragAttachmentBehavior());
    settle();

    // A tap on an open panel closes it.
    pulldown->setupSnapBehaviourForVerticalSnapPoint(top(1));
    settle();
    pulldown->handleTapped();
    // Asked before any settling: the panel counts as closed as soon as it is sent there, not when
    // it arrives.
    EXPECT_TRUE(panel->isFullyClosed());
    settle();
    EXPECT_NEAR(shift(), top(0), 1.5);

    // A tap on a closed panel nudges it down; its resting spring brings it back.
    pulldown->handleTapped();
    ASSERT_TRUE(pulldown->pushBehavior());
    // y grows downwards, so the largest minY is the lowest point of the bounce. The loop below
    // repeats what settle() does because the peak lies between start and rest and would be missed
    // by looking only at the end.
    double lowest = panel->frame().minY();
    for (int frame = 0; frame < 60 * 10 && pulldown->pulldownAnimator()->isRunning(); ++frame) {
        advance(plat::DynamicAnimator::timeStep);
        lowest = std::max(lowest, panel->frame().minY());
    }
    // The closed panel rests at a minY of -top(0); the nudge must carry it more than 10 points
    // below that to count as a bounce.
    EXPECT_GT(lowest, -top(0) + 10) << "it bounced";
    EXPECT_NEAR(shift(), top(0), 1.5) << "and came back";
    EXPECT_TRUE(panel->isFullyClosed());
}

TEST_F(NBMapOverlayOptionsViewTest, TouchesReachThePanelAndTheHandleStripElseTheMap)
{
    pulldown->setupSnapBehaviourForVerticalSnapPoint(top(1));
    settle();
    double bottom = panel->frame().maxY();
    auto handle = panel->grabbableAreaView();
    // The probes go down across the panel's edge: 5 points inside, 4 points outside but still on
    // the handle's strip, and 10 points outside, where the pull-down must answer with no view so
    // that the touch can go on to the map.
    EXPECT_EQ(pulldown->hitTest({ 160, bottom - 5 }), handle);
    EXPECT_EQ(pulldown->hitTest({ 160, bottom + 4 }), handle) << "the handle's strip reaches below the panel";
    EXPECT_EQ(pulldown->hitTest({ 160, bottom + 10 }), nullptr) << "the map below";
    // Stepping up over the handle's section plus 22 points lands in the frame slider's section,
    // near its left end, where the play button must win over the handle.
    EXPECT_EQ(pulldown->hitTest({ 30, bottom - NBMapOverlayOptionsView::HandleSectionHeight - 22 }), panel->overlayAnimationControlButton());
}

TEST_F(NBMapOverlayOptionsViewTest, APullDownMadeNarrowAndWidenedLaterKeepsItsPanelAcrossIt)
{
    // The tablet's map panel is set up at one width and laid out at the screen's: the panel spans
    // the new width, resting where it rested, and stays so once the springs have settled.
    double resting = shift();
    // Growing and then shrinking catches a position kept from an earlier width. At 1024 the
    // panel's centre belongs at 512; a spring still anchored at the old 160 would drag it
    // sideways, which shows only after settling.
    for (double width : { 1024.0, 768.0 }) {
        SCOPED_TRACE(width);
        pulldown->setFrame({ 0, 0, width, 568 });
        pulldown->layoutIfNeeded();
        settle();
        EXPECT_NEAR(panel->frame().minX(), 0, 0.5);
        EXPECT_NEAR(panel->frame().width(), width, 0.5);
        EXPECT_NEAR(shift(), resting, 1.5);
        // A flick still rests it at a section, across the whole width.
        pulldown->dragStep(plat::GestureRecognizer::State::Began, 100, 0);
        pulldown->dragStep(plat::GestureRecognizer::State::Ended, 100, 0);
        settle();
        EXPECT_NEAR(panel->frame().minX(), 0, 0.5);
    }
    // The legend keeps the width of its scales, its "Heavy" over their end, not at the far edge.
    panel->setMapOverlayType(NBMapOverlayTypeL2Radar);
    panel->layoutIfNeeded();
    auto key = panel->mapOverlayKeyView();
    // Without this the comparison below could pass as 0 against 0 for a legend that has no images.
    ASSERT_GT(key->intrinsicContentSize().width, 0);
    EXPECT_EQ(key->frame().width(), key->intrinsicContentSize().width);
}

TEST_F(NBMapOverlayOptionsViewTest, TheHandlesChevronBendsByDirectionAndAnimatesItsChange)
{
    auto handle = NBPulldownHandleView::create({ 0, 0, 40, 20 });
    EXPECT_EQ(handle->color(), plat::Color::white());
    EXPECT_EQ(handle->shapeLayer().strokeColor(), std::optional(plat::Color::white()));
    EXPECT_EQ(handle->shapeLayer().lineWidth(), 7);
    struct Case {
        long direction;
        double middleY, endY;
    };
    // In bounds of 40 by 20 the chevron spans 14.5 points either side of x = 20 and bends 2 points
    // about y = 10. Direction 1 lifts the middle to 8 and drops the ends to 12, and 2 does the
    // reverse. An unknown value such as 7 is drawn like 2.
    for (auto c : { Case { 0, 10, 10 }, Case { 1, 8, 12 }, Case { 2, 12, 8 }, Case { 7, 12, 8 } }) {
        SCOPED_TRACE(c.direction);
        plat::BezierPath expected;
        expected.moveTo({ 20 - 14.5, c.endY });
        expected.lineTo({ 20, c.middleY });
        expected.lineTo({ 20 + 14.5, c.endY });
        EXPECT_EQ(NBPulldownHandleView::pathForDirection(c.direction, handle->bounds()), expected);
    }
    handle->layoutIfNeeded();
    EXPECT_EQ(handle->shapeLayer().path(), NBPulldownHandleView::pathForDirection(0, handle->bounds()));
    EXPECT_FALSE(handle->shapeLayer().animation("path")) << "the first path is not animated";
    // Changing the direction only marks the next layout as animated; the path itself changes when
    // that layout runs.
    handle->setDirection(NBPulldownHandleView::Up);
    EXPECT_TRUE(handle->nextLayoutNeedsAnimation());
    handle->layoutIfNeeded();
    EXPECT_EQ(handle->shapeLayer().path(), NBPulldownHandleView::pathForDirection(1, handle->bounds()));
    auto* bend = dynamic_cast<const plat::BasicAnimation*>(handle->shapeLayer().animation("path"));
    ASSERT_TRUE(bend);
    EXPECT_DOUBLE_EQ(bend->duration, 0.25);
    // The layer already holds the new path, so the animation has to carry the old one as its
    // start, or there would be no visible bend.
    EXPECT_EQ(bend->fromValue, std::optional(plat::AnimatableValue(NBPulldownHandleView::pathForDirection(0, handle->bounds()))));
    // A later layout with no change of direction must use up the mark, or a mere resize would play
    // the bend again.
    handle->setNeedsLayout();
    handle->layoutIfNeeded();
    EXPECT_FALSE(handle->nextLayoutNeedsAnimation());
    // Colour reaches the layer at once, with no layout in between.
    handle->setColor(plat::Color::black());
    EXPECT_EQ(handle->shapeLayer().strokeColor(), std::optional(plat::Color::black()));
}

}
