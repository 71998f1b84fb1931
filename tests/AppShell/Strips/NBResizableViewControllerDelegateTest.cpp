/*
 * Checks how a strip of cards makes room when one card changes height: the cards below move, the
 * content height follows and the scroll offset is adjusted. The fixture puts five 150-point cards
 * in a 568-point-high window, so the cards start at 0, 150, 300, 450 and 600, the content is 750
 * high and the last offset is 182. Tests tell the resizer about a change in height, then compare
 * model positions, which change at once, with drawn positions, which follow the manual clock.
 */
#include "AppShell/Strips/NBResizableViewControllerDelegate.h"

#include "AppShell/Strips/NBStripViewController.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Window.h"
#include "tests/AppShell/Strips/NBStripTestSupport.h"
#include "tests/Support/ManualClockTest.h"

using namespace veldrin::test;

class NBResizableViewControllerDelegateTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        source = std::make_shared<NBStripTestDataSource>();
        for (const char* name : { "A", "B", "C", "D", "E" })
            source->cards.push_back(NBStripTestCard::create(name, 150));
        strip = NBStripViewController::create();
        strip->setDataSource(source);
        strip->setDelegate(source);
        window = plat::Window::create({ 0, 0, 320, 568 });
        window->setRootViewController(strip);
        window->makeKeyAndVisible();
        // The layout pass comes before reloadData so that the strip has its size by the time it
        // loads its cards.
        plat::Window::layoutVisibleWindows();
        strip->reloadData();
        resizer = NBResizableViewControllerDelegate::create(strip);
    }
    void TearDown() override
    {
        // The strip leaves the window while the base fixture is still set up.
        window->setRootViewController(nullptr);
        ManualClockTest::TearDown();
    }

    std::shared_ptr<NBStripTestCard> card(std::size_t index) const { return source->cards[index]; }
    // The model position, which holds the final value as soon as an animation starts; drawnY gives
    // the position on the way there.
    double y(std::size_t index) const { return card(index)->view()->frame().y(); }
    /// Where the card is drawn now.
    double drawnY(std::size_t index) const
    {
        auto layer = card(index)->view()->layer()->presentationLayer();
        return layer->frame().y();
    }
    double offsetY() const { return strip->scrollView()->contentOffset().y; }
    double contentHeight() const { return strip->scrollView()->contentSize().height; }

    std::shared_ptr<NBStripTestDataSource> source;
    std::shared_ptr<NBStripViewController> strip;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<NBResizableViewControllerDelegate> resizer;
};

TEST_F(NBResizableViewControllerDelegateTest, AGrowingCardNearTheBottomPushesTheCardsBelowAndScrollsItsBottomIntoView)
{
    // The resizer is told of the growth but leaves the card's frame alone. Card 4 therefore goes
    // to 600 + 200 = 800, while the scroll target comes from card 3's present bottom, 450 + 150 =
    // 600.
    resizer->viewControllerWillResize(card(3), { 0, 200 }, true, 1.0);
    EXPECT_EQ(y(4), 800);
    EXPECT_EQ(y(2), 300) << "cards above stay";
    EXPECT_EQ(y(3), 450) << "the card's own frame is left to the card";
    EXPECT_EQ(offsetY(), 600 - 568) << "the card's bottom at the bottom of the screen";
    EXPECT_EQ(contentHeight(), 950);
    EXPECT_EQ(strip->scrollView()->contentOffset().x, 0);

    advance(0.5);
    EXPECT_GT(drawnY(4), 600);
    EXPECT_LT(drawnY(4), 800) << "one animation of the given duration";
    advance(0.6);
    EXPECT_EQ(drawnY(4), 800);
}

TEST_F(NBResizableViewControllerDelegateTest, NothingMovesForAStrangerOrAZeroDelta)
{
    // The stranger is not in the data source, so the strip has no place for it and its delta must
    // not reach the content height.
    auto stranger = NBStripTestCard::create("Z", 150);
    resizer->viewControllerWillResize(stranger, { 0, 200 }, true, 0.5);
    resizer->viewControllerWillResize(card(3), { 0, 0 }, true, 0.5);
    resizer->viewControllerDidResize(stranger, { 0, -50 });
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(y(i), 150.0 * i);
    EXPECT_EQ(offsetY(), 0);
    EXPECT_EQ(contentHeight(), 750);
}

