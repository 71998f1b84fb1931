/*
 * Keeps one location's weather cards in an ordered list and feeds them to a scrolling strip that
 * calls back for children, sizes, placement and scroll steps. The strip's first request makes the
 * cards from the saved order; a later request for index 0, a drag or an activation brings the list
 * and the saved order back in line. The list gives the display order, while a map from card number
 * to card gives identity, and both must hold the same objects. Calls out to cards and listeners
 * can re-enter the page, so loops run over copies, and several methods hold a reference to the
 * page while they work.
 */
#include "AppShell/Strips/NBWeatherStripViewController.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "AppShell/Navigation/NBAnimationViewController.h"
#include "AppShell/Refresh/NBPullToRefreshGestureHandler.h"
#include "AppShell/Strips/NBResizableViewControllerDelegate.h"
#include "AppShell/Strips/NBScrollListenerController.h"
#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "UIToolkit/NBGradientView.h"
#include "UIToolkit/NBScrollViewAdditions.h"
#include "UIToolkit/NBParallaxMotionEffect.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <string>

namespace {

using Factory = NBStripViewCellViewControllerFactory;

// Ties a saved card number to the height assumed before the card's view is loaded and to the
// factory method that makes the card. The makers share one signature, so a single
// pointer-to-member call serves them all.
struct CardKind {
    std::int64_t number;
    double estimatedHeight;
    Factory::Card (Factory::*make)(const Factory::Location&, const Factory::ResizeDelegate&);
};

// Lookups go by the number field, so the rows may stand in any order. A number without a row gets
// height 0 and no card, so a new card kind needs a row here as well as its enum value.
constexpr CardKind cardKinds[] = {
    { NBWeatherStripViewController::LandingScreen, 568, &Factory::landingScreenViewControllerWithUserLocation },
    { NBWeatherStripViewController::LookingAhead, 250, &Factory::lookingAheadViewControllerWithUserLocation },
    { NBWeatherStripViewController::WeatherBubbles, 350, &Factory::weatherBubblesViewControllerWithUserLocation },
    { NBWeatherStripViewController::HourlyForecast, 375, &Factory::hourlyForecastViewControllerWithUserLocation },
    { NBWeatherStripViewController::DailyForecast, 500, &Factory::dailyForecastViewControllerWithUserLocation },
    { NBWeatherStripViewController::SunAndMoon, 300, &Factory::sunAndMoonViewControllerWithUserLocation },
    { NBWeatherStripViewController::Map, 400, &Factory::mapViewControllerWithUserLocation },
};

const CardKind* cardKindOf(std::int64_t number)
{
    // Searching an array yields a plain pointer, so a hit can be returned as it is. It stays valid
    // because the table lives as long as the program.
    auto found = std::ranges::find(cardKinds, number, &CardKind::number);
    return found == std::end(cardKinds) ? nullptr : found;
}

std::shared_ptr<NBStripViewCellViewController> asCard(const std::shared_ptr<plat::ViewController>& child)
{
    // Null for a null child or one of another class; callers test the result and skip such
    // children.
    return std::dynamic_pointer_cast<NBStripViewCellViewController>(child);
}

}

// For example, 3 (HourlyForecast) gives 375, while 9 has no row and gives 0.
double NBWeatherStripViewController::estimatedHeightForCardNumber(std::int64_t cardNumber)
{
    auto kind = cardKindOf(cardNumber);
    return kind ? kind->estimatedHeight : 0;
}

std::shared_ptr<NBWeatherStripViewController> NBWeatherStripViewController::create(Collaborators collaborators,
    std::shared_ptr<NBUserLocation> userLocation)
{
    // The strip needs weak pointers to the page, and those exist only once a shared pointer owns
    // it. That is why the binding happens here and not in the constructor; a page built directly
    // is not yet bound to its strip.
    auto page = std::make_shared<NBWeatherStripViewController>(std::move(collaborators), std::move(userLocation));
    if (page->m_stripViewController) {
        page->m_stripViewController->setDelegate(std::weak_ptr<NBStripViewControllerDelegate>(page));
        page->m_stripViewController->setDataSource(std::weak_ptr<NBStripViewControllerDataSource>(page));
    }
    return page;
}

