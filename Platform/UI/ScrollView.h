#pragma once

#include "Platform/UI/View.h"

#include <memory>

namespace plat {

class PanGestureRecognizer;
class ScrollView;
class Timer;

/// What a scroll view tells about its scrolling. A drag reports, in order: will-begin-dragging,
/// did-scroll (repeatedly), will-end-dragging (velocity in points per millisecond; the target
/// offset may be changed), did-end-dragging (whether it decelerates), then, when it does,
/// will-begin-decelerating, did-scroll (repeatedly) and did-end-decelerating. An animated offset
/// change ends with did-end-scrolling-animation.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) { }
    virtual void scrollViewWillBeginDragging(ScrollView&) { }
    virtual void scrollViewWillEndDragging(ScrollView&, Point velocity, Point& targetContentOffset)
    {
        (void)velocity;
        (void)targetContentOffset;
    }
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) { (void)willDecelerate; }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) { }
    virtual void scrollViewDidEndDecelerating(ScrollView&) { }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) { }
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView&) { }
};

/// A view whose bounds origin (the content offset) moves over a larger content: dragged by its
/// own pan recognizer, with rubber-banding past the edges (`bounces`), paging by the bounds size,
/// deceleration after a fling, a directional lock, and animated offset changes — all stepped at
/// 60 frames a second on the run-loop clock.
///
/// The offset range runs from (−inset.left, −inset.top) to the content size plus the bottom and
/// right insets minus the bounds size (never below the start).
class ScrollView : public View {
public:
    /// Posted (object: the scroll view) after the content offset of a scroll view in a window
    /// changed, so views inside that wait to come into sight (a map that loads its tiles only then)
    /// hear of it without being its delegate.
    static constexpr const char* DidScrollNotification = "PlatScrollViewDidScrollNotification";

    static std::shared_ptr<ScrollView> create(const Rect& frame = {});
    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;

    Point contentOffset() const { return bounds().origin; }
    /// At once, or inside an animation block (`View::animate`) as part of the block: the model
    /// offset is the new one at once and did-scroll is reported then, while what is drawn glides
    /// there over the block's time.
    void setContentOffset(Point offset);
    /// Animated: eases to the offset over 0.3 s, reporting did-scroll on the way and
    /// did-end-scrolling-animation at the end.
    void setContentOffset(Point offset, bool animated);
    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size) { m_contentSize = size; }
    const EdgeInsets& contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets& inset) { m_contentInset = inset; }
    const EdgeInsets& scrollIndicatorInsets() const { return m_indicatorInsets; }
    void setScrollIndicatorInsets(const EdgeInsets& insets) { m_indicatorInsets = insets; }
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool value) { m_alwaysBounceVertical = value; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool value) { m_alwaysBounceHorizontal = value; }
    bool isDirectionalLockEnabled() const { return m_directionalLock; }
    void setDirectionalLockEnabled(bool enabled) { m_directionalLock = enabled; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool value) { m_scrollsToTop = value; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool value) { m_showsHorizontalIndicator = value; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool value) { m_showsVerticalIndicator = value; }
    /// Fraction of the speed kept per millisecond: 0.998 normal, 0.99 fast.
    double decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(double rate) { m_decelerationRate = rate; }
    static constexpr double decelerationRateNormal = 0.998;
    static constexpr double decelerationRateFast = 0.99;

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    /// For tests and scripts that act out a scroll without touches.
    void setDragging(bool dragging) { m_dragging = dragging; }
    void setDecelerating(bool decelerating) { m_decelerating = decelerating; }

    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return m_pan; }
    std::weak_ptr<ScrollViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }

    /// Scrolls as little as needed to show `rect` (content coordinates).
    void scrollRectToVisible(const Rect& rect, bool animated);
    /// Whether the content can move along each axis.
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;

    void touchesBegan(const std::vector<std::shared_ptr<Touch>>&) override;

    /// Called before the offset changes, while the bounds still have the old origin.
    virtual void contentOffsetWillChange(Point newOffset) { (void)newOffset; }
    /// Called whenever the offset changes, before the delegate hears of it.
    virtual void didScroll() { }
    /// Where a drag released with `velocity` (points per millisecond) should come to rest, given
    /// the resting place the deceleration proposes; not asked when paging.
    virtual Point targetContentOffsetForEndOfDrag(Point proposed, Point velocity)
    {
        (void)velocity;
        return proposed;
    }

private:
    class ScrollPan;
    void handlePan();
    void endDrag(Point velocityPerSecond);
    void startMotion(Point target, double timeConstant, bool deceleration);
    void stepMotion();
    void stopMotion();
    Point clamped(Point offset) const;
    Point rubberBanded(Point offset) const;
    void notifyScroll();

    Size m_contentSize;
    EdgeInsets m_contentInset;
    EdgeInsets m_indicatorInsets;
    bool m_pagingEnabled { false };
    bool m_scrollEnabled { true };
    bool m_bounces { true };
    bool m_alwaysBounceVertical { false };
    bool m_alwaysBounceHorizontal { false };
    bool m_directionalLock { false };
    bool m_scrollsToTop { true };
    bool m_showsHorizontalIndicator { true };
    bool m_showsVerticalIndicator { true };
    double m_decelerationRate { decelerationRateNormal };

    bool m_tracking { false };
    bool m_dragging { false };
    bool m_decelerating { false };
    bool m_animatingOffset { false };
    Point m_dragStartOffset;
    int m_lockedAxis { 0 }; // 0 none, 1 horizontal, 2 vertical

    struct Motion {
        Point from;
        Point to;
        double start { 0 };
        double timeConstant { 0 };
        bool eased { false }; // an animated offset change rather than a deceleration
    } m_motion;
    std::shared_ptr<Timer> m_timer;

    std::shared_ptr<PanGestureRecognizer> m_pan;
    std::weak_ptr<ScrollViewDelegate> m_delegate;
};

}
