/*
 * Tests the round weather bubbles from their data to their pixels. A kind and a record of current
 * conditions become up to three texts, these become the styled text inside the ring, and the cell
 * lays that out with its title, arrow and delete button. The early tests call the static steps
 * alone, while the later ones configure whole cells, measure where the glyphs land and render them
 * to read single pixels. The canvas that can fill a bubble and the two-column layout are covered
 * at the end. Unit preferences and language are shared settings, so tests that depend on them set
 * them first.
 */
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubbleCell.h"

#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubbleContainerCanvas.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesCollectionViewFlowLayout.h"

#include "Platform/Foundation/Locale.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "tests/Locations/LocationsTestSupport.h"
#include "tests/Support/TextContrast.h"

#include <unordered_set>

using namespace veldrin::test;
using Texts = NBWeatherBubbleCell::Texts;
using Arrow = NBWeatherBubbleCell::ArrowType;

namespace {

// Both readings are given outright with their unit numbers and neither is worked out from the
// other. The same record can thus show "16.1 km" or "10.0 mi", depending on the preferences.
NBWeatherMeasurements pair(double metric, int metricUnit, double imperial, int imperialUnit)
{
    NBWeatherMeasurements measurements;
    measurements.setMetric(NBMeasurement::measurementWithValue(metric, metricUnit, std::nullopt));
    measurements.setImperial(NBMeasurement::measurementWithValue(imperial, imperialUnit, std::nullopt));
    return measurements;
}

// The imperial speed is derived from the metric one, so 12 km/h becomes about 7.5. The degrees
// stay at 315 whatever compass text is given; without a text the direction has degrees only.
NBWind compassWind(double kmh, std::optional<std::string> compass)
{
    NBWind wind;
    wind.setSpeed(pair(kmh, 7, kmh / 1.609, 9));
    NBDirection direction;
    direction.setDegrees(315);
    direction.setLocalizedText(compass);
    direction.setEnglish(compass);
    wind.setDirection(direction);
    return wind;
}

// A morning in the Alps: every quantity the bubbles show.
NBCurrentConditions alpineMorning()
{
    NBCurrentConditions conditions;
    conditions.setRelativeHumidity(65);
    // Above 9 on purpose, so the value has to be shortened to "9+".
    conditions.setUvIndex(11);
    conditions.setWind(compassWind(12, "NW"));
    conditions.setWindGust(compassWind(30, std::nullopt));
    conditions.setCloudCover(40);
    // 3.6 has to be rounded to a whole "4", which cutting off the decimals would get wrong.
    conditions.setDewPoint(pair(3.6, 17, 38.5, 18));
    conditions.setPressure(pair(1013.2, 14, 29.92, 12));
    NBPressureTendency tendency;
    tendency.setPressureTendencyCode("F");
    conditions.setPressureTendency(tendency);
    conditions.setVisibility(pair(16.1, 6, 10, 2));
    return conditions;
}

// Keeps a missing text apart from an empty one in failure messages, a difference that the bubble's
// second line depends on.
std::string describe(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "none"; }

}

class NBWeatherBubbleCellTest : public LocationsTest {
protected:
    void TearDown() override
    {
        // One test switches the preferred language, a setting that outlives the test unless it is
        // reset here.
        plat::Locale::resetConfiguration();
        LocationsTest::TearDown();
    }
    // Gives one decimal, as in "16.1" and "10.0".
    plat::NumberFormatter formatter { NBFormatterFactory::createDecimalFormatterWithMinimumDigitsBeforeDecimal(1, 1, 1) };
};

