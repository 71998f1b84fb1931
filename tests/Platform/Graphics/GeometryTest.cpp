/*
 * Pins down the conventions that layout and hit testing build on: how rectangles with negative
 * sizes are read, which edges belong to a rectangle, what the null rectangle does, and in which
 * order transforms apply. The checks are plain values in and out, compared exactly unless a
 * rotation or an inverse brings in rounding.
 */
#include "Platform/Graphics/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace plat;

TEST(GeometryTest, RectEdgesAndSetOperationsWorkOnStandardizedRects)
{
    Rect flipped(10, 20, -4, -6); // same area as (6, 14, 4, 6)
    EXPECT_EQ(flipped.minX(), 6);
    EXPECT_EQ(flipped.maxX(), 10);
    EXPECT_EQ(flipped.minY(), 14);
    EXPECT_EQ(flipped.maxY(), 20);
    EXPECT_EQ(flipped.standardized(), Rect(6, 14, 4, 6));
    EXPECT_EQ(flipped.center(), (Point { 8, 17 }));

    // b overlaps a from 5 to 10 on both axes, far lies clear of it, and touching shares the line x
    // = 10 with it.
    Rect a(0, 0, 10, 10), b(5, 5, 10, 10), far(20, 20, 1, 1), touching(10, 0, 5, 5);
    EXPECT_EQ(a.unionWith(b), Rect(0, 0, 15, 15));
    EXPECT_EQ(a.intersection(b), Rect(5, 5, 5, 5));
    EXPECT_TRUE(a.intersection(far).isNull());
    EXPECT_TRUE(a.intersects(b));
    EXPECT_FALSE(a.intersects(far));
    EXPECT_FALSE(a.intersects(touching)) << "edges that only touch share no area";
    // Null adds nothing to a union. Treated as an empty rectangle at the origin it would have
    // stretched the result to (0, 0, 15, 15).
    EXPECT_EQ(Rect::null().unionWith(b), b);
    EXPECT_TRUE(Rect::null().intersection(a).isNull());
}

TEST(GeometryTest, ContainsIsHalfOpenSoNeighboursNeverBothHitAPoint)
{
    Rect left(0, 0, 10, 10), right(10, 0, 10, 10);
    // The point lies on the shared line x = 10. The lower edge counts as inside and the upper one
    // doesn't, so the right rectangle alone has it.
    Point edge { 10, 5 };
    EXPECT_FALSE(left.contains(edge));
    EXPECT_TRUE(right.contains(edge));
    EXPECT_TRUE(left.contains(Point { 0, 0 }));
    EXPECT_FALSE(Rect::null().contains(Point { 0, 0 }));
    // A contained rectangle may reach the far edge, 2 + 8 = 10, though a point there is outside.
    // One unit more, 11, is too far.
    EXPECT_TRUE(left.contains(Rect(2, 2, 8, 8)));
    EXPECT_FALSE(left.contains(Rect(2, 2, 9, 8)));
}

TEST(GeometryTest, InsetOffsetAndIntegral)
{
    // The lambdas in the table capture nothing, which is what lets them convert to a plain
    // function pointer.
    struct Case {
        Rect input;
        Rect expected;
        Rect (*op)(const Rect&);
        const char* what;
    };
    // The edge insets take 2 off the top, 1 off the left and 4 off the other two sides, leaving 10
    // - 1 - 4 = 5 by 10 - 2 - 4 = 4. For integral, 0.5 to 10.5 widens to 0 to 11, while an excess
    // of 1e-10 is taken as rounding noise.
    const Case cases[] = {
        { Rect(0, 0, 10, 10), Rect(2, 3, 6, 4), [](const Rect& r) { return r.insetBy(2, 3); }, "inset shrinks both sides" },
        { Rect(0, 0, 10, 10), Rect(-1, -1, 12, 12), [](const Rect& r) { return r.insetBy(-1, -1); }, "negative inset grows" },
        { Rect(1, 2, 3, 4), Rect(6, -3, 3, 4), [](const Rect& r) { return r.offsetBy(5, -5); }, "offset" },
        { Rect(0, 0, 10, 10), Rect(1, 2, 5, 4), [](const Rect& r) { return r.inset(EdgeInsets { 2, 1, 4, 4 }); }, "edge insets" },
        { Rect(0.5, 0.2, 10, 10), Rect(0, 0, 11, 11), [](const Rect& r) { return r.integral(); }, "integral grows outward" },
        { Rect(1, 1, 2.0000000001, 2), Rect(1, 1, 2, 2), [](const Rect& r) { return r.integral(); }, "float noise doesn't add a pixel" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.op(c.input), c.expected) << c.what;
    // The width would be 4 - 2 * 3 = -2. The answer is null and not a flipped rectangle of width
    // 2.
    EXPECT_TRUE(Rect(0, 0, 4, 4).insetBy(3, 0).isNull()) << "inset past the size";
}

TEST(GeometryTest, AffineTransformsComposeInTheOrderTheyAreWritten)
{
    // concat: this first, then the argument.
    auto scaleThenMove = AffineTransform::makeScale(2, 2).concat(AffineTransform::makeTranslation(10, 0));
    // x goes 1, doubled to 2, plus 10 to 12.
    EXPECT_EQ(scaleThenMove.apply(Point { 1, 1 }), (Point { 12, 2 }));
    // translated(): the new step works in the transformed space, before the existing one.
    auto moveInScaledSpace = AffineTransform::makeScale(2, 2).translated(10, 0);
    // x goes 1, plus 10 to 11, doubled to 22.
    EXPECT_EQ(moveInScaledSpace.apply(Point { 1, 1 }), (Point { 22, 2 }));

    // On the y-down screen a positive angle turns clockwise: +x goes to +y.
    Point turned = AffineTransform::makeRotation(std::numbers::pi / 2).apply(Point { 1, 0 });
    EXPECT_NEAR(turned.x, 0, 1e-12);
    EXPECT_NEAR(turned.y, 1, 1e-12);

    // A rotation, an uneven scale and a move together, so an inverse that gets the order or a
    // single term wrong doesn't bring the point back.
    AffineTransform t = AffineTransform::makeRotation(0.3).scaled(2, 3).translated(5, -7);
    Point p { 3, 4 };
    Point back = t.inverted().apply(t.apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-9);
    EXPECT_NEAR(back.y, p.y, 1e-9);

    // Scaling x by 0 puts points of the same height on one spot, so there is no way back and no
    // inverse to compute.
    AffineTransform flat = AffineTransform::makeScale(0, 1);
    EXPECT_FALSE(flat.isInvertible());
    EXPECT_EQ(flat.inverted(), flat) << "a singular transform is answered unchanged";

    // A rectangle is answered as the bounds of its turned corners. The square's corners land on
    // (0, 0), (√2, √2), (0, 2√2) and (-√2, √2), which gives the width and the left edge below.
    Rect box = AffineTransform::makeRotation(std::numbers::pi / 4).apply(Rect(0, 0, 2, 2));
    EXPECT_NEAR(box.width(), 2 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(box.minX(), -std::sqrt(2.0), 1e-9);
}
