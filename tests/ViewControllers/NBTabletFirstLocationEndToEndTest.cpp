// A tablet's first location, however it arrives, made by the app's own composition root against
// the weather-service executable: the first-launch flow passed by Search or by Current, and, on a
// tablet that launched without any location, a city picked in the add button's search, a list
// from the cloud store and a deep link to the device's position. Each time every screen of the
// tablet fills with that place's weather at once and keeps it when the GPS finds the device, and
// the place is saved: a relaunch opens at the launch setting's first page, the device's position
// when one is known, else the saved place.
#include "AppShell/Navigation/NBTapDetectingWindow.h"
#include "AppShell/Services/NBiCloudController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Services/NBLocationSearchService.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Services/UbiquitousKeyValueStore.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/FormSheetController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "Locations/Search/NBSearchViewController.h"
#include "ViewControllers/Onboarding/NBFirstLaunchExperienceViewController.h"
#include "ViewControllers/Onboarding/NBVideoTutorialViewController.h"
#include "tests/ViewControllers/AppLaunchEndToEndTest.h"
#include "tests/ViewControllers/TabletScreenReader.h"

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

using namespace veldrin::test;
using plat::resources::localizedString;

namespace {

/// How the tablet's first location arrives.
enum class FirstLocationRoute {
    /// The first-launch flow: Search, "Denver", its first suggestion, the tour skipped.
    FlowSearch,
    /// The first-launch flow: Current, the device's position, the tour skipped.
    FlowCurrent,
    /// Past the flow without any location: the add button's search sheet, "Denver".
    AddButtonSearch,
    /// Past the flow without any location: another device's saved list in the cloud store.
    CloudStore,
    /// Past the flow without any location: a fix, and the link to the device's position.
    DeepLink,
};

struct FirstLocationCase {
    const char* name;
    FirstLocationRoute route;
    /// The place every screen shows, saved as the favourite.
    const char* place;
    /// The place a relaunch on the same device opens at, by the launch setting's first page: the
    /// device's position when one is known, else the favourite.
    const char* relaunchPlace;
    bool portrait { false };
};

void PrintTo(const FirstLocationCase& c, std::ostream* out) { *out << c.name; }

bool firstLocationHasNumber(const std::string& text)
{
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            return true;
    }
    return false;
}

// Boulder, Colorado: a place of the stand-in's gazetteer, the device's position where it has one.
constexpr plat::LocationCoordinate2D FirstLocationBoulder { 40.015, -105.27 };

}

class NBTabletFirstLocationEndToEndTest : public AppLaunchEndToEndTest, public ::testing::WithParamInterface<FirstLocationCase> {
protected:
    void SetUp() override
    {
        AppLaunchEndToEndTest::SetUp();
        configureTablet(GetParam().portrait ? plat::Size { 768, 1024 } : plat::Size { 1024, 768 });
        plat::LocationSimulator::shared().setFixedPosition(FirstLocationBoulder);
    }

    /// Passes frames until `done`, or fails after `seconds` of real time.
    [[nodiscard]] bool passUntil(const std::function<bool()>& done, double seconds)
    {
        return runUntil([&] {
            pass(0.1);
            return done();
        }, seconds);
    }
    /// A finger on the middle of `view`, as a user taps it.
    void tap(const plat::View& view)
    {
        const plat::Rect frame = view.convertRectTo(view.bounds(), nullptr);
        // The window the view lies in: a form sheet has a window of its own.
        plat::TouchScript::tap(view.window(), { frame.midX(), frame.midY() });
        pass(0.3);
    }

    /// Types "Denver" into the search that has the keyboard and taps the first suggestion.
    void pickDenver(NBSearchViewController& search)
    {
        auto field = plat::TextField::currentFirstResponder();
        ASSERT_TRUE(field) << "the search has the keyboard";
        field->insertText("Denver");
        ASSERT_TRUE(passUntil([&] { return search.searchResults() && !search.searchResults()->empty(); }, 30.0));
        pass(0.5);
        auto table = search.tableView();
        table->layoutIfNeeded();
        auto row = table->cellForRowAtIndexPath({ 0, 0 });
        ASSERT_TRUE(row);
        tap(*row);
    }

