/*
 * Sets up the screen that pager tests run on: real locations, strip and bar, with doubles for
 * pages, scene and delegates. A test calls show, which saves locations, creates the pager, wires
 * it between these parts and puts it in a window. swipe then moves through the pages by touch,
 * while shown, inView and active give the outcome as location names. The doubles write calls down
 * as strings, and show empties those logs once the first layout has run, so a test reads what it
 * caused itself.
 */
#pragma once

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "AppShell/Navigation/NBLocationBarTransitionViewController.h"
#include "AppShell/Navigation/NBLocationBarViewController.h"
#include "AppShell/Navigation/NBLocationManagementController.h"
#include "AppShell/Navigation/NBLocationPage.h"
#include "AppShell/Navigation/NBPageStripViewControllerDataSourceDelegate.h"
#include "AppShell/Strips/NBStripCategories.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBColor.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/AppShell/Navigation/NBQuietScene.h"
#include "tests/AppShell/Strips/NBStripTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace veldrin::test {

using Log = std::vector<std::string>;

// A null location reads as "none", so log lines and comparisons need no null check of their own.
inline std::string nameOf(const std::shared_ptr<NBUserLocation>& userLocation)
{
    return userLocation ? userLocation->description() : "none";
}

/// A location page for the pagers' tests: a tinted view with the location's name, a vertical strip
/// of two tall test cards, and a line in the shared log for each call the data source makes.
class NBTestLocationPage : public plat::ViewController
    , public NBLocationPage {
public:
    // The log is shared with whoever made the page, so lines from several pages end up in one
    // sequence, in call order.
    NBTestLocationPage(std::shared_ptr<NBUserLocation> userLocation, std::shared_ptr<Log> log)
        : m_userLocation(std::move(userLocation))
        , m_log(std::move(log))
    {
        m_cards = std::make_shared<NBStripTestDataSource>();
        // Two cards of 400 come to 800, more than the 568 of the test window, so the vertical
        // strip has something to scroll.
        m_cards->cards = { NBStripTestCard::create("top", 400, plat::Color::clear()),
            NBStripTestCard::create("bottom", 400, plat::Color::white().withAlpha(0.15)) };
        // Plain panes over the page's tint: no handles to draw.
        for (auto& card : m_cards->cards)
            card->handle()->setHidden(true);
    }

    // Counts calls of setUserLocation. The constructor does not count, so a new page has 0 and one
    // given another location afterwards has 1 or more.
    int bindings { 0 };

    std::shared_ptr<NBUserLocation> userLocation() const override { return m_userLocation; }
    void setUserLocation(std::shared_ptr<NBUserLocation> userLocation) override
    {
        // Works before the view is loaded too: show then returns at once, and viewDidLoad calls it
        // again with the location stored here.
        m_userLocation = std::move(userLocation);
        ++bindings;
        show();
    }
    // Null until the view is loaded, since viewDidLoad creates the strip.
    std::shared_ptr<NBStripViewController> verticalStripViewController() const override { return m_strip; }
    // The line names the location held at the moment of the call, so a page that was rebound from
    // City 0 to City 1 logs "update City 1".
    void updateSizeAndPlacementOfViewControllers() override { m_log->push_back("update " + nameOf(m_userLocation)); }
    void preloadDataOnViewControllers() override { m_log->push_back("preload " + nameOf(m_userLocation)); }
    void persistSizeAndPlacementOfViewControllers() override { m_log->push_back("persist " + nameOf(m_userLocation)); }

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        m_strip = NBStripViewController::create();
        m_strip->setDataSource(m_cards);
        nb_addViewControllerAsChild(*this, m_strip);
        m_strip->view()->setFrame(view()->bounds());
        // Added after the strip, so the name is drawn over the cards. The flexible width keeps it
        // centred when the page is resized.
        m_label = plat::Label::create({ 0, 200, view()->bounds().width(), 60 });
        m_label->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
        m_label->setTextAlignment(plat::TextAlignment::Center);
        m_label->setFont(plat::Font::system(36, plat::Font::Weight::Light));
        m_label->setTextColor(plat::Color::white());
        view()->addSubview(m_label);
        // Has to come last: show writes to m_label, which does not exist before this point.
        show();
    }