// withType() checks its number and returns nothing outside 0 to 9. The constructor takes any
// number, which is how a kind 12 with an empty title can exist.
TEST_F(NBWeatherBubbleCellTest, KindsAreCheckedEqualByTypeAndHashedByTheGoldenRatio)
{
    EXPECT_FALSE(NBWeatherBubble::withType(-1));
    EXPECT_FALSE(NBWeatherBubble::withType(10));
    ASSERT_TRUE(NBWeatherBubble::withType(9));
    EXPECT_EQ(*NBWeatherBubble::withType(9), NBWeatherBubble(9));
    EXPECT_NE(NBWeatherBubble(3), NBWeatherBubble(4));

    EXPECT_EQ(NBWeatherBubble(0).hash(), 0u);
    EXPECT_EQ(NBWeatherBubble(1).hash(), 2654435761u);
    // 2 times 2654435761 is 5308871522; less 2 to the power of 32, that leaves 1013904226.
    EXPECT_EQ(NBWeatherBubble(2).hash(), 1013904226u) << "wraps in 32 bits";
    // The standard hash has to agree with the kind's own one, so that sets and maps treat equal
    // kinds as one entry.
    EXPECT_EQ(std::hash<NBWeatherBubble>()(NBWeatherBubble(5)), NBWeatherBubble(5).hash());
    // The 1 is given twice and must be kept once, which takes equality and hash together.
    std::unordered_set<NBWeatherBubble> kinds { NBWeatherBubble(1), NBWeatherBubble(1), NBWeatherBubble(8) };
    EXPECT_EQ(kinds.size(), 2u);

    // Listed in the order of the kinds and indexed by their number, so a new kind needs a title
    // here or the loop would read beyond the array.
    const char* titles[] = { "Map", "Humidity", "UV Index", "Wind Speed", "Wind Gusts", "Wind", "Cloud Cover", "Dew Point", "Pressure",
        "Visibility" };
    for (std::int32_t type = 0; type < NBWeatherBubble::KindCount; ++type) {
        EXPECT_EQ(NBWeatherBubble(type).title(), titles[type]);
        EXPECT_EQ(NBWeatherBubble(type).description(), titles[type]);
    }
    EXPECT_EQ(NBWeatherBubble(12).title(), "");
}

// Runs each kind with a full record and with none. The map bubble shows its name either way, as it
// needs no record; the other kinds then have no text at all.
TEST_F(NBWeatherBubbleCellTest, EachKindShowsItsValueUnitAndNote)
{
    struct Case {
        std::int32_t type;
        Texts withRecord;
        Texts withoutRecord;
    };
    // All three texts are absent, which the cell later shows as "- -".
    const Texts none;
    const Case cases[] = {
        { 0, { "Map", {}, {} }, { "Map", {}, {} } },
        { 1, { "65", "%", {} }, none },
        { 2, { "9+", {}, "(of 9)" }, none },
        { 3, { "12", "km/h", {} }, none },
        { 4, { "30", "km/h", {} }, none },
        { 5, { "NW", {}, {} }, none },
        { 6, { "40", "%", {} }, none },
        { 7, { "4", "\u00B0", {} }, none },
        { 8, { "1,013.2", "mb", {} }, none },
        { 9, { "16.1", "km", {} }, none },
    };
    auto record = alpineMorning();
    for (const auto& c : cases) {
        SCOPED_TRACE(NBWeatherBubble(c.type).title());
        auto shown = NBWeatherBubbleCell::textsForWeatherBubble(NBWeatherBubble(c.type), &record, formatter);
        EXPECT_EQ(shown, c.withRecord) << describe(shown.valueString) << " " << describe(shown.unitString) << " "
                                       << describe(shown.accessoryString);
        EXPECT_EQ(NBWeatherBubbleCell::textsForWeatherBubble(NBWeatherBubble(c.type), nullptr, formatter), c.withoutRecord);
    }

    // The UV index stops at "9+"; outside English there is no "(of 9)".
    record.setUvIndex(9);
    // 9 is the highest index shown as it is; 10 already turns into "9+".
    EXPECT_EQ(NBWeatherBubbleCell::textsForWeatherBubble(NBWeatherBubble(2), &record, formatter), (Texts { "9", {}, "(of 9)" }));
    plat::Locale::setPreferredLanguages({ "de-CH" });
    record.setUvIndex(10);
    // The note is empty here rather than absent. An empty note still takes the place of a unit but
    // adds no second line.
    EXPECT_EQ(NBWeatherBubbleCell::textsForWeatherBubble(NBWeatherBubble(2), &record, formatter), (Texts { "9+", {}, "" }));

    // Imperial: inches of mercury with two decimals, miles.
    NBUnitPreferences::sharedPreferences()->setUnitSystem(0);
    // The shared formatter gives one decimal, so the two decimals of "29.92" show that this unit
    // is formatted in its own way.
    EXPECT_EQ(NBWeatherBubbleCell::textsForWeatherBubble(NBWeatherBubble(8), &record, formatter), (Texts { "29.92", "in", {} }));
    EXPECT_EQ(NBWeatherBubbleCell::textsForWeatherBubble(NBWeatherBubble(9), &record, formatter), (Texts { "10.0", "mi", {} }));

    // A record without a wind speed or pressure value shows the blanks for them.
    NBCurrentConditions sparse;
    // The record exists but lacks these values, which has to look the same as no record and not
    // like a reading of zero.
    EXPECT_EQ(NBWeatherBubbleCell::textsForWeatherBubble(NBWeatherBubble(3), &sparse, formatter), none);
    EXPECT_EQ(NBWeatherBubbleCell::textsForWeatherBubble(NBWeatherBubble(8), &sparse, formatter), none);
}

