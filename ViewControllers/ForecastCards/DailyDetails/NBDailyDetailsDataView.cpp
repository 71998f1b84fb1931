/*
 * Fills a panel of labels, an icon and two pill buttons with one half, day or night, of a daily
 * forecast. `configureViewForForecast` turns the forecast into texts and requests a layout; it
 * keeps no pointer to the forecast, so each change needs another call. `layoutRows` holds the
 * geometry for both measuring and placing, which keeps `sizeThatFits` and `layoutSubviews` in
 * agreement. A tap on a pill is passed to the delegate, and the pills change their selected state
 * when the view is configured again.
 */
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsDataView.h"

#include "NBKit/Model/NBDailyForecast.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Screen.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBUnitFormatters.h"
#include "UIToolkit/NBWeatherIconUtilities.h"
#include "Animations/NBSunCourse.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double ButtonsTop = 12;
constexpr double HalfButtonSpacing = 6;
constexpr double TemperatureHeight = 44;
// The temperature row runs from 12 - 7 = 5 to 49, so this line starts 5 below it and ends at 76,
// which is 8 above the icon.
constexpr double ThermaraTop = 54;
constexpr double LineHeight = 22;
constexpr double IconTop = 84;
constexpr double IconSize = 40;
constexpr double SummaryGap = 8;
constexpr double SectionGap = 10;
constexpr double DataBottomMargin = 15;
constexpr double SummaryFontSize = 16;
constexpr double LineFontSize = 15;

using plat::resources::localizedString;

// The service's icon with the sun in it, and the same sky by night: a day half of polar night
// shows the moon's instead, since the sun never comes up.
long weatherIconWithoutSun(long icon)
{
    // Icons not listed pass through unchanged, among them 0, used when there is no forecast, and
    // the night icons this table returns.
    switch (icon) {
    case 1: return 33; // sunny: clear
    case 2: return 34; // mostly sunny: mostly clear
    case 3: return 35; // partly sunny: partly cloudy
    case 4: return 36; // intermittent clouds
    case 5: return 37; // hazy sunshine: hazy moonlight
    case 6: return 38; // mostly cloudy
    case 13: return 40; // mostly cloudy with showers
    case 14: return 39; // partly sunny with showers: partly cloudy with showers
    case 16: return 42; // mostly cloudy with thunderstorms
    case 17: return 41; // partly sunny with thunderstorms: partly cloudy with thunderstorms
    case 20: // mostly cloudy with flurries
    case 21: return 43; // partly sunny with flurries: the night has only "mostly cloudy"
    case 23: return 44; // mostly cloudy with snow
    default: return icon;
    }
}

bool isRightToLeft()
{
    // The first preferred language decides; an empty list counts as left to right.
    auto languages = plat::Locale::preferredLanguages();
    return !languages.empty() && plat::Locale::isRightToLeft(languages.front());
}

std::string rangeText(const NBTemperatureRange* range)
{
    // Without a range the degree signs stay, so the line keeps its shape. With one, the maximum
    // comes first.
    if (!range)
        return "--°/--°";
    return NBFormatterFactory::temperatureStringWithMeasurement(range->maximum()) + "°/" + NBFormatterFactory::temperatureStringWithMeasurement(range->minimum()) + "°";
}

struct Amount {
    std::string text;
    // Set by the formatter and used by the caller to draw the line at half alpha.
    bool negligible;
};

// One precipitation line: its label, amount and unit; half strength when the amount is nil.
Amount precipitationLine(std::string_view key, const NBMeasurement* measurement, int type)
{
    std::string amount = "--";
    std::string unit;
    bool negligible = false;
    // Without a measurement the line shows dashes and no unit.
    if (measurement) {
        auto converted = measurement->nb_measurementForCurrentUnitPreference();
        auto formatted = NBUnitFormatters::precipitationStringFromMeasurement(converted, type, &negligible);
        // An empty text from the formatter leaves the dashes in place, now followed by the unit.
        if (!formatted.empty())
            amount = formatted;
        // Taken from the converted measurement, so that the unit belongs to the figure shown.
        unit = converted.nb_localizedUnit();
    }
    return { localizedString(key) + ": " + amount + " " + unit, negligible };
}

