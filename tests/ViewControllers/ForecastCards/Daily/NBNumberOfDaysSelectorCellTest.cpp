/*
 * Drives the picker for the number of days and checks that the number under its indicator, the
 * chosen count and the count told to the delegate agree. The fixture puts one 320-point cell in a
 * window and collects the reports. Tests choose a count in code, by a tap, by scroll callbacks or
 * by a scripted drag, then let the clock run and lay the window out before they read positions.
 * Items count from 0 and the numbers shown from 1, so the helpers add one.
 */
#include "ViewControllers/ForecastCards/Daily/NBNumberOfDaysSelectorCell.h"

#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

struct ReportedDays : NBNumberOfDaysSelectorCellDelegate {
    std::vector<std::int64_t> reported;
    void numberOfDaysSelectorCellDidChangeSelectedNumberOfDays(NBNumberOfDaysSelectorCell&, std::int64_t days) override { reported.push_back(days); }
};

/// The numbers of the strip that an edge of its bounds cuts.
std::vector<std::int64_t> cutNumbers(plat::CollectionView& strip, std::size_t count)
{
    // Item frames and the strip's bounds share the content's coordinates, so they compare directly
    // even when scrolled. With bounds starting at 20, a number from 0 to 40 is cut, since 0 < 20
    // and 40 > 20. The comparisons are strict, so a number that just touches an edge counts as
    // whole.
    std::vector<std::int64_t> cut;
    auto bounds = strip.bounds();
    for (std::size_t item = 0; item < count; ++item) {
        auto frame = strip.layoutAttributesForItemAtIndexPath({ .item = item })->frame();
        bool straddles = (frame.minX() < bounds.minX() && frame.maxX() > bounds.minX()) || (frame.minX() < bounds.maxX() && frame.maxX() > bounds.maxX());
        if (straddles)
            cut.push_back(static_cast<std::int64_t>(item) + 1);
    }
    return cut;
}

/// A 320-point picker row: a strip of 40-point numbers 6 apart (a 46-point slot) between the hints.
class NBNumberOfDaysSelectorCellTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create({ 0, 0, 320, 100 });
        window->makeKeyAndVisible();
        cell = NBNumberOfDaysSelectorCell::create({ 0, 0, 320, 50 });
        cell->setDelegate(counts);
        window->addSubview(cell);
        window->layoutIfNeeded();
    }

    // Gives 0 when no item lies under the indicator, which cannot be mistaken for a number because
    // those start at 1.
    std::int64_t numberUnderIndicator() const
    {
        auto item = cell->layout()->indexPathOfItemAtSelectionIndicator();
        return item ? static_cast<std::int64_t>(item->item) + 1 : 0;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ReportedDays> counts { std::make_shared<ReportedDays>() };
    std::shared_ptr<NBNumberOfDaysSelectorCell> cell;
};

// The order of the cases matters: 30 and 0 lie outside 1 to 25 and move nothing, so the indicator
// is expected to stay on the 25 chosen just before them.
TEST_F(NBNumberOfDaysSelectorCellTest, TheChosenCountStandsUnderTheIndicatorWhereverItLies)
{
    struct Case {
        std::int64_t count;
        std::int64_t expectedUnder;
    };
    // 1 and 25 lie where the strip cannot scroll them to the middle: the indicator moves there.
    const Case cases[] = { { 5, 5 }, { 1, 1 }, { 12, 12 }, { 25, 25 }, { 30, 25 }, { 0, 25 } };
    cell->setSelectedNumberOfDays(5);
    cell->setNumberOfOptions(25);
    for (auto& c : cases) {
        SCOPED_TRACE(c.count);
        cell->setSelectedNumberOfDays(c.count);
        advance(0.2);
        window->layoutIfNeeded();
        EXPECT_EQ(numberUnderIndicator(), c.expectedUnder);
        EXPECT_EQ(cell->selectedNumberOfDays(), c.count) << "a count out of range is kept but moves nothing";
    }
    // Choosing in code may or may not report, but the last report must not name a count that is
    // out of range.
    EXPECT_TRUE(counts->reported.empty() || counts->reported.back() == 25);
}

TEST_F(NBNumberOfDaysSelectorCellTest, AScrollReportsOnlyWhenItComesToRest)
{
    cell->setSelectedNumberOfDays(5);
    cell->setNumberOfOptions(25);
    advance(0.2);
    counts->reported.clear();
    auto strip = cell->collectionView();

    strip->setDragging(true);
    // Seven slots of 46 points are 322, which takes the strip from number 5 to number 12.
    strip->setContentOffset({ strip->contentOffset().x + 7 * 46, 0 });
    window->layoutIfNeeded();
    strip->setDragging(false);
    strip->setDecelerating(true);
    strip->setContentOffset({ strip->contentOffset().x, 0 });
    window->layoutIfNeeded();
    EXPECT_TRUE(counts->reported.empty()) << "nothing while the strip moves";

    strip->setDecelerating(false);
    cell->scrollViewDidEndDecelerating(*strip);
    EXPECT_EQ(counts->reported, std::vector<std::int64_t> { 12 });
    EXPECT_EQ(cell->selectedNumberOfDays(), 12);

    cell->scrollViewDidEndDragging(*strip, true);
    EXPECT_EQ(counts->reported.size(), 1u) << "a drag that goes on decelerating reports later";
    // Here the drag ends without deceleration, so the strip is at rest at once. It has not moved
    // since the last report, yet it reports again.
    cell->scrollViewDidEndDragging(*strip, false);
    EXPECT_EQ(counts->reported.size(), 2u);
}