NBWeatherStripViewController::NBWeatherStripViewController(Collaborators collaborators, std::shared_ptr<NBUserLocation> userLocation)
    : m_stripViewCellViewControllerFactory(std::move(collaborators.stripViewCellViewControllerFactory))
    , m_refreshController(std::move(collaborators.refreshController))
    , m_animationViewController(std::move(collaborators.animationViewController))
    , m_scrollListenerController(std::move(collaborators.scrollListenerController))
{
    // No card exists yet, so this only stores the location.
    setUserLocation(std::move(userLocation));
    // The strip may be null. The resize delegate then stays null too, and the methods that use the
    // strip test for it first.
    m_stripViewController = std::move(collaborators.stripViewController);
    if (m_stripViewController)
        m_resizeDelegate = NBResizableViewControllerDelegate::create(m_stripViewController);
}

NBWeatherStripViewController::~NBWeatherStripViewController() = default;

std::optional<std::int64_t> NBWeatherStripViewController::cardNumberOf(const plat::ViewController& card) const
{
    // Compares addresses, so a card of the same kind made by another page is not found. The map
    // holds at most one card per table row, which keeps the scan short.
    for (auto& [number, made] : m_orderTagToViewControllers) {
        if (made.get() == &card)
            return number;
    }
    return std::nullopt;
}

// MARK: - Cards

std::shared_ptr<NBStripViewCellViewController> NBWeatherStripViewController::makeCard(NBStripViewCellViewControllerFactory& factory,
    std::int64_t cardNumber)
{
    auto kind = cardKindOf(cardNumber);
    if (!kind)
        return nullptr;
    // Uses the location bound at this moment; setUserLocation hands later ones to the cards
    // already made.
    return (factory.*(kind->make))(m_userLocation, m_resizeDelegate);
}

void NBWeatherStripViewController::initializeViewControllers()
{
    auto order = NBUserPreferences::sharedUserPreferences()->retrieveViewControllerOrder();
    // The list is created before the factory is checked. If the factory is gone, the list is empty
    // rather than absent: viewControllerAtIndex can still read it, the strip ends at index 0, and
    // later requests do not try to make cards again.
    m_viewControllers.emplace();
    m_orderTagToViewControllers.clear();
    auto factory = m_stripViewCellViewControllerFactory.lock();
    if (!factory)
        return;
    for (auto number : order) {
        // The preferences keep each number once; a card already made is not made again.
        if (m_orderTagToViewControllers.contains(number))
            continue;
        auto card = makeCard(*factory, number);
        if (!card)
            continue;
        // The list takes a copy first and the map takes the moved pointer after it. The other way
        // round, the list would receive a null card.
        m_viewControllers->push_back(card);
        m_orderTagToViewControllers.emplace(number, std::move(card));
    }
    // The strip is placing the first screen's cards now; the rest wait for the next turn.
    placeEveryCardOnTheNextTurn();
}

void NBWeatherStripViewController::placeEveryCardOnTheNextTurn()
{
    // One flag means the work is done, the other that a block is waiting, so repeated calls queue
    // at most one block at a time.
    if (m_placesEveryCard || m_everyCardQueued)
        return;
    m_everyCardQueued = true;
    // The block holds the page weakly, so a page released before its turn is not kept alive and
    // the block does nothing.
    plat::dispatchAsyncMain([weakSelf = weak_from_this()] {
        auto self = std::static_pointer_cast<NBWeatherStripViewController>(weakSelf.lock());
        if (!self)
            return;
        // Cleared before the checks below, so a page that is out of view this time can queue
        // another turn when it is activated.
        self->m_everyCardQueued = false;
        // A neighbour keeps to its first screen until it is activated.
        if (self->m_placesEveryCard || !self->isInView())
            return;
        // Set before the strip is called, because stripViewControllerShouldLoadViewsImmediately
        // answers with this flag and must already say yes if asked during the call.
        self->m_placesEveryCard = true;
        if (self->m_stripViewController)
            self->m_stripViewController->placeViewControllers();
    });
}

bool NBWeatherStripViewController::isInView()
{
    // Tested first because asking for the view would load it.
    if (!isViewLoaded())
        return true;
    auto& page = *view();
    auto window = page.window();
    if (!window)
        return true;
    // Page and window are compared in the window's coordinates, so the page's own position inside
    // a paging strip counts.
    return page.convertRectTo(page.bounds(), nullptr).intersects(window->bounds());
}

