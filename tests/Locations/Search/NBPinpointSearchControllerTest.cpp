/*
 * Drives the address search screen, where the return key hands the text to the geocoder and places
 * outside the forecast's area are dropped from its answer. Picking a place asks the weather
 * service for the location at its coordinate; the result is saved with the placemark, told to the
 * delegate, made active, and the screen closes. A GPS location skips the lookup. Geocoder and
 * service answer through the run loop, so the tests pump it before they check. The simulated
 * network error is a static switch on the geocoder and has to be set back after use.
 */
#include "Locations/Search/NBPinpointSearchController.h"

#include "Locations/NBUserLocation.h"
#include "Locations/Search/NBPinpointSearchControllerDelegate.h"
#include "Locations/Search/NBPinpointSelectorCell.h"
#include "Platform/Location/Geocoder.h"
#include "NBKit/Services/NBLocationService.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Location/LocationErrors.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "tests/Locations/Search/NBSearchTestSupport.h"

#include <gtest/gtest.h>

using namespace veldrin::test;

namespace {

// Title and message as shownAlert() returns them. Both alerts share the title, so only the message
// tells a missing network from other failures.
const std::pair<std::string, std::string> offline { "Connection Error", "Your device appears to be offline. Please check your connection and try again." };
const std::pair<std::string, std::string> failed { "Connection Error", "The search couldn't be completed. Please try again." };

// Keeps the locations it is told about and looks at the controller at that very moment, which is
// the only time the order of telling and activating can be seen.
struct Listener : NBPinpointSearchControllerDelegate {
    std::shared_ptr<NBUserLocationsController> controller;
    std::vector<std::shared_ptr<NBUserLocation>> picked;
    bool wasActiveWhenTold { false };
    void pinpointSelectorViewControllerDidSelectUserLocation(NBPinpointSearchController&, const std::shared_ptr<NBUserLocation>& location) override
    {
        picked.push_back(location);
        wasActiveWhenTold = controller->activeUserLocation() == location;
    }
};

class NBPinpointSearchControllerTest : public SearchScreenTest {
protected:
    void SetUp() override
    {
        SearchScreenTest::SetUp();
        behaviour = NBPinpointSearchController::create(controller);
        // Set before the listener is attached, because its callback reads the controller.
        listener->controller = controller;
        behaviour->setDelegate(listener);
        present(behaviour);
    }

    void searchFor(const std::string& text)
    {
        screen->searchTextField()->becomeFirstResponder();
        screen->searchTextField()->setText(text);
        pressReturn();
        // Waits for the answer, so a test that acts while the geocoder is busy cannot use this
        // helper. A failed ASSERT leaves only the helper; the calling test goes on.
        ASSERT_TRUE(runUntil([&] { return !screen->isLoading(); }));
    }
    std::vector<plat::Placemark> listed() const
    {
        std::vector<plat::Placemark> placemarks;
        // No results and an empty list both give an empty vector. std::get throws if a result is
        // not a placemark.
        for (const auto& result : screen->searchResults().value_or(std::vector<NBSearchResult> {}))
            placemarks.push_back(std::get<plat::Placemark>(result));
        return placemarks;
    }

