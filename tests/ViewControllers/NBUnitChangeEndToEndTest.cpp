// New units reach every screen the app shows, made by its own composition root against the
// weather-service executable: on the tablet after the settings form is left and when units arrive
// from the cloud store, whatever screen is on top; on the phone after the side menu closes and when
// units arrive from the cloud store. Each screen's own text is read, before and after.
#include "AppShell/Navigation/NBDeckViewController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"
#include "AppShell/Services/NBiCloudController.h"
#include "Locations/LocationList/NBLocationListCell.h"
#include "Locations/LocationList/NBLocationListViewController.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Map/MapView.h"
#include "Platform/Services/UbiquitousKeyValueStore.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/TableView.h"
#include "UIToolkit/NBTintedLabel.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubbleCell.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesViewController.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastCell.h"
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastViewController.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastCell.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleView.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenViewController.h"
#include "ViewControllers/ForecastCards/Map/NBMapBubbleView.h"
#include "ViewControllers/ForecastCards/Map/NBMapViewController.h"
#include "ViewControllers/Map/NBMapLocationAnnotationView.h"
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"
#include "ViewControllers/Tablet/NBDailyGraphCell.h"
#include "ViewControllers/Tablet/NBDailyGraphViewController.h"
#include "ViewControllers/Tablet/NBHourlyForecastGraphViewController.h"
#include "ViewControllers/Tablet/NBHourlyGraphCell.h"
#include "ViewControllers/Tablet/NBNavigationButtonsViewController.h"
#include "ViewControllers/Tablet/NBNavigationContainerViewController.h"
#include "ViewControllers/Tablet/NBNavigationController.h"
#include "ViewControllers/Tablet/NBNowTemperatureView.h"
#include "ViewControllers/Tablet/NBNowViewController.h"
#include "ViewControllers/Tablet/NBSettingsViewController.h"
#include "tests/ViewControllers/AppLaunchEndToEndTest.h"
#include "tests/ViewControllers/TabletScreenReader.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

using namespace veldrin::test;

namespace {

// The two unit systems as a direction of change. In the preferences and in the cloud store
// Imperial is 0 and Metric is 1, the mapping each use below spells out.
enum class UnitChangeUnits { Imperial, Metric };

/// What a screen shows that depends on the units: a temperature, or the unit of the wind speed.
enum class UnitChangeReading { Temperature, WindUnit };

/// One text of one screen, read off the screen itself.
struct UnitChangeText {
    // Named in failure messages, so a text that stayed in the old units can be told from its
    // neighbours.
    const char* name;
    UnitChangeReading reading;
    // Called afresh for each look, so a screen that was rebuilt or replaced meanwhile is read as
    // it now stands. An empty string means there is nothing to read yet.
    std::function<std::string()> read;
};

// Returns the first number in the text, or nothing when there is none. "Today: 88°/79°" gives 88,
// "-5°" gives -5, and a lone "--" gives nothing, which the callers take as not loaded yet.
std::optional<double> unitChangeNumber(const std::string& text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A minus counts only when a digit follows directly, so dashes standing in for a value are
        // passed over. The casts matter: isdigit is undefined for negative values, and the bytes
        // of a degree sign in UTF-8 are negative where char is signed.
        const bool sign = text[at] == '-' && at + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 1]));
        if (!sign && !std::isdigit(static_cast<unsigned char>(text[at])))
            continue;
        // strtod stops at the first character that cannot belong to the number, so of "88°/79°"
        // only 88 is taken.
        return std::strtod(text.c_str() + at, nullptr);
    }
    return std::nullopt;
}

/// The text of the bubble cell among `cells` that shows the wind speed (its unit), or "".
std::string unitChangeWindBubble(const std::vector<std::shared_ptr<plat::CollectionViewCell>>& cells)
{
    // Cells of another type fail the cast and are skipped, as are bubbles of other kinds. With no
    // wind bubble on screen the result is empty, which has no value in the sense of hasValue, so
    // the waiting goes on.
    for (const auto& cell : cells) {
        auto bubble = std::dynamic_pointer_cast<NBWeatherBubbleCell>(cell);
        if (bubble && bubble->weatherBubble() && bubble->weatherBubble()->type() == NBWeatherBubble::WindSpeed)
            return shownText(*bubble->innerLabel());
    }
    return {};
}

}