void NBWeatherStripViewController::reorderViewControllers()
{
    if (!m_viewControllers)
        return;
    std::vector<std::shared_ptr<NBStripViewCellViewController>> cards;
    std::vector<std::shared_ptr<plat::ViewController>> order;
    // Rebuilds the list from the saved numbers, skipping those without a card and repeats. A card
    // whose number is missing from the saved order leaves the list but stays in the map, so a
    // later order can bring it back without making it anew.
    for (auto number : NBUserPreferences::sharedUserPreferences()->retrieveViewControllerOrder()) {
        auto found = m_orderTagToViewControllers.find(number);
        if (found == m_orderTagToViewControllers.end() || std::ranges::find(cards, found->second) != cards.end())
            continue;
        cards.push_back(found->second);
        order.push_back(found->second);
    }
    // Replaced before the strip is told, so an index asked during the call is answered from the
    // new order.
    m_viewControllers = std::move(cards);
    if (m_stripViewController)
        m_stripViewController->reorderViewControllersInStrip(order);
}

void NBWeatherStripViewController::saveViewControllerOrder() const
{
    // A page without cards (none made yet, or none the factory makes) has no order to tell; an
    // empty one would wipe the user's.
    if (!m_viewControllers || m_viewControllers->empty())
        return;
    // The preferences name each card by its class; ours are known by the number they were made
    // for, which the preferences' own class table turns back into the class name.
    auto preferences = NBUserPreferences::sharedUserPreferences();
    std::vector<std::string> classNames;
    for (auto& card : *m_viewControllers) {
        auto number = cardNumberOf(*card);
        auto& mappings = preferences->classOrderMappings();
        // Searches the table backwards, from number to class name. A card whose number has no
        // entry is left out of the saved names.
        auto named = std::ranges::find_if(mappings, [&](const auto& mapping) { return number && mapping.second == *number; });
        if (named != mappings.end())
            classNames.push_back(named->first);
    }
    preferences->saveViewControllerOrder(classNames);
}

void NBWeatherStripViewController::persistSizeAndPlacementOfViewControllers()
{
    if (!m_viewControllers)
        return;
    // Holds the page for the whole loop, since a card's callback could drop the last outside
    // reference to it. The loop runs over a copy because such a callback may also replace the
    // list.
    auto keep = shared_from_this();
    for (auto& card : std::vector(*m_viewControllers))
        card->stripViewCellPersistLayout();
    saveViewControllerOrder();
}

void NBWeatherStripViewController::updateSizeAndPlacementOfViewControllers()
{
    auto keep = shared_from_this();
    // Comes first, so the cards presented again below already stand in the saved order.
    reorderViewControllers();
    if (m_viewControllers) {
        for (auto& card : std::vector(*m_viewControllers)) {
            // Cards without a loaded view are skipped here; they get the same call from
            // didPlaceViewControllerInStrip when the strip places them.
            if (card->isViewLoaded())
                card->stripViewCellWillBePlacedInStrip();
        }
    }
    if (!m_stripViewController)
        return;
    // Presentation is emptied first, so the next call starts from nothing and presents the visible
    // cards afresh. The on-screen shares are measured after both.
    m_stripViewController->removeAllPresentedViewControllers();
    m_stripViewController->manageViewControllersInStrip();
    updatePercentOnScreen(m_stripViewController->viewControllersInStrip());
    // A page that was out of view when its queued turn came gets its second chance here. Without
    // cards there is nothing to place.
    if (m_viewControllers)
        placeEveryCardOnTheNextTurn();
}

void NBWeatherStripViewController::preloadDataOnViewControllers()
{
    if (!m_viewControllers)
        return;
    auto keep = shared_from_this();
    for (auto& card : std::vector(*m_viewControllers)) {
        // Cards not yet loaded are passed over, so preloading a neighbour does not bring in the
        // views below its first screen.
        if (card->isViewLoaded())
            card->loadData();
    }
}

void NBWeatherStripViewController::updatePercentOnScreen(const std::vector<std::shared_ptr<plat::ViewController>>& children) const
{
    auto scrollView = m_stripViewController ? m_stripViewController->scrollView() : nullptr;
    if (!scrollView)
        return;
    // The argument may be the strip's own list, so a copy is walked in case a card's reaction
    // changes it.
    for (auto& child : std::vector(children)) {
        auto card = asCard(child);
        // The loaded test stands before the view is read, as reading it would load the view just
        // to measure it.
        if (card && card->isViewLoaded())
            card->setPercentOnScreen(static_cast<float>(nb_percentOfViewOnScreen(*scrollView, *card->view())));
    }
}

// MARK: - NBHasUserLocation, NBHasRefreshables

void NBWeatherStripViewController::setUserLocation(std::shared_ptr<NBUserLocation> userLocation)
{
    // Compares pointers, not contents: another object for the same place counts as a new location.
    if (userLocation == m_userLocation)
        return;
    m_userLocation = std::move(userLocation);
    // Must follow the assignment, since the sky is looked up for the stored location. It also
    // precedes the cards, so they rebind when the page already bears the new sky.
    updateSky();
    if (!m_viewControllers)
        return;
    for (auto& card : std::vector(*m_viewControllers))
        card->setUserLocation(m_userLocation);
}

