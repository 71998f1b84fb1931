/*
 * Scrolls content by moving the origin of the view's bounds, driven by a finger, by a timed motion
 * or by direct calls. A pan moves the offset from where the drag began; its end picks a target, by
 * page or by projecting the release speed, and a 60 Hz timer carries the content there. Animated
 * offset changes use the same timer with an eased curve. These paths meet in `setContentOffset`,
 * which reports the scroll, so one motion must be stopped before another takes over. The view must
 * be owned by a shared pointer, since the pan and timer steps call `shared_from_this`.
 */
#include "Platform/UI/ScrollView.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace plat {

/// The scroll view's own pan: it begins only along an axis the view can scroll, so a drag across
/// a one-way scroll view is left to the recognizers around it.
class ScrollView::ScrollPan final : public PanGestureRecognizer {
public:
    explicit ScrollPan(ScrollView& scrollView)
        : m_scrollView(&scrollView)
    {
    }

protected:
    // With one scrollable axis, the larger movement decides once it reaches the hysteresis, and a
    // tie goes to the scrollable axis. With both axes free, the straight-line distance counts
    // instead. A view that cannot scroll waits for the same distance before it fails.
    Decision decideWithTranslation(Point t) const override
    {
        auto view = this->view();
        if (!view)
            return Decision::Fail;
        bool horizontal = m_scrollView->scrollsHorizontally();
        bool vertical = m_scrollView->scrollsVertically();
        double dx = std::fabs(t.x), dy = std::fabs(t.y);
        if (!m_scrollView->isScrollEnabled() || (!horizontal && !vertical))
            return std::hypot(dx, dy) >= hysteresis ? Decision::Fail : Decision::Wait;
        if (horizontal && vertical)
            return std::hypot(dx, dy) >= hysteresis ? Decision::Begin : Decision::Wait;
        double along = horizontal ? dx : dy;
        double across = horizontal ? dy : dx;
        if (along >= hysteresis && along >= across)
            return Decision::Begin;
        if (across >= hysteresis && across > along)
            return Decision::Fail;
        // Reached only while both distances are below the hysteresis.
        return Decision::Wait;
    }

private:
    ScrollView* m_scrollView; // owns this recognizer
};

std::shared_ptr<ScrollView> ScrollView::create(const Rect& frame) { return std::make_shared<ScrollView>(frame); }

ScrollView::ScrollView(const Rect& frame)
    : View(frame)
    , m_pan(std::shared_ptr<ScrollPan>(new ScrollPan(*this)))
{
    setClipsToBounds(true);
    // The target holds a bare `this`, so the destructor removes it in case the recognizer outlives
    // the view.
    m_pan->addTarget([this](GestureRecognizer& recognizer) {
        if (recognizer.view())
            handlePan();
    });
    addGestureRecognizer(m_pan);
}

ScrollView::~ScrollView()
{
    if (m_timer)
        m_timer->invalidate();
    m_pan->removeAllTargets();
}

Point ScrollView::minimumContentOffset() const { return { -m_contentInset.left, -m_contentInset.top }; }

// With content 1000 high, bounds 600, a top inset of 20 and a bottom inset of 50, the vertical
// range is -20 to 450. Content 300 high would give -250, which is raised to -20. The maximum thus
// never falls below the minimum, as `std::clamp` requires.
Point ScrollView::maximumContentOffset() const
{
    Size size = bounds().size;
    Point minimum = minimumContentOffset();
    return { std::max(minimum.x, m_contentSize.width + m_contentInset.right - size.width),
        std::max(minimum.y, m_contentSize.height + m_contentInset.bottom - size.height) };
}

bool ScrollView::scrollsHorizontally() const
{
    return m_alwaysBounceHorizontal || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::scrollsVertically() const
{
    return m_alwaysBounceVertical || maximumContentOffset().y > minimumContentOffset().y;
}

Point ScrollView::clamped(Point offset) const
{
    Point minimum = minimumContentOffset(), maximum = maximumContentOffset();
    return { std::clamp(offset.x, minimum.x, maximum.x), std::clamp(offset.y, minimum.y, maximum.y) };
}

// The excess is squeezed towards, but never up to, the view's own dimension: 100 points past the
// edge of a 500 point view show as about 49.5. The floor of 1 on the dimension avoids dividing by
// zero in an empty view.
Point ScrollView::rubberBanded(Point offset) const
{
    Point inside = clamped(offset);
    if (!m_bounces)
        return inside;
    // Past an edge the content follows the finger at a diminishing rate.
    auto band = [](double excess, double dimension) {
        double sign = excess < 0 ? -1 : 1;
        double distance = std::fabs(excess);
        double c = 0.55;
        return sign * (1 - 1 / (distance * c / std::max(1.0, dimension) + 1)) * std::max(1.0, dimension);
    };
    Size size = bounds().size;
    return { inside.x + band(offset.x - inside.x, size.width), inside.y + band(offset.y - inside.y, size.height) };
}

void ScrollView::notifyScroll()
{
    didScroll();
    if (auto delegate = m_delegate.lock())
        delegate->scrollViewDidScroll(*this);
    if (window())
        NotificationCenter::defaultCenter().post(DidScrollNotification, this);
}

// The offset is taken as given, even outside the limits, because rubber banding needs that;
// callers that want it inside clamp first. An unchanged offset reports nothing.
void ScrollView::setContentOffset(Point offset)
{
    if (offset == contentOffset())
        return;
    contentOffsetWillChange(offset);
    // The offset is the bounds' origin, so it animates as any view's bounds do: inside an
    // animation block the content glides there with whatever else the block moves, and the
    // block's completion waits for it; elsewhere (a drag, the steps of a deceleration) it moves at
    // once. Either way the offset reads back as the new one at once, and the scroll is reported now.
    setBounds({ offset, bounds().size });
    notifyScroll();
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    if (!animated) {
        // A motion still running would overwrite the new offset at its next step.
        stopMotion();
        setContentOffset(offset);
        return;
    }
    if (offset == contentOffset())
        return;
    // For an eased motion the 0.3 is its whole length in seconds.
    startMotion(offset, 0.3, false);
}

void ScrollView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    m_pan->setEnabled(enabled);
}

