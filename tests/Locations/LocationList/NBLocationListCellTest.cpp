/*
 * Drives one location tile through its contents, delete button, edit face, highlight and
 * throw-away swipe. The fixture gives each test a new tile in a window with a recording delegate.
 * Tests set properties or script touches in window coordinates, move time on with advance() and
 * then read the views. Delays are tested by looking shortly before and after the moment they
 * should end.
 */
#include "Locations/LocationList/NBLocationListCell.h"
#include "Locations/LocationList/NBLocationListViewController.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBImageDropShadowButton.h"
#include "UIToolkit/NBTintedLabel.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TextContrast.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Plays the list's part: canDelete is the answer the tile gets when it asks whether it may go, and
// deletes counts what it reports.
struct RecordingCellDelegate : NBLocationListCellDelegate {
    int deletes { 0 };
    bool canDelete { true };
    void didSelectDeleteOnLocationListCell(NBLocationListCell&) override { ++deletes; }
    bool locationListCellCanBeDeleted(NBLocationListCell&) override { return canDelete; }
};

/// One tile from the nib, alone in a 320 × 568 window at (100, 200).
class NBLocationListCellTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
        cell = NBLocationListCell::create({ 100, 200, 100, 140 });
        cell->setDelegate(delegate);
        window->addSubview(cell);
        window->layoutIfNeeded();
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<NBLocationListCell> cell;
    std::shared_ptr<RecordingCellDelegate> delegate = std::make_shared<RecordingCellDelegate>();
};

TEST_F(NBLocationListCellTest, ShowsWhatItIsGivenWithBlanksForWhatIsMissing)
{
    struct Case {
        std::optional<std::string> name;
        std::optional<double> temperature;
        std::string shownName;
        std::string shownTemperature;
    };
    // Temperatures are rounded to whole degrees: 21.6 gives 22 and -3.5 gives -4. -0.4 has to show
    // as 0 without a minus sign. Missing values show as one space, not as an empty text.
    const Case cases[] = {
        { "Zürich", 21.6, "Zürich", "22°" },
        { "", std::nullopt, " ", " " },
        { std::nullopt, -0.4, " ", "0°" },
        { "Oslo", -3.5, "Oslo", "-4°" },
    };
    // One tile takes the cases in turn, so a blank also has to replace the text left by the case
    // before.
    for (auto& c : cases) {
        cell->setLocationName(c.name);
        cell->setTemperature(c.temperature);
        EXPECT_EQ(cell->locationName(), c.shownName);
        EXPECT_EQ(cell->temperatureLabel()->text(), c.shownTemperature) << c.shownName;
    }

    // Markers: hidden unless set; the texts are the localized abbreviations.
    EXPECT_TRUE(cell->alertIconButton()->isHidden());
    EXPECT_TRUE(cell->favoriteLocationLabel()->isHidden());
    EXPECT_TRUE(cell->currentLocationLabel()->isHidden());
    EXPECT_TRUE(cell->gpsIconImageView()->isHidden());
    cell->setHasAlert(true);
    cell->setFavorite(true);
    cell->setCurrentGeoLocation(true);
    EXPECT_FALSE(cell->alertIconButton()->isHidden());
    EXPECT_EQ(cell->favoriteLocationLabel()->text(), "Favorite");
    EXPECT_EQ(cell->currentLocationLabel()->text(), "Current");
    EXPECT_FALSE(cell->gpsIconImageView()->isHidden());
    EXPECT_EQ(cell->moveLabel()->text(), "Move");
    EXPECT_EQ(cell->temperatureLabel()->useShadow(), false);

    // The icon in its own colours; code 0 has no icon.
    cell->setWeatherIcon(7);
    auto icon = cell->weatherIconButton()->imageForState(ControlStateNormal);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->renderingMode(), ImageRenderingMode::AlwaysOriginal);
    cell->setWeatherIcon(0);
    EXPECT_FALSE(cell->weatherIconButton()->imageForState(ControlStateNormal));

    // The weather text, the tile's smallest and thinnest, reads as text should (4.5:1) on the
    // list's pale strip over the night and the day sky and grey cloud.
    cell->setWeatherText("Partly cloudy");
    for (Color sky : { NBColor::nightSkyColor(), NBColor::daySkyColor(), Color::fromWhite(0.45) }) {
        SCOPED_TRACE(::testing::Message() << "sky " << sky.red << " " << sky.green << " " << sky.blue);
        auto host = View::create({ 0, 0, 100, 140 });
        host->setBackgroundColor(sky);
        auto strip = View::create(host->bounds());
        strip->setBackgroundColor(NBLocationListViewController::StripColor);
        host->addSubview(strip);
        cell->setFrame(host->bounds());
        strip->addSubview(cell);
        auto picture = LayerRenderer({ 100, 140 }, 2).render(*host->layer());
        ASSERT_TRUE(picture);
        const auto& label = cell->weatherTextLabel();
        // The picture is drawn from the host's layer, so the label's rectangle is converted to the
        // host's coordinates first.
        EXPECT_GE(veldrin::test::textContrast(*picture, label->convertRectTo(label->bounds(), host.get()), NBColor::appTintColor()), 4.5);
        // Takes the tile off this pass's host before the next one is made. The tile is not put
        // back in the window, so checks that need touches could not follow here.
        cell->removeFromSuperview();
    }
}

