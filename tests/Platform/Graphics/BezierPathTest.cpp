/*
 * Checks paths by what can be measured on them, such as containment, length, bounds and current
 * point, without drawing anything. Shapes are built with the factory functions or by moving and
 * lining, then queried. Results that come from curves are compared within a tolerance, and those
 * made of straight lines mostly exactly.
 */
#include "Platform/Graphics/BezierPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace plat;

namespace {
constexpr double pi = std::numbers::pi;
}

TEST(BezierPathTest, FillRulesDecideWhetherAnInnerRingIsAHole)
{
    // Two ovals in the same direction: non-zero fills the middle, even-odd leaves a hole.
    BezierPath ring = BezierPath::oval(Rect(0, 0, 100, 100));
    ring.append(BezierPath::oval(Rect(25, 25, 50, 50)));
    // The middle lies inside both ovals, a winding of 2: not zero, yet even. The band point is 40
    // from the centre, between the radii 25 and 50, and (99, 99) is about 69 away.
    Point middle { 50, 50 }, band { 10, 50 }, outside { 99, 99 };
    EXPECT_TRUE(ring.contains(middle, FillRule::NonZero));
    EXPECT_FALSE(ring.contains(middle, FillRule::EvenOdd));
    EXPECT_TRUE(ring.contains(band, FillRule::EvenOdd));
    EXPECT_FALSE(ring.contains(outside, FillRule::NonZero)) << "the oval's corner is outside it";
}

TEST(BezierPathTest, ArcsTurnTheWayTheyAreAskedOnTheYDownScreen)
{
    Point c { 50, 50 };
    // Clockwise from 0 to π/2 passes below the centre (y grows downward); anticlockwise goes
    // the long way round through the top.
    BezierPath clockwise = BezierPath::arc(c, 10, 0, pi / 2, true);
    BezierPath anticlockwise = BezierPath::arc(c, 10, 0, pi / 2, false);
    // A quarter of the circumference is about 15.71, and the other way round three quarters, about
    // 47.12.
    EXPECT_NEAR(clockwise.length(), 2 * pi * 10 / 4, 0.05);
    EXPECT_NEAR(anticlockwise.length(), 2 * pi * 10 * 3 / 4, 0.1);
    Rect quarter = clockwise.bounds();
    // The quarter runs from (60, 50) to (50, 60), so its top is the starting height.
    EXPECT_NEAR(quarter.minY(), 50, 1e-6);
    EXPECT_NEAR(quarter.maxY(), 60, 1e-3);
    EXPECT_NEAR(anticlockwise.bounds().minY(), 40, 1e-3);

    // Start and end point in the same direction here, yet a full turn must not collapse to
    // nothing. It ends where it began, at (60, 50).
    BezierPath full = BezierPath::arc(c, 10, 0, 2 * pi, true);
    EXPECT_NEAR(full.length(), 2 * pi * 10, 0.1);
    EXPECT_NEAR(full.currentPoint()->x, 60, 1e-9);
}

TEST(BezierPathTest, RoundedRectRoundsOnlyTheCornersAsked)
{
    Rect r(0, 0, 100, 40);
    // With a radius of 10 the top left arc is centred on (10, 10). The probe (1, 1) is about 12.7
    // from there and so falls outside, while the same probe at a square corner stays inside.
    Point topLeft { 1, 1 }, bottomLeft { 1, 39 }, topRight { 99, 1 };
    BezierPath top = BezierPath::roundedRect(r, RectCorner::TopLeft | RectCorner::TopRight, { 10, 10 });
    EXPECT_FALSE(top.contains(topLeft));
    EXPECT_FALSE(top.contains(topRight));
    EXPECT_TRUE(top.contains(bottomLeft));

    BezierPath all = BezierPath::roundedRect(r, 500); // radius limited to half the height
    // Limited to 20, the corner is centred on (20, 20), about 26.9 from this probe.
    EXPECT_FALSE(all.contains(bottomLeft));
    EXPECT_TRUE(all.contains(Point { 50, 20 }));
    EXPECT_EQ(all.bounds().integral(), r);
}

TEST(BezierPathTest, TrimmedKeepsTheAskedFractionOfTheLength)
{
    BezierPath line;
    line.moveTo({ 0, 0 });
    line.lineTo({ 100, 0 });
    line.lineTo({ 100, 100 });
    // The line is 200 long, so the fractions cut at 50 and 150: from (50, 0), round the corner, to
    // (100, 50).
    BezierPath middle = line.trimmed(0.25, 0.75);
    EXPECT_NEAR(middle.length(), 100, 1e-9);
    EXPECT_EQ(middle.elements().front().points[0], (Point { 50, 0 }));
    EXPECT_EQ(*middle.currentPoint(), (Point { 100, 50 }));

    BezierPath circle = BezierPath::oval(Rect(0, 0, 20, 20));
    EXPECT_NEAR(circle.trimmed(0, 0.5).length(), circle.length() / 2, 0.05);
    // A start beyond the end gives an empty path, not a reversed one.
    EXPECT_TRUE(circle.trimmed(0.6, 0.4).isEmpty());
    EXPECT_EQ(circle.trimmed(0, 1), circle) << "the whole path keeps its curves and closing join";
}

TEST(BezierPathTest, EmptyPathsAndTransforms)
{
    BezierPath empty;
    EXPECT_TRUE(empty.bounds().isNull());
    EXPECT_FALSE(empty.currentPoint());
    EXPECT_FALSE(empty.contains(Point { 0, 0 }));
    EXPECT_EQ(empty.length(), 0);

    BezierPath box = BezierPath::rect(Rect(0, 0, 10, 10));
    // The move comes first: corner (0, 0) goes to (5, 5) and then (10, 10), and (10, 10) ends at
    // (30, 30). The other order would put the origin at (5, 5).
    box.apply(AffineTransform::makeTranslation(5, 5).concat(AffineTransform::makeScale(2, 2)));
    EXPECT_EQ(box.bounds(), Rect(10, 10, 20, 20));
}
