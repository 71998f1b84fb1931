/*
 * Turns a request for one kind of card into a call of the definition installed for that kind. The
 * seven request methods differ only in the card number they hand to makeCard, which uses it as an
 * index into the table that setCardDefinition fills. A definition receives this assembly, so it
 * can call back into the templated parent definition, which takes the presenter and the refresh
 * delegate from the navigation assembly. Definitions therefore have to be installed before the
 * first request for their kind.
 */
#include "AppShell/Launch/NBStripViewCellViewControllerAssembly.h"

#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBNavigationAssembly.h"
#include "AppShell/Presentation/NBStackablePresentationController.h"
#include "AppShell/Refresh/NBRefreshController.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "Platform/Foundation/Assert.h"

using CardNumber = NBWeatherStripViewController::CardNumber;
// CardKindCount is private and cannot be named here, hence the literal; when a card kind is added,
// both numbers must change together.
static_assert(NBWeatherStripViewController::CardCount == 7, "one definition slot per card kind");

// A second call for the same number replaces the earlier definition, and an empty function clears
// the slot.
void NBStripViewCellViewControllerAssembly::setCardDefinition(std::int64_t cardNumber, CardDefinition definition)
{
    // Compared while still signed, because -1 cast to std::size_t would become a huge index; 6
    // passes, 7 is reported.
    if (cardNumber < 0 || cardNumber >= static_cast<std::int64_t>(CardKindCount))
        plat::programmingError("no card kind has the number " + std::to_string(cardNumber));
    m_cardDefinitions[static_cast<std::size_t>(cardNumber)] = std::move(definition);
}

NBStripViewCellViewControllerAssembly::Card NBStripViewCellViewControllerAssembly::makeCard(std::int64_t cardNumber,
    const Location& userLocation, const ResizeDelegate& resizeDelegate)
{
    // The index is not checked here, as the callers below pass CardNumber constants; a new caller
    // must stay within 0 to 6.
    auto& definition = m_cardDefinitions[static_cast<std::size_t>(cardNumber)];
    // Calling an empty std::function throws std::bad_function_call, so an unfilled slot is tested
    // first and answers null.
    return definition ? definition(*this, userLocation, resizeDelegate) : nullptr;
}

NBStripViewCellViewControllerAssembly::Card NBStripViewCellViewControllerAssembly::landingScreenViewControllerWithUserLocation(
    const Location& userLocation, const ResizeDelegate& resizeDelegate)
{
    return makeCard(CardNumber::LandingScreen, userLocation, resizeDelegate);
}

NBStripViewCellViewControllerAssembly::Card NBStripViewCellViewControllerAssembly::lookingAheadViewControllerWithUserLocation(
    const Location& userLocation, const ResizeDelegate& resizeDelegate)
{
    return makeCard(CardNumber::LookingAhead, userLocation, resizeDelegate);
}

NBStripViewCellViewControllerAssembly::Card NBStripViewCellViewControllerAssembly::weatherBubblesViewControllerWithUserLocation(
    const Location& userLocation, const ResizeDelegate& resizeDelegate)
{
    return makeCard(CardNumber::WeatherBubbles, userLocation, resizeDelegate);
}

NBStripViewCellViewControllerAssembly::Card NBStripViewCellViewControllerAssembly::hourlyForecastViewControllerWithUserLocation(
    const Location& userLocation, const ResizeDelegate& resizeDelegate)
{
    return makeCard(CardNumber::HourlyForecast, userLocation, resizeDelegate);
}

NBStripViewCellViewControllerAssembly::Card NBStripViewCellViewControllerAssembly::dailyForecastViewControllerWithUserLocation(
    const Location& userLocation, const ResizeDelegate& resizeDelegate)
{
    return makeCard(CardNumber::DailyForecast, userLocation, resizeDelegate);
}

NBStripViewCellViewControllerAssembly::Card NBStripViewCellViewControllerAssembly::sunAndMoonViewControllerWithUserLocation(
    const Location& userLocation, const ResizeDelegate& resizeDelegate)
{
    return makeCard(CardNumber::SunAndMoon, userLocation, resizeDelegate);
}

NBStripViewCellViewControllerAssembly::Card NBStripViewCellViewControllerAssembly::mapViewControllerWithUserLocation(
    const Location& userLocation, const ResizeDelegate& resizeDelegate)
{
    return makeCard(CardNumber::Map, userLocation, resizeDelegate);
}

std::shared_ptr<NBPresentationController> NBStripViewCellViewControllerAssembly::cardPresentationController()
{
    return collaborator<NBNavigationAssembly>().presentationController();
}

std::weak_ptr<NBRefreshDelegate> NBStripViewCellViewControllerAssembly::cardRefreshDelegate()
{
    // The shared pointer becomes a weak one here, so this reference alone does not keep the
    // coordinator alive.
    return collaborator<NBNavigationAssembly>().refreshController();
}