std::string windLine(std::string_view key, const NBWind* wind)
{
    std::string amount = "--";
    std::string unit;
    if (wind) {
        auto converted = wind->speed().nb_measurementForCurrentUnitPreference();
        // A wind without a speed value shows dashes and still names the unit.
        if (converted.value())
            amount = NBUnitFormatters::windSpeedOrGustsStringFromAmount(*converted.value());
        unit = converted.nb_localizedUnit();
    }
    return localizedString(key) + ": " + amount + " " + unit;
}

// The last "UVIndex" entry of the day's list wins; a negative value means none.
std::string uvIndexText(const NBDailyForecast* forecast)
{
    // Each match overwrites the one before, so a negative last entry hides an earlier valid one.
    // An index of 0 is a real value and is shown.
    std::optional<int> value;
    if (forecast) {
        for (const auto& entry : forecast->airAndPollen()) {
            if (entry.name() == "UVIndex")
                value = entry.airQualityValue();
        }
    }
    return value && *value >= 0 ? std::to_string(*value) : std::string("--");
}

std::shared_ptr<plat::Label> makeLabel(plat::View& parent)
{
    auto label = plat::Label::create();
    label->setTextColor(plat::Color::white());
    label->setBackgroundColor(plat::Color::clear());
    label->setFont(NBFont::lightAppFontOfSize(LineFontSize));
    // Long texts (a moon phase, another language) shrink rather than lose their end.
    label->setAdjustsFontSizeToFitWidth(true);
    // A line set at 15 can shrink to 10.5 and no further.
    label->setMinimumScaleFactor(0.7);
    parent.addSubview(label);
    return label;
}

std::shared_ptr<plat::Button> makeButton(plat::View& parent)
{
    auto button = plat::Button::create(plat::Button::Type::Custom);
    // The size is set here and the place later in `layoutSubviews`, because `build` draws the pill
    // images from the button's bounds before the first layout.
    button->setFrame({ {}, NBDailyDetailsDataView::ButtonSize });
    button->setTitleColor(plat::Color::white());
    button->titleLabel()->setFont(NBFont::regularAppFontOfSize(15));
    parent.addSubview(button);
    return button;
}

}

std::shared_ptr<NBDailyDetailsDataView> NBDailyDetailsDataView::create(const plat::Rect& frame)
{
    auto view = std::make_shared<NBDailyDetailsDataView>(frame);
    view->build();
    return view;
}

NBDailyDetailsDataView::NBDailyDetailsDataView(const plat::Rect& frame)
    : plat::View(frame)
{
}

NBDailyDetailsDataView::~NBDailyDetailsDataView() = default;