TEST_F(NBNumberOfDaysSelectorCellTest, ATapOnAWholeNumberMovesTheIndicatorAndACutOneIsIgnored)
{
    cell->setSelectedNumberOfDays(5);
    cell->setNumberOfOptions(25);
    advance(0.2);
    counts->reported.clear();
    auto strip = cell->collectionView();

    IndexPath seven { .item = 6 };
    ASSERT_TRUE(cell->shouldSelectItemAtIndexPath(*strip, seven));
    cell->didSelectItemAtIndexPath(*strip, seven);
    advance(0.2);
    window->layoutIfNeeded();
    EXPECT_EQ(numberUnderIndicator(), 7);
    ASSERT_FALSE(counts->reported.empty());
    EXPECT_EQ(counts->reported.back(), 7);

    // Part of a slot along, as while the strip moves: a number straddling either edge cannot be
    // tapped.
    strip->setContentOffset({ strip->contentOffset().x + 20, 0 });
    window->layoutIfNeeded();
    auto cut = cutNumbers(*strip, 25);
    // Without a cut number the loop below would pass without checking anything.
    ASSERT_FALSE(cut.empty());
    for (auto number : cut)
        EXPECT_FALSE(cell->shouldSelectItemAtIndexPath(*strip, { .item = static_cast<std::size_t>(number - 1) })) << number;
}

TEST_F(NBNumberOfDaysSelectorCellTest, AtRestEveryNumberShowsWholeBetweenTheHints)
{
    struct Case {
        double width;
        std::int64_t count;
    };
    // The strip has to scroll even at the widest size: 25 numbers of 40 points with 24 gaps of 6
    // take 1144 points, more than the 768 of the whole row.
    const Case cases[] = { { 320, 5 }, { 320, 1 }, { 320, 12 }, { 320, 25 }, { 375, 5 }, { 375, 13 }, { 768, 7 } };
    cell->setNumberOfOptions(25);
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " points, " << c.count << " chosen");
        cell->setFrame({ 0, 0, c.width, 50 });
        cell->setSelectedNumberOfDays(c.count);
        advance(0.2);
        window->layoutIfNeeded();
        auto strip = cell->collectionView();
        EXPECT_EQ(cutNumbers(*strip, 25), std::vector<std::int64_t> {});
        EXPECT_EQ(numberUnderIndicator(), c.count);
        // The hints stand beside the strip, not over its numbers.
        EXPECT_LE(cell->leftScrollingIndicator()->frame().maxX(), strip->frame().minX());
        EXPECT_GE(cell->rightScrollingIndicator()->frame().minX(), strip->frame().maxX());
    }
}

// The strip leaves margins for the hints; a finger that starts a drag there still moves it (as the
// daily card's screen script drags from x = 290 to choose ten days).
TEST_F(NBNumberOfDaysSelectorCellTest, ADragFromBesideTheStripMovesIt)
{
    cell->setSelectedNumberOfDays(5);
    cell->setNumberOfOptions(25);
    advance(0.2);
    window->layoutIfNeeded();
    counts->reported.clear();
    ASSERT_GT(290, cell->collectionView()->frame().maxX()) << "the drag starts in the right margin";

    // The finger travels 230 points to the left, as long as five 46-point slots. The test asks
    // only for a number above 5, and that the last report matches what stands under the indicator.
    TouchScript::drag(window, { 290, 20 }, { 60, 20 }, 2.5);
    advance(3);
    window->layoutIfNeeded();
    EXPECT_GT(numberUnderIndicator(), 5);
    ASSERT_FALSE(counts->reported.empty());
    EXPECT_EQ(counts->reported.back(), numberUnderIndicator());
    EXPECT_EQ(cutNumbers(*cell->collectionView(), 25), std::vector<std::int64_t> {}) << "at rest again, whole numbers";
}

TEST_F(NBNumberOfDaysSelectorCellTest, TheHintsHideAtTheirEnds)
{
    struct Case {
        std::int64_t count;
        bool leftHidden, rightHidden;
    };
    // With 25 options, 1 and 25 are the two ends, and the hint pointing past the end hides there.
    // In between, as at 12, both show.
    const Case cases[] = { { 1, true, false }, { 12, false, false }, { 25, false, true } };
    cell->setNumberOfOptions(25);
    for (auto& c : cases) {
        SCOPED_TRACE(c.count);
        cell->setSelectedNumberOfDays(c.count);
        advance(0.2);
        window->layoutIfNeeded();
        EXPECT_EQ(cell->leftScrollingIndicator()->isHidden(), c.leftHidden);
        EXPECT_EQ(cell->rightScrollingIndicator()->isHidden(), c.rightHidden);
    }
}

}