TEST_F(NBLocationListCellTest, TheDeleteButtonWorksOnlyWhileDeleteIsEnabled)
{
    auto button = cell->deleteButton();
    EXPECT_EQ(button->frame(), Rect(0, 20, 44, 44));
    // The insets leave 26 × 36 points of the 44 × 44 button for the 18-point image, so the touch
    // area is much larger than the disc.
    EXPECT_EQ(button->contentEdgeInsets(), (EdgeInsets { .top = 0, .left = 0, .bottom = 8, .right = 18 }));
    EXPECT_EQ(button->accessibilityLabel(), "Delete Location");
    EXPECT_TRUE(button->isExclusiveTouch());
    auto image = button->imageForState(ControlStateNormal);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size { 18, 18 }));
    // A tint-coloured disc with a white cross through its middle.
    Color edge = image->colorAt({ 9, 2 });
    EXPECT_NEAR(edge.blue, cell->tintColor().blue, 0.05);
    Color middle = image->colorAt({ 9, 9 });
    // If the smallest channel is above 0.8, all three are, which means nearly white.
    EXPECT_GT(std::min({ middle.red, middle.green, middle.blue }), 0.8);
    // The image's corner is about 12 points from its centre, outside a disc whose radius is at
    // most 9.
    EXPECT_EQ(image->colorAt({ 0.5, 0.5 }).alpha, 0);

    cell->setEditingEnabled(true);
    // Written as tile origin plus offset: (10, 30) in the tile lies inside the button, which spans
    // 0 to 44 across and 20 to 64 down.
    TouchScript::tap(window, { 100 + 10, 200 + 30 });
    advance(0.1);
    EXPECT_EQ(delegate->deletes, 1);

    cell->setDeleteEnabled(false);
    EXPECT_FALSE(button->imageForState(ControlStateNormal));
    EXPECT_FALSE(button->isEnabled());
    TouchScript::tap(window, { 100 + 10, 200 + 30 });
    advance(0.1);
    EXPECT_EQ(delegate->deletes, 1);
}

TEST_F(NBLocationListCellTest, TheEditFaceCrossFadesOnlyOnAChange)
{
    EXPECT_FALSE(cell->locationContainerView()->isHidden());
    EXPECT_TRUE(cell->editingContainerView()->isHidden());

    // The faces fade one after the other. At 0.1 s the location face is below half opacity and the
    // edit face still hidden; at 0.25 s the edit face shows but is not yet opaque; by 0.35 s the
    // change is complete.
    cell->setEditingEnabled(true, true);
    advance(0.1);
    // The presentation layer holds the opacity on screen during the animation, while the view's
    // own alpha does not show its progress.
    EXPECT_LT(cell->locationContainerView()->layer()->presentationLayer()->opacity(), 0.5);
    EXPECT_TRUE(cell->editingContainerView()->isHidden());
    advance(0.15);
    EXPECT_FALSE(cell->editingContainerView()->isHidden());
    EXPECT_LT(cell->editingContainerView()->layer()->presentationLayer()->opacity(), 1);
    advance(0.1);
    EXPECT_TRUE(cell->locationContainerView()->isHidden());
    // The face that faded out gets its alpha back while hidden, so unhiding it later is enough to
    // show it.
    EXPECT_EQ(cell->locationContainerView()->alpha(), 1);
    EXPECT_EQ(cell->editingContainerView()->alpha(), 1);

    // The same value again applies the final state at once, animated or not.
    cell->editingContainerView()->setHidden(true);
    // Editing is already on, so this is no change. The face hidden by hand just before proves that
    // the state is applied again and not skipped.
    cell->setEditingEnabled(true, true);
    EXPECT_FALSE(cell->editingContainerView()->isHidden());
    EXPECT_FALSE(cell->editingContainerView()->layer()->hasAnimations());
}

