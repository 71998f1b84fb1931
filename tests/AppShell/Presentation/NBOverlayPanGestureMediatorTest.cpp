/*
 * Exercises the pan with which a finger pushes an overlay up and away or pulls it down to refresh.
 * Two static rules, when a release dismisses and how fast the fly-out spring starts, are checked
 * as plain tables. The touch tests send moves through the window, step the clock between them and
 * then read the overlay's frame and alpha, the presenter's stack and the card's request count. The
 * last test makes no touches and asks the mediator directly which recognisers may run beside its
 * own.
 */
#include "AppShell/Presentation/NBOverlayPanGestureMediator.h"

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewFlowLayout.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/TableView.h"
#include "tests/AppShell/Refresh/NBRefreshUserInterfaceTestSupport.h"

#include <cmath>

using namespace veldrin::test;
using Mediator = NBOverlayPanGestureMediator;

namespace {

/// An overlay that names the test presenter for its flick.
class FlickableOverlay final : public NBPresentableViewController
    , public NBOverlayPanGestureMediatorDelegate {
public:
    // Answers null once the presenter is gone, since the pointer is weak.
    std::shared_ptr<NBPresentationController> presentationControllerForFlickToDismiss() override { return presenter.lock(); }
    std::weak_ptr<NBPresentationController> presenter;
};

// Adds nothing to plat::ScrollView. Its dynamic type alone differs, which is what the
// simultaneous-recognition test needs to show that a subclass is turned down.
class AScrollViewOfItsOwnKind final : public plat::ScrollView { };

/// A 320 × 568 overlay presented over the refresh user interface, with its mediator.
class NBOverlayPanGestureMediatorTest : public NBRefreshUserInterfaceTest {
protected:
    void SetUp() override
    {
        // The base comes first because root, presenter and handler are inherited from it. The
        // overlay goes straight onto the presenter's stack, without a presentation to wait for,
        // and is handed to the mediator twice, as the presented controller and as the delegate.
        NBRefreshUserInterfaceTest::SetUp();
        overlay = std::make_shared<FlickableOverlay>();
        overlay->presenter = presenter;
        overlay->view()->setFrame(root->bounds());
        root->addSubview(overlay->view());
        presenter->stack.push_back(overlay);
        mediator = Mediator::create(overlay, overlay, handler);
    }