NBSky NBWeatherStripViewController::sky() const
{
    // The first question fixes the answer; from then on updateSky is what changes it.
    if (!m_sky)
        m_sky = skyShown();
    return *m_sky;
}

NBSky NBWeatherStripViewController::skyShown() const
{
    if (m_animationViewController && m_userLocation)
        return m_animationViewController->skyForLocation(*m_userLocation);
    return NBSky::Night;
}

void NBWeatherStripViewController::updateSky()
{
    // No text lies on the sky yet: the first to ask reads it as it is then.
    if (!m_sky)
        return;
    const NBSky sky = skyShown();
    if (sky == *m_sky)
        return;
    // Stored before the texts are told, so one that asks sky() in response reads the new value.
    m_sky = sky;
    // Only a loaded page has texts to tell; the cards placed later are told as they are placed.
    if (isViewLoaded())
        nb_skyDidChange(*view());
}

NBRefreshableList NBWeatherStripViewController::childRefreshables() const
{
    return m_stripViewController ? m_stripViewController->childRefreshables() : NBRefreshableList {};
}

// MARK: - View life cycle

void NBWeatherStripViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto self = shared_from_this();
    std::weak_ptr<NBWeatherStripViewController> weakSelf = std::static_pointer_cast<NBWeatherStripViewController>(self);
    // Both callbacks hold the page weakly because the page owns the observation; strong references
    // would keep the two alive together. The location is read at each call, so a rebound page
    // needs no new observation.
    m_skyObservation = NBAnimationViewController::observeSkyChanges(
        [weakSelf] {
            auto page = weakSelf.lock();
            return page ? page->m_userLocation : nullptr;
        },
        [weakSelf] {
            if (auto page = weakSelf.lock())
                page->updateSky();
        });
    // A sky asked for before the page was loaded went unobserved until now.
    updateSky();
    plat::Rect bounds = view()->bounds();
    m_fadeView = NBGradientView::create(bounds);
    view()->addSubview(m_fadeView);

    if (m_stripViewController) {
        addChildViewController(m_stripViewController);
        // The strip's view goes inside the gradient view, not directly in the page, so that the
        // fade applies to the cards. Adding the child before its view and notifying it afterwards
        // is the usual containment order.
        m_fadeView->addSubview(m_stripViewController->view());
        m_stripViewController->didMoveToParentViewController(self);
        m_stripViewController->view()->setFrame(bounds);
        // The cards float over the scene with the device's tilt.
        m_stripViewController->view()->addMotionEffect(std::make_shared<NBParallaxMotionEffect>());
    }

    // Hidden under the location bar, faded in below it, faded out at the bottom edge.
    m_fadeView->setGradientStopsAtTop(std::vector { TopFadeStart, TopFadeEnd }, std::vector { BottomFadeStart, BottomFadeEnd });
}

void NBWeatherStripViewController::viewWillLayoutSubviews()
{
    if (m_fadeView)
        m_fadeView->setFrame(view()->bounds());
}

// MARK: - NBStripViewControllerDataSource

std::shared_ptr<plat::ViewController> NBWeatherStripViewController::viewControllerAtIndex(NBStripViewController&, std::size_t index)
{
    // Index 0 marks the start of a new listing, so the saved order is taken up there and not in
    // the middle of one. The first listing needs no reordering, as its cards were just made in
    // that order.
    if (!m_viewControllers)
        initializeViewControllers();
    else if (index == 0)
        reorderViewControllers();
    if (index >= m_viewControllers->size())
        return nullptr;
    return (*m_viewControllers)[index];
}

std::optional<plat::Size> NBWeatherStripViewController::estimatedSizeForViewController(NBStripViewController&, const plat::ViewController& child)
{
    // Not loading the page's view here: the strip asks while it lays out, and the page's view
    // holds the strip's.
    double width = isViewLoaded() ? view()->bounds().width() : 0;
    // On a loaded page 390 wide, the hourly card is estimated at 390 by 375. Before the page is
    // loaded the width is 0.
    auto number = cardNumberOf(child);
    return plat::Size { width, number ? estimatedHeightForCardNumber(*number) : 0 };
}

bool NBWeatherStripViewController::isViewControllerReorderable(NBStripViewController&, const plat::ViewController& child)
{
    auto card = dynamic_cast<const NBStripViewCellViewController*>(&child);
    // A child that is not a card may trade places with a dragged one, but it has no handle below
    // and so gets no reorder recognizer of its own.
    return card ? card->isReorderable() : true;
}