// Common ground for the tablet and the phone: imperial units at the start, a way to change them
// from outside, and expectRedrawn, which compares each screen's text before and after a change.
class NBUnitChangeEndToEndTest : public AppLaunchEndToEndTest {
protected:
    void SetUp() override
    {
        AppLaunchEndToEndTest::SetUp();
        // The preferences object is shared, so another test's choice could still stand. Both tests
        // first switch to metric and convert their first readings from Fahrenheit; starting in
        // metric would make those expectations wrong.
        NBUnitPreferences::sharedPreferences()->setUnitSystem(0);
    }
    void TearDown() override
    {
        AppLaunchEndToEndTest::TearDown();
        // Puts imperial back even when a test stopped halfway in metric, so that the next user of
        // the shared preferences finds the same start.
        NBUnitPreferences::sharedPreferences()->setUnitSystem(0);
    }

    /// The first item's cell among the visible ones.
    template<typename Cell>
    static std::shared_ptr<Cell> firstCell(plat::CollectionView& collection)
    {
        // Pending layout is done first, so that the visible cells match the data just loaded.
        collection.layoutIfNeeded();
        for (const auto& cell : collection.visibleCells()) {
            // The order of the visible cells is not relied on: each cell is asked for its own
            // index path, and one that has none is passed over.
            auto path = collection.indexPathForCell(*cell);
            if (auto found = std::dynamic_pointer_cast<Cell>(cell); found && path && path->item == 0)
                return found;
        }
        return nullptr;
    }


    /// Whether `text` reads as the value `before` (read in the other units) in `units`.
    static bool readsIn(UnitChangeUnits units, UnitChangeReading reading, const std::string& text, const std::string& before)
    {
        // For wind only the unit's name is checked, in capitals as the bubble shows it. The speed
        // itself and the earlier text play no part.
        if (reading == UnitChangeReading::WindUnit)
            return text.find(units == UnitChangeUnits::Metric ? "KM/H" : "MPH") != std::string::npos;
        auto now = unitChangeNumber(text);
        auto then = unitChangeNumber(before);
        // A text without a number counts as not redrawn, so a screen that is briefly blank during
        // the change is simply looked at again.
        if (!now || !then)
            return false;
        // Both values are cut or rounded to whole degrees on screen: within 1 of the conversion
        // (and its factor's share of the other's cut).
        const double expected = units == UnitChangeUnits::Metric ? (*then - 32) * 5 / 9 : *then * 9 / 5 + 32;
        // One degree for the new value's rounding plus one old degree in the new scale: 1 + 5/9 is
        // about 1.6, 1 + 9/5 is 2.8. 88 °F converts to 31.1, so 30, 31 and 32 pass; 30 °C converts
        // to 86, so 84 to 88 pass. An unchanged number fails except near -40, where the two scales
        // meet.
        return std::abs(*now - expected) <= (units == UnitChangeUnits::Metric ? 1.6 : 2.8);
    }
    static bool hasValue(UnitChangeReading reading, const std::string& text)
    {
        // Accepts either wind unit, because this only asks whether data has arrived, not whether
        // the unit is the right one.
        return reading == UnitChangeReading::WindUnit ? (text.find("MPH") != std::string::npos || text.find("KM/H") != std::string::npos)
                                            : unitChangeNumber(text).has_value();
    }

    /// Another device of the user's writes the unit system to the cloud store; ours notices at its
    /// next look at the shared store.
    void unitsArriveFromTheCloud(UnitChangeUnits units)
    {
        // A second store object on the same shared root plays the other device. The app's own
        // store is left alone and has to find the change by polling.
        auto other = plat::UbiquitousKeyValueStore::open(plat::UbiquitousKeyValueStore::sharedRoot());
        other->setDictionary(NBiCloudController::UnitSettingsKey,
            { { NBiCloudController::UnitSystemSettingKey, plat::PropertyList(units == UnitChangeUnits::Metric ? 1 : 0) } });
        // The write must be out before the poll interval is let pass, or the app's next look would
        // find the old units.
        ASSERT_TRUE(other->synchronize());
        pass(plat::UbiquitousKeyValueStore::PollInterval);
        // Checked before any screen is read, so units that never arrived show up here and not only
        // as a row of stale texts. A failed assertion leaves just this helper; the caller still
        // goes on to compare the texts.
        ASSERT_EQ(NBUnitPreferences::sharedPreferences()->unitSystem(), units == UnitChangeUnits::Metric ? 1 : 0);
    }

