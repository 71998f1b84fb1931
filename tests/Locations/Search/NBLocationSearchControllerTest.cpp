/*
 * Drives the city search screen by typing, the return key and row taps, while a loopback server
 * plays the location service. Typed text asks for suggestions and falls back to a full search when
 * these are empty or fail; the return key asks for the full search at once. The server's handlers
 * log each query as they answer it, and the tests pump the run loop until the screen has stopped
 * loading before they compare the log and the listed cities. Tests about timing hold requests at
 * the server and release them in a chosen order. Picking a row is followed through to the saved
 * and active locations and the closing of the screen.
 */
#include "Locations/Search/NBLocationSearchController.h"

#include "Locations/NBUserLocation.h"
#include "Locations/Search/NBLocationSearchCell.h"
#include "Locations/Search/NBLocationSearchControllerDelegate.h"
#include "NBKit/Services/NBLocationSearchService.h"
#include "NBKit/Services/NBLocationService.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/HTTPTransport.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "tests/Locations/Search/NBSearchTestSupport.h"
#include "tests/Support/FakeTransport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <map>

using namespace veldrin::test;

namespace {

// A city as the service lists it: suggestions carry names and codes only, full results their
// details (whose key marks them complete).
nlohmann::json city(const std::string& key, const std::string& name, bool full)
{
    nlohmann::json json = {
        { "Version", 1 },
        { "Key", key },
        { "Type", "City" },
        { "LocalizedName", name },
        { "Country", { { "ID", "US" }, { "LocalizedName", "United States" } } },
        { "AdministrativeArea", { { "ID", "CO" }, { "LocalizedName", "Colorado" } } },
    };
    // A picked result with these fields is used as it is, whereas one without them needs a lookup
    // by key first.
    if (full) {
        json["EnglishName"] = name;
        json["GeoPosition"] = { { "Latitude", 40.02 }, { "Longitude", -105.27 } };
        json["Details"] = { { "Key", key } };
    }
    return json;
}

/// Names only the cities, in table order, that the screen lists.
std::vector<std::string> listedKeys(const NBSearchViewController& screen)
{
    std::vector<std::string> keys;
    // No results and an empty list both come out as an empty vector. Tests that care about the
    // difference look at searchResults() or rows() themselves.
    if (!screen.searchResults())
        return keys;
    // std::get throws if a result is something other than an NBLocation, so a wrong kind of result
    // fails the test.
    for (const auto& result : *screen.searchResults())
        keys.push_back(std::get<NBLocation>(result).key().value_or("?"));
    return keys;
}

// Presents a fresh search on a screen for each test. Two cities answer the full search and one
// answers the suggestions, so the length of the list already tells which of the two requests
// filled it.
class NBLocationSearchControllerTest : public SearchScreenTest {
protected:
    void SetUp() override
    {
        // Has to run first: the service and the controller used below come from the base fixture.
        SearchScreenTest::SetUp();
        auto& server = service->server();
        // The handlers read the members `autocomplete` and `search` when a request is answered, so
        // a test changes the answer by assigning to the member before it types.
        server.setHandler("/locations/v1/cities/autocomplete", [this](const LoopbackServer::Request& request) {
            return answer(autocomplete, request);
        });
        server.setHandler("/locations/v1/cities/search", [this](const LoopbackServer::Request& request) { return answer(search, request); });
        // Lets the service answer a lookup by key for 2001, which picking a suggestion needs.
        service->addPlace({ .key = "2001", .name = "Boulder", .latitude = 40.02, .longitude = -105.27, .country = "US" });
        search = { 200, nlohmann::json::array({ city("2001", "Boulder", true), city("2002", "Boulder City", true) }).dump() };
        autocomplete = { 200, nlohmann::json::array({ city("2001", "Boulder", false) }).dump() };
        behaviour = NBLocationSearchController::create(controller);
        present(behaviour);
    }