    void passTheFlow(FirstLocationRoute route)
    {
        auto flow = std::dynamic_pointer_cast<NBFirstLaunchExperienceViewController>(m_delegate->window()->rootViewController());
        ASSERT_TRUE(flow) << "a fresh home shows the first-launch flow";
        pass(4);
        if (route == FirstLocationRoute::FlowSearch) {
            tap(*flow->locationsModeSearchButton());
            pass(2);
            ASSERT_TRUE(flow->locationSearchViewController());
            pickDenver(*flow->locationSearchViewController());
        } else {
            tap(*flow->locationsModeCurrentButton());
        }
        ASSERT_TRUE(passUntil([&] { return flow->presentedViewController() != nullptr; }, 30.0)) << "the tour opens";
        pass(2);
        auto tour = std::dynamic_pointer_cast<NBVideoTutorialViewController>(flow->presentedViewController());
        ASSERT_TRUE(tour);
        tap(*tour->skipTutorialButton());
        pass(1);
        ASSERT_EQ(m_delegate->window()->rootViewController(), m_delegate->startupController()->tabletRootViewController());
    }

    /// Denver as the stand-in describes it, from the app's own city search service.
    NBLocation denver()
    {
        auto service = NBLocationSearchService::serviceWithQueryType(1);
        std::optional<NBLocation> found;
        bool answered = false;
        service->retrieveLocationsMatchingName("Denver", [&](const NBEntity& result, const std::optional<plat::Error>&) {
            if (auto places = result.as<std::vector<NBLocation>>(); places && !places->empty())
                found = places->front();
            answered = true;
        });
        EXPECT_TRUE(runUntil([&] { return answered; }, 30.0));
        EXPECT_TRUE(found);
        return found.value_or(NBLocation {});
    }

    void arriveOnTheEmptyTablet(FirstLocationRoute route)
    {
        switch (route) {
        case FirstLocationRoute::AddButtonSearch: {
            tap(*tablet().bar().addButton());
            auto sheet = plat::FormSheetController::presentedFormSheet();
            ASSERT_TRUE(sheet);
            auto search = std::dynamic_pointer_cast<NBSearchViewController>(sheet->contentViewController());
            ASSERT_TRUE(search);
            pass(1);
            pickDenver(*search);
            break;
        }
        case FirstLocationRoute::CloudStore: {
            // Another device of the user's saved Denver; ours notices at its next look.
            auto other = plat::UbiquitousKeyValueStore::open(plat::UbiquitousKeyValueStore::sharedRoot());
            other->setArray(NBiCloudController::LocationsKey, { plat::PropertyList(denver().nb_dictionaryRepresentationForiCloud()) });
            ASSERT_TRUE(other->synchronize());
            pass(plat::UbiquitousKeyValueStore::PollInterval + 0.5);
            break;
        }
        case FirstLocationRoute::DeepLink:
            plat::LocationSimulator::shared().setFixedPosition(FirstLocationBoulder);
            ASSERT_TRUE(plat::Application::shared().handleIncomingURL("NimbrixApp://currentLocation"));
            break;
        case FirstLocationRoute::FlowSearch:
        case FirstLocationRoute::FlowCurrent:
            FAIL() << "the flow's routes run before the tablet shows";
        }
    }

    /// Every screen of the tablet shows `place`'s weather: the bar's name and temperature, the
    /// now screen's circle and bubbles, the map panel's bubble, and the hourly and daily graphs
    /// brought on top by the bar (the graphs show the favourite, `saved`).
    void expectEveryScreenFilled(const std::string& place, const std::string& saved)
    {
        auto reader = tablet();
        auto& bar = reader.bar();
        auto& container = reader.container();
        auto shows = [&] {
            auto active = locations().activeUserLocation();
            auto now = reader.screen<NBNowViewController>();
            return active && active->location() && active->location()->preferredName() == place
                && firstLocationHasNumber(reader.barTemperature()) && firstLocationHasNumber(reader.nowCircle())
                && firstLocationHasNumber(reader.mapBubble()) && now && !now->leftWeatherBubbles().empty();
        };
        EXPECT_TRUE(passUntil(shows, 60.0));
        EXPECT_EQ(bar.locationNameButton()->titleForState(plat::ControlStateNormal).value_or(""), place);
        EXPECT_TRUE(firstLocationHasNumber(reader.barTemperature())) << "bar: \"" << reader.barTemperature() << "\"";
        EXPECT_TRUE(firstLocationHasNumber(reader.nowCircle())) << "now screen: \"" << reader.nowCircle() << "\"";
        EXPECT_TRUE(firstLocationHasNumber(reader.mapBubble())) << "map panel: \"" << reader.mapBubble() << "\"";

        // Each screen slides in whole before the next button is pressed.
        container.didPressHourlyButton(bar, *bar.hourlyButton());
        pass(1);
        EXPECT_TRUE(passUntil([&] { return firstLocationHasNumber(reader.hourlyGraph()); }, 30.0)) << "hourly: \"" << reader.hourlyGraph() << "\"";
        container.didPressDailyButton(bar, *bar.dailyButton());
        pass(1);
        EXPECT_TRUE(passUntil([&] { return firstLocationHasNumber(reader.dailyGraph()); }, 30.0)) << "daily: \"" << reader.dailyGraph() << "\"";

        auto favorite = locations().favoriteUserLocation();
        ASSERT_TRUE(favorite && favorite->location());
        EXPECT_EQ(favorite->location()->preferredName(), saved);
        container.didPressCurrentConditionsButton(bar, *bar.currentConditionsButton());
        pass(1);
    }
};

