/*
 * Builds and fills a detail panel for one selected hour: a header with step arrows at both ends
 * and two columns of titled values below. A selection goes through `setCurrentlySelectedHour`,
 * which picks the forecast or the observed left column by the hour's type; both paths end in
 * `configureForConditions` for the values they share. That step finds the hour in the list again
 * and sets the arrows from its place. Arrow presses move the index within the list and select
 * again, and a tap on the icon area tells the delegate the index.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastDetailedView.h"

#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBHourlyForecast.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/TextUtilities.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "UIToolkit/NBApplicationAdditions.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBLocalizationUtilities.h"
#include "UIToolkit/NBSeparatorView.h"
#include "UIToolkit/NBUnitFormatters.h"
#include "UIToolkit/NBValueStringUtilities.h"
#include "UIToolkit/NBWeatherIconUtilities.h"
#include "UIToolkit/NBSkyLabel.h"

namespace {

// Six rows of 19 points make a column 114 points high, from y 100 to 214, just below the 96-point
// header.
constexpr double ColumnWidth = 140;
constexpr double RowHeight = 19;
constexpr double RowsTop = 100;
constexpr double ArrowAreaWidth = 60;
constexpr double HeaderHeight = 96;

using plat::resources::localizedString;

plat::Font rowFont() { return NBFont::regularAppFontWithMinSize(13, 16, 16); }

// The clear background lets a row's title show where the value label lies over it.
std::shared_ptr<plat::Label> makeLabel(const plat::Rect& frame, plat::TextAlignment alignment = plat::TextAlignment::Left)
{
    std::shared_ptr<plat::Label> label = NBSkyLabel::create(frame);
    label->setBackgroundColor(plat::Color::clear());
    label->setTextAlignment(alignment);
    return label;
}

/// "12°" from a temperature, `missing` in place of the number when there is none.
std::string degreesText(const NBMeasurement& measurement, const std::string& missing)
{
    auto value = measurement.nb_measurementForCurrentUnitPreference().value();
    // The degree sign follows in both cases, so a `missing` of "--" reads "--°".
    return (value ? NBFormatterFactory::temperatureStringWithNumber(*value) : missing) + "°";
}

/// A precipitation amount into `value`; the title fades when the amount is negligible or missing.
void showAmount(plat::Label& title, plat::Label& value, const NBMeasurement& unitValue, int precipitationType)
{
    // The labels are reused from hour to hour, so both kinds of text are cleared or the last
    // hour's amount would stay.
    if (!unitValue.value()) {
        value.setAttributedText(std::nullopt);
        value.setText("");
        title.setAlpha(0.5);
        return;
    }
    bool negligible = false;
    value.setAttributedText(NBValueStringUtilities::valueStringWithPrecipitationMeasurement(unitValue, precipitationType, value.font(), false, &negligible));
    title.setAlpha(negligible ? 0.5 : 1.0);
}

/// A wind speed in the user's unit with its upper-cased unit; empty without one.
void showWindSpeed(plat::Label& label, const NBWind& wind)
{
    // Converted once, so the number and the unit name come from the same measurement.
    auto speed = wind.speed().nb_measurementForCurrentUnitPreference();
    if (!speed.value()) {
        label.setAttributedText(std::nullopt);
        label.setText("");
        return;
    }
    label.setAttributedText(NBValueStringUtilities::valueStringWithValue(NBUnitFormatters::windSpeedOrGustsStringFromAmount(*speed.value()),
        plat::uppercase(speed.nb_localizedUnit(), plat::Locale::current()), false, label.font(), false));
}

}

std::shared_ptr<NBHourlyForecastDetailedView> NBHourlyForecastDetailedView::create(const plat::Rect& frame)
{
    // The order matters: `build` calls `shared_from_this`, which needs a shared pointer that
    // already owns the view, and `awakeFromNib` writes to the labels and buttons that `build`
    // makes.
    auto view = std::shared_ptr<NBHourlyForecastDetailedView>(new NBHourlyForecastDetailedView(frame));
    view->build();
    view->awakeFromNib();
    return view;
}

NBHourlyForecastDetailedView::NBHourlyForecastDetailedView(const plat::Rect& frame)
    : View(frame)
{
}

void NBHourlyForecastDetailedView::build()
{
    const double width = bounds().size.width;
    // The gesture recognizers live in this view's own subviews, so a strong pointer in their
    // targets would keep the view alive in a cycle.
    std::weak_ptr<NBHourlyForecastDetailedView> weakSelf = std::static_pointer_cast<NBHourlyForecastDetailedView>(shared_from_this());

    // Header: arrows at both ends, the hour's time, icon, temperature and weather text between.
    m_timestampLabel = makeLabel({ ArrowAreaWidth, 2, width - 2 * ArrowAreaWidth, 22 }, plat::TextAlignment::Center);
    addSubview(m_timestampLabel);
    auto hourButton = plat::View::create({ ArrowAreaWidth, 24, width - 2 * ArrowAreaWidth, 48 });
    hourButton->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    m_weatherIconImageView = plat::ImageView::create();
    // The icon ends 8 points left of the middle (-52 + 44) and the temperature label starts 4
    // points left of it, which leaves a gap of 4.
    m_weatherIconImageView->setFrame({ hourButton->bounds().size.width / 2 - 52, 2, 44, 44 });
    hourButton->addSubview(m_weatherIconImageView);
    m_temperatureLabel = makeLabel({ hourButton->bounds().size.width / 2 - 4, 0, 110, 48 });
    hourButton->addSubview(m_temperatureLabel);
    m_graphViewToggleButton = plat::TapGestureRecognizer::create();
    m_graphViewToggleButton->addTarget(weakSelf, [](NBHourlyForecastDetailedView& self) { self.pressedHourlyIconButton(); });
    hourButton->addGestureRecognizer(m_graphViewToggleButton);
    addSubview(hourButton);
    m_currentConditionLabel = makeLabel({ ArrowAreaWidth, 72, width - 2 * ArrowAreaWidth, 20 }, plat::TextAlignment::Center);
    addSubview(m_currentConditionLabel);

    // The arrows show the state; their large areas take the touches.
    auto arrow = [&](bool left) {
        auto area = plat::View::create({ left ? 0 : width - ArrowAreaWidth, 0, ArrowAreaWidth, HeaderHeight });
        // Keeps the right area at the view's right edge when the width changes.
        if (!left)
            area->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin);
        auto button = plat::Button::create();
        // Centred in its area: (60 - 36) / 2 = 12 across and (96 - 36) / 2 = 30 down.
        // `contentSizeCategoryDidChange` sets the vertical place again.
        button->setFrame({ (ArrowAreaWidth - 36) / 2, 30, 36, 36 });
        button->setUserInteractionEnabled(false);
        if (auto image = plat::Image::named(left ? "HourlyDetails_ArrowLeft" : "HourlyDetails_ArrowRight"))
            button->setImage(image->withRenderingMode(plat::ImageRenderingMode::AlwaysTemplate));
        button->setTintColor(plat::Color::white());
        auto recognizer = plat::LongPressGestureRecognizer::create();
        // Any press steps when it ends, however short.
        recognizer->setMinimumPressDuration(0);
        recognizer->addTarget(weakSelf, [](NBHourlyForecastDetailedView& self, plat::GestureRecognizer& sender) { self.changeHourGestureRecognized(sender); });
        area->addGestureRecognizer(recognizer);
        area->addSubview(button);
        addSubview(area);
        (left ? m_leftButton : m_rightButton) = button;
        (left ? m_leftBigButton : m_rightBigButton) = recognizer;
    };
    arrow(true);
    arrow(false);

    auto separator = NBSeparatorView::createFromNib({ 15, HeaderHeight + 1, width - 30, 1 });
    separator->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    addSubview(separator);
    separator->awakeFromNib();
    // Runs from y 102 to 212, 2 points short of the rows at each end.
    auto columns = NBSeparatorView::createFromNib({ width / 2, RowsTop + 2, 1, 6 * RowHeight - 4 });
    addSubview(columns);
    columns->awakeFromNib();
    m_dottedSeparatorViews = { separator, columns };

    // A row: the title on the left of its column, the value on the right.
    auto row = [](plat::View& column, std::size_t index, std::shared_ptr<plat::Label>& title, std::shared_ptr<plat::Label>* value) {
        // Row 3 starts at 3 * 19 = 57. The value label lies over the title from x 40 to the
        // column's right edge, so a longer value grows leftwards from that edge.
        double y = static_cast<double>(index) * RowHeight;
        title = makeLabel({ 0, y, ColumnWidth, RowHeight });
        column.addSubview(title);
        // Caption rows pass null here and get a title without a value.
        if (value) {
            *value = makeLabel({ 40, y, ColumnWidth - 40, RowHeight }, plat::TextAlignment::Right);
            column.addSubview(*value);
        }
    };
    m_forecastContainer = plat::View::create({ 15, RowsTop, ColumnWidth, 6 * RowHeight });
    row(*m_forecastContainer, 0, m_precipitationProbabilityLabel, &m_precipitationProbabilityValueLabel);
    row(*m_forecastContainer, 1, m_thermaraLabel, &m_thermaraValueLabel);
    row(*m_forecastContainer, 2, m_rainLabel, &m_rainValueLabel);
    row(*m_forecastContainer, 3, m_snowLabel, &m_snowValueLabel);
    row(*m_forecastContainer, 4, m_iceLabel, &m_iceValueLabel);
    row(*m_forecastContainer, 5, m_liquidEquivalentLabel, nullptr);
    addSubview(m_forecastContainer);

    // Takes the same rectangle as the forecast container, so one of the two must be hidden; the
    // methods that configure an hour by its type see to that.
    m_historicalContainer = plat::View::create({ 15, RowsTop, ColumnWidth, 6 * RowHeight });
    row(*m_historicalContainer, 0, m_actualsLabel, nullptr);
    row(*m_historicalContainer, 1, m_historicalPrecipitationLabel, &m_historicalPrecipitationValueLabel);
    row(*m_historicalContainer, 2, m_historicalThermaraLabel, &m_historicalThermaraValueLabel);
    addSubview(m_historicalContainer);

    auto common = plat::View::create({ width - 15 - ColumnWidth, RowsTop, ColumnWidth, 6 * RowHeight });
    // The right column holds its distance from the right edge, as the left one does from the left.
    common->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin);
    row(*common, 0, m_uvLabel, &m_uvValueLabel);
    row(*common, 1, m_humidityLabel, &m_humidityValueLabel);
    row(*common, 2, m_dewPointLabel, &m_dewPointValueLabel);
    row(*common, 3, m_windLabel, &m_windDirectionLabel);
    row(*common, 4, m_windSpeedLabel, &m_windSpeedValueLabel);
    row(*common, 5, m_windGustsLabel, &m_windGustsValueLabel);
    addSubview(common);
}

void NBHourlyForecastDetailedView::awakeFromNib()
{
    setBackgroundColor(plat::Color::clear());
    std::weak_ptr<NBHourlyForecastDetailedView> weakSelf = std::static_pointer_cast<NBHourlyForecastDetailedView>(shared_from_this());
    // A weak pointer again, as the notification centre keeps the handler.
    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [weakSelf](const plat::Notification&) {
            if (auto self = weakSelf.lock())
                self->contentSizeCategoryDidChange();
        });
    setCurrentlySelectedHour(NotFound);

    // These titles don't depend on the hour, so they are set once. The two Thermara titles are set
    // with each hour instead, because their small mark is sized from the label's current font.
    m_precipitationProbabilityLabel->setText(localizedString("ProbabilityOfPrecipitation"));
    m_rainLabel->setText(localizedString("Rain_Abbr14"));
    m_snowLabel->setText(localizedString("Snow_Abbr14"));
    m_iceLabel->setText(localizedString("Ice"));
    m_historicalPrecipitationLabel->setText(plat::capitalized(localizedString("Precipitation_UC"), plat::Locale::current()));
    m_uvLabel->setText(localizedString("UVIndex_Abbr14"));
    m_humidityLabel->setText(localizedString("Humidity_Abbr10"));
    m_dewPointLabel->setText(localizedString("DewPoint_Abbr10"));
    m_windLabel->setText(localizedString("Wind_Abbr10"));
    m_windSpeedLabel->setText(localizedString("Speed_Abbr10"));
    m_windGustsLabel->setText(localizedString("Gusts_Abbr10"));
    m_actualsLabel->setText("- " + localizedString("Actuals") + " -");
    m_liquidEquivalentLabel->setText("(" + localizedString("liquid equivalent") + ")");
    // Hiding the caption leaves its row empty; the rows below have fixed places and don't move up.
    m_actualsLabel->setHidden(!NBLocalizationUtilities::isCurrentLanguageEnglish());

    for (const auto& separator : m_dottedSeparatorViews) {
        // Added to the mask already there, or the horizontal separator would lose the flexible
        // width it got in `build`.
        separator->setAutoresizingMask(separator->autoresizingMask() | plat::AutoresizingFlexibleHeight);
        if (auto dotted = std::dynamic_pointer_cast<NBSeparatorView>(separator))
            dotted->setColor(plat::Color::fromWhite(1, 0.25));
    }
    for (const auto& button : { m_leftButton, m_rightButton }) {
        auto circle = plat::Layer::create();
        circle->setName("colorLayer");
        // With the anchor at the corner, the position below is the circle's top left, so half the
        // leftover width and height centres it in the button.
        circle->setAnchorPoint({ 0, 0 });
        circle->setBounds({ 0, 0, ArrowCircleSize, ArrowCircleSize });
        circle->setPosition({ (button->bounds().size.width - ArrowCircleSize) / 2, (button->bounds().size.height - ArrowCircleSize) / 2 });
        circle->setCornerRadius(ArrowCircleSize / 2);
        circle->setBackgroundColor(plat::Color::fromWhite(1, 0.1));
        // Index 0 puts the circle beneath the arrow's image.
        button->layer()->insertSublayer(circle, 0);
        // Stays off until an hour is found in the list and `determineIndexOfConditions` sets the
        // arrows.
        button->setEnabled(false);
    }
    // Gives the labels their first fonts and the arrows their first height.
    contentSizeCategoryDidChange();
}

void NBHourlyForecastDetailedView::setHourlyForecasts(std::vector<Hour> hours)
{
    // The selection is kept by index, not by hour: with 5 selected, the new list's hour 5 is
    // shown. When the new list is too short for the index, the texts and the index stay as they
    // were until the next selection.
    m_hourlyForecasts = std::move(hours);
    reloadData();
}

// Selecting the same index again rewrites the texts, as there is no early return for an unchanged
// selection.
void NBHourlyForecastDetailedView::reloadData() { setCurrentlySelectedHour(m_currentlySelectedHour); }

void NBHourlyForecastDetailedView::setCurrentlySelectedHour(std::int64_t index)
{
    // Compared without sign, so a negative index is past the end too.
    if (static_cast<std::uint64_t>(index) >= m_hourlyForecasts.size())
        return;
    // An index out of range has returned above and changes nothing. An hour of neither type below
    // moves the index but leaves the texts and arrows alone.
    m_currentlySelectedHour = index;
    const auto& hour = m_hourlyForecasts[static_cast<std::size_t>(index)];
    if (auto observed = dynamic_cast<const NBCurrentConditions*>(hour.get()))
        configureForCurrentConditions(*observed);
    else if (auto forecast = dynamic_cast<const NBHourlyForecast*>(hour.get()))
        configureForHourlyForecast(*forecast);
}

void NBHourlyForecastDetailedView::configureForHourlyForecast(const NBHourlyForecast& hour)
{
    m_forecastContainer->setHidden(false);
    m_historicalContainer->setHidden(true);
    m_precipitationProbabilityLabel->setHidden(false);
    m_precipitationProbabilityValueLabel->setHidden(false);
    m_precipitationProbabilityValueLabel->setAttributedText(NBValueStringUtilities::valueStringWithValue(std::to_string(hour.precipitationProbability()),
        localizedString("%"), false, m_precipitationProbabilityValueLabel->font(), false));
    // The last argument tells the formatter the kind of precipitation: 0 for rain, 1 for snow, 2
    // for ice. Amounts are converted to the user's unit before they are passed.
    showAmount(*m_rainLabel, *m_rainValueLabel, hour.rain().nb_measurementForCurrentUnitPreference(), 0);
    showAmount(*m_snowLabel, *m_snowValueLabel, hour.snow().nb_measurementForCurrentUnitPreference(), 1);
    showAmount(*m_iceLabel, *m_iceValueLabel, hour.ice().nb_measurementForCurrentUnitPreference(), 2);
    configureThermaraLabel(*m_thermaraLabel, *m_thermaraValueLabel, hour);
    configureForConditions(hour);
}

void NBHourlyForecastDetailedView::configureForCurrentConditions(const NBCurrentConditions& hour)
{
    m_forecastContainer->setHidden(true);
    m_historicalContainer->setHidden(false);
    // An observed hour has a single amount, shown as type 0, in place of the forecast's separate
    // rain, snow and ice rows.
    showAmount(*m_historicalPrecipitationLabel, *m_historicalPrecipitationValueLabel, hour.precip1hr().nb_measurementForCurrentUnitPreference(), 0);
    configureThermaraLabel(*m_historicalThermaraLabel, *m_historicalThermaraValueLabel, hour);
    configureForConditions(hour);
}

void NBHourlyForecastDetailedView::configureThermaraLabel(plat::Label& title, plat::Label& value, const NBConditions& hour)
{
    plat::AttributedString text(localizedString("Thermara"));
    const auto& font = title.font();
    // The mark is set smaller and raised, in proportion to the title's font: at 16 points it is
    // 9.6 points and sits 5.6 above the baseline. The font must therefore be up to date before
    // this runs.
    text.append(localizedString("®"), plat::TextAttributes { .font = font.withSize(font.pointSize() * 0.6), .baselineOffset = font.pointSize() * 0.35 });
    title.setAttributedText(text);
    value.setAttributedText(std::nullopt);
    auto thermara = hour.thermaraTemperatureMeasurement().nb_measurementForCurrentUnitPreference().value();
    value.setText(thermara ? NBFormatterFactory::temperatureStringWithNumber(*thermara) + "°" : "--");
}

// Fills the header and the right column, the part that forecast and observed hours have in common.
// Missing readings look different by place: the temperature shows "--°", the Thermara value "--",
// and the dew point and wind rows stay empty.
void NBHourlyForecastDetailedView::configureForConditions(const NBConditions& hour)
{
    // Works the index out from the hour itself, so the arrows match the hour shown. An hour
    // outside the list is still shown, with both arrows off.
    determineIndexOfConditions(hour);
    // The hour's own time zone gives the local time at the forecast's place, whatever the device
    // is set to.
    m_timestampLabel->setText(hour.dateTime() ? NBFormatterFactory::sharedDayOfWeekWithHourOfDayFormatter(hour.timeZone()).format(*hour.dateTime()) : "");
    m_weatherIconImageView->setImage(NBWeatherIconUtilities::imageForWeatherIcon(hour.weatherIcon()));
    m_temperatureLabel->setText(degreesText(hour.temperatureMeasurement(), "--"));
    m_currentConditionLabel->setText(hour.weatherText().value_or(""));

    m_uvValueLabel->setText(std::to_string(hour.uvIndex()));
    m_humidityValueLabel->setAttributedText(NBValueStringUtilities::valueStringWithValue(std::to_string(hour.relativeHumidity()), localizedString("%"),
        false, m_humidityValueLabel->font(), false));
    auto dewPoint = hour.dewPointMeasurement().nb_measurementForCurrentUnitPreference().value();
    m_dewPointValueLabel->setText(dewPoint ? NBFormatterFactory::temperatureStringWithNumber(*dewPoint) + "°" : "");
    m_windDirectionLabel->setText(hour.wind().direction().nb_localizedStringForCurrentUnitPreference().value_or(""));
    showWindSpeed(*m_windSpeedValueLabel, hour.wind());
    showWindSpeed(*m_windGustsValueLabel, hour.windGust());
    setNeedsLayout();
}

void NBHourlyForecastDetailedView::determineIndexOfConditions(const NBConditions& hour)
{
    std::int64_t found = NotFound;
    for (std::size_t i = 0; i < m_hourlyForecasts.size(); ++i) {
        // Compares addresses, not values: an equal copy of an hour isn't found, and an object
        // listed twice gives its first place.
        if (m_hourlyForecasts[i].get() == &hour) {
            found = static_cast<std::int64_t>(i);
            break;
        }
    }
    m_currentlySelectedHour = found;
    const auto last = static_cast<std::int64_t>(m_hourlyForecasts.size()) - 1;
    if (found == NotFound) {
        m_leftButton->setEnabled(false);
        m_rightButton->setEnabled(false);
        return;
    }
    // The only hour of a one-hour list counts as the first: right enabled, stepping stays put.
    m_leftButton->setEnabled(found > 0);
    // In a list of three, hour 0 enables the right arrow, hour 1 both and hour 2 the left. The
    // arrows' look doesn't stop a press; `selectNextHour` holds the index at the ends.
    m_rightButton->setEnabled(found == 0 || found < last);
}

void NBHourlyForecastDetailedView::selectNextHour(Direction direction)
{
    if (m_hourlyForecasts.empty())
        return;
    const auto last = static_cast<std::int64_t>(m_hourlyForecasts.size()) - 1;
    // The kept index can lie past the end after a shorter list came in: 30 in a list of 12 counts
    // as 11, so Previous gives 10 and Next stays at 11. Without a selection the step starts from
    // 0.
    std::int64_t hour = m_currentlySelectedHour == NotFound ? 0 : std::min(m_currentlySelectedHour, last);
    hour = direction == Direction::Previous ? std::max<std::int64_t>(hour - 1, 0) : std::min(hour + 1, last);
    setCurrentlySelectedHour(hour);
}

void NBHourlyForecastDetailedView::changeHourGestureRecognized(plat::GestureRecognizer& recognizer)
{
    using State = plat::GestureRecognizer::State;
    // Both areas share this handler, so the sender's address tells which side was pressed.
    const bool left = &recognizer == m_leftBigButton.get();
    switch (recognizer.state()) {
    case State::Began:
        // With a minimum press of 0 the recognizer begins as the finger lands, so the arrow lights
        // up for as long as it is held.
        m_leftButton->setHighlighted(left);
        m_rightButton->setHighlighted(&recognizer == m_rightBigButton.get());
        break;
    case State::Ended:
    case State::Cancelled:
    case State::Failed:
        m_leftButton->setHighlighted(false);
        m_rightButton->setHighlighted(false);
        selectNextHour(left ? Direction::Previous : Direction::Next);
        break;
    // A moving finger sends more state changes during the press; they must not step, or one drag
    // would run through several hours.
    default:
        break;
    }
}

void NBHourlyForecastDetailedView::pressedHourlyIconButton()
{
    if (auto target = delegate())
        target->hourlyForecastDetailViewDidSelectHour(*this, m_currentlySelectedHour);
}

// The labels that share the row font. A new row's labels belong in this list, or `updateFonts`
// won't reach them.
std::vector<std::shared_ptr<plat::Label>> NBHourlyForecastDetailedView::rowLabels() const
{
    return { m_currentConditionLabel, m_precipitationProbabilityLabel, m_precipitationProbabilityValueLabel, m_thermaraLabel, m_thermaraValueLabel,
        m_historicalThermaraLabel, m_historicalThermaraValueLabel, m_historicalPrecipitationLabel, m_historicalPrecipitationValueLabel, m_rainLabel,
        m_rainValueLabel, m_snowLabel, m_snowValueLabel, m_iceLabel, m_iceValueLabel, m_uvLabel, m_uvValueLabel, m_humidityLabel,
        m_humidityValueLabel, m_dewPointLabel, m_dewPointValueLabel, m_windLabel, m_windSpeedLabel, m_windGustsLabel, m_windDirectionLabel,
        m_windSpeedValueLabel, m_windGustsValueLabel };
}

void NBHourlyForecastDetailedView::updateFonts()
{
    // Changes the labels' fonts only; styled texts built earlier carry the font they were made
    // with until the hour is configured again.
    for (const auto& label : rowLabels())
        label->setFont(rowFont());
    m_timestampLabel->setFont(NBFont::mediumAppFontWithMinSize(15, 18, 21));
    m_temperatureLabel->setFont(NBFont::mediumAppFontWithMinSize(32, 35, 38));
    m_actualsLabel->setFont(NBFont::regularItalicAppFontWithMinSize(10, 13, 16));
    m_liquidEquivalentLabel->setFont(NBFont::regularItalicAppFontWithMinSize(9, 12, 15));
}

void NBHourlyForecastDetailedView::contentSizeCategoryDidChange()
{
    // Larger text sits the arrows higher, smaller text lower, as their nib constraints did.
    const int sizeClass = nb_applicationContentSize();
    // The arrow's top lands at 30 for size class 0, at 17 for class 2 and at 20 for the rest.
    const double offset = sizeClass == 0 ? 12 : sizeClass == 2 ? -1 : 2;
    for (const auto& button : { m_leftButton, m_rightButton }) {
        auto frame = button->frame();
        frame.origin.y = 18 + offset;
        button->setFrame(frame);
    }
    // Fonts come before the reload because the value texts and the Thermara mark are built from
    // the labels' current fonts; the other way round they would keep the old size.
    updateFonts();
    reloadData();
    layoutIfNeeded();
}