// Called once by `create`, after a shared pointer owns the view: the button targets and the
// spacing constraint both need `shared_from_this`.
void NBDailyDetailsDataView::build()
{
    setBackgroundColor(plat::Color::clear());
    m_temperatureLabel = makeLabel(*this);
    m_temperatureLabel->setFont(NBFont::lightAppFontOfSize(38));
    m_thermaraLabel = makeLabel(*this);
    m_thermaraTemperatureLabel = makeLabel(*this);
    m_weatherIconImageView = plat::ImageView::create();
    addSubview(m_weatherIconImageView);
    m_weatherSummaryLabel = makeLabel(*this);
    // No limit on lines: the summary wraps, and the rows below move down with it.
    m_weatherSummaryLabel->setNumberOfLines(0);
    m_precipitationLabel = makeLabel(*this);
    m_rainLabel = makeLabel(*this);
    m_snowLabel = makeLabel(*this);
    m_iceLabel = makeLabel(*this);
    m_thunderstormLabel = makeLabel(*this);
    m_cloudCoverLabel = makeLabel(*this);
    m_uvIndexLabel = makeLabel(*this);
    m_timeOfRisingLabel = makeLabel(*this);
    m_timeOfSettingLabel = makeLabel(*this);
    m_moonPhaseLabel = makeLabel(*this);
    m_windTitleLabel = makeLabel(*this);
    m_windTitleLabel->setFont(NBFont::mediumAppFontOfSize(LineFontSize));
    m_windSpeedLabel = makeLabel(*this);
    m_windGustsLabel = makeLabel(*this);
    m_windDirectionLabel = makeLabel(*this);

    m_dayButton = makeButton(*this);
    m_nightButton = makeButton(*this);
    // The buttons belong to this view, so their target is weak; a strong one would form a cycle.
    auto weak = std::weak_ptr<NBDailyDetailsDataView>(std::static_pointer_cast<NBDailyDetailsDataView>(shared_from_this()));
    for (const auto& button : { m_dayButton, m_nightButton }) {
        button->addTarget(weak, [](NBDailyDetailsDataView& self, plat::Control& sender) { self.tappedButton(sender); },
            plat::ControlEventTouchUpInside);
    }
    // The view's trailing edge = the night button's trailing edge + constant.
    m_nightButtonRightSpacingConstraint = plat::LayoutConstraint::create({ .firstItem = m_nightButton,
        .firstAttribute = plat::LayoutAttribute::Trailing, .secondItem = shared_from_this(), .secondAttribute = plat::LayoutAttribute::Trailing,
        .constant = NightTitleMargin });

    // Called by hand to draw the first pill images and set the titles, which need the buttons to
    // exist.
    tintColorDidChange();
    // Starts in the empty state, so the labels hold placeholders until a forecast arrives.
    configureViewForForecast(nullptr, 0);
}

plat::DateFormatter& NBDailyDetailsDataView::timeFormatter()
{
    // Made on first use and kept for later forecasts; the time zone is not fixed here but set
    // before each use.
    if (!m_timeFormatter)
        m_timeFormatter = std::make_unique<plat::DateFormatter>(NBFormatterFactory::createHourMinuteFormatter());
    return *m_timeFormatter;
}