private:
    void show()
    {
        // Without this check, binding a location early would use a label that is still null and
        // could load the view before it is wanted.
        if (!isViewLoaded())
            return;
        static const plat::Color palette[] = { plat::Color::fromRGB(0.20, 0.45, 0.75), plat::Color::fromRGB(0.85, 0.45, 0.20),
            plat::Color::fromRGB(0.25, 0.60, 0.35), plat::Color::fromRGB(0.55, 0.30, 0.65), plat::Color::fromRGB(0.70, 0.25, 0.30) };
        // The last character of the key picks the tint, so neighbouring pages differ: "1000" ends
        // in '0', code 48, and 48 % 5 gives entry 3, while "1001" gives entry 4. Colours repeat
        // after five keys, so City 5 looks like City 0. A location without a key, or none, counts
        // as "0".
        std::string key = m_userLocation && m_userLocation->key() ? *m_userLocation->key() : "0";
        view()->setBackgroundColor(palette[std::size_t(key.back()) % 5]);
        m_label->setText(nameOf(m_userLocation));
    }

    std::shared_ptr<NBUserLocation> m_userLocation;
    std::shared_ptr<Log> m_log;
    std::shared_ptr<NBStripTestDataSource> m_cards;
    std::shared_ptr<NBStripViewController> m_strip;
    std::shared_ptr<plat::Label> m_label;
};

/// Makes test pages and counts them.
class NBTestPageFactory : public NBViewControllerHasUserLocationFactory {
public:
    // Pages keep this same pointer, so empty the log in place; a new Log put here would not reach
    // pages already made.
    std::shared_ptr<Log> log = std::make_shared<Log>();
    int made { 0 };
    // Set to true to see how the pager copes with a factory that returns no page.
    bool declines { false };

    std::shared_ptr<plat::ViewController> viewControllerWithUserLocation(const std::shared_ptr<NBUserLocation>& userLocation) override
    {
        if (declines)
            return nullptr;
        // Comes after the check above, so a declined request leaves the count as it was.
        ++made;
        return std::make_shared<NBTestLocationPage>(userLocation, log);
    }
};

/// A scene that writes each call down ("add City 1", "fade City 0 0.50").
class NBRecordingScene : public NBQuietScene {
public:
    Log calls;
    // Created once, so view() returns the same instance on each call.
    std::shared_ptr<plat::View> m_view = plat::View::create();

    std::shared_ptr<plat::View> view() override { return m_view; }
    void addLocation(const std::shared_ptr<NBUserLocation>& l) override { calls.push_back("add " + nameOf(l)); }
    void removeLocation(const std::shared_ptr<NBUserLocation>& l) override { calls.push_back("remove " + nameOf(l)); }
    void removeAllLocationNodesExceptForLocation(const std::shared_ptr<NBUserLocation>& l) override { calls.push_back("keep " + nameOf(l)); }
    void fadeNodeToAlpha(double alpha, const std::shared_ptr<NBUserLocation>& l) override
    {
        char text[16];
        // Two decimals make fades comparable as text: an alpha of 0.504 is logged as "0.50".
        std::snprintf(text, sizeof text, "%.2f", alpha);
        calls.push_back("fade " + nameOf(l) + " " + text);
    }

    /// The calls of one kind, without the kind.
    Log of(const std::string& kind) const
    {
        // The space after the kind keeps it from matching a longer word, and rfind from position 0
        // matches at the start of the call alone. of("fade") turns "fade City 0 0.50" into "City 0
        // 0.50".
        Log found;
        for (const auto& call : calls) {
            if (call.rfind(kind + " ", 0) == 0)
                found.push_back(call.substr(kind.size() + 1));
        }
        return found;
    }
};