    /// Reads every text until each has a value; then flips the units with `change` and waits until
    /// each text reads as its old value in the new units, and says which did not.
    void expectRedrawn(const std::vector<UnitChangeText>& texts, UnitChangeUnits to, const std::function<void()>& change)
    {
        // Filled anew on each turn of the wait, so if the wait runs out it holds the last text
        // seen for the failure message.
        std::vector<std::string> before(texts.size());
        const bool shown = runUntil([&] {
            pass(0.1);
            bool all = true;
            for (std::size_t i = 0; i < texts.size(); ++i) {
                // There is no early exit here: each text is read on each turn even when an earlier
                // one is still empty, so that the report below covers them all.
                before[i] = texts[i].read();
                all = all && hasValue(texts[i].reading, before[i]);
            }
            return all;
        }, 60.0);
        // Names each text without data before the assertion below ends the check; the assertion
        // alone would only say that something was missing.
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_TRUE(hasValue(texts[i].reading, before[i])) << texts[i].name << " shows no data: \"" << before[i] << "\"";
        ASSERT_TRUE(shown);
        // Whatever was still on its way (an intro counting up) has arrived.
        pass(3);
        // Read again after the pause, since the earlier reading may have caught a number on its
        // way up. The conversion is only meaningful from the settled value.
        for (std::size_t i = 0; i < texts.size(); ++i)
            before[i] = texts[i].read();
        // Runs once, after the old values are fixed. The readers look at the live screen, so from
        // here on the old texts survive only in `before`.
        change();
        auto allRedrawn = [&] {
            for (std::size_t i = 0; i < texts.size(); ++i) {
                if (!readsIn(to, texts[i].reading, texts[i].read(), before[i]))
                    return false;
            }
            return true;
        };
        // The outcome is not checked here, because the loop below repeats the comparison text by
        // text and reports each one that failed with its old and new wording.
        runUntil([&] {
            pass(0.1);
            return allRedrawn();
        }, 30.0);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(texts[i].name);
            const auto after = texts[i].read();
            EXPECT_TRUE(readsIn(to, texts[i].reading, after, before[i])) << "was \"" << before[i] << "\", now \"" << after << "\"";
        }
    }
};

// MARK: - The tablet

class NBTabletUnitChangeEndToEndTest : public NBUnitChangeEndToEndTest {
protected:
    void SetUp() override
    {
        NBUnitChangeEndToEndTest::SetUp();
        // Has to happen before the test calls launch(), so that the app is built for the tablet
        // from the start.
        configureTablet();
    }

    NBNavigationContainerViewController& container() { return tablet().container(); }
    NBNavigationButtonsViewController& bar() { return tablet().bar(); }
    template<typename Screen>
    std::shared_ptr<Screen> screen() { return tablet().screen<Screen>(); }

    // The high stands in a view of its own; a missing screen or view gives an empty text instead
    // of a crash while the app is still loading.
    std::string nowHigh()
    {
        auto now = screen<NBNowViewController>();
        return now && now->highTemperatureView() ? now->highTemperatureView()->temperatureLabel()->text() : "";
    }
    std::string nowWind()
    {
        // Empty while another screen is on top, so this text belongs only in lists checked with
        // the now screen showing.
        auto now = screen<NBNowViewController>();
        return now ? unitChangeWindBubble(now->weatherBubblesCollectionView()->visibleCells()) : "";
    }

    // Goes through the form as a user would: open it from the bar, choose the unit, leave with the
    // current conditions button. The short waits let each change of screen finish before the next
    // step looks for its result.
    void leaveSettingsWithTheNowButton(UnitChangeUnits units)
    {
        container().didPressSettingsButton(bar(), *bar().settingsButton());
        pass(0.5);
        auto settings = screen<NBSettingsViewController>();
        // The lines below dereference the form, so the helper must stop here if it did not come
        // up.
        ASSERT_TRUE(settings) << "the settings form is on top";
        settings->unitsSegment()->setSelectedSegmentIndex(units == UnitChangeUnits::Metric ? 1 : 0);
        // The control's handler is called directly after the selection is set, so the form learns
        // of the choice without a touch being simulated.
        settings->segmentedControlValueChanged(*settings->unitsSegment());
        container().didPressCurrentConditionsButton(bar(), *bar().currentConditionsButton());
        pass(0.5);
        EXPECT_FALSE(screen<NBSettingsViewController>()) << "the form is left";
    }
};

