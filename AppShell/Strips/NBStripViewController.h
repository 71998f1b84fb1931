#pragma once

#include "AppShell/Refresh/NBRefreshable.h"
#include "AppShell/Strips/NBStripViewControllerDataSource.h"
#include "AppShell/Strips/NBStripViewControllerDelegate.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/ViewController.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class NBReorderGestureRecognizer;
namespace plat {
class TapGestureRecognizer;
}

/// The scrolling container of the location pages and the per-location pagers: child view
/// controllers laid end to end along one axis inside one scroll view.
///
/// Children come from the data source, index by index until it answers none. A child is *placed*
/// (its view in the scroll view, a child view controller of the strip) at once or, in a lazy strip,
/// when it is first presented, always together with every child before it. Exactly the children
/// whose frames overlap the visible bounds (sharing an edge is not overlapping) are *presented*;
/// presenting and leaving presentation drive the delegate's activate and deactivate calls. A
/// child leaves the strip (and is torn down) only through `removeViewControllerFromStrip` or
/// `removeAllData`.
///
/// Vertical strips let reorderable cards be dragged by the long press on their handle: the card
/// dims, follows the finger, trades places with the card whose central band it reaches (the data
/// source hears each swap once), and the strip scrolls by itself, 5 points a step every 0.4 s,
/// while the finger stays within 100 points of its top or 150 points of its bottom. A press that
/// ends without a move leaves the card dimmed until a tap on the strip, a scroll or another press.
///
/// Made with `create`; its view is made in code. Main thread only.
class NBStripViewController : public plat::ViewController
    , public NBHasRefreshables
    , public plat::ScrollViewDelegate
    , public plat::GestureRecognizerDelegate {
public:
    /// Values of `layoutDirectionType`: vertical lays out down, any other value across; only 1
    /// pages.
    static constexpr int LayoutDirectionVertical = 0;
    static constexpr int LayoutDirectionHorizontal = 1;

    // The reorder drag's geometry and pace.
    static constexpr double TopAutoScrollBand = 100;
    static constexpr double BottomAutoScrollBand = 150;
    static constexpr double AutoScrollStep = 5;
    static constexpr double AutoScrollStepDuration = 0.4;
    static constexpr double SwapBandPercent = 15;
    static constexpr double SwapDuration = 0.3;
    static constexpr double LayoutDuration = 0.3;

    static std::shared_ptr<NBStripViewController> create();
    NBStripViewController();
    ~NBStripViewController() override;

    /// None until the view is loaded.
    const std::shared_ptr<plat::ScrollView>& scrollView() const { return m_scrollView; }
    int layoutDirectionType() const { return m_layoutDirectionType; }
    /// Set before the view loads (paging and scroll-to-top follow it then).
    void setLayoutDirectionType(int type) { m_layoutDirectionType = type; }
    bool isHorizontal() const { return m_layoutDirectionType != LayoutDirectionVertical; }

    std::shared_ptr<NBStripViewControllerDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<NBStripViewControllerDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    std::shared_ptr<NBStripViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBStripViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    /// Every child, in strip order.
    const std::vector<std::shared_ptr<plat::ViewController>>& viewControllersInStrip() const { return m_viewControllersInStrip; }
    /// The presented children, in the order they were presented.
    const std::vector<std::shared_ptr<plat::ViewController>>& presentedControllers() const { return m_presentedControllers; }
    plat::Point previousContentOffset() const { return m_previousContentOffset; }

    // Reorder state.
    /// True while a swap animates: no other swap starts meanwhile.
    bool isReordering() const { return m_reordering; }
    /// True while a dragged card's touch is in an auto-scroll band.
    bool isTouchInEdge() const { return m_touchInEdge; }
    /// The drag's last touch location followed, in window coordinates.
    plat::Point previousTouchLocation() const { return m_previousTouchLocation; }
    /// True once the current long press has moved.
    bool moved() const { return m_moved; }
    /// One per handle that has been given a recognizer.
    const std::vector<std::shared_ptr<NBReorderGestureRecognizer>>& reorderGestureRecognizers() const { return m_reorderGestureRecognizers; }
    /// The recognizer of the card in reorder mode (or last pressed), if any.
    const std::shared_ptr<NBReorderGestureRecognizer>& activeReorderGestureRecognizer() const { return m_activeReorderGestureRecognizer; }

    // Operations.
    /// Detaches every child (without tearing it down), asks the data source again and presents
    /// what is visible.
    void reloadData();
    /// Lists the data source's children (placing them at once when it asks for that) and lays out.
    void addViewControllersToStrip();
    /// Appends a child (ignored when it is already in the strip), places it and lays out.
    void addViewControllerToStrip(const std::shared_ptr<plat::ViewController>& child);
    /// Takes the child out of presentation, tears it down, detaches it and forgets its reorder
    /// recognizer. A child not in the strip is ignored.
    void removeViewControllerFromStrip(const std::shared_ptr<plat::ViewController>& child, bool updateLayout);
    void removeAllData();
    /// Moves a child to `index` and lays out, without presenting; an index past the end, the
    /// child's own index or a child not in the strip change nothing.
    void moveViewController(const std::shared_ptr<plat::ViewController>& child, std::size_t index);
    /// Takes the order given (when it differs), lays out and presents what is visible.
    void reorderViewControllersInStrip(const std::vector<std::shared_ptr<plat::ViewController>>& order);
    /// Puts every child but the dragged card at its place along the axis; frames change in their
    /// own 0.3 s animations when `animated`.
    void layoutViewControllers(bool animated);
    /// Presents exactly the children that overlap the visible bounds.
    void manageViewControllersInStrip();
    /// Places every child not placed yet, in strip order, lays out and presents what is visible:
    /// a lazy strip's children all loaded ahead of their presentation, at their real lengths.
    void placeViewControllers();
    /// Presents a child of the strip (placing it, and every unplaced child before it, first). The
    /// strip's own sense of presenting, not the modal one.
    void presentViewController(const std::shared_ptr<plat::ViewController>& child);
    using plat::ViewController::presentViewController;
    void removePresentedViewController(const std::shared_ptr<plat::ViewController>& child);
    void removeAllPresentedViewControllers();
    bool isViewControllerPresented(const std::shared_ptr<plat::ViewController>& child) const;
    /// Stretches the child across the strip: full width of a vertical strip, full height of a
    /// horizontal one.
    void adjustViewControllerSizeToMatchBounds(const std::shared_ptr<plat::ViewController>& child);
    /// The active reorder recognizer leaves reorder mode and is forgotten.
    void disableReorderMode();

    // NBHasRefreshables
    /// The children that are refreshables, and the refreshables of children that hold some, in
    /// strip order; placed or not, presented or not.
    NBRefreshableList childRefreshables() const override;

    // plat::ViewController
    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewDidLayoutSubviews() override;

    // plat::ScrollViewDelegate
    void scrollViewWillBeginDragging(plat::ScrollView&) override;
    void scrollViewDidScroll(plat::ScrollView&) override;
    void scrollViewDidEndDragging(plat::ScrollView&, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(plat::ScrollView&) override;
    void scrollViewWillEndDragging(plat::ScrollView&, plat::Point velocity, plat::Point& targetContentOffset) override;

    // plat::GestureRecognizerDelegate (of the strip's tap recognizer)
    /// The tap never goes along with a reorder press; with anything else while no card is in
    /// reorder mode; otherwise not with a pan or another tap.
    bool shouldRecognizeSimultaneously(plat::GestureRecognizer&, plat::GestureRecognizer& other) override;

    /// The action of every reorder recognizer.
    void longPressGesture(plat::GestureRecognizer& sender);

private:
    std::optional<std::size_t> indexOf(const plat::ViewController& child) const;
    bool isPlaced(const plat::ViewController& child) const;
    void place(const std::shared_ptr<plat::ViewController>& child);
    void detach(const std::shared_ptr<plat::ViewController>& child);
    /// The estimate for a child whose view is not loaded; none when the view is loaded or the data
    /// source gives none.
    std::optional<plat::Size> estimateFor(const plat::ViewController& child) const;
    double lengthAlongAxis(const plat::Rect& rect) const { return isHorizontal() ? rect.width() : rect.height(); }
    void addReorderRecognizerIfNeeded(const std::shared_ptr<plat::ViewController>& child);

    void reorderGestureRecognizerBegan(NBReorderGestureRecognizer&);
    void reorderGestureRecognizerMoved(NBReorderGestureRecognizer&);
    void reorderGestureRecognizerEnded(NBReorderGestureRecognizer&);
    /// One auto-scroll step of `step` points (positive scrolls up); the next follows when its
    /// animation ends while the touch is still in a band.
    void moveViewControllerAndScroll(const std::shared_ptr<plat::ViewController>& card, double step);
    void autoScrollStepFinished();
    /// The swap test: at most one swap per call, none while one animates.
    void didMoveViewController(const std::shared_ptr<plat::ViewController>& card);

    std::shared_ptr<plat::ScrollView> m_scrollView;
    std::shared_ptr<plat::TapGestureRecognizer> m_tapGestureRecognizer;
    int m_layoutDirectionType { LayoutDirectionVertical };
    std::vector<std::shared_ptr<plat::ViewController>> m_presentedControllers;
    std::vector<std::shared_ptr<plat::ViewController>> m_viewControllersInStrip;
    std::weak_ptr<NBStripViewControllerDelegate> m_delegate;
    std::weak_ptr<NBStripViewControllerDataSource> m_dataSource;
    plat::Point m_previousContentOffset;
    bool m_reordering { false };
    bool m_touchInEdge { false };
    plat::Point m_previousTouchLocation;
    bool m_moved { false };
    std::vector<std::shared_ptr<NBReorderGestureRecognizer>> m_reorderGestureRecognizers;
    std::shared_ptr<NBReorderGestureRecognizer> m_activeReorderGestureRecognizer;
    // One auto-scroll chain at a time; its step follows the band the touch is in.
    bool m_autoScrolling { false };
    double m_autoScrollStep { 0 };
};