    LoopbackServer::Response answer(const LoopbackServer::Response& response, const LoopbackServer::Request& request)
    {
        // Handlers may run while the test reads the log, so both sides take this lock.
        std::lock_guard lock(mutex);
        auto q = request.params.find("q");
        // Logs the last part of the path and the text, so a request to /locations/v1/cities/search
        // with q=Boulder becomes "search Boulder". A request without q leaves nothing after the
        // space. A held request is logged when it is released, so the log shows the order of
        // answers.
        queries.push_back(request.path.substr(request.path.rfind('/') + 1) + " " + (q == request.params.end() ? "" : q->second));
        return response;
    }
    std::vector<std::string> sentQueries()
    {
        // Returns a copy made under the lock, which the caller can compare while handlers go on
        // appending.
        std::lock_guard lock(mutex);
        return queries;
    }
    /// The return key on `text`.
    void searchFor(const std::string& text)
    {
        screen->searchTextField()->becomeFirstResponder();
        // Setting the text this way sends no request for suggestions, so the return key's search
        // is the only one in the log.
        screen->searchTextField()->setText(text);
        pressReturn();
    }
    /// Pumps until the screen has results again.
    bool answered() { return runUntil([&] { return !screen->isLoading(); }); }

    std::shared_ptr<NBLocationSearchController> behaviour;
    LoopbackServer::Response autocomplete;
    LoopbackServer::Response search;
    std::mutex mutex;
    std::vector<std::string> queries;
};

TEST_F(NBLocationSearchControllerTest, SuggestsWhileTypingAndFallsBackToAFullSearch)
{
    // Answers are kept by text, so each case types its own.
    struct Case {
        const char* text;
        LoopbackServer::Response autocomplete;
        std::vector<std::string> queries;
        std::vector<std::string> listed;
    };
    // "Bo" is answered by suggestions and needs one request. "Bou" gets an empty list and "Boul" a
    // server error; both go on to a second request, the full search, and list its two cities.
    const Case cases[] = {
        { "Bo", autocomplete, { "autocomplete Bo" }, { "2001" } },
        { "Bou", { 200, "[]" }, { "autocomplete Bou", "search Bou" }, { "2001", "2002" } },
        { "Boul", { 500, "{}" }, { "autocomplete Boul", "search Boul" }, { "2001", "2002" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The first case holds a copy of the answer from SetUp(), taken before this assignment
        // first replaces the member.
        autocomplete = c.autocomplete;
        queries.clear();
        screen->searchTextField()->clear();
        // Removes the last case's cities, so that they cannot pass for the new answer.
        screen->setSearchResults(std::nullopt);
        type(c.text);
        ASSERT_TRUE(answered());
        EXPECT_EQ(sentQueries(), c.queries);
        EXPECT_EQ(listedKeys(*screen), c.listed);
    }
    // The row comes from the last case's full search. The region is shown by its name, the country
    // by its code.
    auto cell = std::dynamic_pointer_cast<NBLocationSearchCell>(table()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->cityName(), "Boulder");
    EXPECT_EQ(cell->regionName(), "Colorado");
    EXPECT_EQ(cell->countryAbbreviation(), "US");
    EXPECT_EQ(cell->accessoryView(), nullptr);

    // Deleting the text empties the table without asking anyone.
    queries.clear();
    screen->searchTextField()->clear();
    EXPECT_FALSE(screen->isLoading());
    // No results at all gives an empty table. A search that was answered without a match gives the
    // one "NoResults" row instead, as checked below.
    EXPECT_EQ(screen->searchResults(), std::nullopt);
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(sentQueries().empty());

    // Nothing anywhere: the "NoResults" row.
    autocomplete = { 200, "[]" };
    search = { 200, "[]" };
    type("Zzyzx");
    ASSERT_TRUE(answered());
    EXPECT_EQ(rows(), std::vector<std::string> { NBSearchViewController::NoResultsCellIdentifier });
}

TEST_F(NBLocationSearchControllerTest, TheTableShowsTheAnswerToTheTextInTheFieldWhateverArrivesLast)
{
    // A quick typist: the first letters' search is still out when the last key is typed. While
    // it runs the screen sends no keystroke on, and its answer, arriving last, is for a text the
    // field no longer holds. Answers are kept by text, so each case types its own.
    struct Case {
        const char* name;
        const char* first; // its search is held at the server
        const char* typedOn; // one key at a time while it is held
        bool firstFindsNothing; // the held search is the full search that follows empty suggestions
        bool pressesReturn; // the return key on the whole text, answered before the held search
        std::vector<std::string> queries; // as the server answered them
        std::vector<std::string> listed;
    };
    // In the first case "D" is held while "enver" is typed; once released, its two cities no
    // longer fit the field, so the screen asks for "Denver" and lists 1001. In the second the
    // return key's search for "Boulder" is answered before "B" is released, and the late 3003 must
    // not replace 2001 and 2002. In the third the full search for "Zz" is the held one, and
    // "Zzyzx" is asked for after it.
    const Case cases[] = {
        { "typed on", "D", "enver", false, false, { "autocomplete D", "autocomplete Denver" }, { "1001" } },
        { "typed on, then return", "B", "oulder", false, true, { "search Boulder", "autocomplete B" }, { "2001", "2002" } },
        { "typed on during the full search", "Zz", "yzx", true, false, { "autocomplete Zz", "search Zz", "autocomplete Zzyzx" }, { "4001" } },
    };
    // Each outdated answer has keys of its own, 3001 to 3004, so listing one by mistake shows up
    // in the comparison.
    const std::map<std::string, LoopbackServer::Response> answers = {
        { "autocomplete D", { 200, nlohmann::json::array({ city("3001", "Douala", false), city("3002", "Dakar", false) }).dump() } },
        { "autocomplete Denver", { 200, nlohmann::json::array({ city("1001", "Denver", false) }).dump() } },
        { "autocomplete B", { 200, nlohmann::json::array({ city("3003", "Bamako", false) }).dump() } },
        { "search Boulder", search },
        { "autocomplete Zz", { 200, "[]" } },
        { "search Zz", { 200, nlohmann::json::array({ city("3004", "Zzz", true) }).dump() } },
        { "autocomplete Zzyzx", { 200, nlohmann::json::array({ city("4001", "Zzyzx", false) }).dump() } },
    };
    auto& server = service->server();
    for (const auto* path : { "/locations/v1/cities/autocomplete", "/locations/v1/cities/search" }) {
        // Replaces the handlers from SetUp(). `kind` is captured by copy because a handler lives
        // longer than its turn of the loop. A query that is not in the map gets an empty list and
        // still appears in the log.
        server.setHandler(path, [&, kind = std::string(path).substr(std::string(path).rfind('/') + 1)](const LoopbackServer::Request& request) {
            auto q = request.params.find("q");
            auto found = answers.find(kind + " " + (q == request.params.end() ? "" : q->second));
            return answer(found == answers.end() ? LoopbackServer::Response { 200, "[]" } : found->second, request);
        });
    }
    auto manager = NBNetworkManager::sharedInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        queries.clear();
        screen->searchTextField()->clear();

        // Has to be on before the first key, or the answer could arrive before the rest is typed.
        server.setHoldsRequests(true);
        type(c.first);
        ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
        if (c.firstFindsNothing) {
            server.releaseOne();
            // Both conditions are needed: one logged query means the empty suggestions went out,
            // and one held request means the full search that follows them has reached the server.
            ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1 && sentQueries().size() == 1; }));
        }
        // Requests from here on are answered at once, while the one already held stays held until
        // releaseAll(). This lets a later search overtake it.
        server.setHoldsRequests(false);
        for (const char* key = c.typedOn; *key; ++key)
            type(std::string(1, *key));
        if (c.pressesReturn) {
            pressReturn();
            // The newer answer has to be in the table before the older one is let go.
            ASSERT_TRUE(answered());
        }
        server.releaseAll();

