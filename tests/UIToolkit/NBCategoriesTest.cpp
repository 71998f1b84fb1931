/*
 * Runs the toolkit's helpers for views, layers, scroll views, collections and controllers on small
 * hand-built trees, and compares the results with numbers worked out beforehand. The animation
 * tests start a helper, look at the values at once, then call advance() to move the clock by a set
 * time. They keep two values apart: the view's own, which jumps to its end value as the animation
 * starts, and the layer's presentation value, which is what is drawn on the way.
 */
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/Screen.h"
#include "UIToolkit/NBImageAdditions.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBCollectionAdditions.h"
#include "UIToolkit/NBInsetLabel.h"
#include "UIToolkit/NBTintedLabel.h"
#include "UIToolkit/NBScrollViewAdditions.h"
#include "UIToolkit/NBViewAdditions.h"
#include "tests/Support/ManualClockTest.h"

using veldrin::test::ManualClockTest;

namespace {

class NBCategoriesTest : public ManualClockTest { };

// Reads the opacity in mid-animation, where alpha() would already give the end value. The result
// is dereferenced unchecked, so the layer must have a presentation value for the key, held as a
// double.
double drawnOpacity(const plat::View& view)
{
    return std::get<double>(*view.layer()->presentationValueForKeyPath("opacity"));
}

}

// The alpha of 0.3 set beforehand plays no part: the fade is drawn from its own first alpha, 1,
// while the view's alpha is 0 from the start. The completion must not have run at 0.25 s and must
// have run by 0.55 s.
TEST_F(NBCategoriesTest, FadeShowsTheFirstAlphaAtOnceThenAnimates)
{
    auto view = plat::View::create({ { 0, 0 }, { 10, 10 } });
    view->setAlpha(0.3);
    // Left empty until the completion runs, so "not called yet" differs from "called with false".
    std::optional<bool> finished;
    nb_fadeFromAlpha(*view, 1, 0, [&](bool done) { finished = done; });
    EXPECT_DOUBLE_EQ(drawnOpacity(*view), 1);
    EXPECT_EQ(view->alpha(), 0);
    advance(0.25);
    EXPECT_GT(drawnOpacity(*view), 0);
    EXPECT_LT(drawnOpacity(*view), 1);
    EXPECT_FALSE(finished.has_value());
    advance(0.3);
    EXPECT_EQ(finished, true);
    EXPECT_DOUBLE_EQ(drawnOpacity(*view), 0);
}

// Each move is checked three times: the frame has its final place at once, the layer is still
// drawn at the start, and the completion has run within half a second. The view is 40 high at y
// 100, so one height takes it to 60 or 140.
TEST_F(NBCategoriesTest, MovesAnimateTheFrameByOneHeight)
{
    using Move = void (*)(plat::View&, NBAnimationCompletion);
    // startY and endY are tops of the frame, not centres. The last two moves end where the view
    // already was and start one height away from it.
    struct Case {
        const char* name;
        Move move;
        double startY; // shown at once
        double endY;
    } cases[] = {
        { "move down by height (up on screen)", nb_moveDownByHeight, 100, 60 },
        { "move up by height (down on screen)", nb_moveUpByHeight, 100, 140 },
        { "move to fit", nb_moveToFit, 100, 140 },
        { "move down from top of frame", nb_moveDownFromTopOfFrame, 140, 100 },
        { "move up from bottom of frame", nb_moveUpFromBottomOfFrame, 60, 100 },
    };
    for (const auto& c : cases) {
        auto view = plat::View::create({ { 10, 100 }, { 50, 40 } });
        bool done = false;
        c.move(*view, [&](bool) { done = true; });
        EXPECT_EQ(view->frame(), (plat::Rect { { 10, c.endY }, { 50, 40 } })) << c.name;
        // A layer's position is its centre, hence half the height of 40 on top: a move that starts
        // at y 100 is first drawn at 120.
        EXPECT_DOUBLE_EQ(std::get<plat::Point>(*view->layer()->presentationValueForKeyPath("position")).y, c.startY + 20) << c.name;
        advance(0.5);
        EXPECT_TRUE(done) << c.name;
    }
    auto view = plat::View::create({ { 0, 0 }, { 50, 40 } });
    // The rectangle becomes the frame, origin included, and does so before the clock moves.
    animateToBounds(*view, { { 5, 6 }, { 7, 8 } });
    EXPECT_EQ(view->frame(), (plat::Rect { { 5, 6 }, { 7, 8 } }));
    advance(0.5);
}

