#pragma once

namespace plat {
class PanGestureRecognizer;
class ScrollView;
class View;
}

// Position and visibility tests on scroll views. Main thread only.

/// Content offset y + d ≤ 0.
bool nb_scrollViewWillBeAtTop(const plat::ScrollView& scrollView, double d);
/// Content height ≤ content offset y + frame height − d.
bool nb_scrollViewWillBeAtBottom(const plat::ScrollView& scrollView, double d);
/// 3 when the content is wider and taller than the bounds, 1 only wider, 2 only taller, else 0.
int nb_scrollDirection(const plat::ScrollView& scrollView);
/// True when the pan's location lies inside the bounds and the offset y minus the pan's vertical
/// translation (in the superview) stays within 0 and content height − bounds height: the scroll
/// view can take the pan itself.
bool nb_consumedPanGestureRecognizer(const plat::ScrollView& scrollView, const plat::PanGestureRecognizer& pan);
/// For a direct subview: 100 × the visible part of its height; 0 for any other view.
double nb_percentOfViewOnScreen(const plat::ScrollView& scrollView, const plat::View& view);
/// Whether the ad and analytics listeners count the view as seen: at least 35 % on screen.
bool nb_isViewOnScreenForTracking(const plat::ScrollView& scrollView, const plat::View& view);
