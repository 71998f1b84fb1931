#pragma once

#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/ViewController.h"

#include <memory>
#include <vector>

class NBMapOverlayViewController;
class NBMapOverlayViewControllerFactory;
class NBUserLocationsController;
namespace plat {
class ImageView;
class LayoutConstraint;
class PanGestureRecognizer;
}

/// The early swipe container's pull-out: a "MapTab" picture at the right edge that the user drags
/// leftwards to pull a radar screen of the active location into view. Released, it snaps closed
/// (tab at the right edge), half open, or fully open with the tab mirrored; anywhere else it
/// stays. Only a drag that starts on the tab moves it.
///
/// The platform solves no constraints: `viewDidLayoutSubviews` places the tab and the map from
/// the constraint records kept here. Main thread only.
class NBMapPulloutViewController final : public plat::ViewController, public plat::GestureRecognizerDelegate {
public:
    static constexpr const char* TabPictureName = "MapTab";
    static constexpr double SnapDuration = 0.1;

    struct Snap {
        double x;
        bool flipped;
    };
    /// Where a tab released at `x` comes to rest in a view `width` wide, with a tab `tabWidth` wide.
    static Snap snappedPosition(double x, double width, double tabWidth);

    static std::shared_ptr<NBMapPulloutViewController> create();

    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    void setMapOverlayViewControllerFactory(std::weak_ptr<NBMapOverlayViewControllerFactory> factory) { m_mapOverlayFactory = std::move(factory); }

    const std::shared_ptr<plat::PanGestureRecognizer>& recognizer() const { return m_recognizer; }
    bool isFlipped() const { return m_flipped; }
    const std::shared_ptr<plat::LayoutConstraint>& slidingConstraint() const { return m_slidingConstraint; }
    const std::shared_ptr<plat::LayoutConstraint>& connectingConstraint() const { return m_connectingConstraint; }
    const std::vector<std::shared_ptr<plat::LayoutConstraint>>& mapSizeConstraints() const { return m_mapSizeConstraints; }
    const std::shared_ptr<NBMapOverlayViewController>& mapOverlayController() const { return m_mapOverlayController; }
    const std::shared_ptr<plat::ImageView>& pulloutTab() const { return m_pulloutTab; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void handleGesture(plat::PanGestureRecognizer& recognizer);
    /// The drag's steps with `x` the finger's place in the view.
    void moveTab(plat::GestureRecognizer::State state, double x);

    // plat::GestureRecognizerDelegate
    bool gestureRecognizerShouldBegin(plat::GestureRecognizer& recognizer) override;
    bool shouldRecognizeSimultaneously(plat::GestureRecognizer&, plat::GestureRecognizer&) override { return true; }

    struct CreationKey { };
    explicit NBMapPulloutViewController(CreationKey) { }

private:
    double tabWidth() const;
    void settle();

    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::weak_ptr<NBMapOverlayViewControllerFactory> m_mapOverlayFactory;
    std::shared_ptr<plat::PanGestureRecognizer> m_recognizer;
    bool m_flipped { false };
    std::shared_ptr<plat::LayoutConstraint> m_slidingConstraint;
    std::shared_ptr<plat::LayoutConstraint> m_connectingConstraint;
    std::vector<std::shared_ptr<plat::LayoutConstraint>> m_mapSizeConstraints;
    std::shared_ptr<NBMapOverlayViewController> m_mapOverlayController;
    std::shared_ptr<plat::ImageView> m_pulloutTab;
};
