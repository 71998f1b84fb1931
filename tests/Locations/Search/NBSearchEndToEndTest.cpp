/*
 * Types part of a city name into the search screen, waits for suggestions, taps one, and checks
 * the record that ends up in the controller's saved list. The fixture adds the service connection
 * to the base set-up and clears the service address again at the end. Waiting goes through
 * runUntil with a limit of 30, because answers arrive while the run loop turns.
 */
#include "Locations/NBUserLocation.h"
#include "Locations/Search/NBLocationSearchCell.h"
#include "Locations/Search/NBLocationSearchController.h"
#include "NBKit/Services/NBServiceSettings.h"
#include "tests/EndToEnd/EndToEndSupport.h"
#include "tests/Locations/Search/NBSearchTestSupport.h"

#include <gtest/gtest.h>

using namespace veldrin::test;

namespace {

// The city search against the weather-service executable: its gazetteer's suggestions for a
// partial name, a suggestion completed by the lookup by key, saved and made active.
class NBSearchEndToEndTest : public SearchScreenTest {
protected:
    void SetUp() override
    {
        SearchScreenTest::SetUp();
        connectToWeatherService(clock);
    }
    void TearDown() override
    {
        // The base lets go of the screen and the controller first; the address they used is
        // cleared after that.
        SearchScreenTest::TearDown();
        NBServiceSettings::setBaseURL(std::nullopt);
    }
};

TEST_F(NBSearchEndToEndTest, APartialNameSuggestsCitiesAndAPickedOneIsSavedAndActive)
{
    present(NBLocationSearchController::create(controller));
    type("Boul");
    ASSERT_TRUE(runUntil([&] { return !screen->isLoading(); }, 30));
    ASSERT_TRUE(screen->searchResults());
    std::optional<std::size_t> boulder;
    // The loop has no early exit: each row must be a suggestion, and a later match replaces an
    // earlier one.
    for (std::size_t row = 0; row < screen->searchResults()->size(); ++row) {
        const auto& city = std::get<NBLocation>((*screen->searchResults())[row]);
        EXPECT_TRUE(NBLocationSearchController::isAutocompletedLocation(city)) << "suggestions, not full results";
        if (city.preferredName() == "Boulder" && city.adminArea() && city.adminArea()->preferredName() == "Colorado")
            boulder = row;
    }
    ASSERT_TRUE(boulder) << "Boulder, Colorado among the suggestions";
    // The picked row may lie below the visible part, and tapRow taps a point in the window, so the
    // row has to be on screen.
    table()->scrollToRowAtIndexPath({ *boulder, 0 }, plat::TableView::ScrollPosition::Top, false);
    auto cell = std::dynamic_pointer_cast<NBLocationSearchCell>(table()->cellForRowAtIndexPath({ *boulder, 0 }));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->countryAbbreviation(), "US");

    tapRow(*boulder);
    // An empty stack means the screen has been dismissed; the saved list is read only then.
    ASSERT_TRUE(runUntil([&] { return presenter->presentedStack().empty(); }, 30));
    ASSERT_EQ(controller->savedLocations().size(), 1u);
    auto saved = controller->savedLocations().front();
    EXPECT_EQ(saved->location()->preferredName(), "Boulder");
    EXPECT_TRUE(saved->location()->details() && saved->location()->details()->key()) << "the full record was fetched";
    EXPECT_EQ(controller->activeUserLocation(), saved);
}

}