        // A screen that is not loading may still have an outdated request under way, as after the
        // return key, so the open connections are counted too.
        auto settled = [&] { return manager->numberOfConnectionIDs() == 0 && !screen->isLoading(); };
        ASSERT_TRUE(runUntil(settled));
        // The last answer's handling has run, and asked for nothing more.
        plat::RunLoop::main().runUntilIdle();
        EXPECT_TRUE(settled());
        EXPECT_EQ(sentQueries(), c.queries);
        EXPECT_EQ(listedKeys(*screen), c.listed);
    }
}

TEST_F(NBLocationSearchControllerTest, AFailedFullSearchEmptiesTheTableAndOnlyNoNetworkSaysOffline)
{
    struct Case {
        const char* name;
        // Without a value the request goes to the loopback server and gets `answer`; with one, a
        // fake transport fails it before any server is asked.
        std::optional<plat::FakeTransport::Answer> transport;
        LoopbackServer::Response answer;
        bool alert;
    };
    // All five empty the table, but only the missing network shows an alert. A timeout stays as
    // silent as a server error or an answer that cannot be parsed.
    const Case cases[] = {
        { "server error", std::nullopt, { 500, "{}" }, false },
        { "malformed answer", std::nullopt, { 200, "[{\"Key\": 12, \"Country\": []}, 7" }, false },
        { "not an array", std::nullopt, { 200, "{\"Key\":\"1\"}" }, false },
        { "no network", plat::FakeTransport::Answer { .errorCode = -1009 }, {}, true },
        { "timed out", plat::FakeTransport::Answer { .errorCode = -1001 }, {}, false },
    };
    // Kept so that each turn can put it back; otherwise the fake would answer for the cases and
    // tests that follow.
    auto realTransport = plat::HTTPTransport::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.transport) {
            auto fake = plat::FakeTransport::create();
            fake->setDefaultAnswer(*c.transport);
            plat::HTTPTransport::setShared(fake);
        }
        search = c.answer;
        // Gives the failure something to clear; with an empty table to start from, the checks
        // below would prove nothing.
        screen->setSearchResults(std::vector<NBSearchResult> { makeLocation("9") });
        // The case's name serves as the search text, which makes the text different each time, so
        // no kept answer is used.
        searchFor(c.name);
        ASSERT_TRUE(answered());
        EXPECT_EQ(screen->searchResults(), std::nullopt);
        EXPECT_TRUE(rows().empty());
        const std::pair<std::string, std::string> offline { "Connection Error",
            "Your device appears to be offline. Please check your connection and try again." };
        if (c.alert)
            EXPECT_EQ(shownAlert(), offline);
        else
            EXPECT_TRUE(plat::AlertView::visibleAlerts().empty());
        // An alert left open would be counted in the next case.
        for (auto& alert : plat::AlertView::visibleAlerts())
            alert->pressButtonAtIndex(0);
        plat::HTTPTransport::setShared(realTransport);
    }
}