// Three transform animations run one after the other on the same view, with the clock moved on
// between them. As with the frames, transform() gives the end value as soon as a call returns.
TEST_F(NBCategoriesTest, TransformsScaleAboutTheCentreThenMove)
{
    auto view = plat::View::create({ { 0, 0 }, { 100, 100 } });
    nb_transformInByTranslation(*view, { 100, -40 }, { 1, 1 });
    // Coming in ends at the identity, whatever translation it began from.
    EXPECT_TRUE(view->transform().isIdentity());
    advance(0.2);

    nb_transformOutToTranslation(*view, { 30, 0 }, { 0.5, 0.5 });
    EXPECT_EQ(view->transform(), plat::AffineTransform::makeTranslation(30, 0).scaled(0.5, 0.5));
    // The point's x of 2 is halved to 1 and then moved by 30, which gives 31. In the other order
    // it would be (2 + 30) / 2 = 16.
    EXPECT_EQ(view->transform().apply(plat::Point { 2, 2 }).x, 31); // scaled first, then moved
    advance(0.2);

    bool done = false;
    nb_transformFromTranslation(*view, { 0, 0 }, { 0, 50 }, { 2, 2 }, { 1, 1 }, [&](bool) { done = true; });
    EXPECT_EQ(view->transform(), plat::AffineTransform::makeTranslation(0, 50));
    // The two steps bracket the duration: not done at 0.19 s, done by 0.21 s.
    advance(0.19);
    EXPECT_FALSE(done);
    advance(0.02);
    EXPECT_TRUE(done);
}

// Content of 1000 in a view 400 high can scroll to an offset of 600, which is the bottom used
// here. At either edge a second argument of 5 makes the answer false, while 0 and -5 keep it true.
TEST_F(NBCategoriesTest, ScrollViewPositionTests)
{
    auto scroll = plat::ScrollView::create({ { 0, 0 }, { 320, 400 } });
    scroll->setContentSize({ 320, 1000 });
    scroll->setContentOffset({ 0, 0 });
    EXPECT_TRUE(nb_scrollViewWillBeAtTop(*scroll, 0));
    EXPECT_FALSE(nb_scrollViewWillBeAtTop(*scroll, 5));
    EXPECT_TRUE(nb_scrollViewWillBeAtTop(*scroll, -5));
    scroll->setContentOffset({ 0, 600 });
    EXPECT_TRUE(nb_scrollViewWillBeAtBottom(*scroll, 0));
    EXPECT_FALSE(nb_scrollViewWillBeAtBottom(*scroll, 5));
    EXPECT_TRUE(nb_scrollViewWillBeAtBottom(*scroll, -5));

    // The direction is a sum: 1 when the content is wider than the 320 of the view, 2 when it is
    // higher than its 400. Content of exactly the view's size adds nothing, and one point more is
    // enough.
    struct Case {
        plat::Size content;
        int direction;
    } cases[] = {
        { { 320, 400 }, 0 }, { { 321, 400 }, 1 }, { { 320, 401 }, 2 }, { { 640, 800 }, 3 }, { { 100, 100 }, 0 },
    };
    for (const auto& c : cases) {
        scroll->setContentSize(c.content);
        EXPECT_EQ(nb_scrollDirection(*scroll), c.direction) << c.content.width << "x" << c.content.height;
    }
}