// The styled text has one run for the value and, if there is one, a second for the suffix. A
// suffix beside the value is 12 points, one on the line below 8 points.
TEST_F(NBWeatherBubbleCellTest, TheInnerTextPutsNotesAndLongUnitsOnASecondLine)
{
    struct Case {
        const char* what;
        Texts texts;
        bool editing;
        std::string text;
        int lines;
        double suffixSize; // 0: no suffix
        double baselineOffset;
        // Comes last with a default, so only the case of the enlarged plus has to name a size.
        double valueSize = 16;
    };
    // Whether a note is present decides first: "12" with "km/h" and an empty note stays a plain
    // "12". The edit state overrides all texts with "Move".
    const Case cases[] = {
        { "percent beside the value", { "65", "%", {} }, false, "65%", 1, 12, 0 },
        { "a degree sign raised", { "4", "\u00B0", {} }, false, "4\u00B0", 1, 12, 3 },
        { "a long unit upper-cased below", { "12", "km/h", {} }, false, "12\nKM/H", 2, 8, 0 },
        { "a note below", { "9+", {}, "(of 9)" }, false, "9+\n(of 9)", 2, 8, 0 },
        { "an empty note on one line", { "9+", {}, "" }, false, "9+", 1, 0, 0 },
        { "a note wins over a unit", { "12", "km/h", "" }, false, "12", 1, 0, 0 },
        { "no value", {}, false, "- -", 1, 0, 0 },
        { "the edit state", { "65", "%", {} }, true, "Move", 1, 0, 0 },
        // Drawn large enough to be about as wide as the full-width sign.
        { "the add cell's full-width plus", { "\uFF0B", {}, {} }, false, "+", 1, 0, 0, 28 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto inner = NBWeatherBubbleCell::innerText(c.texts, c.editing);
        EXPECT_EQ(inner.text.string(), c.text);
        EXPECT_EQ(inner.numberOfLines, c.lines);
        const auto& runs = inner.text.runs();
        // The first and the last run are read below, which needs at least one.
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.front().attributes.font->pointSize(), c.valueSize);
        EXPECT_EQ(runs.front().attributes.foregroundColor, plat::Color::white());
        if (c.suffixSize == 0) {
            // Without a suffix the last run is the value itself, so the checks of the suffix are
            // skipped.
            EXPECT_EQ(runs.size(), 1u);
            continue;
        }
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs.back().attributes.font->pointSize(), c.suffixSize);
        // A run that sets no offset counts as 0, so the percent sign and the raised degree sign go
        // through the same check.
        EXPECT_EQ(runs.back().attributes.baselineOffset.value_or(0), c.baselineOffset);
    }
}

