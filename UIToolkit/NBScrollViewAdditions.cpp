/*
 * Answers geometry questions about a scroll view from its current offset, content size and bounds,
 * without changing it. The tracking test builds on the visible percentage; the others stand alone.
 */
#include "UIToolkit/NBScrollViewAdditions.h"

#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/ScrollView.h"

bool nb_scrollViewWillBeAtTop(const plat::ScrollView& scrollView, double d)
{
    return scrollView.contentOffset().y + d <= 0;
}

bool nb_scrollViewWillBeAtBottom(const plat::ScrollView& scrollView, double d)
{
    return scrollView.contentSize().height <= scrollView.contentOffset().y + scrollView.frame().size.height - d;
}

int nb_scrollDirection(const plat::ScrollView& scrollView)
{
    const plat::Size content = scrollView.contentSize();
    const plat::Size bounds = scrollView.bounds().size;
    const bool wider = content.width > bounds.width;
    const bool taller = content.height > bounds.height;
    return wider && taller ? 3 : wider ? 1 : taller ? 2 : 0;
}

bool nb_consumedPanGestureRecognizer(const plat::ScrollView& scrollView, const plat::PanGestureRecognizer& pan)
{
    const plat::Rect bounds = scrollView.bounds();
    if (!bounds.contains(pan.locationInView(&scrollView)))
        return false;
    auto superview = scrollView.superview();
    // A downward drag lowers the offset: from 50, a translation of 30 leads to 20, while 60 leads
    // to −10 and fails the test below.
    const double y = scrollView.contentOffset().y - pan.translationInView(superview.get()).y;
    // Content shorter than the bounds makes the upper limit negative, so no offset passes and the
    // answer is false.
    return y >= 0 && y <= scrollView.contentSize().height - bounds.size.height;
}

double nb_percentOfViewOnScreen(const plat::ScrollView& scrollView, const plat::View& view)
{
    if (view.superview().get() != &scrollView)
        return 0;
    const plat::Rect frame = view.frame();
    // Guards the division below against an empty frame.
    if (frame.size.height <= 0)
        return 0;
    // The bounds start at the content offset, so they share coordinates with a direct subview's
    // frame; that is why other views were turned away above. A frame 200 high with 50 showing
    // gives 25.
    const plat::Rect visible = scrollView.bounds().intersection(frame);
    return visible.size.height * 100 / frame.size.height;
}

bool nb_isViewOnScreenForTracking(const plat::ScrollView& scrollView, const plat::View& view)
{
    const double share = nb_percentOfViewOnScreen(scrollView, view);
    return share > 0 && share >= 35;
}