    std::shared_ptr<NBPinpointSearchController> behaviour;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(NBPinpointSearchControllerTest, OffersOnlyPlacesWhereTheMinuteForecastIsGiven)
{
    struct Case {
        const char* country;
        std::optional<std::string> area;
        bool covered;
    };
    // In the US only AK and HI are left out, and a missing area counts as covered. The other
    // covered countries count whatever the area. Codes are compared with their case, so "us" is
    // not covered, and neither is an empty code.
    for (auto [country, area, covered] : { Case { "US", "WA", true }, Case { "US", "AK", false }, Case { "US", "HI", false },
             Case { "US", std::nullopt, true }, Case { "CA", "ON", true }, Case { "JP", "13", true }, Case { "GB", "ENG", true },
             Case { "IE", std::nullopt, true }, Case { "FR", "IDF", false }, Case { "us", "WA", false }, Case { "", std::nullopt, false } }) {
        SCOPED_TRACE(std::string(country) + " " + area.value_or("-"));
        plat::Placemark placemark;
        placemark.ISOcountryCode = country;
        placemark.administrativeArea = area;
        EXPECT_EQ(NBPinpointSearchController::isInCoveredArea(placemark), covered);
    }
    EXPECT_FALSE(NBPinpointSearchController::isInCoveredArea(plat::Placemark {})) << "no country, no forecast";
}

TEST_F(NBPinpointSearchControllerTest, KeepsTheGeocodersCoveredPlacesInItsOrder)
{
    searchFor("12 Main Street, Seattle");
    auto places = listed();
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(places.front().locality, "Seattle");
    for (const auto& place : places)
        EXPECT_TRUE(NBPinpointSearchController::isInCoveredArea(place));
    EXPECT_TRUE(plat::AlertView::visibleAlerts().empty());
    auto cell = std::dynamic_pointer_cast<NBPinpointSelectorCell>(table()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(cell);
    // The street goes on the first line; city, area and country code go on the second.
    EXPECT_EQ(cell->addressLabel()->text(), "12 Main Street");
    EXPECT_EQ(cell->cityStateCountryLabel()->text(), "Seattle, WA, US");

    // The geocoder's own order, with the places outside left out.
    std::vector<plat::Placemark> fromGeocoder;
    auto geocoder = plat::Geocoder::create();
    bool done = false;
    // The callback writes to locals of this test, so the wait below has to finish before they go
    // out of scope. The flag is needed because an empty list can be an answer too.
    geocoder->geocodeAddressString("London", [&](const std::vector<plat::Placemark>& placemarks, const std::optional<plat::Error>&) {
        fromGeocoder = placemarks;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    // Filters with the same rule as the screen and keeps the remaining order, so the comparison
    // below checks both the choice and the sequence.
    std::erase_if(fromGeocoder, [](const plat::Placemark& p) { return !NBPinpointSearchController::isInCoveredArea(p); });
    searchFor("London");
    EXPECT_EQ(listed(), fromGeocoder);
}

TEST_F(NBPinpointSearchControllerTest, NoResultIsNoErrorButAMissingNetworkIs)
{
    struct Case {
        const char* text;
        bool networkDown;
        std::pair<std::string, std::string> alert;
    };
    // The first text matches no place, and the second asks for one in France, which is not
    // covered. Both end in an empty list without an alert; only the network error brings one.
    for (const auto& [text, networkDown, alert] : { Case { "Qwxzzy Pfrrt", false, {} }, Case { "Paris, France", false, {} },
             Case { "Seattle", true, offline } }) {
        SCOPED_TRACE(text);
        plat::Geocoder::setSimulatedNetworkError(networkDown);
        searchFor(text);
        // The row is the same in all three cases, so after a network error only the alert tells
        // the difference.
        EXPECT_EQ(rows(), std::vector<std::string> { NBSearchViewController::NoResultsCellIdentifier });
        EXPECT_EQ(shownAlert(), alert);
        for (auto& shown : plat::AlertView::visibleAlerts())
            shown->pressButtonAtIndex(0);
    }
    // The switch is static and would otherwise fail the geocoding of later tests.
    plat::Geocoder::setSimulatedNetworkError(false);

    // Any other failure keeps the title but does not blame the connection.
    behaviour->showError(plat::Error::make(plat::locationError::Domain, plat::locationError::GeocodeCanceled));
    // showError() does not hold back a cancelled geocode: handed one directly, it shows the
    // general message.
    EXPECT_EQ(shownAlert(), failed);
}

TEST_F(NBPinpointSearchControllerTest, APickedPlaceIsSavedWithItsPlacemarkMadeActiveAndTold)
{
    auto boulder = controller->saveLocationWithLocation(makeLocation("2001"), std::nullopt);
    // Boulder is active beforehand, so a change to the picked place can be seen.
    ASSERT_EQ(controller->activeUserLocation(), boulder);
    searchFor("Seattle");
    ASSERT_FALSE(listed().empty());
    // A copy, because it is compared again after the screen has closed.
    const plat::Placemark place = listed().front();

    // The weather service fails first: the alert, and the screen stays open.
    service->setFailing("/locations/v1/cities/geoposition/search", 500);
    tapRow(0);
    ASSERT_TRUE(runUntil([&] { return !plat::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(shownAlert(), failed);
    plat::AlertView::visibleAlerts().back()->pressButtonAtIndex(0);
    EXPECT_EQ(presenter->presentedStack().size(), 1u);
    // Still only Boulder: a failed lookup saves nothing.
    EXPECT_EQ(controller->savedLocations().size(), 1u);

    service->setFailing("/locations/v1/cities/geoposition/search", 0);
    // Puts the city at the placemark's own coordinate and registers it under the text that
    // stringFromCoordinate() makes of it.
    service->addPlace({ .key = "351409", .name = "Seattle", .latitude = place.location->coordinate().latitude,
                          .longitude = place.location->coordinate().longitude, .country = "US" },
        NBLocationService::stringFromCoordinate({ place.location->coordinate().latitude, place.location->coordinate().longitude }));
    // The list survives the failure, so the same row can be picked again without a new search.
    tapRow(0);
    ASSERT_TRUE(runUntil([&] { return presenter->presentedStack().empty(); }));
    ASSERT_EQ(listener->picked.size(), 1u);
    auto picked = listener->picked.front();
    EXPECT_FALSE(listener->wasActiveWhenTold) << "the delegate hears first";
    EXPECT_EQ(controller->activeUserLocation(), picked);
    // The location keeps the geocoder's placemark, while its key comes from the weather service.
    EXPECT_EQ(picked->pinpointLocation(), place);
    EXPECT_EQ(picked->location()->key(), "351409");
}

TEST_F(NBPinpointSearchControllerTest, TheGpsLocationIsUsedAsItIs)
{
    auto gps = std::make_shared<NBUserLocation>();
    gps->setLocation(makeLocation("2001"));
    // Called directly, as the screen would do on finding the position. Nothing is pumped
    // afterwards, so activating, telling and closing all have to happen within this call.
    behaviour->searchViewControllerFoundCurrentGpsLocation(*screen, gps);
    EXPECT_EQ(controller->activeUserLocation(), gps);
    EXPECT_EQ(listener->picked, std::vector<std::shared_ptr<NBUserLocation>> { gps });
    EXPECT_TRUE(presenter->presentedStack().empty());
}

TEST_F(NBPinpointSearchControllerTest, TheListeningOverlayAndTheScreenItPresentsDoNotKeepEachOtherAlive)
{
    // The overlay listens to the search and holds the screen it presented, which owns the search.
    struct Overlay : NBPinpointSearchControllerDelegate {
        std::shared_ptr<NBSearchViewController> presented;
    };
    auto overlay = std::make_shared<Overlay>();
    overlay->presented = screen;
    // Takes the place of the fixture's listener. A strong reference to the delegate would close a
    // ring here, from overlay to screen to search and back to the overlay.
    behaviour->setDelegate(overlay);
    std::weak_ptr<Overlay> weakOverlay = overlay;
    std::weak_ptr<NBSearchViewController> weakScreen = screen;
    std::weak_ptr<NBPinpointSearchController> weakBehaviour = behaviour;

    // The presenter lets go of the screen first; the resets below then drop the test's own
    // references, so whatever is still alive is held by the three objects themselves.
    presenter->dismissViewController();
    screen.reset();
    behaviour.reset();
    overlay.reset();
    EXPECT_TRUE(weakOverlay.expired());
    EXPECT_TRUE(weakScreen.expired());
    EXPECT_TRUE(weakBehaviour.expired());
}

TEST_F(NBPinpointSearchControllerTest, ClosingCancelsTheGeocodeAndALateAnswerChangesNothing)
{
    // Typed by hand because searchFor() would wait for the answer, and the screen has to close
    // before it comes.
    screen->searchTextField()->setText("Seattle");
    pressReturn();
    EXPECT_TRUE(behaviour->geocoder()->isGeocoding());
    screen->closeButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    EXPECT_FALSE(behaviour->geocoder()->isGeocoding());
    plat::RunLoop::main().runUntilIdle();
    // An answer would have ended the loading state. The fixture's own reference keeps the closed
    // screen around to be asked.
    EXPECT_TRUE(screen->isLoading()) << "no answer reached the closed screen";
    EXPECT_TRUE(plat::AlertView::visibleAlerts().empty()) << "a cancelled geocode is no failure";
}

}
