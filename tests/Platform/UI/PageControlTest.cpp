/*
 * Checks a page control in three ways: the limits on its numbers, its answer to taps, and the
 * pixels it draws. Changes made in code send no event, while a tap that moves the page sends one.
 * The drawing test renders to a PNG file and reads colours back at known dot positions.
 */
#include "Platform/UI/PageControl.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

class PageControlTest : public veldrin::test::ManualClockTest { };

TEST_F(PageControlTest, CurrentPageStaysWithinThePages)
{
    auto control = PageControl::create();
    int valueChanges = 0;
    control->addTarget([&](Control&) { ++valueChanges; }, ControlEventValueChanged);

    struct Step {
        int pages;
        int requested;
        int expected;
    };
    // Each step sets the number of pages and then asks for a page.
    for (auto [pages, requested, expected] : { Step { 0, 3, 0 }, Step { 5, 7, 4 }, Step { 5, -2, 0 }, Step { 5, 3, 3 }, Step { 1, 0, 0 }, Step { -1, 2, 0 } }) {
        // The count goes first because the page is limited against it: page 7 of 5 becomes 4, and
        // -2 becomes 0. A count of -1 is kept as 0, and with no pages the current page is 0, not
        // -1.
        control->setNumberOfPages(pages);
        control->setCurrentPage(requested);
        SCOPED_TRACE(testing::Message() << pages << " pages, page " << requested);
        EXPECT_EQ(control->numberOfPages(), std::max(pages, 0));
        EXPECT_EQ(control->currentPage(), expected);
    }

    // Fewer pages pull the current page back onto the last one.
    control->setNumberOfPages(6);
    control->setCurrentPage(5);
    control->setNumberOfPages(2);
    EXPECT_EQ(control->currentPage(), 1);
    EXPECT_EQ(valueChanges, 0); // changes made in code send nothing

    // Dots are 7 wide with gaps of 9: three pages take 3 × 7 + 2 × 9 = 39, ten take 70 + 81 = 151.
    // No pages gives width 0, not -9.
    EXPECT_EQ(PageControl::sizeForNumberOfPages(0), (Size { 0, 37 }));
    EXPECT_EQ(PageControl::sizeForNumberOfPages(1), (Size { 7, 37 }));
    EXPECT_EQ(PageControl::sizeForNumberOfPages(3), (Size { 39, 37 }));
    control->setNumberOfPages(10);
    EXPECT_EQ(control->intrinsicContentSize(), (Size { 151, 37 }));
}

TEST_F(PageControlTest, TapOnEitherHalfMovesOnePageAndSendsValueChangedOnce)
{
    auto window = Window::create({ 0, 0, 320, 568 });
    window->makeKeyAndVisible();
    // Spans x 60 to 260, so the halves meet at 160, and y 100 to 137, so taps at 118 fall inside.
    auto control = PageControl::create({ 60, 100, 200, 37 });
    window->addSubview(control);
    control->setNumberOfPages(3);
    control->setCurrentPage(1);
    std::vector<int> pagesSent;
    // Reads the page inside the handler, which requires the new page to be stored before the event
    // goes out.
    control->addTarget([&](Control& sender) { pagesSent.push_back(static_cast<PageControl&>(sender).currentPage()); }, ControlEventValueChanged);

    auto tap = [&](double x) {
        TouchScript::tap(window, { x, 118 });
        advance(0.1);
    };
    tap(80); // left half
    EXPECT_EQ(control->currentPage(), 0);
    tap(150); // left of the middle, already on the first page
    EXPECT_EQ(pagesSent, std::vector<int> { 0 });
    // One point right of the middle is enough: 0 becomes 1, and the next tap makes it 2.
    tap(161); // right half
    tap(250);
    tap(250); // already on the last page
    EXPECT_EQ(control->currentPage(), 2);
    EXPECT_EQ(pagesSent, (std::vector<int> { 0, 1, 2 }));

    // A finger that leaves the control before lifting moves nothing.
    TouchScript::drag(window, { 80, 118 }, { 80, 400 }, 0.2);
    advance(0.5);
    // The drag began in the left half, as does the next tap; if either counted, the page would
    // drop from 2 to 1.
    control->setEnabled(false);
    tap(80);
    EXPECT_EQ(control->currentPage(), 2);
    EXPECT_EQ(pagesSent.size(), 3u);
}

// Compares red, green and blue but not alpha. The trace prints the colour found, since a failed
// check names a single channel.
void expectDotColor(const Image& image, Point at, Color expected)
{
    Color actual = image.colorAt(at);
    SCOPED_TRACE(testing::Message() << "at " << at.x << "," << at.y << ": " << actual.red << " " << actual.green << " " << actual.blue);
    EXPECT_NEAR(actual.red, expected.red, 0.02);
    EXPECT_NEAR(actual.green, expected.green, 0.02);
    EXPECT_NEAR(actual.blue, expected.blue, 0.02);
}

TEST_F(PageControlTest, DrawsTheCurrentDotAndTheOthersInTheirColours)
{
    veldrin::test::TemporaryDirectory folder;
    auto root = View::create({ 0, 0, 200, 60 });
    root->setBackgroundColor(Color::black());
    auto control = PageControl::create({ 0, 0, 200, 60 });
    root->addSubview(control);
    control->setNumberOfPages(3);
    control->setCurrentPage(1);

    LayerRenderer renderer({ 200, 60 }, 2);
    // The file is read back at scale 2, the scale it was rendered at, so the points given to
    // colorAt match those of the view.
    auto renderedPNG = [&](const char* name) {
        auto file = folder.path() / name;
        EXPECT_TRUE(renderer.render(*root->layer())->writePNG(file));
        return Image::fromPNGFile(file, 2);
    };
    // Three 7-point dots 16 points apart, centred: their centres at x 84, 100 and 116.
    EXPECT_EQ(control->indicatorRectForPage(0), Rect(80.5, 26.5, 7, 7));
    auto picture = renderedPNG("default.png");
    ASSERT_TRUE(picture);
    expectDotColor(*picture, { 100, 30 }, Color::white());
    expectDotColor(*picture, { 84, 30 }, Color::fromWhite(0.2));
    expectDotColor(*picture, { 92, 30 }, Color::black()); // the gap between two dots

    Color red = Color::fromRGB(1, 0, 0);
    Color green = Color::fromRGB(0, 1, 0);
    control->setCurrentPageIndicatorTintColor(red);
    control->setPageIndicatorTintColor(green);
    // Moves the page as well as the colours, so the picture also shows that the highlighted dot
    // follows.
    control->setCurrentPage(2);
    picture = renderedPNG("coloured.png");
    ASSERT_TRUE(picture);
    expectDotColor(*picture, { 84, 30 }, green);
    expectDotColor(*picture, { 100, 30 }, green);
    expectDotColor(*picture, { 116, 30 }, red);

    // One page: a single dot in the middle, unless single pages are hidden.
    control->setNumberOfPages(1);
    picture = renderedPNG("single.png");
    expectDotColor(*picture, { 100, 30 }, red);
    control->setHidesForSinglePage(true);
    picture = renderedPNG("hidden.png");
    // With the dot hidden, the black of the root view shows at its place.
    expectDotColor(*picture, { 100, 30 }, Color::black());
}

}