TEST_P(NBTabletFirstLocationEndToEndTest, EveryScreenShowsThePlaceAtOnceAndItIsSavedForTheNextLaunch)
{
    const auto& c = GetParam();
    const bool throughTheFlow = c.route == FirstLocationRoute::FlowSearch || c.route == FirstLocationRoute::FlowCurrent;
    if (throughTheFlow) {
        NBUserPreferences::sharedUserPreferences()->setHasSeenFirstLaunch(false);
        launch(firstLaunchExperienceMaker());
        passTheFlow(c.route);
    } else {
        // A device without a fix: the tablet starts with no location at all.
        plat::LocationSimulator::shared().reset();
        launch();
        pass(3);
        ASSERT_TRUE(locations().userLocations().empty());
        ASSERT_FALSE(firstLocationHasNumber(tablet().nowCircle()));
        // The now screen and the graphs say in words that there is no location, and how to add
        // one, in place of an empty circle or picture.
        auto reader = tablet();
        const auto saysHowToAddOne = [](const std::string& message) {
            return message.find(localizedString("NoLocation")) != std::string::npos
                && message.find(localizedString("AddLocationWithPlusButton_phrase")) != std::string::npos;
        };
        EXPECT_TRUE(saysHowToAddOne(reader.nowMessage())) << "now screen: \"" << reader.nowMessage() << "\"";
        reader.container().didPressHourlyButton(reader.bar(), *reader.bar().hourlyButton());
        pass(1);
        EXPECT_TRUE(saysHowToAddOne(reader.messageOn<NBHourlyForecastGraphViewController>()))
            << "hourly: \"" << reader.messageOn<NBHourlyForecastGraphViewController>() << "\"";
        reader.container().didPressDailyButton(reader.bar(), *reader.bar().dailyButton());
        pass(1);
        EXPECT_TRUE(saysHowToAddOne(reader.messageOn<NBDailyGraphViewController>()))
            << "daily: \"" << reader.messageOn<NBDailyGraphViewController>() << "\"";
        // The place arrives while the daily graph is on top: its words go and its days show.
        arriveOnTheEmptyTablet(c.route);
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_TRUE(passUntil([&] { return firstLocationHasNumber(reader.dailyGraph()); }, 30.0)) << "daily: \"" << reader.dailyGraph() << "\"";
        EXPECT_EQ(reader.messageOn<NBDailyGraphViewController>(), "");
        reader.container().didPressCurrentConditionsButton(reader.bar(), *reader.bar().currentConditionsButton());
        pass(1);
    }
    if (::testing::Test::HasFatalFailure())
        return;
    expectEveryScreenFilled(c.place, c.place);
    EXPECT_EQ(tablet().nowMessage(), "") << "the words go once a place is there";
    // The GPS tracking that starts 3 s after the flow finds the device: the place stays on screen.
    pass(4);
    EXPECT_EQ(tablet().bar().locationNameButton()->titleForState(plat::ControlStateNormal).value_or(""), c.place);

    // A relaunch on the same home and device.
    ASSERT_TRUE(runUntil([&] { return NBNetworkManager::sharedInstance()->numberOfExecutingRequests() == 0; }, 30.0));
    relaunch();
    launch();
    {
        SCOPED_TRACE("relaunched");
        expectEveryScreenFilled(c.relaunchPlace, c.place);
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, NBTabletFirstLocationEndToEndTest,
    ::testing::Values(FirstLocationCase { "the flow by Search", FirstLocationRoute::FlowSearch, "Denver", "Boulder" },
        FirstLocationCase { "the flow by Search, standing", FirstLocationRoute::FlowSearch, "Denver", "Boulder", true },
        FirstLocationCase { "the flow by Current", FirstLocationRoute::FlowCurrent, "Boulder", "Boulder" },
        FirstLocationCase { "the add button's search", FirstLocationRoute::AddButtonSearch, "Denver", "Denver" },
        FirstLocationCase { "the cloud store", FirstLocationRoute::CloudStore, "Denver", "Denver" },
        FirstLocationCase { "a deep link to the device's position", FirstLocationRoute::DeepLink, "Boulder", "Boulder" }),
    [](const ::testing::TestParamInfo<FirstLocationCase>& info) {
        std::string name;
        for (char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });
