// The overlays that lie on the weather scene, its weather stopped, are plain panels on their
// location's sky: by day they veil the bright sky, below the location bar's strip, so that their
// white and tinted texts read there as they do on the night sky, which they leave as it is.

#include "AppShell/Refresh/NBRefreshController.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Cache/NBEntity.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Net/HTTPTransport.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/TableView.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBPlainPanel.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "UIToolkit/NBTintedLabel.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsTableViewCell.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewController.h"
#include "ViewControllers/ForecastCards/Alerts/NBAlertsViewControllerFactory.h"
#include "ViewControllers/ForecastCards/LookingAhead/NBLFSOverlayViewController.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioStripViewController.h"
#include "tests/Animations/NBBoulderDayTestSupport.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/Support/FakeTransport.h"
#include "tests/Support/TextContrast.h"
#include "tests/ViewControllers/ForecastCards/Alerts/NBAlertsTestSupport.h"

#include <gtest/gtest.h>

using namespace veldrin::test;

namespace {

// Where an overlay under the location bar starts to show: the bar's height.
constexpr double overlayBarHeight = 54;
// By day, the veil of the screens full of text (the search screen, the daily details).
constexpr plat::Color dayVeil = NBSkyTextHalo::OverlayVeil;

class NBPlainPanelOverlaysTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        // The pages fetch as they load: here the network is simply not there.
        realTransport = plat::HTTPTransport::shared();
        auto offline = plat::FakeTransport::create();
        offline->setDefaultAnswer({ .errorCode = -1009 });
        plat::HTTPTransport::setShared(offline);
        auto service = NBDailyForecastService::serviceWithLocationKey(location->key().value(), 25);
        service->dao()->create(NBEntity::make(boulderDecember8Forecast()), service->cacheId());
    }
    void TearDown() override
    {
        AppShellTest::TearDown();
        plat::HTTPTransport::setShared(realTransport);
    }

    /// The clock at a time of Boulder's 8 December when the stored forecast says it is `sky`.
    void at(NBSky sky) { clock->setNow(plat::Date::fromTimeIntervalSince1970(boulderDecember8Midnight + (sky == NBSky::Day ? 18 : 10) * 3600)); }

    /// The veil the panel's view lies on, the backmost of its views: none without one.
    static std::shared_ptr<plat::View> veilOf(const plat::View& view)
    {
        return view.subviews().empty() ? nullptr : view.subviews().front();
    }

    std::shared_ptr<plat::HTTPTransport> realTransport;
    std::shared_ptr<NBUserLocation> location = alertsLocation("1000");
};

}

TEST_F(NBPlainPanelOverlaysTest, EachOverlayIsVeiledBelowTheBarByDayAndLeftClearByNight)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<plat::View>(const std::shared_ptr<NBUserLocation>&)> open;
    };
    auto refresh = NBRefreshController::create(plat::UserDefaults::standard());
    std::vector<std::shared_ptr<plat::ViewController>> opened;
    const Case cases[] = {
        { "alerts", [&](const auto& at) {
             auto page = NBAlertsViewControllerFactory::create()->viewControllerWithUserLocation(at);
             opened.push_back(page);
             return page->view();
         } },
        { "looking ahead", [&](const auto& at) {
             auto page = NBLFSOverlayViewController::lfsOverlayViewControllerWithUserLocation(at);
             opened.push_back(page);
             return page->view();
         } },
        { "minute forecast", [&](const auto& at) {
             auto overlay = NBPrecipioStripViewController::create(at, refresh);
             opened.push_back(overlay);
             return overlay->view();
         } },
    };
    for (const auto& c : cases) {
        for (NBSky sky : { NBSky::Day, NBSky::Night }) {
            SCOPED_TRACE(testing::Message() << c.name << (sky == NBSky::Day ? " by day" : " by night"));
            at(sky);
            auto view = c.open(location);
            view->setFrame({ 0, 0, 320, 568 });
            view->layoutIfNeeded();
            auto veil = veilOf(*view);
            ASSERT_TRUE(veil);
            EXPECT_EQ(veil->backgroundColor().value_or(plat::Color::clear()), sky == NBSky::Day ? dayVeil : plat::Color::clear());
            EXPECT_EQ(veil->frame(), (plat::Rect { 0, overlayBarHeight, 320, 568 - overlayBarHeight })) << "the bar's strip left bright";
        }
    }
}

// A page made for one location and bound to another of the other sky takes the other's panel.
TEST_F(NBPlainPanelOverlaysTest, APageBoundToAnotherLocationTakesItsPanel)
{
    at(NBSky::Day);
    auto page = NBLFSOverlayViewController::lfsOverlayViewControllerWithUserLocation(alertsLocation("unstored"));
    page->view()->setFrame({ 0, 0, 320, 568 });
    // No stored forecast: the scene's first sky, the day's.
    EXPECT_EQ(veilOf(*page->view())->backgroundColor(), dayVeil);
    at(NBSky::Night);
    page->setUserLocation(location);
    EXPECT_EQ(veilOf(*page->view())->backgroundColor().value_or(plat::Color::clear()).alpha, 0);
    at(NBSky::Day);
    page->setUserLocation(location);
    EXPECT_EQ(veilOf(*page->view())->backgroundColor(), dayVeil);
}

// Drawn over the bare sky of its location, the alerts overlay's title, tinted, and its alert's
// title and summary read as body text by day and by night, with no halo.
TEST_F(NBPlainPanelOverlaysTest, TheAlertsOverlaysTextsReadOnTheBareSkyByDayAndByNight)
{
    for (NBSky sky : { NBSky::Day, NBSky::Night }) {
        SCOPED_TRACE(sky == NBSky::Day ? "day" : "night");
        at(sky);
        auto page = std::dynamic_pointer_cast<NBAlertsViewController>(NBAlertsViewControllerFactory::create()->viewControllerWithUserLocation(location));
        ASSERT_TRUE(page);
        auto host = plat::View::create({ 0, 0, 320, 568 });
        host->setBackgroundColor(sky == NBSky::Day ? NBColor::daySkyColor() : NBColor::nightSkyColor());
        host->setTintColor(NBColor::appTintColor());
        page->view()->setFrame(host->bounds());
        host->addSubview(page->view());
        page->dataRetrievalDidCompleteWithServices({ alertsAnswered({ alertTitled("High Wind Warning", "Until noon Monday") }) }, std::nullopt);
        page->numberOfAlertsLabel()->setText("Alerts");
        host->layoutIfNeeded();
        page->alertsTableView()->layoutIfNeeded();
        auto row = std::dynamic_pointer_cast<NBAlertsTableViewCell>(page->alertsTableView()->cellForRowAtIndexPath({ 0, 0 }));
        ASSERT_TRUE(row);
        row->layoutIfNeeded();
        auto picture = plat::LayerRenderer({ 320, 568 }, 2).render(*host->layer());
        ASSERT_TRUE(picture);

        const plat::Color tint = NBPlainPanel::colorOfTint(NBColor::appTintColor(), sky);
        EXPECT_EQ(page->view()->tintColor(), tint);
        if (sky == NBSky::Night) {
            EXPECT_EQ(tint, NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), NBSky::Night)) << "the night's colours stay";
        }
        const auto in = [&](const plat::View& view) { return view.convertRectTo(view.bounds(), host.get()); };
        const struct {
            const char* what;
            const plat::Label& label;
            plat::Color color;
        } texts[] = {
            { "the overlay's title", *page->numberOfAlertsLabel(), tint },
            { "the alert's title", *row->alertLabel(), tint },
            { "its summary", *row->summaryTextLabel(), plat::Color::white() },
        };
        for (const auto& text : texts) {
            SCOPED_TRACE(text.what);
            EXPECT_EQ(text.label.textColor(), text.color);
            EXPECT_EQ(text.label.layer()->shadowOpacity(), 0) << "no halo";
            EXPECT_GE(textContrast(*picture, in(text.label), text.color, 0.08), 4.5);
        }
    }
}