// Every kind with the widest value its units give, metric and imperial, as the cell lays it out:
// the value on one line (beside a one-character unit), a note or a long unit whole on the line
// under it, every glyph inside the ring's inner edge with a point to spare, and the pressure arrow
// clear of the value.
TEST_F(NBWeatherBubbleCellTest, TheWidestValuesStayOnOneLineInsideTheRingWithTheirUnits)
{
    enum class Units { Metric, Imperial };
    struct Case {
        Units units;
        std::int32_t type;
        std::string firstLine;
        std::string secondLine; // empty: one line
        // Changes a single unit after the system has been set; left empty, the system's own units
        // apply.
        std::function<void(NBUnitPreferences&)> choose = {};
    };
    // Knots are not in the record and have to be converted: 408 km/h and 253 mph both come to
    // about 220.
    const auto knots = [](NBUnitPreferences& units) { units.setWindSpeedUnit(8); };
    const auto degrees = [](NBUnitPreferences& units) { units.setWindDirectionUnit(98); };
    // 1084.8 millibars are 108.48 kilopascals, shown as "108.5" with one decimal.
    const auto kilopascals = [](NBUnitPreferences& units) { units.setPressureUnit(13); };
    const Case cases[] = {
        { Units::Metric, 0, "Map", "" },
        { Units::Metric, 1, "100%", "" },
        { Units::Metric, 2, "9+", "(of 9)" },
        { Units::Metric, 3, "408", "KM/H" },
        { Units::Metric, 4, "408", "KM/H" },
        { Units::Metric, 5, "WNW", "" },
        { Units::Metric, 5, "360\u00B0", "", degrees },
        { Units::Metric, 6, "100%", "" },
        { Units::Metric, 7, "-40\u00B0", "" },
        { Units::Metric, 8, "1,084.8", "MB" },
        { Units::Metric, 8, "1,006.0", "MB" },
        { Units::Metric, 8, "108.5", "KPA", kilopascals },
        { Units::Metric, 9, "88.5", "KM" },
        { Units::Imperial, 0, "Map", "" },
        { Units::Imperial, 1, "100%", "" },
        { Units::Imperial, 2, "9+", "(of 9)" },
        { Units::Imperial, 3, "253", "MPH" },
        { Units::Imperial, 4, "220", "KTS", knots },
        { Units::Imperial, 5, "WNW", "" },
        { Units::Imperial, 6, "100%", "" },
        { Units::Imperial, 7, "-40\u00B0", "" },
        { Units::Imperial, 8, "32.03", "IN" },
        { Units::Imperial, 8, "29.71", "IN" },
        { Units::Imperial, 9, "55.0", "MI" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.units == Units::Metric ? "metric " : "imperial ") + NBWeatherBubble(c.type).title() + " " + c.firstLine);
        auto units = NBUnitPreferences::sharedPreferences();
        // The system is set before the single unit, so it cannot overwrite the choice. The
        // imperial "WNW" case also expects no trace of the degrees chosen in an earlier one.
        units->setUnitSystem(c.units == Units::Metric ? 1 : 0);
        if (c.choose)
            c.choose(*units);
        NBCurrentConditions record;
        record.setRelativeHumidity(100);
        record.setCloudCover(100);
        record.setUvIndex(12);
        NBWind wind = compassWind(408, "WNW");
        // Replaces the derived speed: 408 / 1.609 is about 253.6 and would be shown as 254, not
        // 253.
        wind.setSpeed(pair(408, 7, 253, 9));
        auto direction = wind.direction();
        direction.setDegrees(360);
        // The direction was changed as a copy, so it has to be put back into the wind to have an
        // effect.
        wind.setDirection(direction);
        record.setWind(wind);
        record.setWindGust(wind);
        record.setDewPoint(pair(-40, 17, -40, 18));
        // The expected text picks the reading. Pressure is tried at an ordinary level as well as
        // at a very high one, because different digits also take up different widths.
        const bool usual = c.firstLine == "1,006.0" || c.firstLine == "29.71";
        record.setPressure(usual ? pair(1006.0, 14, 29.71, 12) : pair(1084.8, 14, 32.03, 12));
        // The pressure bubble needs a known tendency, or its arrow would be hidden and could not
        // be checked against the value.
        NBPressureTendency rising;
        rising.setPressureTendencyCode("R");
        record.setPressureTendency(rising);
        record.setVisibility(pair(88.5, 6, 55, 2));

        auto cell = NBWeatherBubbleCell::create();
        cell->configureWithWeatherBubble(NBWeatherBubble(c.type), &record);
        cell->layoutIfNeeded();
        const auto& label = *cell->innerLabel();
        // Repeats the label's own placement of its text, so the positions below match what it
        // draws.
        auto placed = label.placedTextInRect(label.textRectForBounds(label.bounds()));
        const auto& layout = placed.layout;
        const std::string shown = label.displayedText().string();
        // A line's range can include the line break at its end, as in "408" before "KM/H", so the
        // break is cut off before comparing.
        auto line = [&](int index) {
            auto range = layout.lineRange(index);
            auto text = shown.substr(range.location, range.length);
            return text.empty() || text.back() != '\n' ? text : text.substr(0, text.size() - 1);
        };
        EXPECT_FALSE(layout.isTruncated()) << shown;
        // Stops here on a wrong number of lines, as the second one is read below.
        ASSERT_EQ(layout.lineCount(), c.secondLine.empty() ? 1 : 2) << shown;
        EXPECT_EQ(line(0), c.firstLine);
        if (!c.secondLine.empty()) {
            EXPECT_EQ(line(1), c.secondLine);
        }

        // Where the glyphs land, in the cell, against the ring as it is drawn.
        const auto ring = NBWeatherBubbleCell::circleRect(cell->bounds().width(), cell->circleContainer()->frame().minY(), false);
        // Uses the cell's real width and the top of its circle container, in the state without
        // editing, so this is the ring the cell draws.
        const plat::Point centre { ring.midX(), ring.midY() };
        // The stroke lies half inside and half outside the ring's outline. The radius less half
        // the line width is its inner edge, and one further point is kept free.
        const double room = ring.width() / 2 - NBWeatherBubbleCell::RingLineWidth / 2 - 1;
        std::vector<plat::Rect> inks;
        for (int index = 0; index < layout.lineCount(); ++index) {
            // The ink box covers the glyphs alone, without the line's spacing. It starts in the
            // text's own coordinates, moves into the label's by the placed origin and is then
            // converted to the cell's.
            auto ink = layout.lineExtents(index).ink;
            ink.origin.x += placed.origin.x;
            ink.origin.y += placed.origin.y;
            inks.push_back(label.convertRectTo(ink, cell.get()));
        }
        for (std::size_t index = 0; index < inks.size(); ++index) {
            const auto& ink = inks[index];
            // An empty box would pass the distance check without any glyph having been measured.
            ASSERT_FALSE(ink.isEmpty()) << "line " << index;
            // A circle is convex, so a box whose four corners lie inside it lies inside
            // completely.
            for (plat::Point corner : { ink.origin, plat::Point { ink.maxX(), ink.minY() }, plat::Point { ink.minX(), ink.maxY() },
                     plat::Point { ink.maxX(), ink.maxY() } })
                EXPECT_LE(std::hypot(corner.x - centre.x, corner.y - centre.y), room)
                    << "line " << index << " reaches (" << corner.x << ", " << corner.y << "), the ring's inside ends "
                    << room << " from its centre (" << centre.x << ", " << centre.y << ")";
        }
        if (c.type == NBWeatherBubble::Pressure) {
            const auto& arrow = *cell->arrowImageView();
            ASSERT_FALSE(arrow.isHidden());
            auto frame = arrow.convertRectTo(arrow.bounds(), cell.get());
            // The arrow stands above the value, so it is enough to compare it with the first line.
            EXPECT_FALSE(frame.intersects(inks.front())) << "the arrow's bottom " << frame.maxY() << ", the value's top " << inks.front().minY();
        }
    }
}

