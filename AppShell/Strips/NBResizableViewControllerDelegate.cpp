/*
 * Makes room in a vertical strip when a card changes height: the cards below move, then the
 * content size follows and the strip is asked to update its presented cards. The three-argument
 * announcement and the sized completion report both end in the four-argument
 * viewControllerWillResize, with different duration and scrolling. The completion report without a
 * size leaves the arithmetic to the strip's own layout.
 */
#include "AppShell/Strips/NBResizableViewControllerDelegate.h"

#include "AppShell/Strips/NBStripCategories.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "UIToolkit/NBScrollViewAdditions.h"

#include <algorithm>

std::shared_ptr<NBResizableViewControllerDelegate> NBResizableViewControllerDelegate::create(std::shared_ptr<NBStripViewController> stripViewController)
{
    return std::make_shared<NBResizableViewControllerDelegate>(std::move(stripViewController));
}

NBResizableViewControllerDelegate::NBResizableViewControllerDelegate(std::shared_ptr<NBStripViewController> stripViewController)
    : m_stripViewController(std::move(stripViewController))
{
}

NBResizableViewControllerDelegate::~NBResizableViewControllerDelegate() = default;

void NBResizableViewControllerDelegate::viewControllerWillResize(const std::shared_ptr<plat::ViewController>& card, plat::Size delta, bool adjustScroll)
{
    viewControllerWillResize(card, delta, adjustScroll, DefaultDuration);
}

void NBResizableViewControllerDelegate::viewControllerWillResize(const std::shared_ptr<plat::ViewController>& card, plat::Size delta,
    bool adjustScroll, plat::TimeInterval duration)
{
    auto strip = m_stripViewController;
    if (!strip || !card)
        return;
    const auto& children = strip->viewControllersInStrip();
    auto found = std::find(children.begin(), children.end(), card);
    auto scrollView = strip->scrollView();
    if (found == children.end() || !scrollView)
        return;
    // For the last card this list is empty, and only the offset and content size are handled. It
    // is a copy, so it does not depend on the strip's list staying unchanged.
    std::vector<std::shared_ptr<plat::ViewController>> below(found + 1, children.end());

    plat::Point target = scrollView->contentOffset();
    plat::Rect bounds = scrollView->bounds();
    if ((delta.width != 0 || delta.height != 0) && adjustScroll && card->isViewLoaded()) {
        // With the visible part starting at 100 and 600 high, a card ending at 750 passes the
        // lower edge at 700, so the target becomes 150. A card ending at or above that edge leaves
        // the offset alone.
        double cardBottom = card->view()->frame().maxY();
        if (cardBottom > bounds.maxY())
            target.y = cardBottom - bounds.height();
    }

    double dh = delta.height;
    // The block captures locals by reference, so it has to run before this method returns.
    plat::View::animate(duration, [&] {
        for (auto& child : below) {
            if (!child->isViewLoaded())
                continue;
            auto view = child->view();
            plat::Rect frame = view->frame();
            frame.origin.y += dh;
            view->setFrame(frame);
        }
        scrollView->setContentOffset(target);
    });

    plat::Size content = scrollView->contentSize();
    content.height += dh;
    if (dh < 0 && nb_scrollViewWillBeAtBottom(*scrollView, dh)) {
        // The strip shows its end: the end comes up with the content, rather than leaving a gap.
        plat::View::animate(duration * ShrinkAtBottomDurationFactor, [&] {
            scrollView->setContentSize(content);
            plat::Point offset = scrollView->contentOffset();
            // Content cut from 1000 to 900 in a strip 600 high has its last offset at 300, so an
            // offset of 400 comes back to 300. The floor of 0 covers content shorter than the
            // strip.
            double lastOffset = std::max(0.0, content.height - scrollView->bounds().height());
            if (offset.y > lastOffset)
                scrollView->setContentOffset({ offset.x, lastOffset });
        });
    } else {
        scrollView->setContentSize(content);
    }
    // Comes last because which cards are visible depends on the frames and offset set above.
    strip->manageViewControllersInStrip();
}

void NBResizableViewControllerDelegate::viewControllerDidResize(const std::shared_ptr<plat::ViewController>& card, plat::Size delta)
{
    viewControllerWillResize(card, delta, false, 0);
}

void NBResizableViewControllerDelegate::viewControllerDidResize(const std::shared_ptr<plat::ViewController>& card)
{
    (void)card;
    auto strip = m_stripViewController;
    if (!strip)
        return;
    // The layout goes first because the scroll below reads the first presented card's frame.
    strip->layoutViewControllers(true);
    auto scrollView = strip->scrollView();
    if (!scrollView || strip->presentedControllers().empty())
        return;
    scrollView->scrollRectToVisible(strip->presentedControllers().front()->view()->frame(), true);
}