void NBDailyDetailsDataView::configureViewForForecast(const NBDailyForecast* forecast, int halfDayForecastType, std::optional<double> latitude)
{
    // 0 means day and every other value counts as night.
    const bool night = halfDayForecastType != 0;
    // Null when there is no forecast; each line below that reads the half tests for this.
    const NBHalfDayForecast* half = forecast ? (night ? &forecast->night() : &forecast->day()) : nullptr;

    m_dayButton->setSelected(!night);
    m_nightButton->setSelected(night);

    // Both ranges belong to the whole day, so switching halves leaves them the same.
    m_temperatureLabel->setText(rangeText(forecast ? &forecast->temperature() : nullptr));
    m_thermaraTemperatureLabel->setText(rangeText(forecast ? &forecast->thermaraTemperature() : nullptr));
    long icon = half ? half->weatherIcon() : 0;
    // Applies to the day half alone; a night icon has no sun to replace.
    if (!night && forecast && nb_sunCourseForDay(*forecast, latitude) == NBSunCourse::NeverRises)
        icon = weatherIconWithoutSun(icon);
    m_weatherIconImageView->setImage(NBWeatherIconUtilities::imageForWeatherIcon(icon));

    if (half && half->longPhrase()) {
        plat::AttributedString summary;
        summary.append(localizedString(night ? "Night_Abbr8" : "Day_Abbr8") + ": ",
            { .font = NBFont::mediumAppFontOfSize(SummaryFontSize), .foregroundColor = plat::Color::white() });
        summary.append(*half->longPhrase(), { .font = NBFont::lightAppFontOfSize(SummaryFontSize), .foregroundColor = plat::Color::white() });
        m_weatherSummaryLabel->setAttributedText(summary);
    } else {
        // Both forms of the text are cleared, so nothing of the previous summary remains and its
        // height is measured as empty.
        m_weatherSummaryLabel->setAttributedText(std::nullopt);
        m_weatherSummaryLabel->setText({});
    }

    // The percent sign stays behind the dashes here, while the cloud cover line drops it.
    m_precipitationLabel->setText(localizedString("Precip_Abbr10") + ": " + (half ? std::to_string(half->precipitationProbability()) : "--") + "%");
    struct Line {
        // References and pointers into the view and the forecast, good for the loop below and not
        // to be kept.
        const std::shared_ptr<plat::Label>& label;
        const char* key;
        const NBMeasurement* amount;
        int type;
    };
    const Line lines[] = {
        { m_rainLabel, "Rain_Abbr14", half ? &half->rain() : nullptr, 0 },
        { m_snowLabel, "Snow_Abbr14", half ? &half->snow() : nullptr, 1 },
        { m_iceLabel, "Ice", half ? &half->ice() : nullptr, 2 },
    };
    for (const auto& line : lines) {
        auto amount = precipitationLine(line.key, line.amount, line.type);
        line.label->setText(amount.text);
        // Set on every call, because a label dimmed for one day is used again for the next.
        line.label->setAlpha(amount.negligible ? 0.5 : 1.0);
    }
    // A probability equal to the threshold already counts as likely.
    m_thunderstormLabel->setText(half && half->thunderstormProbability() >= ThunderstormLikelyProbability ? localizedString("T-storms likely") : " ");
    m_cloudCoverLabel->setText(localizedString("CloudCover_Abbr14") + ": " + (half ? std::to_string(half->cloudCover()) + "%" : "--"));
    m_uvIndexLabel->setText(localizedString("UVIndex_Abbr14") + ": " + uvIndexText(forecast));

    // The cast gives both branches one pointer type, which the conditional expression needs.
    const NBCelestialBody* body = forecast ? (night ? static_cast<const NBCelestialBody*>(&forecast->moon()) : &forecast->sun()) : nullptr;
    // Reads `forecast` without a check: it is called when `body` is set, and that implies a
    // forecast.
    auto timeText = [&](const std::optional<plat::Date>& time) {
        if (!time)
            return std::string("--");
        // The formatter is shared between forecasts, so the zone is set each time and the times
        // read as local to the place.
        timeFormatter().setTimeZone(forecast->timeZone());
        return timeFormatter().format(*time);
    };
    m_timeOfRisingLabel->setText(localizedString(night ? "Moonrise" : "Sunrise") + ": " + (body ? timeText(body->rise()) : "--"));
    m_timeOfSettingLabel->setText(localizedString(night ? "Moonset" : "Sunset") + ": " + (body ? timeText(body->set()) : "--"));
    // The day half has no phase, which leaves the last row of the right column blank.
    auto phase = night && forecast ? forecast->moon().localizedPhase() : std::nullopt;
    m_moonPhaseLabel->setText(phase ? localizedString("MoonPhase") + ": " + *phase : std::string());

    m_windTitleLabel->setText(localizedString("Wind_Abbr10"));
    m_windSpeedLabel->setText(windLine("Speed_Abbr10", half ? &half->wind() : nullptr));
    m_windGustsLabel->setText(windLine("Gusts_Abbr10", half ? &half->windGust() : nullptr));
    // A missing direction and an empty one both end up as dashes.
    auto direction = half ? half->wind().direction().nb_localizedStringForCurrentUnitPreference() : std::nullopt;
    m_windDirectionLabel->setText(localizedString("Direction_Abbr14") + ": " + (direction && !direction->empty() ? *direction : std::string("--")));
    // A new summary can have another height, which shifts all rows below it.
    setNeedsLayout();
}

void NBDailyDetailsDataView::tappedButton(const plat::View& sender)
{
    int type;
    // Both buttons share one handler and are told apart by address; another sender is ignored. The
    // choice goes out as 0 for day and 1 for night, the same values `configureViewForForecast`
    // takes.
    if (&sender == m_dayButton.get())
        type = 0;
    else if (&sender == m_nightButton.get())
        type = 1;
    else
        return;
    // The delegate may release this view while it handles the tap.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->dailyDetailsDataView(*this, type);
}

std::shared_ptr<const plat::Image> NBDailyDetailsDataView::buttonBackgroundForSize(plat::Size size, bool selected) const
{
    auto context = plat::GraphicsContext::create(size, plat::Screen::mainScale(), false);
    // The ellipse stays 2 points clear of each edge of the image.
    const plat::Rect pill = plat::Rect { {}, size }.insetBy(2, 2);
    if (!selected) {
        // The faint pill lies on the veiled scene, the moon's or the sun's disc too: dimmed first,
        // so its white title reads at 4.5:1 whatever shows behind it.
        context->setFillColor(plat::Color::black().withAlpha(UnselectedPillDimming));
        context->fillEllipse(pill);
    }
    context->setFillColor(selected ? tintColor() : plat::Color::white().withAlpha(0.2));
    context->fillEllipse(pill);
    return context->takeImage();
}