TEST_F(NBWeatherBubbleCellTest, ThePressureTendencyCodeChoosesTheArrow)
{
    // The codes are matched by case: "F" means falling, but "f" is unknown. Unknown, empty and
    // missing codes all give no arrow.
    const std::pair<std::optional<std::string>, Arrow> cases[] = {
        { "F", Arrow::Falling }, { "S", Arrow::Steady }, { "R", Arrow::Rising }, { "f", Arrow::None }, { "", Arrow::None }, { std::nullopt, Arrow::None },
    };
    for (const auto& [code, arrow] : cases)
        EXPECT_EQ(NBWeatherBubbleCell::pressureTendencyCodeWithString(code), arrow) << describe(code);
}

// A bubble's value and name are white on the sky: over the light clear day sky each keeps 3:1
// against what lies right round its letters.
TEST_F(NBWeatherBubbleCellTest, TheValueAndTheNameReadOverTheClearDaySky)
{
    auto sky = plat::View::create({ 0, 0, 120, 120 });
    sky->setBackgroundColor(NBColor::daySkyColor());
    auto cell = NBWeatherBubbleCell::create();
    cell->setBubbleColor(NBColor::appTintColor());
    auto record = alpineMorning();
    cell->configureWithWeatherBubble(NBWeatherBubble(8), &record);
    // The cell has to be inside the sky view, so that both are rendered into one picture and the
    // letters have the real background.
    sky->addSubview(cell);
    sky->layoutIfNeeded();
    auto picture = plat::LayerRenderer(sky->bounds().size, 2).render(*sky->layer());
    ASSERT_TRUE(picture);
    // Brings a view's area into the coordinates of the sky, which is what the picture shows.
    const auto in = [&](const plat::View& view) { return view.convertRectTo(view.bounds(), sky.get()); };
    // The area is drawn in by 6 points on each side to keep the coloured ring out of it.
    EXPECT_GE(veldrin::test::textContrast(*picture, in(*cell->innerLabel()).insetBy(6, 6), plat::Color::white()), 3.0) << "the value";
    EXPECT_GE(veldrin::test::textContrast(*picture, in(*cell->titleLabel()), plat::Color::white()), 3.0) << "the name";
}

