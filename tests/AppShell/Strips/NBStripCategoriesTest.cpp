/*
 * Checks helpers for adding child view controllers and for rectangle arithmetic. The first test
 * follows the order of containment calls and the place of the child's view among the subviews. The
 * others are tables of plain numbers for slices along an edge, a centred band, rounded origins and
 * centring, with inputs that are larger than the rectangle, empty or right on a border.
 */
#include "AppShell/Strips/NBStripCategories.h"

#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <gtest/gtest.h>

namespace {

// Logs the containment callbacks. The log pointer must be set before the controller is added to a
// parent, as the callbacks use it unchecked.
class RecordingController : public plat::ViewController {
public:
    std::vector<std::string>* log { nullptr };
    void willMoveToParentViewController(const std::shared_ptr<plat::ViewController>& parent) override
    {
        log->push_back(parent ? "will move" : "will move to none");
    }
    void didMoveToParentViewController(const std::shared_ptr<plat::ViewController>& parent) override
    {
        // The suffix shows that the view was already in a superview when this call came, which is
        // how the test checks the order.
        log->push_back(std::string(parent ? "did move" : "did move to none") + (view()->superview() ? " (in view)" : ""));
    }
};

}

TEST(NBStripCategoriesTest, AddingAChildPutsItsViewOnTopOrBelowAGivenSubviewThenTellsIt)
{
    std::vector<std::string> log;
    auto parent = plat::ViewController::create();
    auto existing = plat::View::create();
    auto top = plat::View::create();
    parent->view()->addSubview(existing);
    parent->view()->addSubview(top);

    auto child = std::make_shared<RecordingController>();
    child->log = &log;
    nb_addViewControllerAsChild(*parent, child);
    EXPECT_EQ(child->parentViewController(), parent);
    EXPECT_EQ(parent->view()->subviews().back(), child->view());
    EXPECT_EQ(log, (std::vector<std::string> { "will move", "did move (in view)" }));

    auto below = std::make_shared<RecordingController>();
    below->log = &log;
    nb_addViewControllerAsChild(*parent, below, *top);
    // The expected order is existing, below, top, child: the new view goes directly under top and
    // not to the end.
    const auto& subviews = parent->view()->subviews();
    auto at = std::find(subviews.begin(), subviews.end(), below->view());
    ASSERT_NE(at, subviews.end());
    EXPECT_EQ(*(at + 1), top);
    EXPECT_EQ(parent->childViewControllers().size(), 2u);
}

TEST(NBStripCategoriesTest, RectSliceContainsPointCutsFromTheGivenEdge)
{
    const plat::Rect rect { 0, 20, 320, 548 }; // a scroll view below a 20-point bar
    struct Case {
        plat::Point point;
        double amount;
        NBRectEdge edge;
        bool inside;
    };
    // A slice includes its near edge and leaves out its far one. From MinY, 100 points cover y
    // from 20 up to but not including 120; from MaxY, 150 points start at 568 - 150 = 418 and stop
    // short of 568.
    const Case cases[] = {
        { { 160, 20 }, 100, NBRectEdge::MinY, true },
        { { 160, 119.9 }, 100, NBRectEdge::MinY, true },
        { { 160, 120 }, 100, NBRectEdge::MinY, false },
        { { 160, 19 }, 100, NBRectEdge::MinY, false },
        { { 160, 418 }, 150, NBRectEdge::MaxY, true },
        { { 160, 417.9 }, 150, NBRectEdge::MaxY, false },
        { { 160, 568 }, 150, NBRectEdge::MaxY, false }, // the far edge is outside
        { { 10, 300 }, 20, NBRectEdge::MinX, true },
        { { 301, 300 }, 20, NBRectEdge::MaxX, true },
        { { 299, 300 }, 20, NBRectEdge::MaxX, false },
        { { 160, 300 }, 1000, NBRectEdge::MinY, true }, // more than the rect: the whole rect
        { { 160, 20 }, -5, NBRectEdge::MinY, false }, // less than nothing: an empty slice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " " << c.amount);
        EXPECT_EQ(NBRectSliceContainsPoint(c.point, rect, c.amount, c.edge), c.inside);
    }
}

TEST(NBStripCategoriesTest, RectCenteredBandIsTheMiddlePercentOfTheHeight)
{
    struct Case {
        plat::Rect rect;
        double percent;
        plat::Rect band;
    };
    // The band is centred and not rounded. For a rect at y = 150 with a height of 150, 15 percent
    // is 22.5, and the top is 225 - 11.25 = 213.75.
    const Case cases[] = {
        { { 0, 0, 320, 200 }, 15, { 0, 85, 320, 30 } }, // 42.5 % to 57.5 %
        { { 10, 150, 300, 150 }, 15, { 10, 213.75, 300, 22.5 } },
        { { 0, 0, 320, 200 }, 100, { 0, 0, 320, 200 } },
        { { 0, 0, 320, 200 }, 0, { 0, 100, 320, 0 } },
        { { 0, 0, 320, 0 }, 15, { 0, 0, 320, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(NBRectCenteredBand(c.rect, c.percent), c.band);
    }
}

TEST(NBStripCategoriesTest, RoundedOriginAndCenteringRoundOnlyTheOffsets)
{
    // Halves round up here, 10.5 to 11, and -0.6 goes to the nearest whole number, -1. The size
    // keeps its fractions.
    EXPECT_EQ(NBRectWithRoundedOrigin(10.4, 10.5, 20.25, 30.75), (plat::Rect { 10, 11, 20.25, 30.75 }));
    EXPECT_EQ(NBRectWithRoundedOrigin(-0.6, 2.49, 1, 1), (plat::Rect { -1, 2, 1, 1 }));

    struct Case {
        plat::Size size;
        plat::Rect rect;
        plat::Rect centred;
    };
    // The offset is half the space left over, plus the rect's origin. In the third case x is 20 +
    // (321 - 100) / 2 = 130.5, rounded to 131. A size larger than the rect gives a negative offset
    // and sticks out equally on both sides.
    const Case cases[] = {
        { { 100, 50 }, { 0, 0, 320, 200 }, { 110, 75, 100, 50 } },
        { { 101, 51 }, { 0, 0, 320, 200 }, { 110, 75, 101, 51 } }, // 109.5 and 74.5 round up
        { { 100, 50 }, { 20, 30, 321, 201 }, { 131, 106, 100, 50 } },
        { { 400, 300 }, { 0, 0, 320, 200 }, { -40, -50, 400, 300 } }, // larger than the rect
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width);
        EXPECT_EQ(NBRectCenteringSize(c.size, c.rect), c.centred);
    }
}