void NBDailyDetailsDataView::makeButtonBackgrounds()
{
    // The tint can change before `build` has made the buttons.
    if (!m_dayButton)
        return;
    // Remembered so that `layoutSubviews` redraws when the buttons' size no longer matches the
    // images. Both buttons have the same size and share the two images.
    m_buttonBackgroundSize = m_dayButton->bounds().size;
    auto selected = buttonBackgroundForSize(m_buttonBackgroundSize, true);
    auto normal = buttonBackgroundForSize(m_buttonBackgroundSize, false);
    for (const auto& button : { m_dayButton, m_nightButton }) {
        button->setBackgroundImage(selected, plat::ControlStateSelected);
        button->setBackgroundImage(normal, plat::ControlStateNormal);
    }
}

void NBDailyDetailsDataView::tintColorDidChange()
{
    plat::View::tintColorDidChange();
    if (!m_dayButton)
        return;
    // The selected pill is filled with the tint colour, so its image is out of date after a
    // change.
    makeButtonBackgrounds();
    m_dayButton->setTitle(localizedString("Day_Abbr8"), plat::ControlStateNormal);
    m_nightButton->setTitle(localizedString("Night_Abbr8"), plat::ControlStateNormal);
    m_thermaraLabel->setText(localizedString("Thermara®") + ": ");
}

// Computes the rows from top to bottom and returns the full height. With `apply` false no frame is
// set, so measuring has no side effects.
double NBDailyDetailsDataView::layoutRows(double width, bool apply) const
{
    const bool mirrored = isRightToLeft();
    auto place = [&](const std::shared_ptr<plat::Label>& label, plat::Rect frame) {
        if (!apply)
            return;
        // Mirrors about the view's middle: at a width of 320, a frame from 20 to 120 moves to 200
        // to 300.
        if (mirrored)
            frame.origin.x = width - frame.maxX();
        label->setTextAlignment(mirrored ? plat::TextAlignment::Right : plat::TextAlignment::Left);
        label->setFrame(frame);
    };
    const double inner = std::max(0.0, width - 2 * Margin);

    // Stops short of the two buttons and the gap between them, which share this row.
    place(m_temperatureLabel, { Margin, ButtonsTop - 7, std::max(0.0, inner - 2 * ButtonSize.width - HalfButtonSpacing), TemperatureHeight });
    // Rounded up, so a fraction of a point does not make the label shrink its text.
    double thermaraWidth = std::ceil(m_thermaraLabel->sizeThatFits({}).width);
    place(m_thermaraLabel, { Margin, ThermaraTop, thermaraWidth, LineHeight });
    place(m_thermaraTemperatureLabel, { Margin + thermaraWidth, ThermaraTop, std::max(0.0, inner - thermaraWidth), LineHeight });

    const double summaryX = Margin + IconSize + SummaryGap;
    const double summaryWidth = std::max(0.0, width - summaryX - Margin);
    // Measured at the width it will get, so the wrapped lines are counted.
    double summaryHeight = std::ceil(m_weatherSummaryLabel->sizeThatFits({ summaryWidth, 0 }).height);
    if (apply) {
        plat::Rect icon { Margin, IconTop, IconSize, IconSize };
        if (mirrored)
            icon.origin.x = width - icon.maxX();
        m_weatherIconImageView->setFrame(icon);
    }
    // A summary lower than the icon is centred on it: a height of 20 starts at 94. A taller one
    // starts level with the icon at 84 and grows downwards.
    place(m_weatherSummaryLabel, { summaryX, IconTop + std::max(0.0, (IconSize - summaryHeight) / 2), summaryWidth, summaryHeight });
    // The taller of icon and summary sets the next row: 134 while the summary is at most 40 high,
    // 154 when it is 60.
    double y = IconTop + std::max(IconSize, summaryHeight) + SectionGap;

    // Two columns: the short precipitation lines on the left, cloud, UV, rise, set and the phase's
    // longer name on the right.
    const double leftColumn = std::round(inner * 0.42);
    // Takes what the rounded left column leaves, so the two add up exactly: 280 splits into 118
    // and 162.
    const double column = inner - leftColumn;
    // The position in these arrays is the row, so both need five entries. Blank lines keep their
    // row, and switching halves does not move the wind rows.
    const std::shared_ptr<plat::Label>* left[] = { &m_precipitationLabel, &m_rainLabel, &m_snowLabel, &m_iceLabel, &m_thunderstormLabel };
    const std::shared_ptr<plat::Label>* right[] = { &m_cloudCoverLabel, &m_uvIndexLabel, &m_timeOfRisingLabel, &m_timeOfSettingLabel,
        &m_moonPhaseLabel };
    for (std::size_t row = 0; row < 5; ++row) {
        place(*left[row], { Margin, y + row * LineHeight, leftColumn, LineHeight });
        place(*right[row], { Margin + leftColumn, y + row * LineHeight, column, LineHeight });
    }
    y += 5 * LineHeight + SectionGap;
    place(m_windTitleLabel, { Margin, y, inner, LineHeight });
    y += LineHeight;
    place(m_windSpeedLabel, { Margin, y, leftColumn, LineHeight });
    place(m_windGustsLabel, { Margin + leftColumn, y, column, LineHeight });
    y += LineHeight;
    place(m_windDirectionLabel, { Margin, y, inner, LineHeight });
    y += LineHeight;
    // With a summary no taller than the icon this comes to 134 + 120 + 3 * 22 + 15 = 335.
    return y + DataBottomMargin;
}