// Takes one cell through its states in turn: normal, editing, back again, highlighted, and
// configured for other data. Each step checks that the one before left nothing behind that it
// should not.
TEST_F(NBWeatherBubbleCellTest, TheEditStateFillsALargerRingSaysMoveAndHidesTheArrow)
{
    auto cell = NBWeatherBubbleCell::create();
    cell->setBubbleColor(plat::Color::fromRGB(1, 0, 0));
    auto record = alpineMorning();
    cell->configureWithWeatherBubble(NBWeatherBubble(8), &record);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->arrowType(), Arrow::Falling);
    EXPECT_EQ(cell->innerLabel()->attributedText()->string(), "1,013.2\nMB");
    EXPECT_EQ(cell->innerLabel()->numberOfLines(), 2);
    EXPECT_EQ(cell->titleLabel()->attributedText()->string(), "Pressure");
    EXPECT_EQ(cell->titleLabel()->attributedText()->paragraphStyle().lineHeightMultiple, 0.8);
    EXPECT_FALSE(cell->arrowImageView()->isHidden());
    EXPECT_TRUE(cell->arrowImageView()->image());
    EXPECT_TRUE(cell->deleteButton()->isHidden());

    // The ring: stroked 54 points wide 3 points under the container's top; filled 64 wide 2 above.
    EXPECT_EQ(NBWeatherBubbleCell::circleRect(80, 2, false), (plat::Rect { 13, 5, 54, 54 }));
    // Filled, it starts at (80 - 64) / 2 = 8 across and 2 - 2 = 0 down.
    EXPECT_EQ(NBWeatherBubbleCell::circleRect(80, 2, true), (plat::Rect { 8, 0, 64, 64 }));
    // Loose limits, because pixels at an edge are blended with what lies behind them.
    auto isRed = [](plat::Color c) { return c.alpha > 0.9 && c.red > 0.9 && c.green < 0.1; };
    // At scale 1 a pixel equals a point, so the positions can be taken from the rectangles above.
    auto ring = plat::LayerRenderer::snapshot(*cell->layer(), 1);
    // The ring's vertical centre is 5 + 54 / 2 = 32, where its left side is at 13.
    EXPECT_TRUE(isRed(ring->pixelColor(13, 32))) << "the ring's left edge";
    EXPECT_FALSE(isRed(ring->pixelColor(30, 40))) << "inside the ring";

    cell->setDeleteEnabled(true);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->innerLabel()->attributedText()->string(), "Move");
    EXPECT_TRUE(cell->arrowImageView()->isHidden());
    EXPECT_FALSE(cell->deleteButton()->isHidden());
    auto filled = plat::LayerRenderer::snapshot(*cell->layer(), 1);
    EXPECT_TRUE(isRed(filled->pixelColor(30, 40)));
    // The filled circle begins at 0 and the stroked ring at 5, so only the larger one reaches a
    // height of 2.
    EXPECT_TRUE(isRed(filled->pixelColor(40, 2))) << "the top edge stands 5 points higher";
    // About 40 points from the centre at (40, 32), while the filled circle's radius is 32. The
    // colour here can come only from the button.
    EXPECT_TRUE(isRed(filled->pixelColor(6, 10))) << "the delete button's circle, outside the ring";
    // At scale 2 this pixel is the point (13, 10).
    auto cross = plat::LayerRenderer::snapshot(*cell->layer(), 2)->pixelColor(26, 20);
    // The tint is pure red, so a high green value can only come from white.
    EXPECT_GT(cross.green, 0.8) << "the delete button's white cross on the rim";

    // Leaving the edit state has to bring back the text and the arrow without configuring the cell
    // again.
    cell->setDeleteEnabled(false);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->innerLabel()->attributedText()->string(), "1,013.2\nMB");
    EXPECT_FALSE(cell->arrowImageView()->isHidden());

    // A highlight draws the ring in light grey.
    cell->setHighlighted(true);
    auto grey = plat::LayerRenderer::snapshot(*cell->layer(), 1)->pixelColor(13, 32);
    EXPECT_NEAR(grey.red, 2.0 / 3, 0.02);
    EXPECT_NEAR(grey.green, 2.0 / 3, 0.02);
    EXPECT_TRUE(cell->innerLabel()->isHighlighted());

    // Other kinds leave the arrow alone, so the screen clears it before configuring.
    cell->configureWithWeatherBubble(NBWeatherBubble(1), &record);
    // Humidity has no tendency, and the cell keeps the arrow type of the pressure shown before.
    EXPECT_EQ(cell->arrowType(), Arrow::Falling);
    NBCurrentConditions unknownTendency;
    // For pressure, a record without a tendency does reset the arrow, and its missing value gives
    // the blanks.
    cell->configureWithWeatherBubble(NBWeatherBubble(8), &unknownTendency);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->arrowType(), Arrow::None);
    EXPECT_TRUE(cell->arrowImageView()->isHidden());
    EXPECT_EQ(cell->innerLabel()->attributedText()->string(), "- -");
}