TEST_F(NBResizableViewControllerDelegateTest, WithoutAdjustingTheOffsetStaysAndTheNewlyVisibleCardIsPresented)
{
    // The shorter content is 650 high, which allows offsets up to 650 - 568 = 82, so 50 stays
    // valid and nothing has to scroll.
    strip->scrollView()->setContentOffset({ 0, 50 });
    resizer->viewControllerDidResize(card(1), { 0, -100 });
    EXPECT_EQ(offsetY(), 50);
    EXPECT_EQ(y(2), 200);
    EXPECT_EQ(y(4), 500);
    EXPECT_EQ(contentHeight(), 650);
    EXPECT_EQ(drawnY(4), 500) << "at once";
    EXPECT_TRUE(strip->isViewControllerPresented(card(4)));
}

TEST_F(NBResizableViewControllerDelegateTest, ShrinkingAtTheEndBringsTheEndUpOverPartOfTheDuration)
{
    strip->scrollView()->setContentOffset({ 0, 182 }); // the end
    // The old offset of 182 lies past the end of the shorter content, so it has to move to 650 -
    // 568 = 82 even though the scroll flag is false.
    resizer->viewControllerWillResize(card(2), { 0, -100 }, false, 1.0);
    EXPECT_EQ(y(3), 350);
    EXPECT_EQ(contentHeight(), 650);
    EXPECT_EQ(offsetY(), 82) << "the last offset of the shorter content";
    advance(0.5);
    auto drawn = strip->scrollView()->layer()->presentationLayer()->bounds().y();
    EXPECT_GT(drawn, 82);
    EXPECT_LT(drawn, 182);
    // 0.5 and 0.4 make 0.9 seconds: past 0.8 of the duration but short of the full second, so an
    // offset animation that used the whole duration would still be running here.
    advance(0.4);
    EXPECT_EQ(strip->scrollView()->layer()->presentationLayer()->bounds().y(), 82) << "done after 0.8 of the duration";
}

TEST_F(NBResizableViewControllerDelegateTest, TheShortFormsPassTheirDurationAndScrollFlag)
{
    // Records what the short forms pass on instead of resizing anything. The override would hide
    // the inherited overloads of the same name, so the using declaration for
    // viewControllerWillResize is needed to call the three-argument form.
    struct Recorder : NBResizableViewControllerDelegate {
        using NBResizableViewControllerDelegate::NBResizableViewControllerDelegate;
        using NBResizableViewControllerDelegate::viewControllerWillResize;
        std::vector<std::pair<bool, double>> calls;
        void viewControllerWillResize(const std::shared_ptr<plat::ViewController>&, plat::Size, bool adjustScroll, plat::TimeInterval duration) override
        {
            calls.emplace_back(adjustScroll, duration);
        }
    };
    auto recorder = std::make_shared<Recorder>(strip);
    recorder->viewControllerWillResize(card(0), { 0, 10 }, true);
    recorder->viewControllerDidResize(card(0), { 0, 10 });
    // The short will-resize form keeps the caller's flag and adds half a second; the did-resize
    // form with a delta asks for no scrolling and no animation.
    EXPECT_EQ(recorder->calls, (std::vector<std::pair<bool, double>> { { true, 0.5 }, { false, 0.0 } }));
}

TEST_F(NBResizableViewControllerDelegateTest, DidResizeLaysOutAgainAndShowsTheFirstPresentedCard)
{
    strip->scrollView()->setContentOffset({ 0, 100 });
    // The frame changes behind the resizer's back, and the call below names card 3, not A. The new
    // positions must therefore come from the cards' current heights: 250 for A and 4 × 150 for the
    // rest make 850.
    card(0)->view()->setFrame({ 0, 0, 320, 250 }); // A grew by itself
    resizer->viewControllerDidResize(card(3));
    EXPECT_EQ(y(1), 250);
    EXPECT_EQ(contentHeight(), 850);
    advance(1.0);
    EXPECT_EQ(offsetY(), 0) << "A is scrolled into view";
}