// The far edge is handled first and the near edge last, so the near edge wins when the rectangle
// is larger than the view. With 0 to 400 visible, a rectangle from 500 to 700 moves the offset to
// 300; one from 500 to 1000 first gives 600, then 500.
void ScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    Rect visible = bounds();
    Point offset = visible.origin;
    if (rect.maxX() > visible.maxX())
        offset.x += rect.maxX() - visible.maxX();
    if (rect.minX() < offset.x)
        offset.x = rect.minX();
    if (rect.maxY() > visible.maxY())
        offset.y += rect.maxY() - visible.maxY();
    if (rect.minY() < offset.y)
        offset.y = rect.minY();
    setContentOffset(clamped(offset), animated);
}

void ScrollView::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches)
{
    // A finger on moving content catches it.
    if (m_decelerating) {
        stopMotion();
        m_decelerating = false;
    }
    View::touchesBegan(touches);
}

void ScrollView::handlePan()
{
    // Delegate calls below may drop the last other reference to this view.
    auto keep = shared_from_this();
    auto delegate = m_delegate.lock();
    switch (m_pan->state()) {
    case GestureRecognizer::State::Began: {
        // Stopping comes before the start offset is read, so no timer step can move the content
        // away from it.
        stopMotion();
        m_decelerating = false;
        m_tracking = true;
        m_dragging = true;
        m_dragStartOffset = contentOffset();
        // 0 locks nothing, 1 keeps the drag horizontal and 2 vertical. The lock is chosen once,
        // from the first translation, and holds until the next drag begins.
        m_lockedAxis = 0;
        if (m_directionalLock) {
            Point t = m_pan->translationInView(nullptr);
            m_lockedAxis = std::fabs(t.x) >= std::fabs(t.y) ? 1 : 2;
        }
        if (delegate)
            delegate->scrollViewWillBeginDragging(*this);
        [[fallthrough]];
    }
    case GestureRecognizer::State::Changed: {
        Point t = m_pan->translationInView(nullptr);
        // Each change starts again from the drag's first offset and the total translation. Adding
        // to the current offset would apply the rubber band to an already banded value.
        Point offset = m_dragStartOffset;
        if (scrollsHorizontally() && m_lockedAxis != 2)
            offset.x -= t.x;
        if (scrollsVertically() && m_lockedAxis != 1)
            offset.y -= t.y;
        setContentOffset(rubberBanded(offset));
        break;
    }
    case GestureRecognizer::State::Ended:
        endDrag(m_pan->velocityInView(nullptr));
        break;
    case GestureRecognizer::State::Cancelled:
        // A cancelled drag ends with no speed, but still settles on a page or returns from past an
        // edge.
        endDrag({});
        break;
    default:
        break;
    }
}