TEST_F(NBWeatherBubbleCellTest, TheDeleteButtonTellsTheDelegateAndDrawsACrossedCircle)
{
    struct Delegate : NBWeatherCellDelegate {
        int deletes = 0;
        void didSelectDeleteOnWeatherCell(NBWeatherBubbleCell&) override { ++deletes; }
    };
    // Held by the test itself, so the delegate is alive when the button calls it, whatever kind of
    // reference the cell keeps.
    auto delegate = std::make_shared<Delegate>();
    auto cell = NBWeatherBubbleCell::create();
    cell->setDelegate(delegate);
    cell->setBubbleColor(plat::Color::fromRGB(0, 0, 1));
    // Sends the event through the button and thereby also tests that the button is connected to
    // the cell.
    cell->deleteButton()->sendActionsForControlEvents(plat::ControlEventTouchUpInside);
    EXPECT_EQ(delegate->deletes, 1);

    auto image = cell->deleteButtonImageWithSize({ 28, 28 });
    ASSERT_TRUE(image);
    // Positions are given in points and turned into pixels by the image's own scale, so they hold
    // on any of them.
    auto at = [&](double x, double y) { return image->pixelColor(int(x * image->scale()), int(y * image->scale())); };
    // The radius is 14 and this corner lies about 18 points from the centre.
    EXPECT_EQ(at(1, 1).alpha, 0) << "outside the circle";
    EXPECT_GT(at(7, 14).blue, 0.9) << "the circle";
    auto centre = at(14, 14);
    // The tint is pure blue, so red can only come from the white cross.
    EXPECT_GT(centre.red, 0.8) << "the white cross over the centre";
}