std::shared_ptr<plat::View> NBWeatherStripViewController::reorderHandleForViewController(NBStripViewController&, const plat::ViewController& child)
{
    auto card = dynamic_cast<const NBStripViewCellViewController*>(&child);
    return card ? card->reorderHandle() : nullptr;
}

void NBWeatherStripViewController::movedViewControllerAtIndex(NBStripViewController&, std::size_t fromIndex, std::size_t toIndex)
{
    if (!m_viewControllers || fromIndex >= m_viewControllers->size() || toIndex >= m_viewControllers->size())
        return;
    auto& cards = *m_viewControllers;
    auto card = cards[fromIndex];
    // The target index counts positions after the removal. With A B C D, moving 0 to 2 leaves B C
    // D and then gives B C A D. The last index stays valid, as inserting there is inserting at the
    // end.
    cards.erase(cards.begin() + std::ptrdiff_t(fromIndex));
    cards.insert(cards.begin() + std::ptrdiff_t(toIndex), std::move(card));
    saveViewControllerOrder();
}

// MARK: - NBStripViewControllerDelegate

void NBWeatherStripViewController::didPlaceViewControllerInStrip(NBStripViewController&, const std::shared_ptr<plat::ViewController>& child)
{
    // The card's texts now lie on the page's sky: they look at it.
    nb_skyDidChange(*child->view());
    if (auto card = asCard(child))
        card->stripViewCellWillBePlacedInStrip();
}

void NBWeatherStripViewController::willActivateViewController(NBStripViewController&, const std::shared_ptr<plat::ViewController>& child)
{
    if (auto card = asCard(child))
        card->stripViewCellWillActivate();
}

void NBWeatherStripViewController::willDeactivateViewController(NBStripViewController&, const std::shared_ptr<plat::ViewController>& child)
{
    if (auto card = asCard(child))
        card->stripViewCellWillDeactivate();
}

void NBWeatherStripViewController::tearDownViewController(NBStripViewController&, const std::shared_ptr<plat::ViewController>& child)
{
    if (auto card = asCard(child))
        card->tearDownStripViewCell();
}

void NBWeatherStripViewController::didScrollToContentOffset(NBStripViewController& strip, plat::Point offset, NBStripScrollDirection direction)
{
    // Keeps the page alive to the end of the method, since the listeners called below could
    // release it.
    auto keep = shared_from_this();
    if (m_scrollListenerController)
        m_scrollListenerController->didScrollToContentOffset(strip, offset, direction);

    if (auto handler = m_pullToRefreshGestureHandler.lock())
        handler->stripViewControllerDidScrollToYOffset(strip, offset.y);

    auto scrollView = strip.scrollView();
    if (!scrollView)
        return;
    // The scene's current conditions fade out as the cards cover it: fully shown at rest at the
    // top, gone at half a page, above 1 while pulled down. A page without height has nothing to
    // fade against yet.
    double height = scrollView->frame().height();
    // With a height of 800, offset 0 gives 1, 200 gives 0.5, 400 gives 0 and -80 gives 1.2.
    // Nothing is clamped here, so 800 gives -1.
    if (m_animationViewController && height > 0)
        m_animationViewController->fadeConditionsToAlpha(static_cast<float>(1.0 + offset.y / (-0.5 * height)));

    updatePercentOnScreen(strip.presentedControllers());
}

void NBWeatherStripViewController::didEndDraggingAt(NBStripViewController& strip, plat::Point offset, bool willDecelerate)
{
    auto keep = shared_from_this();
    if (m_scrollListenerController)
        m_scrollListenerController->didEndDraggingAt(strip, offset, willDecelerate);

    auto scrollView = strip.scrollView();
    if (!scrollView || !m_updatingRefreshControlHeight)
        return;
    auto controlHeight = m_updatingRefreshControlHeight();
    // Read from the scroll view after the listeners ran, so it includes any move they made; the
    // offset passed in could be older.
    plat::Point current = scrollView->contentOffset();
    if (!controlHeight || current.y >= 0)
        return;
    // Let go above an updating refresh control, the page stays open over it.
    plat::EdgeInsets inset = scrollView->contentInset();
    // Only the top edge changes. A control 60 high gives an inset of 80.
    inset.top = *controlHeight + RefreshControlMargin;
    scrollView->setContentInset(inset);
    // Writes back the offset read before the inset changed, so the page does not jump if the new
    // inset shifts it.
    scrollView->setContentOffset(current);
}