plat::Size NBDailyDetailsDataView::sizeThatFits(plat::Size size) const
{
    // A width of 0 or less means the current width; the height offered is ignored.
    double width = size.width > 0 ? size.width : bounds().size.width;
    return { width, layoutRows(width, false) };
}

void NBDailyDetailsDataView::layoutSubviews()
{
    plat::View::layoutSubviews();
    const double width = bounds().size.width;
    const bool mirrored = isRightToLeft();
    // Its constant serves as the stored distance of the night button from the trailing edge. The
    // frames are worked out from it by hand, and a corrected value carries over to the next pass.
    auto& spacing = *m_nightButtonRightSpacingConstraint;

    // The night button stands `spacing` from the trailing edge, the day button before it.
    auto placeButtons = [&] {
        double nightX = mirrored ? spacing.constant() : width - spacing.constant() - ButtonSize.width;
        double dayX = mirrored ? nightX + ButtonSize.width + HalfButtonSpacing : nightX - HalfButtonSpacing - ButtonSize.width;
        m_nightButton->setFrame({ nightX, ButtonsTop, ButtonSize.width, ButtonSize.height });
        m_dayButton->setFrame({ dayX, ButtonsTop, ButtonSize.width, ButtonSize.height });
        // Brings the title's frame up to date, since the gap is measured from it right after.
        m_nightButton->layoutIfNeeded();
    };
    placeButtons();
    // The title, not the button, keeps its margin from the edge. One correction per pass: a
    // title whose width shifts with the button's place must not keep this pass going.
    auto title = convertRectFrom(m_nightButton->titleLabel()->frame(), m_nightButton.get());
    double gap = mirrored ? title.minX() : width - title.maxX();
    // Rounding up accepts a gap less than one point short of the margin, so fractions do not
    // trigger a correction.
    if (std::ceil(gap) != NightTitleMargin) {
        // Moves the button by the excess: were the margin and the spacing 15 and the gap 27, the
        // spacing would become 3 and the title would stand 15 from the edge.
        spacing.setConstant(spacing.constant() - (gap - NightTitleMargin));
        ++m_nightButtonCorrections;
        placeButtons();
    }
    if (m_dayButton->bounds().size != m_buttonBackgroundSize)
        makeButtonBackgrounds();
    layoutRows(width, true);
}