TEST_F(NBTabletUnitChangeEndToEndTest, EveryScreenRedrawsInTheNewUnitsFromTheSettingsFormAndFromTheCloudStore)
{
    launch();
    // The readers refer to the fixture and stay valid for the whole test, so the same texts can be
    // copied into several lists below.
    const UnitChangeText nowCircleText { "now screen: temperature", UnitChangeReading::Temperature, [&] { return tablet().nowCircle(); } };
    const UnitChangeText nowHighText { "now screen: today's high", UnitChangeReading::Temperature, [&] { return nowHigh(); } };
    const UnitChangeText nowWindText { "now screen: wind speed bubble", UnitChangeReading::WindUnit, [&] { return nowWind(); } };
    const UnitChangeText barText { "bar: temperature", UnitChangeReading::Temperature, [&] { return tablet().barTemperature(); } };
    const UnitChangeText mapText { "map panel: bubble", UnitChangeReading::Temperature, [&] { return tablet().mapBubble(); } };
    const UnitChangeText hourlyText { "hourly graph: first hour", UnitChangeReading::Temperature, [&] { return tablet().hourlyGraph(); } };
    const UnitChangeText dailyText { "daily graph: first day's high", UnitChangeReading::Temperature, [&] { return tablet().dailyGraph(); } };
    // The bar and the map panel stay readable beside the other screens as well. The two graphs are
    // left out because they are read only with their own screen on top.
    const std::vector<UnitChangeText> withTheNowScreen { nowCircleText, nowHighText, nowWindText, barText, mapText };

    {
        SCOPED_TRACE("°C in the settings form, left for the now screen");
        expectRedrawn(withTheNowScreen, UnitChangeUnits::Metric, [&] { leaveSettingsWithTheNowButton(UnitChangeUnits::Metric); });
        // Side by side, the bar's circle and the now screen's centre read the same whole degrees.
        const auto barTemperature = tablet().barTemperature();
        EXPECT_EQ(barTemperature.find('.'), std::string::npos) << barTemperature;
        // The tolerance in expectRedrawn would accept 30 in one place and 31 in the other for the
        // same 88 °F, so the two are compared exactly here.
        EXPECT_EQ(unitChangeNumber(barTemperature), unitChangeNumber(tablet().nowCircle())) << barTemperature << " / " << tablet().nowCircle();
    }
    struct OnTop {
        const char* name;
        // The navigation handler that brings this screen up, kept as a member pointer so that one
        // loop can serve all the screens.
        void (NBNavigationContainerViewController::*press)(NBNavigationButtonsViewController&, plat::Button&);
        std::vector<UnitChangeText> texts;
    };
    const OnTop screens[] = {
        { "the now screen on top", &NBNavigationContainerViewController::didPressCurrentConditionsButton, withTheNowScreen },
        { "the hourly graph on top", &NBNavigationContainerViewController::didPressHourlyButton, { hourlyText, barText, mapText } },
        { "the daily graph on top", &NBNavigationContainerViewController::didPressDailyButton, { dailyText, barText, mapText } },
    };
    // Starts from what the settings form left behind and flips on each turn: imperial, metric,
    // imperial. A repeated value would be no change, and the converted expectation would fail.
    UnitChangeUnits units = UnitChangeUnits::Metric;
    for (const auto& onTop : screens) {
        SCOPED_TRACE(std::string("units from the cloud store with ") + onTop.name);
        (container().*onTop.press)(bar(), *bar().hourlyButton());
        pass(0.5);
        // Flipped before the call, because both the expectation and the lambda that writes to the
        // store use the new value.
        units = units == UnitChangeUnits::Metric ? UnitChangeUnits::Imperial : UnitChangeUnits::Metric;
        expectRedrawn(onTop.texts, units, [&] { unitsArriveFromTheCloud(units); });
    }
}

// MARK: - The phone

