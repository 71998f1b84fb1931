/*
 * Steps a dynamic animator by the manual clock and checks where springs, rods and pushes carry
 * simple items. Behaviours added to an animator move their items' centres at each step; once all
 * is at rest the animator stops, and a moved anchor, a new push or an item update wakes it. The
 * tests also cover the order and removal of behaviours, actions that run after a step, and the
 * invalidation of a collection view layout. Loops that wait for rest have a limit on steps, so a
 * spring that never settles fails a check instead of hanging the test.
 */
#include "Platform/UI/DynamicAnimator.h"

#include "Platform/UI/AttachmentBehavior.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewFlowLayout.h"
#include "Platform/UI/DynamicItem.h"
#include "Platform/UI/DynamicItemBehavior.h"
#include "Platform/UI/PushBehavior.h"
#include "Platform/UI/View.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plat;

namespace {

// An item with nothing but a centre and a size. It always reports the identity transform and drops
// any it is given, so the tests see movement only. The position is public, which lets a test move
// the item behind the animator's back.
struct Box : DynamicItem {
    Point position;
    Size size { 10, 10 };
    explicit Box(Point at, Size size = { 10, 10 })
        : position(at)
        , size(size)
    {
    }
    Point center() const override { return position; }
    void setCenter(Point p) override { position = p; }
    Rect bounds() const override { return { {}, size }; }
    AffineTransform transform() const override { return {}; }
    void setTransform(const AffineTransform&) override { }
};

// Attaches the box's centre to a fixed point. The length is set explicitly because a new
// attachment takes the current distance as its length; with 0 the box is drawn right onto the
// anchor.
std::shared_ptr<AttachmentBehavior> spring(const std::shared_ptr<Box>& box, Point anchor, double length, double damping, double frequency)
{
    auto attachment = AttachmentBehavior::create(box, anchor);
    attachment->setLength(length);
    attachment->setDamping(damping);
    attachment->setFrequency(frequency);
    return attachment;
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

class DynamicAnimatorTest : public veldrin::test::ManualClockTest {
protected:
    // Declared before the animator, whose initialiser uses it: members are initialised in order of
    // declaration.
    std::shared_ptr<View> reference = View::create({ 0, 0, 320, 568 });
    std::shared_ptr<DynamicAnimator> animator = DynamicAnimator::create(reference);
};

TEST_F(DynamicAnimatorTest, ASpringSettlesOnItsAnchorOvershootingByItsDamping)
{
    struct Case {
        double damping;
        // The box starts 100 points from its anchor, so percent of overshoot reads directly as
        // points. At 0.7 the 4.6 % are 4.6 points, between the limits 3 and 7.
        double minimumOvershoot;
        double maximumOvershoot;
    };
    // A damped spring overshoots by e^(−πζ/√(1−ζ²)) of its start: 52 % at 0.2, 4.6 % at 0.7.
    const Case cases[] = { { 0.2, 45, 60 }, { 0.7, 3, 7 }, { 1.0, 0, 0.5 } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.damping);
        auto box = std::make_shared<Box>(Point { 0, 100 });
        // A fresh box and animator for each damping, so no speed is left over from the case
        // before.
        auto springs = DynamicAnimator::create(reference);
        springs->addBehavior(spring(box, { 100, 100 }, 0, c.damping, 1.0));
        EXPECT_TRUE(springs->isRunning());
        double overshoot = 0;
        for (int frame = 0; frame < 60 * 20 && springs->isRunning(); ++frame) {
            advance(DynamicAnimator::timeStep);
            // The box comes from x 0, so only what lies past the anchor at 100 counts. The pull is
            // purely horizontal, and y must not drift.
            overshoot = std::max(overshoot, box->position.x - 100);
            EXPECT_NEAR(box->position.y, 100, 1e-9);
        }
        EXPECT_FALSE(springs->isRunning()) << "at rest, the animator stops";
        EXPECT_NEAR(box->position.x, 100, 0.1);
        EXPECT_GE(overshoot, c.minimumOvershoot);
        EXPECT_LE(overshoot, c.maximumOvershoot);
    }
}

TEST_F(DynamicAnimatorTest, ASpringKeepsItsLengthAndFollowsItsAnchor)
{
    auto box = std::make_shared<Box>(Point { 0, 0 });
    auto attachment = AttachmentBehavior::create(box, { 100, 0 });
    EXPECT_EQ(attachment->length(), 100); // the distance it was made at
    attachment->setLength(50);
    attachment->setDamping(1);
    attachment->setFrequency(2);
    animator->addBehavior(attachment);
    advance(5);
    // The anchor is at 100 and the length is 50, so the box, coming from the left, stops at x 50.
    EXPECT_NEAR(box->position.x, 50, 0.1);
    EXPECT_FALSE(animator->isRunning());

    // A moved anchor wakes the animator; the item follows at the kept length.
    attachment->setAnchorPoint({ 100, 200 });
    EXPECT_TRUE(animator->isRunning());
    advance(5);
    EXPECT_NEAR(distance(box->position, { 100, 200 }), 50, 0.1);

    // Frequency 0 is a rod: the length holds at every step.
    auto rodBox = std::make_shared<Box>(Point { 0, 0 });
    // Made at a distance of 50, since (30, 40) is 3-4-5 times ten, and left at its initial
    // frequency. Shortened to 20, the rod has to carry the box the remaining 30 points in a single
    // step.
    auto rod = AttachmentBehavior::create(rodBox, { 30, 40 });
    animator->addBehavior(rod);
    rod->setLength(20);
    advance(DynamicAnimator::timeStep);
    EXPECT_NEAR(distance(rodBox->position, { 30, 40 }), 20, 1e-9);
}

TEST_F(DynamicAnimatorTest, ItemsInRectAndRemovingBehaviours)
{
    // The boxes cover x 0 to 20, 90 to 110 and 190 to 210, each on a spring already at rest. The
    // rectangle below spans 15 to 95 and so meets the first two.
    auto a = std::make_shared<Box>(Point { 10, 10 }, Size { 20, 20 });
    auto b = std::make_shared<Box>(Point { 100, 10 }, Size { 20, 20 });
    auto c = std::make_shared<Box>(Point { 200, 10 }, Size { 20, 20 });
    auto springA = spring(a, a->position, 0, 0.7, 1);
    auto springB = spring(b, b->position, 0, 0.7, 1);
    auto springC = spring(c, c->position, 0, 0.7, 1);
    for (auto& s : { springC, springA, springB })
        animator->addBehavior(s);
    animator->addBehavior(springA); // once only
    EXPECT_EQ(animator->behaviors(), (std::vector<std::shared_ptr<DynamicBehavior>> { springC, springA, springB }));

    auto inRect = animator->itemsInRect({ 15, 0, 80, 20 }); // reaches a's right half and b's left edge
    EXPECT_EQ(inRect, (std::vector<std::shared_ptr<DynamicItem>> { a, b }));
    EXPECT_TRUE(animator->itemsInRect({ 120, 30, 50, 50 }).empty());

    // A removed behaviour no longer pulls its item.
    animator->removeBehavior(springB);
    EXPECT_FALSE(springB->dynamicAnimator());
    b->position = { 150, 60 };
    a->position = { 50, 10 };
    // The box was moved from outside, so the animator is told to take up its new position; the
    // spring then brings it from 50 back to 10.
    animator->updateItemUsingCurrentState(*a);
    advance(5);
    EXPECT_EQ(b->position, (Point { 150, 60 }));
    EXPECT_NEAR(a->position.x, 10, 0.1);
    // The order follows the behaviours, springC before springA. The box b lies in the rectangle
    // too, but no behaviour holds it any more, so the animator does not know it.
    EXPECT_EQ(animator->itemsInRect({ 0, 0, 320, 568 }), (std::vector<std::shared_ptr<DynamicItem>> { c, a }));

    animator->removeAllBehaviors();
    EXPECT_TRUE(animator->behaviors().empty());
    EXPECT_FALSE(animator->isRunning());
    c->position = { 0, 0 };
    advance(1);
    EXPECT_EQ(c->position, (Point { 0, 0 }));
}

TEST_F(DynamicAnimatorTest, StepsInvalidateTheReferenceLayoutUntilAtRest)
{
    // Counts the passes that prepare the layout and leaves the work to the flow layout.
    struct CountingLayout : CollectionViewFlowLayout {
        int prepared { 0 };
        void prepareLayout() override
        {
            ++prepared;
            CollectionViewFlowLayout::prepareLayout();
        }
    };
    auto layout = std::make_shared<CountingLayout>();
    auto view = CollectionView::create({ 0, 0, 320, 568 }, layout);
    view->layoutIfNeeded();
    // Read after a first layout pass, so the count that follows holds only what the animator's
    // steps cause.
    int before = layout->prepared;

    auto layoutAnimator = DynamicAnimator::createWithCollectionViewLayout(layout);
    EXPECT_EQ(layoutAnimator->collectionViewLayout(), layout);
    auto box = std::make_shared<Box>(Point { 0, 0 });
    layoutAnimator->addBehavior(spring(box, { 10, 0 }, 0, 1, 1));
    advance(DynamicAnimator::timeStep);
    view->layoutIfNeeded();
    // One step invalidates the layout once, and the next pass prepares it once.
    EXPECT_EQ(layout->prepared, before + 1);
    advance(10);
    view->layoutIfNeeded();
    EXPECT_FALSE(layoutAnimator->isRunning());
    // At rest the count must stand still: another second and another layout pass add nothing.
    int settled = layout->prepared;
    advance(1);
    view->layoutIfNeeded();
    EXPECT_EQ(layout->prepared, settled);
}

}

