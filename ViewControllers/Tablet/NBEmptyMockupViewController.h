#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/ViewController.h"

#include <memory>

class NBLocationListViewController;
class NBServiceQueue;
class NBUserLocationsController;

namespace plat {
class Image;
class ImageView;
class LayoutConstraint;
}

/// The tablet's placeholder behind the event button: a picture. It also carries a location-list
/// strip over a frosted copy of that picture and the saving of four sample locations; nothing in
/// the app calls those, and the list given to it is put in no view by the app. Main thread only.
class NBEmptyMockupViewController : public plat::ViewController {
public:
    static constexpr const char* StoryboardIdentifier = "NBEmptyMockupViewController";
    static constexpr const char* PictureName = "Tablet_EventPlaceholder";
    static constexpr double LocationListHeight = 150;
    /// The sample locations' keys, in the order they are saved.
    static constexpr const char* SampleLocationKeys[] = { "101924", "88201", "94103", "49423" };

    static std::shared_ptr<NBEmptyMockupViewController> create();

    std::shared_ptr<plat::ImageView> imageView() const { return m_imageView.lock(); }
    const std::shared_ptr<plat::LayoutConstraint>& locationListVerticalPositionConstraint() const { return m_locationListVerticalPositionConstraint; }
    const std::shared_ptr<NBLocationListViewController>& locationListViewController() const { return m_locationListViewController; }
    void setLocationListViewController(std::shared_ptr<NBLocationListViewController> list) { m_locationListViewController = std::move(list); }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    const std::shared_ptr<NBServiceQueue>& serviceQueue() const { return m_serviceQueue; }

    void loadView() override;
    void viewWillLayoutSubviews() override;

    /// Ties the list's view to the top of the screen, 150 points high and as wide as the screen.
    void createConstraintsForLocationList();
    /// Shows the list when hidden and hides it when shown, over 0.3 s.
    void tap();
    /// A frosted picture of `imageView`.
    std::shared_ptr<const plat::Image> updateBlurredScreenshot() const;
    /// Made on first read and kept.
    std::shared_ptr<const plat::Image> portraitScreenshot();
    std::shared_ptr<const plat::Image> landscapeScreenshot();
    /// The picture of the current orientation cut to `rect`.
    std::shared_ptr<const plat::Image> backgroundImageForRect(const plat::Rect& rect);
    void placeBlurredBackgroundOnLocationList();
    /// Saves the four sample locations; a key whose lookup fails is skipped.
    void grabSomeLocations();

private:
    struct CreationKey { };

public:
    explicit NBEmptyMockupViewController(CreationKey) { }

private:
    std::weak_ptr<plat::ImageView> m_imageView;
    std::shared_ptr<plat::LayoutConstraint> m_locationListVerticalPositionConstraint;
    std::shared_ptr<NBLocationListViewController> m_locationListViewController;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<NBServiceQueue> m_serviceQueue;
    std::shared_ptr<const plat::Image> m_portraitScreenshot;
    std::shared_ptr<const plat::Image> m_landscapeScreenshot;
};