/// Writes down the pager's and the page strip's events ("normalized City 2", "transitioned City 2").
class NBRecordingPagerDelegate : public NBLocationListManagementControllerDelegate
    , public NBPageStripViewControllerDataSourceDelegate {
public:
    // Both delegate roles write into this one list, so a test can check the order between pager
    // events and page strip events.
    Log events;

    void willMoveToViewController(NBLocationManagementController&, const Page& p) override { record("will move", p); }
    void didMoveToViewController(NBLocationManagementController&, const Page& p) override { record("did move", p); }
    void willNormalizeAroundViewController(NBLocationManagementController&, const Page& p) override { record("normalizing", p); }
    void finishedNormalizingAroundViewController(NBLocationManagementController&, const Page& p) override { record("normalized", p); }
    void willAddViewControllerToStrip(NBLocationManagementController&, const Page& p) override { record("will add", p); }
    void willRemoveViewControllerFromStrip(NBLocationManagementController&, const Page& p) override { record("will remove", p); }
    void willPresentViewController(NBLocationManagementController&, const Page&) override { events.push_back("will present"); }
    void isTransitioningToLocation(NBPageStripViewControllerDataSource&, const std::shared_ptr<NBUserLocation>& l) override
    {
        events.push_back("transitioning " + nameOf(l));
    }
    void transitionedToLocation(NBPageStripViewControllerDataSource&, const std::shared_ptr<NBUserLocation>& l) override
    {
        events.push_back("transitioned " + nameOf(l));
    }

private:
    void record(const char* kind, const Page& page)
    {
        // A null page, or one that has no location to offer, is written as "none".
        auto hasLocation = std::dynamic_pointer_cast<NBHasUserLocation>(page);
        events.push_back(std::string(kind) + " " + nameOf(hasLocation ? hasLocation->userLocation() : nullptr));
    }
};

/// The main screen in small: the page strip under the location bar on a 320 × 568 window.
class NBPagesScreen : public plat::ViewController {
public:
    // Set this and transition before the view loads, because viewDidLoad adds them as children.
    std::shared_ptr<NBStripViewController> strip;
    std::shared_ptr<NBLocationBarTransitionViewController> transition;

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        view()->setBackgroundColor(NBColor::daySkyColor());
        view()->setTintColor(NBColor::appTintColor());
        nb_addViewControllerAsChild(*this, strip);
        strip->view()->setFrame(view()->bounds());
        // Added after the strip, so that the bar lies over the pages.
        nb_addViewControllerAsChild(*this, transition);
    }
};

/// A pager of type `Pager` over a real locations controller with the given number of saved
/// locations ("City 0", "City 1", ...), serving a horizontal strip of test pages on screen, with
/// the real location bar and its transition and a recording scene.
template<class Pager>
class NBPagesTest : public AppShellTest {
protected:
    static constexpr double Width = 320;

    // pager and window stay null here. They are made later, so a test can save locations or change
    // preferences before the pager first sees them.
    void SetUp() override
    {
        AppShellTest::SetUp();
        locations = NBUserLocationsController::create();
        pages = std::make_shared<NBTestPageFactory>();
        scene = std::make_shared<NBRecordingScene>();
        recorder = std::make_shared<NBRecordingPagerDelegate>();
        strip = NBStripViewController::create();
        strip->setLayoutDirectionType(NBStripViewController::LayoutDirectionHorizontal);
        bar = NBLocationBarViewController::create();
        transition = NBLocationBarTransitionViewController::create();
        transition->setLocationBarViewController(bar);
    }

    void TearDown() override
    {
        // The window is null if the test showed no screen. The screen is taken off before the
        // window goes, and the base class is torn down last, the reverse of SetUp.
        if (window)
            window->setRootViewController(nullptr);
        window.reset();
        AppShellTest::TearDown();
    }

    // The number sets key, latitude and name together: save(2) gives key "1002", latitude 47.2 and
    // "City 2". Using a number again repeats the key.
    std::shared_ptr<NBUserLocation> save(int i)
    {
        auto key = std::to_string(1000 + i);
        return locations->saveLocationWithLocation(makeLocation(key, 47 + i * 0.1, 8, "CH", std::nullopt, "City " + std::to_string(i)),
            std::nullopt);
    }

    /// `count` saved locations, the pager wired, the screen shown and the strip loaded.
    void show(int count)
    {
        for (int i = 0; i < count; ++i)
            save(i);
        // Comes after the saving, so the pager starts with the full list instead of hearing of
        // locations one by one.
        pager = Pager::create();
        wire();
        auto screen = std::make_shared<NBPagesScreen>();
        screen->strip = strip;
        screen->transition = transition;
        window = plat::Window::create({ 0, 0, Width, 568 });
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        plat::Window::layoutVisibleWindows();
        // Follows the layout pass, so the strip has its size when it asks the pager for pages.
        strip->reloadData();
        // As the main screen does on its first appearance.
        if (auto first = pager->pageInView())
            pager->normalizeViewControllersAroundViewController(first);
        // Lets work put off by the first layout run now, so that its calls are in the logs before
        // they are cleared.
        advance(0.1);
        // The logs are emptied but the counters are not: pages->made and a page's bindings still
        // include what happened during show, so compare them with a value taken afterwards.
        scene->calls.clear();
        recorder->events.clear();
        pages->log->clear();
    }

    // Needs pager and strip to exist, and can be called again after both are replaced. The
    // recorder is not attached here; a test that wants its events has to set it as the delegate
    // itself.
    void wire()
    {
        pager->setUserLocationsController(locations);
        pager->setStripViewController(strip);
        pager->setLocationBarTransitionViewController(transition);
        pager->setAnimationViewController(scene);
        pager->setViewControllerHasUserLocationFactory(pages);
        // The strip is connected last, when the pager already has its locations and page factory
        // and can answer the strip's questions.
        strip->setDataSource(std::static_pointer_cast<NBStripViewControllerDataSource>(pager));
        strip->setDelegate(std::static_pointer_cast<NBStripViewControllerDelegate>(pager));
    }

    /// A finger swipes one page to the right (`+1`, the next location) or back (`-1`), and the
    /// strip settles.
    void swipe(int direction)
    {
        // The finger moves against the paging direction: for +1 it goes from x = 280 to 40, which
        // is 240 of the 320 points, in a quarter of a second.
        plat::Point from { direction > 0 ? 280.0 : 40.0, 300 };
        plat::Point to { direction > 0 ? 40.0 : 280.0, 300 };
        plat::TouchScript::drag(window, from, to, 0.25);
        // Gives the strip time to come to rest; checks made straight after the drag would see it
        // between pages.
        advance(3);
    }

    /// Location names of the pages, in strip order.
    Log shown() const
    {
        Log names;
        for (const auto& page : strip->viewControllersInStrip())
            names.push_back(nameOf(std::dynamic_pointer_cast<NBHasUserLocation>(page)->userLocation()));
        return names;
    }
    std::string inView() const
    {
        // "none" can mean that there is no page in view or that the page has no location.
        auto page = pager->pageInView();
        return page ? nameOf(std::dynamic_pointer_cast<NBHasUserLocation>(page)->userLocation()) : "none";
    }
    double offsetX() const { return strip->scrollView()->contentOffset().x; }
    // The index is the position in the strip, not the city number: once earlier pages are dropped,
    // page(0) may be City 1. at() throws when the index is past the end.
    std::shared_ptr<NBTestLocationPage> page(std::size_t index) const
    {
        return std::dynamic_pointer_cast<NBTestLocationPage>(strip->viewControllersInStrip().at(index));
    }
    // Read from the locations controller and not from the strip, so comparing it with inView shows
    // whether the pager passed the page change on.
    std::string active() const { return nameOf(locations->activeUserLocation()); }

    std::shared_ptr<NBUserLocationsController> locations;
    std::shared_ptr<NBTestPageFactory> pages;
    std::shared_ptr<NBRecordingScene> scene;
    std::shared_ptr<NBRecordingPagerDelegate> recorder;
    std::shared_ptr<NBStripViewController> strip;
    std::shared_ptr<NBLocationBarViewController> bar;
    std::shared_ptr<NBLocationBarTransitionViewController> transition;
    std::shared_ptr<Pager> pager;
    std::shared_ptr<plat::Window> window;
    /// Stands in for the location list, which only passes itself along.
    std::shared_ptr<plat::ViewController> list = std::make_shared<plat::ViewController>();
};

}