TEST_F(DynamicAnimatorTest, AnInstantaneousPushMovesAnItemThatItsSpringBringsBackToRest)
{
    // A 100 × 100 box weighs 1: a push of (0, 2) gives it 200 points per second at once.
    auto box = std::make_shared<Box>(Point { 50, 50 }, Size { 100, 100 });
    animator->addBehavior(spring(box, { 50, 50 }, 0, 1, 4));
    advance(0.1);
    // The box sits on its anchor with a spring of length 0, so there is no pull and no reason to
    // keep running.
    EXPECT_FALSE(animator->isRunning()) << "nothing moves before the push";

    auto push = PushBehavior::create({ box }, PushBehavior::Mode::Instantaneous);
    push->setPushDirection({ 0, 2 });
    animator->addBehavior(push);
    advance(DynamicAnimator::timeStep);
    EXPECT_FALSE(push->isActive()) << "an instantaneous push acts once";
    EXPECT_GT(box->position.y, 50.1) << "the push moves the box down at once";

    // Down is the direction of growing y, so the lowest point reached is the largest y.
    double lowest = 50;
    for (int frame = 0; frame < 60 * 5 && animator->isRunning(); ++frame) {
        advance(DynamicAnimator::timeStep);
        lowest = std::max(lowest, box->position.y);
    }
    // A critically damped spring of 4 Hz stops 200 pt/s within about v/(ωe) ≈ 2.9 points.
    EXPECT_GT(lowest, 51);
    EXPECT_LT(lowest, 55);
    EXPECT_FALSE(animator->isRunning()) << "back at rest, the animator stops";
    EXPECT_NEAR(box->position.y, 50, 0.1);
    EXPECT_EQ(box->position.x, 50);

    // Activating it again pushes again; a larger item moves less for the same push.
    auto big = std::make_shared<Box>(Point { 0, 0 }, Size { 200, 200 });
    auto bigPush = PushBehavior::create({ big }, PushBehavior::Mode::Instantaneous);
    bigPush->setPushDirection({ 0, 2 });
    animator->addBehavior(bigPush);
    // The first push switched itself off after acting, so switching it on makes it act once more.
    push->setActive(true);
    advance(DynamicAnimator::timeStep);
    // The big box has four times the area and so weighs 4: the same push gives it 200 / 4 = 50
    // points per second. No spring holds it, so one step can be checked exactly, while the smaller
    // box, pulled back by its spring, gets only a lower bound.
    EXPECT_NEAR(big->position.y, 50 * DynamicAnimator::timeStep, 1e-6);
    EXPECT_GT(box->position.y, 50 + 3 * DynamicAnimator::timeStep);
}

