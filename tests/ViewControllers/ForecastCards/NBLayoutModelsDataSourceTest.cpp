/*
 * Checks how the layout models are read from the user preferences, kept in memory and written
 * back. Each test builds a data source over a property-list store at one path, and opens that path
 * again to see what was written or to plant values of its own. Planted values must be in the store
 * before the source is opened if they are to show up in its models. Later opens see what earlier
 * ones wrote, so a case that needs a clean start closes the stores and removes the file first.
 */
#include "ViewControllers/ForecastCards/NBLayoutModelsDataSource.h"

#include "Locations/Preferences/NBUserPreferences.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"
#include "ViewControllers/ForecastCards/NBDailyForecastViewControllerLayoutModel.h"
#include "ViewControllers/ForecastCards/NBHourlyForecastViewControllerLayoutModel.h"
#include "ViewControllers/ForecastCards/NBLandingScreenViewControllerLayoutModel.h"
#include "ViewControllers/ForecastCards/NBWeatherBubblesViewControllerLayoutModel.h"
#include "tests/Locations/LocationsTestSupport.h"
#include "tests/ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesTestSupport.h"

#include <gtest/gtest.h>

using namespace veldrin::test;
using Key = NBUserPreferences;

namespace {

class NBLayoutModelsDataSourceTest : public LocationsTest {
protected:
    std::filesystem::path file() { return home->path() / "layout.plist"; }
    std::shared_ptr<plat::UserDefaults> store() { return plat::UserDefaults::open(file()); }
    std::shared_ptr<NBLayoutModelsDataSource> open()
    {
        // Builds a separate source over its own preferences instead of using the shared one, so a
        // test's models do not carry over into the next.
        return NBLayoutModelsDataSource::createWithPreferences(NBUserPreferences::createWithStore(store()));
    }
    void TearDown() override
    {
        // The stores are closed before the base tear-down, because their file lies under the
        // inherited home directory.
        plat::UserDefaults::closeAll();
        LocationsTest::TearDown();
    }
};

TEST_F(NBLayoutModelsDataSourceTest, AFirstStartHoldsTheDefaults)
{
    auto source = open();
    // The default order holds kinds 0 to 8; kind 9 exists but is shown only once it is chosen.
    EXPECT_EQ(typesOf(source->weatherBubblesViewControllerLayoutModel()->weatherBubbles()), (std::vector<std::int32_t> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));
    // Models are dereferenced to compare their values: five days, with the adjuster expanded.
    EXPECT_EQ(*source->dailyForecastViewControllerLayoutModel(), NBDailyForecastViewControllerLayoutModel(5, true));
    EXPECT_EQ(*source->hourlyForecastViewControllerLayoutModel(), NBHourlyForecastViewControllerLayoutModel(false, std::nullopt, 0));
    // There is no default landing model, so callers get null until one has been persisted.
    EXPECT_FALSE(source->landingScreenViewControllerLayoutModel());
}

TEST_F(NBLayoutModelsDataSourceTest, PersistedModelsAreSharedAndStoredOnlyWhenChanged)
{
    auto source = open();
    // A new bubble order is stored and is what every page reads next.
    auto reordered = std::make_shared<const NBWeatherBubblesViewControllerLayoutModel>(
        std::vector<NBWeatherBubble> { NBWeatherBubble(9), NBWeatherBubble(0), NBWeatherBubble(3) });
    source->persistWeatherBubblesViewControllerLayoutModel(reordered);
    // Pointer equality: the source hands out the very object it was given, not a copy rebuilt from
    // the store.
    EXPECT_EQ(source->weatherBubblesViewControllerLayoutModel(), reordered);
    auto stored = store()->arrayForKey(Key::WeatherBubbleTypesKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 3u);
    // The kinds are stored as integers in display order, so the 9 placed first in the model comes
    // first in the array.
    EXPECT_EQ(stored->front().integerValue(), 9);

    source->persistDailyForecastViewControllerLayoutModel(std::make_shared<const NBDailyForecastViewControllerLayoutModel>(12, false));
    EXPECT_EQ(store()->integerForKey(Key::DailyForecastDayCountKey), 12);
    EXPECT_FALSE(store()->boolForKey(Key::DailyForecastAdjusterExpandedKey));

    // The hourly card's selected hour and extremes choice stay in memory; only its view is stored.
    source->persistHourlyForecastViewControllerLayoutModel(std::make_shared<const NBHourlyForecastViewControllerLayoutModel>(true, 7, 2));
    EXPECT_TRUE(store()->boolForKey(Key::OnDetailsViewKey));
    // The model carried extremes choice 2, yet the key still reads 0, while hour 7 comes back from
    // the model in memory.
    EXPECT_EQ(store()->integerForKey(Key::HourlyForecastExtremesTypeKey), 0);
    EXPECT_EQ(source->hourlyForecastViewControllerLayoutModel()->selectedIndex(), 7);

    // The same values again write nothing: what another writer left in the store stays.
    store()->setInteger(Key::DailyForecastDayCountKey, 3);
    store()->setArray(Key::WeatherBubbleTypesKey, { plat::PropertyList(std::int64_t(4)) });
    // A new object with equal values, so the check for change must compare contents, not pointers.
    // The store was just set to 3 days; a needless write would put 12 back.
    source->persistDailyForecastViewControllerLayoutModel(std::make_shared<const NBDailyForecastViewControllerLayoutModel>(12, false));
    // The copy holds three bubbles against the single one planted in the store, so a size of 1
    // afterwards proves that nothing was written.
    source->persistWeatherBubblesViewControllerLayoutModel(std::make_shared<const NBWeatherBubblesViewControllerLayoutModel>(*reordered));
    EXPECT_EQ(store()->integerForKey(Key::DailyForecastDayCountKey), 3);
    EXPECT_EQ(store()->arrayForKey(Key::WeatherBubbleTypesKey)->size(), 1u);

    // The landing model lives in memory only.
    auto landing = std::make_shared<NBLandingScreenViewControllerLayoutModel>();
    landing->setAvailableHeight(548);
    source->persistLandingScreenViewControllerLayoutModel(landing);
    EXPECT_EQ(source->landingScreenViewControllerLayoutModel(), landing);
}

TEST_F(NBLayoutModelsDataSourceTest, StoredValuesAreRepairedAsTheyAreRead)
{
    struct Case {
        const char* name;
        // Plants raw values in an empty store; keys it leaves alone must come out as their
        // defaults.
        std::function<void(plat::UserDefaults&)> store;
        std::vector<std::int32_t> bubbles;
        std::int32_t days;
        bool slider;
        bool details;
        std::uint32_t extremes;
    };
    using plat::PropertyList;
    const std::vector<std::int32_t> defaults { 0, 1, 2, 3, 4, 5, 6, 7, 8 };
    const Case cases[] = {
        { "round trip", [](plat::UserDefaults& s) {
             // Each value is valid and differs from its default, so a source that ignored the
             // store would fail this row.
             s.setArray(Key::WeatherBubbleTypesKey, { PropertyList(std::int64_t(9)), PropertyList(std::int64_t(2)) });
             s.setInteger(Key::DailyForecastDayCountKey, 10);
             s.setBool(Key::DailyForecastAdjusterExpandedKey, false);
             s.setBool(Key::OnDetailsViewKey, true);
             s.setInteger(Key::HourlyForecastExtremesTypeKey, 2);
         },
            { 9, 2 }, 10, false, true, 2 },
        { "unknown and repeated bubbles dropped", [](plat::UserDefaults& s) {
             // 42 and -1 are no known kinds and the second 3 is a repeat, which leaves 3, 1: the
             // first occurrence stays and the order is kept.
             s.setArray(Key::WeatherBubbleTypesKey,
                 { PropertyList(std::int64_t(3)), PropertyList(std::int64_t(42)), PropertyList(std::int64_t(-1)), PropertyList(std::int64_t(3)),
                     PropertyList(std::int64_t(1)) });
         },
            { 3, 1 }, 5, true, false, 0 },
        { "nothing usable left shows the defaults", [](plat::UserDefaults& s) {
             // The only entry is dropped as unknown, and the empty list that remains is replaced
             // by the default order.
             s.setArray(Key::WeatherBubbleTypesKey, { PropertyList(std::int64_t(12)) });
         },
            defaults, 5, true, false, 0 },
        { "counts held to their ranges", [](plat::UserDefaults& s) {
             // Values above the range go to its upper end, not to the default: 400 days become 25
             // and choice 9 becomes 2.
             s.setInteger(Key::DailyForecastDayCountKey, 400);
             s.setInteger(Key::HourlyForecastExtremesTypeKey, 9);
         },
            defaults, 25, true, false, 2 },
        { "too few days and a negative choice", [](plat::UserDefaults& s) {
             // The lower ends are 1 day and choice 0, so -3 becomes 1 and not the default 5.
             s.setInteger(Key::DailyForecastDayCountKey, -3);
             s.setInteger(Key::HourlyForecastExtremesTypeKey, -1);
         },
            defaults, 1, true, false, 0 },
        { "wrong types read as the defaults", [](plat::UserDefaults& s) {
             // Strings are not parsed: the text "2" gives extremes choice 0, and "no" leaves the
             // adjuster expanded.
             s.setString(Key::WeatherBubbleTypesKey, "0,1");
             s.setString(Key::DailyForecastDayCountKey, "twelve");
             s.setString(Key::DailyForecastAdjusterExpandedKey, "no");
             s.setArray(Key::OnDetailsViewKey, {});
             s.setString(Key::HourlyForecastExtremesTypeKey, "2");
         },
            defaults, 5, true, false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing comes before removing the file, so that the next open starts empty and does not
        // see the previous row's values.
        plat::UserDefaults::closeAll();
        std::filesystem::remove(file());
        c.store(*store());
        auto source = open();
        EXPECT_EQ(typesOf(source->weatherBubblesViewControllerLayoutModel()->weatherBubbles()), c.bubbles);
        EXPECT_EQ(*source->dailyForecastViewControllerLayoutModel(), NBDailyForecastViewControllerLayoutModel(c.days, c.slider));
        // The selected hour is expected to be empty in every row, since it is never stored.
        EXPECT_EQ(*source->hourlyForecastViewControllerLayoutModel(), NBHourlyForecastViewControllerLayoutModel(c.details, std::nullopt, c.extremes));
        // The daily repair is written back; the extremes choice is the hourly card's to write.
        EXPECT_EQ(store()->integerForKey(Key::DailyForecastDayCountKey), c.days);
    }
}

}