void ScrollView::endDrag(Point fingerVelocity)
{
    auto delegate = m_delegate.lock();
    m_tracking = false;
    // The content moves against the finger.
    Point velocity { scrollsHorizontally() && m_lockedAxis != 2 ? -fingerVelocity.x : 0,
        scrollsVertically() && m_lockedAxis != 1 ? -fingerVelocity.y : 0 };
    Point offset = contentOffset();
    Point target;
    if (m_pagingEnabled) {
        Size page = bounds().size;
        // With pages of 320 from 0 and a drag from 320 to 400, a slow release rounds 1.25 to page
        // 1 and returns to 320. A speed of 500 goes to 640, and -500 goes to 0. Speeds are in
        // points a second.
        auto pageTarget = [](double position, double start, double pageSize, double speed, double lower, double upper) {
            if (pageSize <= 0)
                return position;
            double from = (start - lower) / pageSize;
            double current = (position - lower) / pageSize;
            double index = std::round(current);
            // A flick moves one page in its direction from the page the drag began on.
            if (std::fabs(speed) > 300)
                index = speed > 0 ? std::floor(from) + 1 : std::ceil(from) - 1;
            return std::clamp(lower + index * pageSize, lower, upper);
        };
        Point lower = minimumContentOffset(), upper = maximumContentOffset();
        target = { pageTarget(offset.x, m_dragStartOffset.x, page.width, velocity.x, lower.x, upper.x),
            pageTarget(offset.y, m_dragStartOffset.y, page.height, velocity.y, lower.y, upper.y) };
    } else {
        double rate = std::clamp(m_decelerationRate, 0.5, 0.9999);
        // A rate of 0.998 gives 0.499 seconds, so a release at 1000 points a second aims 499
        // points further. The clamp keeps the divisor above zero.
        double projection = rate / (1 - rate) / 1000; // seconds of travel at the release speed
        target = clamped({ offset.x + velocity.x * projection, offset.y + velocity.y * projection });
        // The adjusted target is clamped again, since it may lie outside the limits.
        target = clamped(targetContentOffsetForEndOfDrag(target, { velocity.x / 1000, velocity.y / 1000 }));
    }
    Point perMillisecond { velocity.x / 1000, velocity.y / 1000 };
    if (delegate)
        delegate->scrollViewWillEndDragging(*this, perMillisecond, target);
    m_dragging = false;
    // Content released past an edge has its clamped target back inside, so the ordinary
    // deceleration also brings it back. Below half a point the offset is set at once and no
    // deceleration is announced.
    bool decelerate = std::hypot(target.x - offset.x, target.y - offset.y) >= 0.5;
    if (delegate)
        delegate->scrollViewDidEndDragging(*this, decelerate);
    if (!decelerate) {
        setContentOffset(target);
        return;
    }
    m_decelerating = true;
    if (delegate)
        delegate->scrollViewWillBeginDecelerating(*this);
    // A rate of 0.998 gives about 0.4995 seconds, close to the projection above, so an unaltered
    // target is approached at roughly the release speed. Low rates are held at 0.05 seconds.
    double timeConstant = m_pagingEnabled ? 0.08 : std::max(0.05, -0.001 / std::log(std::clamp(m_decelerationRate, 0.5, 0.9999)));
    startMotion(target, timeConstant, true);
}

// `timeConstant` is the full duration of an eased motion, but the decay constant of a
// deceleration, which runs for several of them. The timer holds the view weakly, so a motion does
// not keep it alive.
void ScrollView::startMotion(Point target, double timeConstant, bool deceleration)
{
    if (m_timer)
        m_timer->invalidate();
    m_motion = { contentOffset(), target, Layer::currentMediaTime(), timeConstant, !deceleration };
    m_animatingOffset = !deceleration;
    std::weak_ptr<View> weak = weak_from_this();
    m_timer = Timer::createRepeating(1.0 / 60, [weak] {
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock()))
            self->stepMotion();
    });
}

void ScrollView::stepMotion()
{
    auto keep = shared_from_this();
    // Progress comes from the clock and not from a count of steps, so a late timer does not slow
    // the motion.
    double elapsed = Layer::currentMediaTime() - m_motion.start;
    double fraction;
    bool done;
    if (m_motion.eased) {
        double t = std::clamp(elapsed / m_motion.timeConstant, 0.0, 1.0);
        fraction = TimingFunction::easeInEaseOut().evaluate(t);
        done = t >= 1;
    } else {
        // One time constant covers about 63 percent of the way. The curve never quite arrives, so
        // the motion ends within a quarter point and jumps to the exact target; 499 points take
        // about 7.6 constants.
        fraction = 1 - std::exp(-elapsed / m_motion.timeConstant);
        double remaining = (1 - fraction) * std::hypot(m_motion.to.x - m_motion.from.x, m_motion.to.y - m_motion.from.y);
        done = remaining < 0.25;
    }
    Point at = done ? m_motion.to
                    : Point { m_motion.from.x + (m_motion.to.x - m_motion.from.x) * fraction,
                          m_motion.from.y + (m_motion.to.y - m_motion.from.y) * fraction };
    setContentOffset(at);
    if (!done)
        return;
    // Read before `stopMotion` clears it. Stopping comes before the delegate is told, so a motion
    // the delegate starts in that call survives.
    bool wasAnimation = m_animatingOffset;
    stopMotion();
    auto delegate = m_delegate.lock();
    if (wasAnimation) {
        if (delegate)
            delegate->scrollViewDidEndScrollingAnimation(*this);
    } else {
        m_decelerating = false;
        if (delegate)
            delegate->scrollViewDidEndDecelerating(*this);
    }
}

// Leaves the content where it is and tells no delegate. `m_decelerating` is not touched, so
// callers that end a deceleration clear it themselves.
void ScrollView::stopMotion()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    m_animatingOffset = false;
}

}