class NBPhoneUnitChangeEndToEndTest : public NBUnitChangeEndToEndTest {
protected:
    // Each card reader below gives an empty text while its card is missing, which makes the first
    // wait in expectRedrawn try again.
    std::string landingCircle()
    {
        auto landing = cardOnFirstPage<NBLandingScreenViewController>();
        return landing ? shownText(*landing->landingScreenCircleView()->temperatureLabel()) : "";
    }
    std::string landingToday()
    {
        auto landing = cardOnFirstPage<NBLandingScreenViewController>();
        auto title = landing ? landing->todayButton()->titleForState(plat::ControlStateNormal).value_or("") : "";
        // "Today: 88°/79°": the high, after the caption.
        auto colon = title.find(':');
        // Cut from the colon on, so that no digit in the caption can be mistaken for the
        // temperature. The number search then skips the colon and the space and finds the high.
        return colon == std::string::npos ? "" : title.substr(colon);
    }
    std::string bubblesWind()
    {
        auto bubbles = cardOnFirstPage<NBWeatherBubblesViewController>();
        return bubbles && bubbles->collectionView() ? unitChangeWindBubble(bubbles->collectionView()->visibleCells()) : "";
    }
    std::string hourlyCard()
    {
        // The strip's first hour: its first cells are padding.
        auto hourly = cardOnFirstPage<NBHourlyForecastViewController>();
        if (!hourly || !hourly->collectionView())
            return "";
        auto& strip = *hourly->collectionView();
        strip.layoutIfNeeded();
        std::optional<plat::IndexPath> first;
        std::string text;
        for (const auto& cell : strip.visibleCells()) {
            auto hour = std::dynamic_pointer_cast<NBHourlyForecastCell>(cell);
            auto path = strip.indexPathForCell(*cell);
            // Keeps the cell with the lowest index path that shows a number, since the visible
            // cells need not come in order. With hours at 3, 2 and 4, 3 is taken, 2 replaces it
            // and 4 is skipped; padding cells drop out for want of a number.
            if (!hour || !path || !unitChangeNumber(shownText(*hour->weatherDataLabel())) || (first && !(*path < *first)))
                continue;
            first = path;
            text = shownText(*hour->weatherDataLabel());
        }
        return text;
    }
    std::string dailyCard()
    {
        auto daily = cardOnFirstPage<NBDailyForecastViewController>();
        auto cell = daily && daily->collectionView() ? firstCell<NBDailyForecastCell>(*daily->collectionView()) : nullptr;
        // The label holds a range, of which the number search uses only the first value, both
        // before and after the change.
        return cell ? shownText(*cell->temperatureRangeLabel()) : "";
    }
    std::string mapCard()
    {
        auto map = cardOnFirstPage<NBMapViewController>();
        return map && map->mapBubbleView() ? shownText(*map->mapBubbleView()->temperatureBubble()) : "";
    }
};

TEST_F(NBPhoneUnitChangeEndToEndTest, EveryCardRedrawsInTheNewUnitsAfterTheSideMenuAndFromTheCloudStore)
{
    launch();
    // All six cards are read together from the first page without scrolling, so one change of
    // units has to reach them all at once.
    const std::vector<UnitChangeText> cards {
        { "landing card: temperature", UnitChangeReading::Temperature, [&] { return landingCircle(); } },
        { "landing card: today's high", UnitChangeReading::Temperature, [&] { return landingToday(); } },
        { "bubbles card: wind speed", UnitChangeReading::WindUnit, [&] { return bubblesWind(); } },
        { "hourly card: first hour", UnitChangeReading::Temperature, [&] { return hourlyCard(); } },
        { "daily card: first day", UnitChangeReading::Temperature, [&] { return dailyCard(); } },
        { "map card: bubble", UnitChangeReading::Temperature, [&] { return mapCard(); } },
    };
    auto deck = m_delegate->startupController()->deckViewController();
    // The lambda below uses the deck without a check of its own.
    ASSERT_TRUE(deck);
    {
        SCOPED_TRACE("metric in the side menu");
        expectRedrawn(cards, UnitChangeUnits::Metric, [&] {
            deck->openLeftView(false);
            pass(0.5);
            // Set while the menu is open, so the cards are expected to follow once it has closed.
            // The preference is written directly, not through the menu's controls.
            NBUnitPreferences::sharedPreferences()->setUnitSystem(1);
            deck->closeLeftView(false);
            pass(0.5);
        });
    }
    {
        SCOPED_TRACE("imperial from the cloud store");
        // Starts from the metric state the first block left, so the Celsius texts are the old
        // values this time and are converted back.
        expectRedrawn(cards, UnitChangeUnits::Imperial, [&] { unitsArriveFromTheCloud(UnitChangeUnits::Imperial); });
    }
}