TEST_F(NBLocationListCellTest, ASelectionShowsTheHighlightForAQuarterSecond)
{
    const Color white50 = Color::fromWhite(1, 0.5);
    cell->setHighlighted(true);
    EXPECT_EQ(cell->backgroundColor(), white50);
    cell->setHighlighted(false);
    EXPECT_FALSE(cell->backgroundColor());

    cell->setSelected(true);
    EXPECT_EQ(cell->backgroundColor(), white50);
    advance(0.2);
    EXPECT_EQ(cell->backgroundColor(), white50);
    // A new highlight cancels the pending hide.
    cell->setHighlightedStateShowing(true, false);
    // Now 0.4 s after the selection, past the 0.25 s when its own hide was due; the highlight is
    // still there only because that hide was cancelled.
    advance(0.2);
    EXPECT_EQ(cell->backgroundColor(), white50);
    // Clears the highlight by hand, so that the check below cannot meet a colour left from this
    // part.
    cell->hideHighlightedState();

    // Not on the edit face.
    cell->setEditingEnabled(true);
    cell->setSelected(true);
    EXPECT_FALSE(cell->backgroundColor());
}

TEST_F(NBLocationListCellTest, ASwipeUpThrowsTheTileAwayOrSnapsBack)
{
    // Portrait: up is towards smaller y. The tile is 140 points tall.
    struct Case {
        const char* name;
        Point to;
        TimeInterval duration;
        bool canDelete;
        // Whether the swipe starts at all. When it is false, the loop reads neither deletes nor
        // flight.
        bool begins;
        bool deletes;
        TimeInterval flight; // from release to the delete, or the way back
    };
    // Each drag starts at (150, 270), and its speed is distance over duration: 20 points in 0.05 s
    // are 400 pt/s, 16 points in 0.2 s are 80 pt/s. The refused case moves 40 points in 0.05 s,
    // faster than the one that deletes, so only the delegate's answer can stop it.
    const Case cases[] = {
        { "fast: 20 points at 400 pt/s fly the other 120 in 0.3 s", { 150, 250 }, 0.05, true, true, true, 120.0 / 400 },
        { "slow: 80 pt/s snaps back in 0.3 s", { 150, 254 }, 0.2, true, true, false, 0.3 },
        { "the list refuses", { 150, 230 }, 0.05, false, false, false, 0 },
        { "mostly sideways leaves the strip to scroll", { 190, 260 }, 0.05, true, false, false, 0 },
        { "downwards never begins", { 150, 300 }, 0.05, true, false, false, 0 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->deletes = 0;
        delegate->canDelete = c.canDelete;
        // Undoes the case before. The first one leaves the content hidden, and the second could
        // not start from that.
        cell->prepareForReuse();
        TouchScript::drag(window, { 150, 270 }, c.to, c.duration);
        advance(c.duration);
        // During the swipe a snapshot moves in place of the real content, which is hidden. The
        // local pointer keeps the snapshot readable after the flight.
        auto snapshot = cell->contentSnapshotView();
        EXPECT_EQ(bool(snapshot), c.begins);
        EXPECT_EQ(cell->contentContainerView()->isHidden(), c.begins);
        if (!c.begins) {
            advance(1);
            EXPECT_EQ(delegate->deletes, 0);
            continue;
        }
        // Looks 0.03 s before the end of the flight and 0.03 s after it. For 0.3 s that is 0.27 s
        // and 0.33 s from the release, so a delete reported at the release would fail here.
        advance(c.flight - 0.03);
        EXPECT_EQ(delegate->deletes, 0);
        advance(0.06);
        if (c.deletes) {
            EXPECT_EQ(delegate->deletes, 1);
            // The tile's full height above its start: 20 points dragged and 120 flown.
            EXPECT_EQ(snapshot->frame().y(), -140);
            // Thrown away, the tile stays hidden until it is reused.
            EXPECT_TRUE(cell->contentContainerView()->isHidden());
        } else {
            EXPECT_FALSE(cell->contentSnapshotView());
            EXPECT_FALSE(cell->contentContainerView()->isHidden());
        }
    }
    cell->prepareForReuse();
    EXPECT_FALSE(cell->contentSnapshotView());
    EXPECT_FALSE(cell->contentContainerView()->isHidden());
}

}
