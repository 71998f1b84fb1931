#pragma once

#include "AppShell/Strips/NBStripViewControllerDataSource.h"
#include "AppShell/Strips/NBStripViewControllerDelegate.h"
#include "Platform/UI/ViewController.h"

#include <memory>

class NBMapOverlayViewController;
class NBMapOverlayViewControllerFactory;
class NBMapPulloutViewController;
class NBResizableViewControllerDelegate;
class NBStripViewCellViewController;
class NBStripViewCellViewControllerFactory;
class NBStripViewController;
class NBUserLocationsController;
namespace plat {
class ImageView;
}

/// An earlier arrangement of the tablet interface, kept beside the root container and shown by
/// nothing: two nested paging strips (across: the hourly graph, then a strip down of the now
/// screen above the daily forecast card), starting on the second page across, a sharp and a
/// blurred "SnowOnBranches" cross-faded as the strips scroll, a radar screen of the favourite
/// docked just off the right edge and the pull-out tab. Main thread only.
class NBSwipeViewController final : public plat::ViewController
    , public NBStripViewControllerDataSource
    , public NBStripViewControllerDelegate {
public:
    static constexpr const char* BackgroundPictureName = "SnowOnBranches";
    static constexpr const char* HourlyGraphIdentifier = "NBHourlyForecastGraphViewController";
    static constexpr const char* NowIdentifier = "NowViewController";
    static constexpr double DockedMapWidth = 100;
    static constexpr double PulloutHeight = 50;
    static constexpr double RotationDuration = 0.3;

    /// The sharp picture's alpha for a strip's content offset in a container of `size`: across,
    /// 1 − (W − x) / W at most 1; down, (H − y) / H at least 0. The blurred one takes the rest.
    static double sharpAlpha(bool horizontal, plat::Point offset, plat::Size size);

    static std::shared_ptr<NBSwipeViewController> create();

    // Injected.
    const std::shared_ptr<NBStripViewController>& horizontalStripViewController() const { return m_horizontalStripViewController; }
    void setHorizontalStripViewController(std::shared_ptr<NBStripViewController> strip) { m_horizontalStripViewController = std::move(strip); }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    void setStripViewCellViewControllerFactory(std::weak_ptr<NBStripViewCellViewControllerFactory> factory) { m_cardFactory = std::move(factory); }
    void setMapOverlayViewControllerFactory(std::weak_ptr<NBMapOverlayViewControllerFactory> factory) { m_mapOverlayFactory = std::move(factory); }

    // Made at load.
    const std::shared_ptr<NBStripViewController>& verticalStripViewController() const { return m_verticalStripViewController; }
    const std::shared_ptr<plat::ImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<plat::ImageView>& blurredImageView() const { return m_blurredImageView; }
    const std::shared_ptr<NBResizableViewControllerDelegate>& horizontalResizeDelegate() const { return m_horizontalResizeDelegate; }
    const std::shared_ptr<NBResizableViewControllerDelegate>& verticalResizeDelegate() const { return m_verticalResizeDelegate; }
    const std::shared_ptr<NBMapOverlayViewController>& mapOverlayController() const { return m_mapOverlayController; }
    const std::shared_ptr<NBMapPulloutViewController>& pulloutController() const { return m_pulloutController; }
    /// Made on first request and kept.
    std::shared_ptr<NBStripViewCellViewController> dailyForecastViewController();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void willAnimateRotationToInterfaceOrientation(int orientation, plat::TimeInterval duration) override;
    void didRotateFromInterfaceOrientation(int orientation) override;

    // NBStripViewControllerDataSource
    std::shared_ptr<plat::ViewController> viewControllerAtIndex(NBStripViewController& strip, std::size_t index) override;
    // NBStripViewControllerDelegate
    void didScrollToContentOffset(NBStripViewController& strip, plat::Point offset, NBStripScrollDirection direction) override;

    struct CreationKey { };
    explicit NBSwipeViewController(CreationKey) { }
    ~NBSwipeViewController() override;

private:
    std::shared_ptr<plat::ViewController> tabletScreen(const char* identifier);
    static plat::Size pageSize(int orientation);

    std::shared_ptr<NBStripViewController> m_horizontalStripViewController;
    std::shared_ptr<NBStripViewController> m_verticalStripViewController;
    std::shared_ptr<plat::ImageView> m_imageView;
    std::shared_ptr<plat::ImageView> m_blurredImageView;
    std::shared_ptr<NBResizableViewControllerDelegate> m_horizontalResizeDelegate;
    std::shared_ptr<NBResizableViewControllerDelegate> m_verticalResizeDelegate;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<NBMapOverlayViewController> m_mapOverlayController;
    std::shared_ptr<NBMapPulloutViewController> m_pulloutController;
    std::shared_ptr<NBStripViewCellViewController> m_dailyForecastViewController;
    std::weak_ptr<NBStripViewCellViewControllerFactory> m_cardFactory;
    std::weak_ptr<NBMapOverlayViewControllerFactory> m_mapOverlayFactory;
};
