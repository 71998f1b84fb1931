#pragma once

#include "Platform/UI/ViewController.h"

#include <functional>
#include <vector>

namespace plat {

class DrawerController;
class GestureRecognizer;
class PanGestureRecognizer;

/// Whether a drag moves the centre: not at all, or a horizontal drag anywhere on the centre view.
enum class DrawerPanningMode { None, FullView };

/// Told when the drawer's left side has come to rest open or closed (after the animation, if
/// any), once per change: a drag that ends where it began tells nothing.
class DrawerControllerDelegate {
public:
    virtual ~DrawerControllerDelegate() = default;
    virtual void drawerDidOpen(DrawerController&, bool animated) { (void)animated; }
    virtual void drawerDidClose(DrawerController&, bool animated) { (void)animated; }
};

/// A side drawer: a centre controller over a left controller, both its children. Opening slides
/// the centre right by the left side's width, which is the drawer's width less `leftSize`, so a
/// ledge of the centre stays in sight; there is no shadow.
///
/// While the left side is open (or opening) a transparent shield lies over the centre: a tap on it
/// closes the left side, and the centre gets no touch. With `DrawerPanningMode::FullView` a
/// horizontal drag on the centre (or its shield) moves it with the finger; on release it settles
/// open when flicked right (`flickVelocity`), closed when flicked left, otherwise on the side of
/// the halfway mark.
///
/// Appearance is forwarded by hand: the centre appears and disappears with the drawer; the left
/// side gets will-appear when it starts to open and did-appear when it is open, will-disappear
/// when it starts to close and did-disappear when it is closed (only while the drawer is on
/// screen). The left side's view is in the drawer's view only while it is not closed. Subclasses
/// that override the appearance methods call these ones.
///
/// Main thread only.
class DrawerController : public ViewController {
public:
    static std::shared_ptr<DrawerController> create(std::shared_ptr<ViewController> center, std::shared_ptr<ViewController> left);
    DrawerController();
    ~DrawerController() override;

    std::shared_ptr<ViewController> centerController() const { return m_center; }
    void setCenterController(std::shared_ptr<ViewController> center);
    std::shared_ptr<ViewController> leftController() const { return m_left; }
    /// Replacing the left side closes the drawer first (without animation).
    void setLeftController(std::shared_ptr<ViewController> left);

    /// The ledge of the centre left in sight when the left side is open.
    double leftSize() const { return m_leftSize; }
    void setLeftSize(double ledge);
    /// The left side's width: the drawer's width less the ledge.
    double leftWidth() const;

    /// Open, or on its way there (a drag in progress counts as where it started).
    bool isLeftOpen() const { return m_open; }
    void openLeftView(bool animated = true);
    void closeLeftView(bool animated = true);
    /// Closes the left side and calls `completion` once it rests closed (at once when it already
    /// is). Opening it again before then drops the completion: the side never closed.
    void closeLeftView(bool animated, std::function<void()> completion);
    void toggleLeftView(bool animated = true);
    /// Escape closes an open left side, as a tap on the centre's ledge does.
    bool accessibilityPerformEscape() override;

    DrawerPanningMode panningMode() const { return m_panningMode; }
    void setPanningMode(DrawerPanningMode mode);

    std::weak_ptr<DrawerControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<DrawerControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    static constexpr TimeInterval animationDuration = 0.3;
    static constexpr double defaultLeftSize = 50;
    /// Points per second beyond which a released drag goes the way it was flicked.
    static constexpr double flickVelocity = 200;

    void loadView() override;
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    class ContainerView;
    class HorizontalPan;

    void adopt(const std::shared_ptr<ViewController>& child);
    void installCenter();
    void layoutSides();
    void setCenterOffset(double offset);
    void moveTo(bool open, bool animated);
    void finishMove(bool open, bool animated);
    void showLeft(bool animated);
    /// The drawer's own appearance, passed on to the centre and to the left side while it shows.
    void beginSidesAppearance(bool appearing, bool animated);
    void endSidesAppearance();
    void handlePan(PanGestureRecognizer&);
    void updatePanRecognizers();
    bool isOnScreen() const;
    bool isLeftShown() const;
    std::shared_ptr<DrawerController> protector();

    std::shared_ptr<ViewController> m_center;
    std::shared_ptr<ViewController> m_left;
    std::weak_ptr<DrawerControllerDelegate> m_delegate;
    std::weak_ptr<View> m_container;
    std::shared_ptr<View> m_shield;
    std::shared_ptr<PanGestureRecognizer> m_shieldPan;
    std::shared_ptr<PanGestureRecognizer> m_centerPan;
    std::weak_ptr<View> m_centerPanView;
    DrawerPanningMode m_panningMode { DrawerPanningMode::None };
    double m_leftSize { defaultLeftSize };
    // Where the centre is now (model value), and where it was when a drag began.
    double m_offset { 0 };
    double m_panStartOffset { 0 };
    bool m_open { false };
    bool m_restingOpen { false }; // the last state the delegate heard of
    bool m_panning { false };
    // Each move bumps this, so the completion of a move overtaken by another does nothing.
    unsigned m_moveGeneration { 0 };
    std::vector<std::function<void()>> m_closeCompletions;
};

}