TEST_F(NBLocationSearchControllerTest, APickedSuggestionIsFetchedOnceThenSavedMadeActiveAndTheScreenCloses)
{
    // Records the key of each location it is told about, along with whether that location was
    // active by then.
    struct Listener : NBLocationSearchControllerDelegate {
        std::shared_ptr<NBUserLocationsController> controller;
        std::vector<std::string> heard;
        void locationSearchViewControllerSelectedLocation(NBLocationSearchController&, const NBLocation& location) override
        {
            // Told before the location is made active.
            const auto& active = controller->activeUserLocation();
            // Compares keys, since the delegate gets an NBLocation and not the user location that
            // wraps it. The wrong order would record "2001 (already active)" and fail the
            // comparison at the end of the test.
            const bool alreadyActive = active && active->location() && active->location()->key() == location.key();
            heard.push_back(location.key().value_or("") + (alreadyActive ? " (already active)" : ""));
        }
    };
    auto listener = std::make_shared<Listener>();
    listener->controller = controller;
    behaviour->setDelegate(listener);
    // A saved location already, so the new one becomes active only when the search makes it so.
    auto zurich = controller->saveLocationWithLocation(makeLocation("3001"), std::nullopt);
    // The first location saved becomes active without being asked for.
    ASSERT_EQ(controller->activeUserLocation(), zurich);

    type("Boul");
    ASSERT_TRUE(answered());
    // Switched on only after the suggestions have arrived, so that the request held next is the
    // lookup of the picked city.
    service->server().setHoldsRequests(true);
    tapRow(0);
    tapRow(0); // a second pick while the record loads starts nothing
    ASSERT_TRUE(service->server().waitForHeld(1));
    ASSERT_TRUE(behaviour->locationService());
    auto cell = table()->cellForRowAtIndexPath({ 0, 0 });
    auto spinner = std::dynamic_pointer_cast<plat::ActivityIndicatorView>(cell->accessoryView());
    ASSERT_TRUE(spinner) << "the picked row shows its spinner while the record loads";
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_TRUE(presenter->presentedStack().size() == 1);

    // Holding ends before the release, so that a request which follows the lookup is not caught in
    // turn.
    service->server().setHoldsRequests(false);
    service->server().releaseAll();
    // The screen closes only when the pick has been dealt with, so the results can be checked
    // without further waiting.
    ASSERT_TRUE(runUntil([&] { return presenter->presentedStack().empty(); }));
    // One lookup for two taps.
    EXPECT_EQ(service->keyLookups("2001"), 1);
    EXPECT_EQ(behaviour->locationService(), nullptr);
    ASSERT_EQ(controller->savedLocations().size(), 2u);
    auto boulder = controller->savedLocationWithKey("2001");
    ASSERT_TRUE(boulder);
    EXPECT_EQ(controller->activeUserLocation(), boulder);
    EXPECT_EQ(listener->heard, std::vector<std::string> { "2001" });
}

