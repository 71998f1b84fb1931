/*
 * Shows a plain coloured view per location in place of the weather scene. addLocation makes or
 * reuses the view and starts a load, whose answer recolours the view for day or night. Views and
 * loaders are kept in two maps under the same identifier, and removal only detaches a view.
 */
#include "Animations/NBDumbAnimationViewController.h"

#include "Animations/NBAnimationDataController.h"
#include "Animations/NBTimeOfDayData.h"
#include "Locations/NBUserLocation.h"
#include "UIToolkit/NBColor.h"

namespace {

std::string plainViewIdentifier(const NBUserLocation& location)
{
    return location.identifier().value_or("");
}

}

std::shared_ptr<NBDumbAnimationViewController> NBDumbAnimationViewController::create()
{
    return std::make_shared<NBDumbAnimationViewController>();
}

NBDumbAnimationViewController::NBDumbAnimationViewController() = default;

NBDumbAnimationViewController::~NBDumbAnimationViewController()
{
    // Stops loads still running; their callbacks hold the controller weakly, so a late answer
    // would find nothing to colour.
    for (auto& [identifier, loader] : m_locationDataControllers)
        loader->cancel();
}

void NBDumbAnimationViewController::viewDidLoad()
{
    plat::ViewController::viewDidLoad();
    auto frame = view()->frame();
    view()->setFrame({ frame.origin.x, frame.origin.y, frame.width(), ViewHeight });
    view()->setBackgroundColor(NBColor::daySkyColor());
}

std::shared_ptr<plat::View> NBDumbAnimationViewController::viewForLocation(const NBUserLocation& location) const
{
    auto it = m_locationViews.find(plainViewIdentifier(location));
    return it == m_locationViews.end() ? nullptr : it->second;
}

void NBDumbAnimationViewController::addLocation(const std::shared_ptr<NBUserLocation>& location)
{
    if (!location)
        return;
    auto& locationView = m_locationViews[plainViewIdentifier(*location)];
    if (!locationView) {
        locationView = plat::View::create(view()->frame());
        locationView->setBackgroundColor(NBColor::daySkyColor());
    }
    // A view already on screen is left alone and starts no new load.
    if (locationView->superview() != view()) {
        auto shown = locationView;
        // Coloured before it is added, so an answer from stored data is in place when the view
        // appears.
        updateColorsForLocation(location);
        view()->addSubview(shown);
    }
}

// The location must not be null. An existing loader is cancelled and reused, so one load runs per
// identifier.
void NBDumbAnimationViewController::updateColorsForLocation(const std::shared_ptr<NBUserLocation>& location)
{
    const auto identifier = plainViewIdentifier(*location);
    auto& loader = m_locationDataControllers[identifier];
    if (loader)
        loader->cancel();
    else
        loader = NBAnimationDataController::create(location->location());
    std::weak_ptr<NBDumbAnimationViewController> weakSelf
        = std::static_pointer_cast<NBDumbAnimationViewController>(plat::ViewController::shared_from_this());
    loader->updateAnimationData([weakSelf, identifier](const NBCurrentConditions*, const NBTimeOfDayData* data) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // Looks the view up again by identifier instead of capturing it. Missing data gives the
        // night colour.
        auto it = self->m_locationViews.find(identifier);
        if (it != self->m_locationViews.end())
            it->second->setBackgroundColor(data && data->isDay() ? NBColor::daySkyColor() : NBColor::nightSkyColor());
    });
}

void NBDumbAnimationViewController::removeLocation(const std::shared_ptr<NBUserLocation>& location)
{
    if (auto shown = location ? viewForLocation(*location) : nullptr)
        shown->removeFromSuperview();
}

void NBDumbAnimationViewController::removeAllLocationNodesExceptForLocation(const std::shared_ptr<NBUserLocation>& location)
{
    // The kept location is detached too, so addLocation puts it back and loads its colours afresh.
    // With a null location, no view remains.
    for (auto& [identifier, shown] : m_locationViews)
        shown->removeFromSuperview();
    addLocation(location);
}

void NBDumbAnimationViewController::fadeNodeToAlpha(double alpha, const std::shared_ptr<NBUserLocation>& location)
{
    if (auto shown = location ? viewForLocation(*location) : nullptr)
        shown->setAlpha(alpha);
}

NBSky NBDumbAnimationViewController::skyForLocation(const NBUserLocation& userLocation) const
{
    // By day a plain colour stands in for the scene's sky, its weather and its sun.
    const NBSky sky = NBAnimationDataController::storedSky(userLocation.location());
    return sky.isNight() ? sky : NBSky::day(NBSky::Day.darkest(), NBSky::Day.darkest());
}