// The share is the visible part of the card's height over its whole height. The card spans 280 to
// 580 and the view shows 400 points from its offset, so at offset 0 it shows 280 to 400.
TEST_F(NBCategoriesTest, ShareOfAViewOnScreen)
{
    auto scroll = plat::ScrollView::create({ { 0, 0 }, { 320, 400 } });
    scroll->setContentSize({ 320, 2000 });
    auto card = plat::View::create({ { 0, 280 }, { 320, 300 } });
    scroll->addSubview(card);
    EXPECT_DOUBLE_EQ(nb_percentOfViewOnScreen(*scroll, *card), 40); // 120 of 300 points
    EXPECT_TRUE(nb_isViewOnScreenForTracking(*scroll, *card));
    scroll->setContentOffset({ 0, 560 }); // 20 points left in view
    // The view now begins at 560 and the card ends at 580. That is about 6.7 percent, too little
    // to count for tracking, while the 40 percent above was enough.
    EXPECT_NEAR(nb_percentOfViewOnScreen(*scroll, *card), 100.0 * 20 / 300, 1e-9);
    EXPECT_FALSE(nb_isViewOnScreenForTracking(*scroll, *card));
    scroll->setContentOffset({ 0, 1000 });
    EXPECT_EQ(nb_percentOfViewOnScreen(*scroll, *card), 0);
    EXPECT_FALSE(nb_isViewOnScreenForTracking(*scroll, *card));

    scroll->setContentOffset({ 0, 0 });
    auto inner = plat::View::create({ { 0, 0 }, { 100, 100 } });
    card->addSubview(inner);
    // The inner view lies at the card's top left corner, inside the visible part, so the 0 comes
    // from its parent and not from its place.
    EXPECT_EQ(nb_percentOfViewOnScreen(*scroll, *inner), 0); // not a direct subview
    EXPECT_FALSE(nb_isViewOnScreenForTracking(*scroll, *inner));
}

// Lookups by value stop at the first equal element, so the second 1 in the list is never the one
// found. A neighbour that does not exist, or a value not in the list, gives nullopt.
TEST_F(NBCategoriesTest, ArrayNeighbours)
{
    const std::vector<int> numbers { 1, 2, 1 };
    EXPECT_EQ(objectBefore(numbers, 1), std::nullopt); // the first equal element is first
    EXPECT_EQ(objectAfter(numbers, 1), 2);
    EXPECT_EQ(objectBefore(numbers, 2), 1);
    EXPECT_EQ(objectAfter(numbers, 7), std::nullopt);
    EXPECT_EQ(objectAfter(std::vector<int> { 1, 2 }, 2), std::nullopt);
    // Positions are compared: 1 is found at 0 and 2 at 1. The last 1, which stands after the 2,
    // does not change the answer.
    EXPECT_TRUE(isObjectBeforeObject(numbers, 1, 2));
    EXPECT_FALSE(isObjectBeforeObject(numbers, 2, 1));
    EXPECT_TRUE(isObjectBeforeObject(numbers, 2, 9)); // a missing object counts as last
    EXPECT_FALSE(isObjectBeforeObject(numbers, 9, 1));

    auto a = std::make_shared<int>(1), b = std::make_shared<int>(2), c = std::make_shared<int>(1);
    std::vector<std::shared_ptr<int>> objects { a, b };
    EXPECT_TRUE(isBookEnd(objects, a));
    EXPECT_TRUE(isBookEnd(objects, b));
    EXPECT_FALSE(isBookEnd(objects, c)); // equal but not the same object
    // With no elements there is no first or last object, and a null pointer matches that absence;
    // a real object does not.
    EXPECT_TRUE(isBookEnd(std::vector<std::shared_ptr<int>> {}, std::shared_ptr<int>()));
    EXPECT_FALSE(isBookEnd(std::vector<std::shared_ptr<int>> {}, a));

    // The null is dropped and c is added though its value equals that of a, so two objects become
    // three.
    addObjectIfNotNil(objects, std::shared_ptr<int>());
    addObjectIfNotNil(objects, c);
    EXPECT_EQ(objects.size(), 3u);

    plat::PropertyList::Dictionary dictionary;
    // A null value, a missing value and a missing key each leave the dictionary as it was, without
    // an error.
    nb_setValueIfNotNilAndNotNull(dictionary, plat::PropertyList(), std::string("null"));
    nb_setValueIfNotNilAndNotNull(dictionary, std::nullopt, std::string("missing"));
    nb_setValueIfNotNilAndNotNull(dictionary, plat::PropertyList(3), std::nullopt);
    EXPECT_TRUE(dictionary.empty());
    nb_setValueIfNotNilAndNotNull(dictionary, plat::PropertyList("x"), std::string("key"));
    EXPECT_EQ(dictionary.at("key"), plat::PropertyList("x"));
}