TEST_F(DynamicAnimatorTest, AnAttachmentAtAnOffsetHoldsThatPointOfTheItem)
{
    // The top edge's middle of a 100 × 60 box hangs on a spring of length 0 from (50, 0): the
    // centre settles 30 points below the anchor.
    auto box = std::make_shared<Box>(Point { 50, 100 }, Size { 100, 60 });
    // The offset is measured from the item's centre. Half the height of 60 above a centre at y 100
    // puts the held point at (50, 70), which is 70 from the anchor.
    auto attachment = AttachmentBehavior::create(box, { 0, -30 }, { 50, 0 });
    EXPECT_DOUBLE_EQ(attachment->length(), 70) << "the length starts as the held point's distance";
    attachment->setLength(0);
    attachment->setDamping(1);
    attachment->setFrequency(5);
    auto item = DynamicItemBehavior::create({ box });
    // A pull off the centre can turn an item. Without rotation the held point stays straight above
    // the centre and the box only moves.
    item->setAllowsRotation(false);
    animator->addBehavior(item);
    animator->addBehavior(attachment);
    for (int frame = 0; frame < 60 * 5 && animator->isRunning(); ++frame)
        advance(DynamicAnimator::timeStep);
    EXPECT_FALSE(animator->isRunning());
    EXPECT_NEAR(box->position.y, 30, 0.1);
    EXPECT_NEAR(box->position.x, 50, 1e-9);
}

