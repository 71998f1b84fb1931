/*
 * Drives the stackable presenter through whole presentations and dismissals on the small main
 * screen, and compares notices, view hierarchy and looks with what is expected. What must happen
 * at once is checked before the clock moves; what belongs to the end of an animation is checked
 * after advance() or settle(). The table tests run their cases on one presenter, so a case has to
 * dismiss its overlay and let it leave before the next begins. The other tests cover stacked
 * overlays, manual clean-up, requests that are dropped, the alerts overlay, the scene's close
 * button and a flick.
 */
#include "AppShell/Presentation/NBStackablePresentationController.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "AppShell/Presentation/NBOverlayPanGestureMediator.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/TouchScript.h"
#include "UIToolkit/NBGradientView.h"
#include "tests/AppShell/Presentation/NBPresentationTestSupport.h"

#include <cmath>
#include <cstdio>

using namespace veldrin::test;
using Option = NBPresentationController::Option;

namespace {

/// A test overlay flicked away through its own pan mediator, which this presenter dismisses.
class NBFlickableTestOverlay final : public NBTestOverlay
    , public NBOverlayPanGestureMediatorDelegate {
public:
    using NBTestOverlay::NBTestOverlay;
    // The presenter is handed to an overlay when its entrance ends and taken back on dismissal, so
    // a flick finds one only in between.
    std::shared_ptr<NBPresentationController> presentationControllerForFlickToDismiss() override { return presentationController(); }
    // Filled in after construction, because the mediator is created with the overlay itself;
    // holding it here keeps it alive along with the overlay.
    std::shared_ptr<NBOverlayPanGestureMediator> mediator;
};

std::string number(double value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%g", std::round(value * 100) / 100);
    return text;
}

}

// The presenter over a small main screen: a page host carrying the bar, the screen that hosts
// overlays hiding the bar, the ad-and-branding view and the alert banner.
class NBStackablePresentationControllerTest : public NBPresenterTest {
protected:
    /// What the screen shows around the overlays once every fade has ended.
    std::string screenLooks() const
    {
        // Reads the views' own values, which jump to their target as soon as a fade starts. Before
        // settle() this string therefore tells where the screen is heading, not what is drawn.
        std::string looks = "bar " + number(bar->view()->alpha());
        looks += branding->isUserInteractionEnabled() ? ", ad " : ", ad (no taps) ";
        looks += number(branding->alpha());
        looks += bar->isLocationBarEnabled() ? ", enabled" : ", disabled";
        auto background = bar->navigationBar()->backgroundColor();
        // Judged by opacity alone: a background that is more than half opaque counts as white,
        // whatever its colour.
        if (background && background->alpha > 0.5)
            looks += ", white";
        return looks;
    }
    std::string hostOf(const NBPresentableViewController& overlay) const
    {
        auto parent = overlay.parentViewController();
        // "none" stands for no parent as well as for a parent that is neither of the two hosts.
        return parent == pages ? "pages" : parent == screen ? "screen" : "none";
    }
    std::string topStops() const
    {
        // Needs an overlay on screen, since back() has no meaning on an empty stack. A mask
        // without stops gives "none"; stops of 54 and 60 give "54-60".
        const auto& stops = presenter->gradientViewStack().back()->topStops();
        return stops ? number(stops->at(0)) + "-" + number(stops->at(1)) : "none";
    }
};