    /// A finger goes down at (160, 300), moves by each step in turn (one step per 1/60 s), rests
    /// `hold` seconds and lifts.
    void pan(const std::vector<double>& steps, double hold)
    {
        plat::Point at { 160, 300 };
        window->touchDown(at);
        for (double step : steps) {
            advance(1.0 / 60);
            at.y += step;
            window->touchMove(at);
        }
        // Time passes here without a move, so the finger is at rest when it lifts; a hold of 0
        // lifts it right after the last step, which makes a flick.
        advance(hold);
        window->touchUp(at);
    }
    /// `distance` points (negative: up) at `speed` points per second.
    static std::vector<double> steady(double distance, double speed)
    {
        // The distance is cut into steps of 1/60 s: 250 points at 300 points per second give 250 /
        // 300 * 60 = 50 steps of 5 points. At least one step is kept, so a very short distance
        // can't lead to a division by zero.
        const int count = std::max(1, int(std::lround(std::abs(distance) / speed * 60)));
        return std::vector<double>(std::size_t(count), distance / count);
    }
    static std::vector<double> join(std::vector<double> a, const std::vector<double>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    double y() const { return overlay->view()->frame().origin.y; }

    std::shared_ptr<FlickableOverlay> overlay;
    std::shared_ptr<Mediator> mediator;
};

TEST(NBOverlayPanGestureMediatorRuleTest, DismissesPastTheDistanceOrAtTheFlickVelocity)
{
    struct Case {
        double minY, velocity;
        bool dismisses;
    };
    // The distance limit is exclusive and the velocity limit inclusive: exactly 200 points up
    // stays and 200.5 goes, while -799 stays and -800 goes. Either one is enough, so 250 points up
    // dismisses even with the finger moving back down at 300.
    const Case cases[] = {
        { -200, 0, false }, { -200.5, 0, true }, { -150, -799, false }, { -150, -800, true },
        { -50, -1000, true }, { 0, -800, true }, { -199, 500, false }, { -250, 300, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.minY << " at " << c.velocity);
        EXPECT_EQ(Mediator::dismissesAt(c.minY, c.velocity), c.dismisses);
    }
}

// The spring's initial velocity is the finger's velocity over the distance still to go; a release
// at rest, or nothing left to travel, must not divide by zero.
TEST(NBOverlayPanGestureMediatorRuleTest, FlyOutSpringVelocityIsFiniteAndBounded)
{
    struct Case {
        double remaining, velocity, expected;
    };
    // With 400 points to go and the finger at -1000, 1000 / 400 gives 2.5. For 10 points at -5000
    // the quotient would be 500, so the cap applies. A remaining distance of zero or less gives 0,
    // and so does a NaN velocity.
    const Case cases[] = {
        { 400, -1000, 2.5 }, { 318, 0, 0 }, { 0, -1000, 0 }, { -20, -1000, 0 }, { 10, -5000, Mediator::MaximumFlyOutSpringVelocity },
        { 200, NAN, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.remaining << " at " << c.velocity);
        EXPECT_DOUBLE_EQ(Mediator::flyOutSpringVelocity(c.remaining, c.velocity), c.expected);
    }
}

TEST_F(NBOverlayPanGestureMediatorTest, UpwardDragsSpringBackOrFlyOutAndDismiss)
{
    struct Case {
        const char* what;
        std::vector<double> steps;
        double hold;
        bool dismissed;
    };
    // In the cases that end at rest the distance decides: 150 points fall short of 200 and 250
    // pass it. The 50 point case is the reverse, three quick steps with no rest, dismissed by
    // speed alone. In the last case 20 steps up and 28 down, 5 points each, end 40 points below
    // the start.
    const Case cases[] = {
        { "150 pt up, let go at rest", steady(-150, 300), 0.2, false },
        { "250 pt up, let go at rest", steady(-250, 300), 0.2, true },
        { "480 pt up, let go at rest", steady(-480, 600), 0.2, true },
        { "50 pt up, flicked at 1000 pt/s", steady(-50, 1000), 0, true },
        { "100 pt up, then below the start", join(steady(-100, 300), steady(140, 300)), 0.2, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an overlay that is still presented, so the fixture is rebuilt; the test
        // framework's own TearDown at the end then pairs with the last SetUp.
        TearDown();
        SetUp();
        pan(c.steps, c.hold);
        // The overlay is off the stack as soon as the finger has lifted, before the clock moves
        // on, while its view stays in the hierarchy until the fly-out is over.
        EXPECT_EQ(presenter->stack.empty(), c.dismissed);
        advanceBy(Mediator::FlyOutDuration + 0.05);
        if (c.dismissed) {
            EXPECT_DOUBLE_EQ(y(), -568) << "its bottom edge at the top";
            // A spring started with an infinite or NaN velocity would surface here.
            EXPECT_TRUE(std::isfinite(shown(*overlay->view()).origin.y));
            EXPECT_EQ(overlay->view()->superview(), nullptr) << "removed once the fly-out ended";
        } else {
            EXPECT_DOUBLE_EQ(y(), 0);
            EXPECT_DOUBLE_EQ(overlay->view()->alpha(), 1);
            EXPECT_EQ(overlay->view()->superview(), root);
        }
    }
}

TEST_F(NBOverlayPanGestureMediatorTest, TheOverlayFollowsTheFingerUpAndFades)
{
    plat::Point at { 160, 300 };
    window->touchDown(at);
    for (int i = 0; i < 12; ++i) {
        advance(1.0 / 60);
        at.y -= 10;
        window->touchMove(at);
    }
    // The pan began at the first move: twelve updates while sliding up.
    EXPECT_DOUBLE_EQ(y(), -120);
    // Twelve upward updates take off one AlphaStep each; the tolerance covers the rounding of
    // repeated subtraction.
    EXPECT_NEAR(overlay->view()->alpha(), 1 - 12 * Mediator::AlphaStep, 1e-9);
    // Kept up to date on the way back, so the final check compares with the deepest fade reached
    // and not just with the alpha at the turn.
    double lowest = overlay->view()->alpha();
    for (int i = 0; i < 12; ++i) {
        advance(1.0 / 60);
        at.y += 5;
        window->touchMove(at);
        lowest = std::min(lowest, overlay->view()->alpha());
    }
    EXPECT_DOUBLE_EQ(y(), -60);
    EXPECT_GT(overlay->view()->alpha(), lowest + 3 * Mediator::AlphaStep) << "moving down gives alpha back";
    window->touchUp(at);
}

// A downward drag is a pull to refresh of the page beneath: the overlay moves with it, a long
// enough pull starts the refresh of the active location, and the list is never dragged open.
TEST_F(NBOverlayPanGestureMediatorTest, ADownwardDragPullsToRefresh)
{
    auto list = plat::ViewController::create();
    // The list starts just out of sight, 100 points high at -100, so a pull of 50 should bring it
    // to -50.
    list->view()->setFrame({ 0, -100, 320, 100 });
    handler->setLocationListViewController(list);

    plat::Point at { 160, 100 };
    window->touchDown(at);
    for (int i = 0; i < 5; ++i) {
        advance(1.0 / 60);
        at.y += 10;
        window->touchMove(at);
    }
    EXPECT_DOUBLE_EQ(y(), 50);
    EXPECT_DOUBLE_EQ(list->view()->frame().origin.y, -50) << "laid out with the pull, not dragged open";
    // A pull of 50 points is too short. Ten more moves make it 150, and the request goes out while
    // the finger is still down.
    EXPECT_EQ(card->requests, 0);
    for (int i = 0; i < 10; ++i) {
        advance(1.0 / 60);
        at.y += 10;
        window->touchMove(at);
    }
    EXPECT_EQ(card->requests, 1);
    window->touchUp(at);
    advanceBy(0.3);
    EXPECT_EQ(presenter->stack.size(), 1u);
    EXPECT_DOUBLE_EQ(y(), 84) << "below the control while the refresh shows";
}

TEST_F(NBOverlayPanGestureMediatorTest, GesturesBegunWhileARefreshShowsDoNothing)
{
    // Revealing the control already sends one request and moves the overlay to 84, so both numbers
    // must be unchanged after the two pans below.
    handler->revealRefreshControl();
    advanceBy(0.3);
    ASSERT_TRUE(handler->isUpdating());
    ASSERT_DOUBLE_EQ(y(), 84);

    // In a gesture that counted, 300 points up would be well past the dismissal distance.
    pan(steady(-300, 300), 0.2);
    advanceBy(0.5);
    EXPECT_EQ(presenter->stack.size(), 1u);
    EXPECT_DOUBLE_EQ(y(), 84);
    EXPECT_DOUBLE_EQ(overlay->view()->alpha(), 1);

    pan(steady(150, 300), 0.2);
    advanceBy(0.5);
    EXPECT_DOUBLE_EQ(y(), 84);
    EXPECT_EQ(card->requests, 1) << "no second refresh";
}

// A slide that began before a refresh started still finishes: it springs back to where the
// handler keeps overlays, fully opaque, or flies out.
TEST_F(NBOverlayPanGestureMediatorTest, ASlideEndedDuringARefreshStillFinishes)
{
    for (double distance : { -120.0, -300.0 }) {
        SCOPED_TRACE(distance);
        TearDown();
        SetUp();
        // Half the slide before the refresh starts, half after.
        plat::Point at { 160, 400 };
        window->touchDown(at);
        // The parameter is the part to move and hides the loop's own `distance`: for -120, each of
        // the two calls moves 60 points up in 12 steps of 5.
        auto move = [&](double distance) {
            for (double step : steady(distance, 300)) {
                advance(1.0 / 60);
                at.y += step;
                window->touchMove(at);
            }
        };
        move(distance / 2);
        handler->revealRefreshControl();
        ASSERT_TRUE(handler->isUpdating());
        move(distance / 2);
        // The overlay stays with the finger during the refresh: the 84 points at which the handler
        // keeps overlays are not added while the slide lasts.
        EXPECT_DOUBLE_EQ(y(), distance);
        // The rest before lifting leaves the outcome to the distance: 120 points spring back, 300
        // fly out.
        advance(0.2);
        window->touchUp(at);
        advanceBy(0.5);
        if (distance > -200) {
            EXPECT_EQ(presenter->stack.size(), 1u);
            EXPECT_DOUBLE_EQ(y(), 84);
            EXPECT_DOUBLE_EQ(overlay->view()->alpha(), 1);
        } else {
            EXPECT_TRUE(presenter->stack.empty());
            EXPECT_EQ(overlay->view()->superview(), nullptr);
        }
    }
}

// The pan runs together only with the pan of a plain scroll, table or collection view that
// scrolls vertically and cannot take the movement itself.
TEST_F(NBOverlayPanGestureMediatorTest, RecognisesTogetherOnlyWithAListThatCannotScrollFurther)
{
    // With a 400 point frame and 1000 points of content the largest offset is 600, so 0 is the top
    // and 600 the bottom in the cases below. The horizontal strip's content is exactly as tall as
    // the frame, which leaves nothing to scroll vertically.
    const plat::Rect frame { 0, 0, 320, 400 };
    auto plain = [&] { return plat::ScrollView::create(frame); };
    auto table = [&] { return std::static_pointer_cast<plat::ScrollView>(plat::TableView::create(frame)); };
    auto collection = [&] {
        return std::static_pointer_cast<plat::ScrollView>(plat::CollectionView::create(frame, plat::CollectionViewFlowLayout::create()));
    };
    auto ownKind = [&] {
        // Built directly, because plat::ScrollView::create would give a plain scroll view and not
        // the subclass.
        auto view = std::make_shared<AScrollViewOfItsOwnKind>();
        view->setFrame(frame);
        return std::static_pointer_cast<plat::ScrollView>(view);
    };
    struct Case {
        const char* what;
        std::function<std::shared_ptr<plat::ScrollView>()> make;
        plat::Size content;
        double offsetY, translationY;
        bool together;
    };
    const Case cases[] = {
        { "list at its top, dragged down", plain, { 320, 1000 }, 0, 30, true },
        { "list in the middle, dragged down", plain, { 320, 1000 }, 200, 30, false },
        { "list in the middle, dragged up", plain, { 320, 1000 }, 200, -30, false },
        { "list at its bottom, dragged up", plain, { 320, 1000 }, 600, -30, true },
        { "table at its top", table, { 320, 1000 }, 0, 30, true },
        { "collection at its top", collection, { 320, 1000 }, 0, 30, true },
        { "horizontal strip", plain, { 960, 400 }, 0, 30, false },
        { "a scroll view subclass", ownKind, { 320, 1000 }, 0, 30, false },
    };
    auto& pan = *mediator->panGestureRecognizer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto scrollView = c.make();
        overlay->view()->addSubview(scrollView);
        scrollView->setContentSize(c.content);
        scrollView->setContentOffset({ 0, c.offsetY });
        // As the window does on the first touch.
        scrollView->panGestureRecognizer()->attach(scrollView);
        // The translation is set by hand in place of a touch; its sign says whether the drag goes
        // down (30) or up (-30).
        pan.setTranslation({ 0, c.translationY }, nullptr);
        EXPECT_EQ(mediator->shouldRecognizeSimultaneously(pan, *scrollView->panGestureRecognizer()), c.together);
        EXPECT_FALSE(mediator->shouldRecognizeSimultaneously(*scrollView->panGestureRecognizer(), pan)) << "only its own pan";
        scrollView->removeFromSuperview();
    }
    auto other = plat::PanGestureRecognizer::create();
    // This recogniser sits on the overlay's own view, so there is no list behind it to share the
    // movement with.
    overlay->view()->addGestureRecognizer(other);
    EXPECT_FALSE(mediator->shouldRecognizeSimultaneously(pan, *other)) << "a plain view's pan";
}

}