TEST_F(DynamicAnimatorTest, ABehavioursActionRunsAfterEachStepAndMayChangeTheBehaviours)
{
    auto box = std::make_shared<Box>(Point { 0, 0 });
    // Both springs act on the same box, towards y 100 and y 0. The second is ten times the
    // frequency and is not added yet.
    auto pull = spring(box, { 0, 100 }, 0, 1, 2);
    auto hold = spring(box, { 0, 0 }, 0, 1, 20);
    std::vector<double> seen;
    // Runs as part of a step and changes the animator's behaviours from there. The test on
    // dynamicAnimator keeps the second spring from being added again at later steps.
    pull->setAction([&] {
        seen.push_back(box->position.y);
        // Past halfway the second spring takes over, as a drag hands over to a resting place.
        if (box->position.y > 50 && !hold->dynamicAnimator())
            animator->addBehavior(hold);
    });
    animator->addBehavior(pull);
    advance(DynamicAnimator::timeStep);
    ASSERT_EQ(seen.size(), 1u) << "one call per step";
    EXPECT_EQ(seen.back(), box->position.y) << "after the item moved";
    for (int frame = 0; frame < 60 * 5 && animator->isRunning(); ++frame)
        advance(DynamicAnimator::timeStep);
    EXPECT_TRUE(hold->dynamicAnimator());
    // Stiffness grows with the square of the frequency, so the second spring is (20 / 2)² = 100
    // times as stiff. The two pulls balance at about 100 / 101, just under 1 point from its
    // anchor.
    EXPECT_GT(box->position.y, 0.5);
    EXPECT_LT(box->position.y, 50) << "the stiffer spring holds the box nearer its anchor";
    std::size_t calls = seen.size();
    animator->removeBehavior(pull);
    // Moved away and announced to the animator, so that steps do run under the remaining spring;
    // without them an unchanged count would prove nothing.
    box->position = { 0, 30 };
    animator->updateItemUsingCurrentState(*box);
    for (int frame = 0; frame < 60 && animator->isRunning(); ++frame)
        advance(DynamicAnimator::timeStep);
    EXPECT_EQ(seen.size(), calls) << "a removed behaviour's action no longer runs";
}