// The tree is root, with container and then sibling under it, and leaf inside container. That
// order of subviews decides which match the searches give first and what the swap at the end has
// to change.
TEST_F(NBCategoriesTest, ViewQueries)
{
    auto root = plat::View::create({ { 0, 0 }, { 320, 568 } });
    auto container = NBInsetLabel::create({ { 10, 20 }, { 200, 100 } });
    auto leaf = plat::View::create({ { 5, 5 }, { 10, 10 } });
    auto sibling = NBTintedLabel::create();
    root->addSubview(container);
    container->addSubview(leaf);
    root->addSubview(sibling);

    EXPECT_EQ(nb_firstAncestorOfClass<NBInsetLabel>(*leaf), container);
    EXPECT_EQ(nb_firstAncestorOfClass<NBInsetLabel>(*container), nullptr); // the receiver is not tested
    // Subclasses count as a match, so the nearest parent is returned and the search does not go on
    // to root.
    EXPECT_EQ(nb_firstAncestorOfClass<plat::View>(*leaf), container);
    EXPECT_TRUE(nb_isDescendentOfView(*leaf, *root));
    // A view counts as its own descendant, unlike in the ancestor search, which leaves the
    // receiver out.
    EXPECT_TRUE(nb_isDescendentOfView(*leaf, *leaf));
    EXPECT_FALSE(nb_isDescendentOfView(*root, *leaf));
    EXPECT_FALSE(nb_isDescendentOfView(*leaf, *sibling));

    // Depth first: the inset label's inner label comes before the later sibling.
    EXPECT_EQ(nb_firstDescendentOfClassWithNameContainingSubstring(*root, "Label"), container);
    // The container's own class name has "Label" in it too, yet its inner label is returned: the
    // search starts below the receiver.
    EXPECT_EQ(nb_firstDescendentOfClassWithNameContainingSubstring(*container, "Label"), container->label());
    EXPECT_EQ(nb_firstDescendentOfClassWithNameContainingSubstring(*root, "Tinted"), sibling);
    EXPECT_EQ(nb_firstDescendentOfClassWithNameContainingSubstring(*root, "Nothing"), nullptr);
    EXPECT_EQ(nb_className(*sibling), "NBTintedLabel");

    auto named = plat::Layer::create();
    named->setName("iconLayer");
    auto deeper = plat::Layer::create();
    deeper->setName("colorLayer");
    named->addSublayer(deeper);
    container->layer()->addSublayer(named);
    EXPECT_EQ(nb_layerByName(*container, "iconLayer"), named);
    EXPECT_EQ(nb_layerByName(*container, "colorLayer"), nullptr); // direct sublayers only

    // Root has just these two subviews, so a swap shows as front and back changing places.
    nb_swapPositionOfSubview(*root, *container, *sibling);
    EXPECT_EQ(root->subviews().front(), sibling);
    EXPECT_EQ(root->subviews().back(), container);
    nb_swapPositionOfSubview(*root, *container, *leaf); // not a subview of root: nothing
    EXPECT_EQ(root->subviews().back(), container);
}

