/*
 * Works out which minute-precipitation call to action a location page is showing. It takes the
 * first landing card of the strip, checks that the location has the product and that the card's
 * button is in view, and only then reads the forecast. Each check that fails ends with the type
 * for no call to action.
 */
#include "NecessaryEvils/Ads/NBPrecipioRevenueSharingController.h"

#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ScrollView.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenViewController.h"

std::shared_ptr<NBPrecipioRevenueSharingController> NBPrecipioRevenueSharingController::create()
{
    return std::shared_ptr<NBPrecipioRevenueSharingController>(new NBPrecipioRevenueSharingController());
}

std::shared_ptr<plat::ViewController> NBPrecipioRevenueSharingController::locationBarViewController() const
{
    // A bar set directly wins for as long as it lives; after that, or if none was set, the
    // provider is asked. The result is null when there is neither.
    if (auto bar = m_locationBarViewController.lock())
        return bar;
    return m_locationBarProvider ? m_locationBarProvider() : nullptr;
}

int NBPrecipioRevenueSharingController::determinePrecipioRevenueSharingType(NBStripViewController& cardStrip)
{
    NBLandingScreenViewController* landing = nullptr;
    for (const auto& card : cardStrip.presentedControllers()) {
        if ((landing = dynamic_cast<NBLandingScreenViewController*>(card.get())))
            break;
    }
    // The loaded test comes before the button and the view are used below.
    if (!landing || !landing->isViewLoaded())
        return NBAdRequesting::NoPrecipioCallToAction;
    auto location = landing->userLocation();
    auto scrollView = cardStrip.scrollView();
    const auto& button = landing->precipioButton();
    if (!location || !location->hasPrecipio() || !scrollView || !button)
        return NBAdRequesting::NoPrecipioCallToAction;

    // The button's frame is in its superview's coordinates, which is the card's view or a view in it.
    auto holder = button->superview() ? button->superview() : landing->view();
    plat::Rect frame = holder->convertRectTo(button->frame(), scrollView.get());
    // The location bar lies over the top of the strip: a button under it is out of sight.
    if (auto bar = locationBarViewController(); bar && bar->isViewLoaded())
        frame.origin.y -= bar->view()->frame().size.height;
    // A partial overlap is enough; the button needn't be wholly in view.
    if (!frame.intersects(scrollView->bounds()))
        return NBAdRequesting::NoPrecipioCallToAction;

    const auto& forecast = landing->precipioForecast();
    // A visible button whose forecast hasn't arrived counts as no call to action, since dry or wet
    // can't be told yet.
    if (!forecast)
        return NBAdRequesting::NoPrecipioCallToAction;
    return forecast->isAllDry() ? NBAdRequesting::PrecipioDryCallToAction : NBAdRequesting::PrecipioWetCallToAction;
}