TEST_F(NBWeatherBubbleCellTest, TheCanvasFillsFromTheBottomAndClipsToItsCircle)
{
    auto canvas = NBWeatherBubbleContainerCanvas::create({ 0, 0, 54, 54 });
    canvas->setTintColor(plat::Color::fromRGB(0, 1, 0));
    // The fill takes the tint's colour at half its opacity.
    EXPECT_EQ(canvas->fillColor(), plat::Color::fromRGB(0, 1, 0, 0.5));
    EXPECT_TRUE(canvas->layer()->masksToBounds());
    EXPECT_EQ(canvas->layer()->cornerRadius(), 27);
    // The fill's top is 54 less the filled share: 50 percent gives 27. Shares above 100 stop at
    // the top and negative ones at the bottom.
    const std::pair<int, double> cases[] = { { 0, 54 }, { 50, 27 }, { 100, 0 }, { 122, 0 }, { -20, 54 } };
    for (auto [percent, top] : cases) {
        SCOPED_TRACE(percent);
        canvas->setPercentFilled(percent, false);
        // Only the drawing is limited; the stored number stays as given, so 122 is read back as
        // 122.
        EXPECT_EQ(canvas->percentFilled(), percent);
        EXPECT_NEAR(canvas->fillLayer()->frame().minY(), top, 1e-9);
    }
    canvas->setPercentFilled(122, false);
    auto image = plat::LayerRenderer::snapshot(*canvas->layer(), 1);
    // The fill is half transparent, so an alpha just above 0.4 already proves that it is there.
    EXPECT_GT(image->pixelColor(27, 52).alpha, 0.4) << "full to the bottom";
    EXPECT_GT(image->pixelColor(27, 2).alpha, 0.4) << "and to the top";
    // About 37 points from the centre with a radius of 27, so the full fill has to be clipped away
    // here.
    EXPECT_EQ(image->pixelColor(1, 1).alpha, 0) << "the circle's corner stays clear";

    // The plain setter only stores; the fill moves with the two-argument one.
    canvas->setPercentFilled(0);
    // The fill is still at the top from the 122 percent before, although 0 is now stored.
    EXPECT_NEAR(canvas->fillLayer()->frame().minY(), 0, 1e-9);
    auto cell = NBWeatherBubbleCell::create();
    EXPECT_FALSE(cell->fillBubble()) << "no screen fills the canvas";
    auto record = alpineMorning();
    cell->configureWithWeatherBubble(NBWeatherBubble(1), &record);
    EXPECT_EQ(cell->weatherBubbleContainerCanvas()->percentFilled(), 0);
    cell->setFillBubble(true);
    // The switch takes effect when the cell is next configured, so the same record is set again: a
    // humidity of 65 fills 65 percent.
    cell->configureWithWeatherBubble(NBWeatherBubble(1), &record);
    EXPECT_EQ(cell->weatherBubbleContainerCanvas()->percentFilled(), 65);
    // A reused cell must not start with the fill of the bubble it showed before.
    cell->prepareForReuse();
    EXPECT_EQ(cell->weatherBubbleContainerCanvas()->percentFilled(), 0);
}

TEST_F(NBWeatherBubbleCellTest, TheColumnLayoutPutsSectionsInTwoColumns)
{
    // Two sections of five plain cells. At 96 points each a column is 480 high and fits into the
    // view of 768 without scrolling.
    struct TwoSections : plat::CollectionViewDataSource {
        std::size_t numberOfSections(plat::CollectionView&) override { return 2; }
        std::size_t numberOfItemsInSection(plat::CollectionView&, std::size_t) override { return 5; }
        std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView& view, const plat::IndexPath& path) override
        {
            return view.dequeueReusableCellWithReuseIdentifier("cell", path);
        }
    };
    auto layout = NBWeatherBubblesCollectionViewFlowLayout::create();
    layout->setItemSize({ 80, 96 });
    layout->setSectionInset({ .left = 12 });
    auto view = plat::CollectionView::create({ 0, 0, 1024, 768 }, layout);
    auto source = std::make_shared<TwoSections>();
    // The cell class has to be registered before the layout pass, in which the data source
    // dequeues cells by this name.
    view->registerClass([] { return plat::CollectionViewCell::create(); }, "cell");
    view->setDataSource(source);
    view->layoutIfNeeded();

    // The second section stands at the right: 924 + 80 = 1004, which leaves 20 of the 1024 points.
    // Item 3 is the fourth in its column and starts at 288.
    EXPECT_EQ(layout->layoutAttributesForItemAtIndexPath({ .item = 3, .section = 1 })->frame(), (plat::Rect { 924, 3 * 96, 80, 96 }));
    EXPECT_EQ(layout->layoutAttributesForItemAtIndexPath({ .item = 2, .section = 0 })->frame(), (plat::Rect { 12, 2 * 96, 80, 96 }));
    // Counted because an empty result would pass the checks in the loop; two sections of five must
    // give 10.
    int cells = 0;
    for (const auto& attributes : layout->layoutAttributesForElementsInRect({ 0, 0, 1024, 768 })) {
        const auto& path = attributes->indexPath();
        EXPECT_EQ(attributes->frame().minX(), path.section == 0 ? 12 : 924);
        EXPECT_EQ(attributes->frame().minY(), path.item * 96.0);
        ++cells;
    }
    EXPECT_EQ(cells, 10);
}