TEST_F(NBLocationSearchControllerTest, PickingASavedCityMakesItActiveWithoutASecondEntry)
{
    searchFor("Boulder");
    ASSERT_TRUE(answered());
    tapRow(0);
    ASSERT_TRUE(runUntil([&] { return presenter->presentedStack().empty(); }));
    ASSERT_EQ(controller->savedLocations().size(), 1u);
    auto first = controller->savedLocations().front();
    EXPECT_EQ(service->keyLookups("2001"), 0) << "a full result is used as it is";

    // With no active location, the second pick has to set it again; otherwise the first pick's
    // result would satisfy the last check.
    controller->setActiveUserLocation(nullptr);
    behaviour = NBLocationSearchController::create(controller);
    present(behaviour);
    searchFor("Boulder");
    ASSERT_TRUE(answered());
    tapRow(0);
    ASSERT_TRUE(runUntil([&] { return presenter->presentedStack().empty(); }));
    ASSERT_EQ(controller->savedLocations().size(), 1u);
    // The same object as after the first pick, not a new one with an equal key.
    EXPECT_EQ(controller->activeUserLocation(), first);
}

TEST_F(NBLocationSearchControllerTest, AnswersAfterTheScreenClosedChangeNothing)
{
    // Keeps the suggestions on their way until the screen has closed.
    service->server().setHoldsRequests(true);
    type("Boul");
    ASSERT_TRUE(service->server().waitForHeld(1));
    std::weak_ptr<NBSearchViewController> weakScreen = screen;
    screen->dismissOverlay();
    // Has to be read before the behaviour is released below.
    EXPECT_TRUE(behaviour->locationAutocompleteService()->isCancelled()) << "closing cancels the running searches";
    screen.reset();
    behaviour.reset();
    // The request still held at the server must not keep the screen alive.
    EXPECT_TRUE(weakScreen.expired());
    service->server().setHoldsRequests(false);
    service->server().releaseAll();
    plat::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(plat::AlertView::visibleAlerts().empty());
    EXPECT_TRUE(controller->savedLocations().empty());
}

TEST_F(NBLocationSearchControllerTest, AnyTextReachesTheServiceAsTheSameText)
{
    // Letters at both ends: the screen trims punctuation there.
    const std::string texts[] = { "O'Brien \"Hill\" Rd", "A&B=C", "Ville #1 100% x", "Łódź", "東京都", std::string(500, 'x'), "a+b c/d?e" };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        queries.clear();
        screen->setSearchResults(std::nullopt);
        searchFor(text);
        ASSERT_TRUE(answered());
        // Comparing with the original text also catches escaping done twice, which would arrive
        // with percent codes left in it.
        EXPECT_EQ(sentQueries(), std::vector<std::string> { "search " + text });
        EXPECT_EQ(listedKeys(*screen), (std::vector<std::string> { "2001", "2002" }));
    }
}

}
