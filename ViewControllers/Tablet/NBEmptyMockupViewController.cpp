/*
 * Fills the screen with one picture and can lay a list strip over its top edge. The strip's
 * position lives in the constant of a layout constraint, which the layout pass turns into a frame
 * by hand, so taps do nothing until that constraint has been made. The strip's background is cut
 * from a blurred shot of the picture, taken on demand and cached. Separately, a service queue
 * looks up fixed location keys and hands the places it finds to the user's locations controller.
 */
#include "ViewControllers/Tablet/NBEmptyMockupViewController.h"

#include "Locations/LocationList/NBLocationListViewController.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Services/NBLocationService.h"
#include "NBKit/Services/NBServiceQueue.h"
#include "UIToolkit/NBImageAdditions.h"

#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Screen.h"

std::shared_ptr<NBEmptyMockupViewController> NBEmptyMockupViewController::create()
{
    // Shared ownership is required, because grabSomeLocations calls shared_from_this.
    return std::make_shared<NBEmptyMockupViewController>(CreationKey {});
}

void NBEmptyMockupViewController::loadView()
{
    auto view = plat::View::create(plat::Screen::mainBounds());
    view->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    auto picture = plat::ImageView::create(plat::Image::named(PictureName));
    picture->setFrame(view->bounds());
    picture->setContentMode(plat::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    view->addSubview(picture);
    // The member is weak and the view hierarchy keeps the picture alive, so imageView() can be
    // null and its callers must check.
    m_imageView = picture;
    setView(view);
}

void NBEmptyMockupViewController::viewWillLayoutSubviews()
{
    // The list follows its constraints only when something put it on this screen.
    if (!m_locationListVerticalPositionConstraint || !m_locationListViewController || !m_locationListViewController->isViewLoaded())
        return;
    auto list = m_locationListViewController->view();
    // The frame below is in this view's coordinates, so a list shown elsewhere, or nowhere, is
    // left alone.
    if (list->superview() != view())
        return;
    list->setFrame({ { 0, m_locationListVerticalPositionConstraint->constant() }, { view()->bounds().width(), LocationListHeight } });
}

// Needs the list to be set first, and does not add its view here: until the caller does, the
// layout pass skips it. A second call makes a new constraint at 0, which counts as shown.
void NBEmptyMockupViewController::createConstraintsForLocationList()
{
    if (!m_locationListViewController)
        return;
    auto list = m_locationListViewController->view();
    auto screen = view();
    m_locationListVerticalPositionConstraint = plat::LayoutConstraint::create({ .firstItem = list,
        .firstAttribute = plat::LayoutAttribute::Top,
        .secondItem = screen,
        .secondAttribute = plat::LayoutAttribute::Top,
        .constant = 0 });
    screen->setNeedsLayout();
}

void NBEmptyMockupViewController::tap()
{
    if (!m_locationListVerticalPositionConstraint)
        return;
    auto constraint = m_locationListVerticalPositionConstraint;
    // A negative constant counts as hidden. From 0 a tap goes to -150, which puts the 150-point
    // strip just above the top edge; the next tap finds -150 and returns to 0.
    constraint->setConstant(constraint->constant() < 0 ? 0 : -LocationListHeight);
    auto screen = view();
    plat::View::animate(0.3, [screen] { screen->layoutIfNeeded(); });
}

std::shared_ptr<const plat::Image> NBEmptyMockupViewController::updateBlurredScreenshot() const
{
    auto picture = imageView();
    if (!picture)
        return nullptr;
    auto shot = nb_screenshotFromView(*picture);
    if (!shot)
        return nullptr;
    return plat::blurredImage(*shot, { .radius = 10, .tintColor = plat::Color::fromWhite(0.6, 0.3), .saturationDeltaFactor = 1.0 });
}

std::shared_ptr<const plat::Image> NBEmptyMockupViewController::portraitScreenshot()
{
    // Only a successful shot is kept. A null result leaves the member empty, so the next read
    // tries again.
    if (!m_portraitScreenshot)
        m_portraitScreenshot = updateBlurredScreenshot();
    return m_portraitScreenshot;
}

std::shared_ptr<const plat::Image> NBEmptyMockupViewController::landscapeScreenshot()
{
    if (!m_landscapeScreenshot)
        m_landscapeScreenshot = updateBlurredScreenshot();
    return m_landscapeScreenshot;
}

std::shared_ptr<const plat::Image> NBEmptyMockupViewController::backgroundImageForRect(const plat::Rect& rect)
{
    // Values 1 and 2 choose the portrait shot; any other value falls to the landscape one.
    int orientation = interfaceOrientation();
    auto picture = orientation == 1 || orientation == 2 ? portraitScreenshot() : landscapeScreenshot();
    return picture ? nb_imageWithImage(*picture, rect, 0) : nullptr;
}

void NBEmptyMockupViewController::placeBlurredBackgroundOnLocationList()
{
    if (!m_locationListViewController)
        return;
    // Bounds, unlike the frame, stay the same when the strip slides between 0 and -150, so both
    // positions get the same cut. Without a shot the background's image is set to null.
    auto list = m_locationListViewController->view();
    if (auto background = m_locationListViewController->backgroundImageView())
        background->setImage(backgroundImageForRect(list->bounds()));
}

void NBEmptyMockupViewController::grabSomeLocations()
{
    // Held in a member so the queue outlives this call; another call puts a new queue in its
    // place.
    m_serviceQueue = NBServiceQueue::create();
    for (const char* key : SampleLocationKeys)
        m_serviceQueue->addService(NBLocationService::serviceWithLocationKey(key));
    // The controller owns the queue and the queue holds the handler, so a strong pointer here
    // would close an ownership cycle.
    std::weak_ptr weakSelf = std::static_pointer_cast<NBEmptyMockupViewController>(shared_from_this());
    m_serviceQueue->setCompletionHandler([weakSelf](const std::vector<std::shared_ptr<NBNetworkService>>& services, const auto&) {
        auto self = weakSelf.lock();
        if (!self || !self->m_userLocationsController)
            return;
        // Each service is checked on its own, so one without a location does not stop the rest
        // from being saved. The outcome of each save is ignored.
        for (const auto& service : services) {
            auto lookup = std::dynamic_pointer_cast<NBLocationService>(service);
            auto location = lookup ? lookup->location() : nullptr;
            if (location)
                self->m_userLocationsController->userLocationWithLocation(*location, [](const auto&, const auto&) { });
        }
    });
    m_serviceQueue->start();
}