TEST_F(NBStackablePresentationControllerTest, PresentsIntoTheHostInAMaskUnderTheBarAndTakesItAway)
{
    auto a = overlay("A");
    // The completion writes into the same log as the notices, so its place among them is checked
    // too.
    presenter->overlayViewController(a, NBPresentationController::Fade, 0, [&] { log->push_back("completion A"); });
    // The first notice goes out within the call, while the stack is still empty; "did overlay" has
    // to wait for the end of the entrance.
    EXPECT_EQ(*log, (Log { "will overlay A (0)" }));
    ASSERT_EQ(presenter->presentedStack(), (std::vector<std::shared_ptr<NBPresentableViewController>> { a }));
    ASSERT_EQ(presenter->gradientViewStack().size(), 1u);
    auto mask = presenter->gradientViewStack().back();
    EXPECT_EQ(mask->superview(), pages->view());
    EXPECT_EQ(mask->frame(), plat::Rect(0, 0, Width, Height + 20)) << "20 points below the host's bottom";
    EXPECT_EQ(mask->bottomStops(), (std::vector<double> { 0, 0 }));
    EXPECT_EQ(a->view()->superview(), mask);
    EXPECT_EQ(a->parentViewController(), pages);
    // The last subview is the one in front, so taps and drawing reach the bar before the overlay.
    EXPECT_EQ(pages->view()->subviews().back(), holder->view()) << "the bar stays over the overlay";
    EXPECT_EQ(bar->rightButtonType(), NBLocationBarRightButtonType::Close);
    EXPECT_FALSE(a->presentationController()) << "the presenter is handed over when the entrance ends";

    settle();
    EXPECT_EQ(*log, (Log { "will overlay A (0)", "did overlay A (1)" }));
    EXPECT_EQ(a->presentationController(), presenter);
    EXPECT_EQ(a->view()->frame(), plat::Rect(0, 0, Width, Height + 20));
    // While an overlay is up the banner is both invisible and closed to touches; the two are put
    // back together at the end.
    EXPECT_EQ(alertBanner->alpha(), 0.0);
    EXPECT_FALSE(alertBanner->isUserInteractionEnabled());

    log->clear();
    presenter->dismissViewController();
    EXPECT_EQ(*log, (Log { "will dismiss A (1)", "will be dismissed A" }));
    // The stack lets go of the overlay at once, the view hierarchy only when the exit ends. In
    // between, a dismissed overlay still has its parent, its view and its mask.
    EXPECT_TRUE(presenter->presentedStack().empty());
    EXPECT_EQ(bar->rightButtonType(), NBLocationBarRightButtonType::Add);
    EXPECT_EQ(a->parentViewController(), pages) << "until its exit ends";
    settle();
    // The completion comes last, after the delegate has heard of the dismissal with the stack
    // already down to 0.
    EXPECT_EQ(*log, (Log { "will dismiss A (1)", "will be dismissed A", "did dismiss A (0)", "completion A" }));
    EXPECT_FALSE(a->parentViewController());
    EXPECT_FALSE(a->view()->superview());
    EXPECT_FALSE(mask->superview());
    EXPECT_TRUE(presenter->gradientViewStack().empty());
    EXPECT_FALSE(a->presentationController());
    EXPECT_EQ(alertBanner->alpha(), 1.0);
    EXPECT_TRUE(alertBanner->isUserInteractionEnabled());
}