// Root's view lies at the window's origin, so the positions are plain sums: the inner view's
// origin is 10 + 5 and 20 + 6, and its centre is half its size of 20 by 10 further, at 25 and 31.
TEST_F(NBCategoriesTest, AbsolutePositionsAndContainment)
{
    auto window = plat::Window::create({ { 0, 0 }, { 320, 568 } });
    auto root = plat::ViewController::create();
    window->setRootViewController(root);
    auto box = plat::View::create({ { 10, 20 }, { 100, 50 } });
    root->view()->addSubview(box);
    auto inner = plat::View::create({ { 5, 6 }, { 20, 10 } });
    box->addSubview(inner);
    EXPECT_EQ(nb_absoluteOriginPosition(*inner), (plat::Point { 15, 26 }));
    EXPECT_EQ(nb_absoluteCenterPosition(*inner), (plat::Point { 25, 31 }));
    EXPECT_EQ(nb_absoluteBounds(*inner), (plat::Rect { { 15, 26 }, { 20, 10 } }));

    auto child = plat::ViewController::create();
    // One call must do both halves: make root the parent controller and put the child's view on
    // top of root's.
    nb_addViewControllerAsChild(*root, child);
    EXPECT_EQ(child->parentViewController(), root);
    EXPECT_EQ(root->view()->subviews().back(), child->view());

    auto blurred = blurredSnapshot(*box);
    ASSERT_NE(blurred, nullptr);
    EXPECT_EQ(blurred->size(), (plat::Size { 100, 50 }));
}

// The pan sits on root's view, not on the scroll view, and the helper says whether the scroll view
// could have followed it. Offsets run from 0 to 600, and each finger moves 60 points up or down.
TEST_F(NBCategoriesTest, AScrollViewConsumesAPanItCanFollow)
{
    auto window = plat::Window::create({ { 0, 0 }, { 320, 568 } });
    auto root = plat::ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto scroll = plat::ScrollView::create({ { 0, 0 }, { 320, 400 } });
    scroll->setContentSize({ 320, 1000 });
    scroll->setScrollEnabled(false); // the test's own pan moves nothing
    root->view()->addSubview(scroll);
    auto pan = plat::PanGestureRecognizer::create();
    root->view()->addGestureRecognizer(pan);

    struct Case {
        double offset;
        plat::Point from, to;
        bool consumed;
    } cases[] = {
        { 200, { 100, 100 }, { 100, 160 }, true },   // room above to scroll back
        { 0, { 100, 100 }, { 100, 160 }, false },    // a pull down at the top
        { 600, { 100, 300 }, { 100, 240 }, false },  // a push up at the bottom
        { 500, { 100, 300 }, { 100, 240 }, true },
        { 200, { 100, 450 }, { 100, 510 }, false },  // the finger is below the scroll view
    };
    for (const auto& c : cases) {
        scroll->setContentOffset({ 0, c.offset });
        window->touchDown(c.from);
        window->touchMove({ c.from.x, (c.from.y + c.to.y) / 2 });
        window->touchMove(c.to);
        // Asked while the finger is still down, before touchUp ends the gesture. The run loop is
        // then emptied so that nothing pending reaches the next case.
        EXPECT_EQ(nb_consumedPanGestureRecognizer(*scroll, *pan), c.consumed) << c.offset << " " << c.from.y << "→" << c.to.y;
        window->touchUp(c.to);
        plat::RunLoop::main().runUntilIdle();
    }
}

// The small red window has the higher level and covers only the corner up to 50 by 50. So the
// point at 25, 25 must be red, and the one at 200, 300 must show the blue window beneath.
TEST_F(NBCategoriesTest, ScreenshotDrawsEveryVisibleWindow)
{
    auto window = plat::Window::create();
    auto root = plat::ViewController::create();
    window->setRootViewController(root);
    root->view()->setBackgroundColor(plat::Color::fromRGB(0, 0, 1));
    window->makeKeyAndVisible();
    auto overlay = plat::Window::create({ { 0, 0 }, { 50, 50 } });
    overlay->setBackgroundColor(plat::Color::fromRGB(1, 0, 0));
    overlay->setWindowLevel(1);
    overlay->makeKeyAndVisible();
    plat::Window::layoutVisibleWindows();

    auto picture = nb_screenshot();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), plat::Screen::mainBounds().size);
    EXPECT_EQ(picture->colorAt({ 25, 25 }), plat::Color::fromRGB(1, 0, 0));
    EXPECT_EQ(picture->colorAt({ 200, 300 }), plat::Color::fromRGB(0, 0, 1));
    // Both windows are hidden again so that they do not stay among the visible ones.
    overlay->setHidden(true);
    window->setHidden(true);
}