TEST_F(NBStackablePresentationControllerTest, EachTypeHasItsEntranceAndExit)
{
    // What is drawn of the overlay: its frame's top, its opacity and its transform's translation.
    struct Drawn {
        double y;
        double alpha;
        double tx;
        double ty;
        double scale;
    };
    struct Case {
        int type;
        double duration;
        Drawn enterStart, enterHalf;
        Drawn exitHalf, exitEnd;
    };
    // 588, the full height of an overlay: a slide has to cover this much to leave the screen, and
    // is at 294 half-way.
    const double h = Height + 20;
    // Launched from (40, 100): the zoom moves by (40 - 160, 100 - 294) and leaves shrunk to a tenth.
    const Drawn rest { 0, 1, 0, 0, 1 };
    // Takes the expected end of the zoom from the toolkit's own helper, so the test need not
    // assume how scale and translation combine.
    const auto zoomedOut = nb_translationWithScale({ -120, -194 }, { 0.1, 0.1 });
    // Marks values that are not compared. expectDrawn() looks at `tx` alone to decide, so a NaN
    // there also skips `ty` and `scale`.
    const double any = NAN;
    // Type 0 has no animation, 1 enters from below and 2 from above, and both go back the way they
    // came. Types 3 and 7 fade, and 4 zooms from the launch point: its offset halves from (-120,
    // -194) to (-60, -97). The half-way shape of the zoom's exit is left open, its opacity is not.
    const Case cases[] = {
        { 0, 0, rest, rest, rest, rest },
        { 1, 0.5, { h, 1, 0, 0, 1 }, { h / 2, 1, 0, 0, 1 }, { h / 2, 1, 0, 0, 1 }, { h, 1, 0, 0, 1 } },
        { 2, 0.5, { -h, 1, 0, 0, 1 }, { -h / 2, 1, 0, 0, 1 }, { -h / 2, 1, 0, 0, 1 }, { -h, 1, 0, 0, 1 } },
        { 3, 0.5, { 0, 0, 0, 0, 1 }, { 0, 0.5, 0, 0, 1 }, { 0, 0.5, 0, 0, 1 }, { 0, 0, 0, 0, 1 } },
        { 4, 0.2, { 0, 1, -120, -194, 1 }, { 0, 1, -60, -97, 1 }, { 0, 1, any, any, any }, { 0, 1, zoomedOut.tx, zoomedOut.ty, 0.1 } },
        { 7, 0.5, { 0, 0, 0, 0, 1 }, { 0, 0.5, 0, 0, 1 }, { 0, 0.5, 0, 0, 1 }, { 0, 0, 0, 0, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        clearLogs();
        auto a = overlay("A");
        // Given before the presentation, because the zoom of type 4 takes its starting offset from
        // this point.
        a->setLaunchFromPoint({ 40, 100 });
        auto drawn = [&] {
            // The presentation layer holds what is drawn at this moment; the view's own values
            // already stand at the end of the animation.
            auto layer = a->view()->layer()->presentationLayer();
            auto t = layer->transform();
            // The frame's top without the transform: the position less half the height.
            return Drawn { layer->position().y - layer->bounds().height() / 2, layer->opacity(), t.tx, t.ty, t.a };
        };
        // Allows half a point in position and a hundredth in opacity and scale.
        auto expectDrawn = [&](const Drawn& expected, const char* when) {
            SCOPED_TRACE(when);
            Drawn d = drawn();
            EXPECT_NEAR(d.y, expected.y, 0.5);
            EXPECT_NEAR(d.alpha, expected.alpha, 0.01);
            if (!std::isnan(expected.tx)) {
                EXPECT_NEAR(d.tx, expected.tx, 0.5);
                EXPECT_NEAR(d.ty, expected.ty, 0.5);
                EXPECT_NEAR(d.scale, expected.scale, 0.01);
            }
        };

        presenter->overlayViewController(a, c.type);
        if (c.duration > 0) {
            // No time has passed since the call, so this is the very first state of the entrance.
            expectDrawn(c.enterStart, "entrance start");
            advance(c.duration / 2);
            expectDrawn(c.enterHalf, "entrance half-way");
            EXPECT_FALSE(a->presentationController());
            // Runs a hundredth of a second past the end, so the work tied to the end of the
            // entrance has been done: 0.25 + 0.26 = 0.51 s for a fade.
            advance(c.duration / 2 + 0.01);
        }
        EXPECT_EQ(a->presentationController(), presenter) << "the entrance ended";
        expectDrawn(rest, "at rest");

        presenter->dismissViewController();
        if (c.duration > 0) {
            advance(c.duration / 2);
            expectDrawn(c.exitHalf, "exit half-way");
            EXPECT_EQ(a->parentViewController(), pages);
            // Stops a thousandth short of the end: 0.25 + 0.249 = 0.499 s. The overlay already
            // looks as it will at the end but must still be in the hierarchy; the next step, to
            // 0.501 s, takes it out.
            advance(c.duration / 2 - 0.001);
            expectDrawn(c.exitEnd, "exit end");
            EXPECT_EQ(a->parentViewController(), pages);
            advance(0.002);
        }
        EXPECT_FALSE(a->parentViewController()) << "the exit ended";
        // Gives the animations around the overlay time to finish too, so they do not run into the
        // next type.
        settle();
    }
}

TEST_F(NBStackablePresentationControllerTest, EachOptionBitOnPresentation)
{
    struct Case {
        const char* name;
        unsigned options;
        std::optional<bool> opaque;
        bool listShowing;
        // `scene` and `list` in a case are the expected lines; outside it the same names are the
        // fixture's recorders, hence `scene->calls` against `c.scene`.
        Log scene;
        Log list;
        std::string host;
        std::string topStops;
        std::string looks;
        int screenshots;
    };
    // The options are sums of bits: 6 is 2 + 4, 20 is 4 + 16, 513 is 1 + 512. With 6 on a closed
    // list only the opening acts. With 20 on an open list it is closed without animation for the
    // picture, opened again, and then closed with animation for bit 4. An overlay without an
    // opinion on its opacity pauses the scene just as an opaque one does, and then no picture is
    // taken.
    const Case cases[] = {
        { "none, no opinion on opacity", 0, std::nullopt, false, { "blur 0", "pause" }, {}, "pages", "54-60", "bar 1, ad 1, enabled", 0 },
        { "hide the bar", 1, false, false, { "blur 0" }, {}, "screen", "0-0", "bar 0, ad 1, enabled", 0 },
        { "open the list", 2, false, false, { "blur 0" }, { "open animated" }, "pages", "54-60", "bar 1, ad 1, enabled", 0 },
        { "open the open list", 2, false, true, { "blur 0" }, {}, "pages", "54-60", "bar 1, ad 1, enabled", 0 },
        { "close the list", 4, false, true, { "blur 0" }, { "close animated" }, "pages", "54-60", "bar 1, ad 1, enabled", 0 },
        { "close the closed list", 4, false, false, { "blur 0" }, {}, "pages", "54-60", "bar 1, ad 1, enabled", 0 },
        { "open and close the closed list", 6, false, false, { "blur 0" }, { "open animated" }, "pages", "54-60", "bar 1, ad 1, enabled", 0 },
        { "stop the scene", 8, false, false, { "blur 0", "animations 0" }, {}, "pages", "54-60", "bar 1, ad 1, enabled", 0 },
        { "stop the scene, opaque", 8, true, false, { "blur 0", "pause" }, {}, "pages", "54-60", "bar 1, ad 1, enabled", 0 },
        { "stop the scene, no opinion", 8, std::nullopt, false, { "blur 0", "pause" }, {}, "pages", "54-60", "bar 1, ad 1, enabled", 0 },
        { "screenshot with the list closed for it", 20, false, true, { "blur 0", "add image" }, { "close", "open", "close animated" },
            "pages", "54-60", "bar 1, ad 1, enabled", 1 },
        { "screenshot, no opinion", 16, std::nullopt, false, { "blur 0", "pause" }, {}, "pages", "54-60", "bar 1, ad 1, enabled", 0 },
        { "blur", 32, false, false, { "blur 1" }, {}, "pages", "54-60", "bar 1, ad 1, enabled", 0 },
        { "hide the ad bar", 64, false, false, { "blur 0" }, {}, "pages", "54-60", "bar 1, ad (no taps) 0, enabled", 0 },
        { "disable the bar", 128, false, false, { "blur 0" }, {}, "pages", "54-60", "bar 1, ad 1, disabled", 0 },
        { "disable the bar, list open", 128, false, true, { "blur 0" }, { "close animated" }, "pages", "54-60", "bar 1, ad 1, disabled", 0 },
        { "white bar", 256, false, false, { "blur 0" }, {}, "pages", "54-60", "bar 1, ad 1, enabled, white", 0 },
        { "no top fade", 512, false, false, { "blur 0" }, {}, "pages", "0-0", "bar 1, ad 1, enabled", 0 },
        { "no top fade, bar hidden", 513, false, false, { "blur 0" }, {}, "screen", "0-0", "bar 0, ad 1, enabled", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written straight to the preferences, so the starting position leaves no toggle in the
        // list's log.
        NBUserPreferences::sharedUserPreferences()->setLocationListShowing(c.listShowing);
        clearLogs();
        auto a = overlay("A", c.opaque);
        presenter->overlayViewController(a, NBPresentationController::Fade, c.options);
        settle();
        EXPECT_EQ(scene->calls, c.scene);
        EXPECT_EQ(list->toggles, c.list);
        EXPECT_EQ(hostOf(*a), c.host);
        EXPECT_EQ(topStops(), c.topStops);
        EXPECT_EQ(screenLooks(), c.looks);
        EXPECT_EQ(a->screenshots, c.screenshots);
        // Looks for a sharp capture only; a blurred one would not count here. The notice and the
        // picture must go together, both or neither.
        bool captured = std::find(log->begin(), log->end(), "will capture sharp") != log->end();
        EXPECT_EQ(captured, c.screenshots > 0);

        // With nothing below it, this dismissal falls back to options 0 and undoes the looks of
        // the case. The list's state is not relied on, since the loop sets it anew.
        presenter->dismissViewController();
        settle();
        EXPECT_TRUE(presenter->presentedStack().empty());
    }
}

TEST_F(NBStackablePresentationControllerTest, EachOptionBitOnDismissal)
{
    // The overlay comes with the opposite of what the dismissal restores, so every bit must act.
    const unsigned lookBits = Option::HideLocationBar | Option::StopAnimations | Option::BlurScene | Option::HideAdBar
        | Option::DisableLocationBar | Option::WhiteLocationBar;
    struct Case {
        const char* name;
        unsigned options;
        std::optional<bool> opaque;
        bool listShowing;
        Log scene;
        Log list;
        std::string looks;
    };
    // Opacity decides how the scene comes back: "remove image" for a see-through overlay, "resume"
    // for one without an opinion. The image is removed although no screenshot was asked for on
    // presentation. 384 is 128 + 256, the disabled and the white bar together.
    const Case cases[] = {
        { "nothing", 0, false, false, { "blur 0", "remove image", "animations 1" }, {}, "bar 1, ad 1, enabled" },
        { "nothing, no opinion on opacity", 0, std::nullopt, false, { "blur 0", "resume", "animations 1" }, {}, "bar 1, ad 1, enabled" },
        { "bar hidden", 1, false, false, { "blur 0", "remove image", "animations 1" }, {}, "bar 0, ad 1, enabled" },
        { "list open", 2, false, false, { "blur 0", "remove image", "animations 1" }, { "open animated" }, "bar 1, ad 1, enabled" },
        { "list open, already open", 2, false, true, { "blur 0", "remove image", "animations 1" }, {}, "bar 1, ad 1, enabled" },
        { "list closed", 4, false, true, { "blur 0", "remove image", "animations 1" }, { "close animated" }, "bar 1, ad 1, enabled" },
        { "scene stopped", 8, false, false, { "blur 0", "remove image", "animations 0" }, {}, "bar 1, ad 1, enabled" },
        { "blurred", 32, false, false, { "blur 1", "remove image", "animations 1" }, {}, "bar 1, ad 1, enabled" },
        { "ad bar hidden", 64, false, false, { "blur 0", "remove image", "animations 1" }, {}, "bar 1, ad (no taps) 0, enabled" },
        { "bar disabled, list open", 128, false, true, { "blur 0", "remove image", "animations 1" }, { "close animated" },
            "bar 1, ad 1, disabled" },
        { "bar disabled and white", 384, false, false, { "blur 0", "remove image", "animations 1" }, {}, "bar 1, ad 1, disabled, white" },
        { "bits above the tenth mean nothing", 1u << 10 | 1u << 15, false, false, { "blur 0", "remove image", "animations 1" }, {},
            "bar 1, ad 1, enabled" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a closed list, so that presenting has no open list to close.
        NBUserPreferences::sharedUserPreferences()->setLocationListShowing(false);
        auto a = overlay("A", c.opaque);
        // The overlay brings the look bits that the case does not ask for. For "bar hidden" it
        // leaves out the bar's bit, so the bar is visible until the dismissal hides it; for
        // options 0 it brings the whole set, and the dismissal has to undo it.
        presenter->overlayViewController(a, NBPresentationController::Fade, lookBits & ~c.options);
        settle();
        // Set only after the entrance: presenting with the bar disabled closes an open list, which
        // would lose the position this case needs.
        NBUserPreferences::sharedUserPreferences()->setLocationListShowing(c.listShowing);
        // Drops the lines of the presentation, so what is compared below comes from the dismissal
        // alone.
        clearLogs();
        presenter->dismissViewControllerWithOptions(c.options);
        settle();
        EXPECT_EQ(scene->calls, c.scene);
        EXPECT_EQ(list->toggles, c.list);
        EXPECT_EQ(screenLooks(), c.looks);
        EXPECT_FALSE(a->parentViewController());
    }
}

TEST_F(NBStackablePresentationControllerTest, ADismissalRestoresTheOptionsOfTheOverlayBelow)
{
    auto a = overlay("A");
    auto b = overlay("B");
    presenter->overlayViewController(a, NBPresentationController::FromTop, 8);
    settle();
    // 77 is 1 + 4 + 8 + 64: hide the bar, close the list, stop the scene, hide the ad bar. The
    // list is closed already, so bit 4 has nothing to do.
    presenter->overlayViewController(b, NBPresentationController::Fade, 77);
    settle();
    EXPECT_EQ(a->view()->alpha(), 0.0) << "the overlay below fades out";
    EXPECT_EQ(screenLooks(), "bar 0, ad (no taps) 0, enabled");
    EXPECT_EQ(hostOf(*b), "screen");
    // The stack keeps the options of each overlay beside it, bottom first; the dismissal of B
    // reads the 8 from here.
    EXPECT_EQ(presenter->presentedStackOptions(), (std::vector<unsigned> { 8, 77 }));

    clearLogs();
    presenter->dismissViewController();
    settle();
    EXPECT_EQ(screenLooks(), "bar 1, ad 1, enabled") << "options 8: the bar and the ad bar back";
    // Bit 8 belongs to A as well, so the animations are switched off once more instead of on.
    EXPECT_EQ(scene->calls, (Log { "blur 0", "remove image", "animations 0" })) << "the scene stays stopped for A";
    EXPECT_EQ(a->view()->alpha(), 1.0) << "A fades back in";
    EXPECT_EQ(alertBanner->alpha(), 0.0) << "the banner waits for the last overlay";
    EXPECT_EQ(bar->rightButtonType(), NBLocationBarRightButtonType::Close);
    EXPECT_EQ(presenter->presentedStackOptions(), (std::vector<unsigned> { 8 }));

    clearLogs();
    presenter->dismissViewController();
    settle();
    EXPECT_EQ(scene->calls, (Log { "blur 0", "remove image", "animations 1" })) << "options 0 when the last one goes";
    EXPECT_EQ(alertBanner->alpha(), 1.0);
    EXPECT_EQ(bar->rightButtonType(), NBLocationBarRightButtonType::Add);
    EXPECT_TRUE(presenter->presentedStackOptions().empty());

    // Two overlays with equal options: the one below keeps the ad bar hidden.
    presenter->overlayViewController(a, NBPresentationController::Fade, 64);
    settle();
    presenter->overlayViewController(b, NBPresentationController::Fade, 64);
    EXPECT_EQ(branding->alpha(), 0.0) << "the second presentation starts the ad bar's fade again from 1";
    // Two values of one fade: the view already stands at its target 0 while the layer is still
    // drawn at 1.
    EXPECT_NEAR(branding->layer()->presentationLayer()->opacity(), 1.0, 0.01);
    settle();
    // Dismissing B applies A's 64, the same options as its own, so the ad bar must stay hidden;
    // only A's dismissal brings it back.
    presenter->dismissViewController();
    settle();
    EXPECT_EQ(screenLooks(), "bar 1, ad (no taps) 0, enabled");
    presenter->dismissViewController();
    settle();
    EXPECT_EQ(screenLooks(), "bar 1, ad 1, enabled");
}

TEST_F(NBStackablePresentationControllerTest, EachOverlaysCompletionRunsOnceAfterItsOwnDismissal)
{
    auto a = overlay("A");
    auto b = overlay("B");
    auto c = overlay("C");
    int doneA = 0, doneC = 0;
    presenter->overlayViewController(a, NBPresentationController::FromTop, 8, [&] { ++doneA; });
    settle();
    // B comes without a handler, C with one: neither takes A's.
    presenter->overlayViewController(b, NBPresentationController::Fade, 8);
    settle();
    presenter->overlayViewController(c, NBPresentationController::Fade, 8, [&] { ++doneC; });
    settle();
    // Takes away C, the top overlay, so C's handler runs and A's has to keep waiting.
    presenter->dismissViewController();
    settle();
    EXPECT_EQ(doneC, 1);
    EXPECT_EQ(doneA, 0);
    presenter->dismissViewController();
    settle();
    EXPECT_EQ(doneA, 0) << "B's dismissal is not A's";
    presenter->dismissViewController();
    settle();
    // One dismissal more than there are overlays: it finds an empty stack and must neither run a
    // handler again nor add a line to the log.
    presenter->dismissViewController();
    settle();
    EXPECT_EQ(doneA, 1);
    EXPECT_EQ(doneC, 1);
    // Overlays leave in the reverse order of their coming. The number in "will dismiss" still
    // counts the overlay that goes, the one in "did dismiss" no longer does.
    const Log expected { "will overlay A (0)", "did overlay A (1)", "will overlay B (1)", "did overlay B (2)", "will overlay C (2)",
        "did overlay C (3)", "will dismiss C (3)", "will be dismissed C", "did dismiss C (2)", "will dismiss B (2)",
        "will be dismissed B", "did dismiss B (1)", "will dismiss A (1)", "will be dismissed A", "did dismiss A (0)" };
    EXPECT_EQ(*log, expected);
}

TEST_F(NBStackablePresentationControllerTest, NothingPresentedMeansADismissalChangesNothing)
{
    // A value that neither showing nor hiding the bar would produce, so any touch by the presenter
    // would be noticed.
    bar->view()->setAlpha(0.4);
    presenter->dismissViewController();
    // Options given outright do not count either when there is nothing to dismiss.
    presenter->dismissViewControllerWithOptions(Option::HideLocationBar);
    presenter->dismissViewControllerWithManualCleanup();
    settle();
    EXPECT_TRUE(log->empty());
    EXPECT_TRUE(scene->calls.empty());
    EXPECT_EQ(bar->view()->alpha(), 0.4);
    // A flag left standing here would turn the next ordinary dismissal into a manual one.
    EXPECT_FALSE(presenter->isManualCleanup());

    // And a presentation after that works as ever.
    auto a = overlay("A");
    presenter->overlayViewController(a, NBPresentationController::None);
    // Checked without moving the clock: this type has no entrance animation, so the presenter is
    // handed over within the call.
    EXPECT_EQ(a->presentationController(), presenter);
    EXPECT_EQ(presenter->presentationType(), 0);
}

TEST_F(NBStackablePresentationControllerTest, OptionsKeepOnlyTheirTenBits)
{
    auto a = overlay("A");
    // Bits 10 and 31 lie above the ten that count, 1 to 512, so just the 8 is kept.
    presenter->overlayViewController(a, NBPresentationController::Fade, 8 | 1u << 10 | 1u << 31);
    EXPECT_EQ(presenter->presentedStackOptions(), (std::vector<unsigned> { 8 }));
    EXPECT_EQ(hostOf(*a), "pages");
}

TEST_F(NBStackablePresentationControllerTest, AManualCleanupLeavesTheOverlayToTheCaller)
{
    auto a = overlay("A");
    auto b = overlay("B");
    int doneB = 0;
    presenter->overlayViewController(a, NBPresentationController::FromTop, 8);
    settle();
    presenter->overlayViewController(b, NBPresentationController::FromTop, 8, [&] { ++doneB; });
    settle();
    log->clear();

    presenter->dismissViewControllerWithManualCleanup();
    // Its bookkeeping is done at once; the flung view stays where the caller has it.
    EXPECT_EQ(*log, (Log { "will dismiss B (2)", "will be dismissed B", "did dismiss B (1)" }));
    // The handler runs within the call, without waiting for the view to be gone, so it must not
    // expect that the overlay has left its host.
    EXPECT_EQ(doneB, 1);
    EXPECT_EQ(presenter->presentedStack().size(), 1u);
    EXPECT_EQ(b->parentViewController(), pages);
    EXPECT_TRUE(b->view()->superview());
    // The mode holds for this one dismissal and is switched off again before the call returns.
    EXPECT_FALSE(presenter->isManualCleanup());
    EXPECT_FALSE(b->presentationController());
    // Plays the part of a caller whose fling has carried the view off the top. The frame must
    // survive the fade-in of the overlay below.
    b->view()->setFrame({ 0, -300, Width, Height + 20 });
    settle();
    EXPECT_EQ(b->view()->frame().y(), -300) << "nothing moves the flung view back";
    EXPECT_EQ(a->view()->alpha(), 1.0) << "the overlay below fades in";
    EXPECT_EQ(b->parentViewController(), pages) << "the caller removes it";
    EXPECT_EQ(doneB, 1);

    // The presentation type stays 0: the remaining overlay goes without an exit animation.
    log->clear();
    presenter->dismissViewController();
    // No settle() before this check: with type 0 the notices, the clean-up and the removal are
    // done within the call, although A came in with an animated type.
    EXPECT_EQ(*log, (Log { "will dismiss A (1)", "will be dismissed A", "did dismiss A (0)" }));
    EXPECT_FALSE(a->parentViewController());
}

TEST_F(NBStackablePresentationControllerTest, WithoutAHostNothingIsPresented)
{
    delegate->host = nullptr;
    auto a = overlay("A");
    presenter->overlayViewController(a, NBPresentationController::Fade, 8);
    settle();
    EXPECT_TRUE(presenter->presentedStack().empty());
    // The host has to be asked for before the scene or the bar is touched, or a refused request
    // would leave the screen changed.
    EXPECT_TRUE(scene->calls.empty()) << "the screen is left as it was";
    EXPECT_FALSE(a->parentViewController());
    EXPECT_EQ(bar->rightButtonType(), NBLocationBarRightButtonType::Add);
}

TEST_F(NBStackablePresentationControllerTest, AlertsOverlayComesFromThePagerFactoryInTheTopOverlaysColour)
{
    struct Factory : NBGenericPagingViewControllerFactory {
        std::shared_ptr<Log> log;
        std::shared_ptr<NBPresentableViewController> genericPagingViewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& l) override
        {
            // Puts the location's description into the overlay's name, so the test can see that
            // the right location came through.
            auto alerts = std::make_shared<NBTestOverlay>("alerts " + (l ? l->description() : "none"), false, log);
            return alerts;
        }
    };
    auto location = makeUserLocation("1000", "City 0");
    // Without the alerts pager the request is dropped.
    presenter->presentAlertsOverlay(location, 2, 8);
    // The stack can only be empty if the request was dropped: an overlay without animation or with
    // one joins the stack within the call.
    EXPECT_TRUE(presenter->presentedStack().empty());

    auto factory = std::make_shared<Factory>();
    // Needed before the factory is used, since the overlays it makes write through this pointer.
    factory->log = log;
    presenter->setAlertsPagingViewControllerFactory(factory);
    auto a = overlay("A");
    presenter->overlayViewController(a, NBPresentationController::Fade, 0);
    // A colour of the test's own, set on the top overlay before the alerts are asked for, so that
    // a match below can only come from there.
    a->view()->setBackgroundColor(plat::Color::fromRGB(0.5, 0.1, 0.1));
    settle();
    log->clear();
    presenter->presentAlertsOverlay(location, NBAlertsOverlayPresenting::PresentationTypeFromBottom, NBAlertsOverlayPresenting::OptionStopAnimations);
    ASSERT_EQ(presenter->presentedStack().size(), 2u);
    auto alerts = presenter->presentedStack().back();
    EXPECT_EQ(std::dynamic_pointer_cast<NBTestOverlay>(alerts)->name, "alerts City 0");
    EXPECT_EQ(alerts->view()->backgroundColor(), a->view()->backgroundColor());
    EXPECT_EQ(presenter->presentedStackOptions().back(), 8u);
    // Number 2 is the type whose entrance starts above the screen, at -588, in the table of
    // entrances.
    EXPECT_EQ(presenter->presentationType(), 2);
}

TEST_F(NBStackablePresentationControllerTest, TheEasterEggsCloseButtonSitsOnTheSceneUntilClosed)
{
    // Puts the scene at the very back first, so that being in front afterwards is the presenter's
    // doing.
    screen->view()->insertSubview(scene->view(), 0);
    int closed = 0;
    presenter->bringAnimationViewToFront([&] { ++closed; });
    EXPECT_EQ(screen->view()->subviews().back(), scene->view());
    EXPECT_EQ(scene->calls, (Log { "resume" }));
    auto button = std::dynamic_pointer_cast<plat::Button>(scene->view()->viewWithTag(NBStackablePresentationController::CloseButtonTag));
    ASSERT_TRUE(button);
    // 270 + 44 = 314, which leaves 6 points to the right edge of the 320-point window.
    EXPECT_EQ(button->frame(), plat::Rect(270, 11, 44, 44));
    EXPECT_TRUE(isImageNamed(button->imageForState(plat::ControlStateNormal), "close_icon"));
    settle();
    // The middle of the button: 270 + 22 and 11 + 22.
    plat::TouchScript::tap(window, { 292, 33 });
    advance(0.2);
    EXPECT_EQ(closed, 1);

    // The handler given above only counts, so the test itself asks for the closing, as the
    // handler's owner would.
    presenter->closeEasterEgg();
    EXPECT_FALSE(scene->view()->viewWithTag(NBStackablePresentationController::CloseButtonTag));
    // In the middle of the fade: the button has gone at once, but the scene may move back only
    // when the fade has ended.
    advance(0.25);
    EXPECT_EQ(screen->view()->subviews().back(), scene->view()) << "in front while it fades";
    advance(0.3);
    EXPECT_EQ(screen->view()->subviews().front(), scene->view());
    // The opacity is put back after the fade, or the scene would stay invisible behind the other
    // views.
    EXPECT_EQ(scene->view()->alpha(), 1.0);
}

TEST_F(NBStackablePresentationControllerTest, AnOverlayPresentedAgainWhileItLeavesStaysOnScreen)
{
    auto a = overlay("A");
    int done = 0;
    presenter->overlayViewController(a, NBPresentationController::Fade, 8, [&] { ++done; });
    settle();
    presenter->dismissViewController();
    // Half of the 0.5 s fade, so the exit of the first presentation is still running when the
    // second begins.
    advance(0.25);
    presenter->overlayViewController(a, NBPresentationController::Fade, 8);
    settle();
    // The second presentation has no handler, so this one run belongs to the first; interrupting
    // its exit must neither lose it nor run it twice.
    EXPECT_EQ(done, 1) << "the first presentation has ended";
    EXPECT_EQ(presenter->presentedStack().size(), 1u);
    EXPECT_EQ(a->parentViewController(), pages);
    // The mask of the first presentation has gone, and the overlay's view sits in the new one. The
    // end of the old exit must not take that view away.
    ASSERT_EQ(presenter->gradientViewStack().size(), 1u);
    EXPECT_EQ(a->view()->superview(), presenter->gradientViewStack().front());
    EXPECT_EQ(a->presentationController(), presenter);
    EXPECT_EQ(a->view()->alpha(), 1.0);
}

// Two stacked overlays: the top one, flicked up, flies out through its mediator and the manual
// clean-up; the one below, faded out while covered, fades back in place and stays presented.
TEST_F(NBStackablePresentationControllerTest, AFlickedTopOverlayFliesOutAndTheOneBelowFadesBack)
{
    auto a = overlay("A");
    auto b = std::make_shared<NBFlickableTestOverlay>("B", false, log);
    presenter->overlayViewController(a, NBPresentationController::FromTop, 8);
    settle();
    presenter->overlayViewController(b, NBPresentationController::FromTop, 8);
    settle();
    // The overlay is both arguments here. The mediator is made after the entrance has settled,
    // when the overlay already knows its presenter.
    b->mediator = NBOverlayPanGestureMediator::create(b, b, {});
    ASSERT_EQ(a->view()->alpha(), 0.0) << "covered by B";
    log->clear();

    // 60 pt up in three frames (1200 pt/s), let go at once.
    plat::Point at { 160, 300 };
    window->touchDown(at);
    for (int i = 0; i < 3; ++i) {
        // Time passes before each move, because speed comes from distance over time: three steps
        // of 20 points in 1/60 s each.
        advance(1.0 / 60);
        at.y -= 20;
        window->touchMove(at);
    }
    // No time passes between the last move and the release, so the finger still has its speed when
    // it lifts.
    window->touchUp(at);
    // The presenter's part is finished at the release: B is off the stack and reported as gone
    // while its view is still on its way out.
    EXPECT_EQ(*log, (Log { "will dismiss B (2)", "will be dismissed B", "did dismiss B (1)" }));
    EXPECT_EQ(presenter->presentedStack(), (std::vector<std::shared_ptr<NBPresentableViewController>> { a }));
    EXPECT_TRUE(b->view()->window()) << "still flying";

    advance(NBOverlayPanGestureMediator::FlyOutDuration + 0.05);
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_FALSE(b->parentViewController());
    // The lower edge has reached the top of the screen, so B has left completely; the mediator,
    // not the presenter, then removed it.
    EXPECT_DOUBLE_EQ(b->view()->frame().maxY(), 0) << "flown out of the top";
    settle();
    EXPECT_DOUBLE_EQ(a->view()->alpha(), 1);
    EXPECT_DOUBLE_EQ(a->view()->frame().y(), 0);
    EXPECT_EQ(a->parentViewController(), pages);
    // A was never dismissed: it keeps its host and its presenter, and could be flicked or
    // dismissed next.
    EXPECT_EQ(a->presentationController(), presenter);
}
