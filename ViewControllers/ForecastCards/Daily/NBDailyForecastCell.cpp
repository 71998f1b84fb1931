/*
 * Draws one row of a daily forecast: weather icon, date over summary, and temperatures over chance
 * of precipitation. The factory builds the subviews once. After that, a new forecast, text size,
 * temperature colour or sky goes through one configuring method, which rebuilds the texts from the
 * cell's own copy of the forecast. The text helpers accept a null forecast and return placeholders
 * or an empty string, so a row without data still draws. The sky found at the last configuring is
 * remembered, so that a later move in the view tree redraws the row only when needed.
 */
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastCell.h"

#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBLocalizationUtilities.h"
#include "UIToolkit/NBSeparatorView.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "UIToolkit/NBTintedLabel.h"
#include "UIToolkit/NBWeatherIconUtilities.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

#include <algorithm>
#include <string>

// Cells must be made here: the constructor only passes the frame on, and until build() has run
// there are no subviews, which most methods use without a check.
std::shared_ptr<NBDailyForecastCell> NBDailyForecastCell::create(const plat::Rect& frame)
{
    auto cell = std::make_shared<NBDailyForecastCell>(frame);
    cell->build();
    return cell;
}

NBDailyForecastCell::NBDailyForecastCell(const plat::Rect& frame)
    : plat::CollectionViewCell(frame)
{
}

void NBDailyForecastCell::build()
{
    setBackgroundColor(plat::Color::clear());
    auto& content = contentView();
    m_icon = plat::ImageView::create();
    m_icon->setContentMode(plat::ContentMode::ScaleAspectFit);
    content->addSubview(m_icon);
    m_dateLabel = NBTintedLabel::create();
    m_dateLabel->setUseShadow(false);
    // The rows lie on the sky: every text keeps the sky halo.
    m_dateLabel->setKeepsHalo(true);
    // Long weekdays in large text shrink a little rather than lose their end.
    m_dateLabel->setAdjustsFontSizeToFitWidth(true);
    m_dateLabel->setMinimumScaleFactor(0.75);
    content->addSubview(m_dateLabel);
    m_summaryLabel = plat::Label::create();
    m_summaryLabel->setTextColor(plat::Color::white());
    content->addSubview(m_summaryLabel);
    m_precipitationLabel = plat::Label::create();
    m_precipitationLabel->setTextAlignment(plat::TextAlignment::Right);
    content->addSubview(m_precipitationLabel);
    m_temperatureLabel = plat::Label::create();
    m_temperatureLabel->setTextAlignment(plat::TextAlignment::Right);
    content->addSubview(m_temperatureLabel);
    m_separator = NBSeparatorView::create();
    content->addSubview(m_separator);

    // The row darkens while a finger rests on it.
    auto selected = plat::View::create();
    selected->setBackgroundColor(plat::Color::black().withAlpha(0.1));
    setSelectedBackgroundView(selected);

    // The handler captures a bare this, so the observation must not outlive the cell; the token is
    // kept in the cell for that reason.
    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [this](const plat::Notification&) { updateFonts(); });
    // Comes last because it also configures the row, which touches the icon and all four labels.
    // This first pass has no forecast and fills in the placeholders.
    updateFonts();
}

// Only the date and summary labels hold a font of their own. The chance and temperature fonts are
// chosen inside their attributed texts, so the row is configured again to pick up the new sizes.
// The summary font must be set before that, since configuring reads it back from the label.
void NBDailyForecastCell::updateFonts()
{
    m_dateLabel->setFont(NBFont::regularAppFontWithMinSize(15, 18, 21));
    m_summaryLabel->setFont(NBFont::regularAppFontWithMinSize(13, 16, 19));
    configureForForecast(m_forecast ? &*m_forecast : nullptr);
}

// Without a colour of its own the cell asks for the app tint at each call, so the tint is never
// stored here.
plat::Color NBDailyForecastCell::temperatureLabelColor() const { return m_temperatureLabelColor.value_or(NBColor::appTintColor()); }

// Passing nullopt goes back to the app tint. The colour is baked into the attributed text, hence
// the rebuild.
void NBDailyForecastCell::setTemperatureLabelColor(std::optional<plat::Color> color)
{
    m_temperatureLabelColor = color;
    configureForForecast(m_forecast ? &*m_forecast : nullptr);
}

// Configuring a forecast leaves the icon's alpha alone, so this setting lasts across forecasts.
void NBDailyForecastCell::setUsesTranslucentWeatherIcon(bool translucent)
{
    m_usesTranslucentWeatherIcon = translucent;
    m_icon->setAlpha(translucent ? 0.6 : 1.0);
}

bool NBDailyForecastCell::showsSeparator() const { return !m_separator->isHidden(); }

void NBDailyForecastCell::setShowsSeparator(bool shows) { m_separator->setHidden(!shows); }

// Month and day come first, then the weekday, both in the forecast's own time zone so that the day
// is right for the location rather than the device. A null forecast or one without a date gives an
// empty string.
std::string NBDailyForecastCell::dateText(const NBDailyForecast* forecast)
{
    if (!forecast || !forecast->date())
        return {};
    const auto& zone = forecast->timeZone();
    auto& weekday = NBLocalizationUtilities::isCurrentLanguageEnglish() ? NBFormatterFactory::sharedDayOfWeekFormatterForTimeZone(zone)
                                                                       : NBFormatterFactory::sharedShortDayOfWeekFormatterForTimeZone(zone);
    return NBFormatterFactory::sharedMonthDayFormatterForTimeZone(zone).format(*forecast->date()) + " " + weekday.format(*forecast->date());
}

// Any chance above zero counts, by day or by night: 0 and 10 is likely, 0 and 0 is not, and
// neither is a null forecast.
bool NBDailyForecastCell::isPrecipitationLikely(const NBDailyForecast* forecast)
{
    return forecast && std::max(forecast->day().precipitationProbability(), forecast->night().precipitationProbability()) > 0;
}

// Shows the higher of the day and night chances: 20 and 60 give 60. The percent sign is set at
// three quarters of the number's size, so 12 points beside 16. Without a forecast the
// missing-value text stands in for label and number, and the percent sign still follows.
plat::AttributedString NBDailyForecastCell::precipitationText(const NBDailyForecast* forecast, const plat::Color& color)
{
    auto font = NBFont::regularAppFontWithMinSize(11, 14, 17);
    std::string text = NBFormatterFactory::MissingValue;
    if (forecast) {
        int chance = std::max(forecast->day().precipitationProbability(), forecast->night().precipitationProbability());
        text = plat::resources::localizedString("Precip_Abbr10") + ": " + std::to_string(chance);
    }
    plat::AttributedString string(text, { .font = font, .foregroundColor = color });
    string.append("%", { .font = font.withSize(font.pointSize() * 0.75), .foregroundColor = color });
    return string;
}

// Builds high, degree sign, slash, low, degree sign. The degree signs use a smaller font raised by
// half a point, and the second one takes the low's faded colour. A null forecast puts the
// missing-value text in both places.
plat::AttributedString NBDailyForecastCell::temperatureText(const NBDailyForecast* forecast, const plat::Color& color, const std::optional<NBSky>& sky)
{
    std::string high = forecast ? NBFormatterFactory::temperatureStringWithMeasurement(forecast->temperature().maximum()) : NBFormatterFactory::MissingValue;
    std::string low = forecast ? NBFormatterFactory::temperatureStringWithMeasurement(forecast->temperature().minimum()) : NBFormatterFactory::MissingValue;
    auto numberFont = NBFont::mediumAppFontWithMinSize(15, 18, 21);
    auto degreeFont = NBFont::mediumAppFontWithMinSize(14, 17, 20);
    // The low is fainter than the high, its halo whole.
    auto lowColor = NBSkyTextHalo::fadedColor(color, LowTemperatureFade, sky);
    plat::AttributedString string(high, { .font = numberFont, .foregroundColor = color });
    string.append(NBFormatterFactory::DegreeSign, { .font = degreeFont, .foregroundColor = color, .baselineOffset = 0.5 });
    string.append("/", { .font = numberFont, .foregroundColor = color });
    string.append(low, { .font = numberFont, .foregroundColor = lowColor });
    string.append(NBFormatterFactory::DegreeSign, { .font = degreeFont, .foregroundColor = lowColor, .baselineOffset = 0.5 });
    return string;
}

void NBDailyForecastCell::configureForForecast(const NBDailyForecast* forecast)
{
    // Refreshes from inside the cell pass the address of the stored copy, which needs no copying
    // onto itself. Any other pointer is copied, so the caller's forecast need not outlive the
    // call.
    if (forecast != (m_forecast ? &*m_forecast : nullptr))
        m_forecast = forecast ? std::optional(*forecast) : std::nullopt;
    const NBDailyForecast* shown = m_forecast ? &*m_forecast : nullptr;
    m_icon->setImage(shown ? NBWeatherIconUtilities::imageForWeatherIcon(shown->day().weatherIcon()) : nullptr);
    m_dateLabel->setText(dateText(shown));
    std::string summary = shown && shown->day().shortPhrase() ? *shown->day().shortPhrase() : " ";
    m_summaryLabel->setAttributedText(plat::AttributedString(summary, { .font = m_summaryLabel->font(), .foregroundColor = plat::Color::white() }));
    const auto sky = nb_skyOfView(*this);
    // Kept for skyDidChange(), which compares it with the sky found then.
    m_configuredSky = sky;
    const plat::Color white = plat::Color::white();
    const plat::Color temperatureColor = sky ? NBSkyTextHalo::colorOnSky(temperatureLabelColor(), *sky) : temperatureLabelColor();
    // A faint chance fades: on a panel with its alpha; on the sky with its halo whole. Where the sky
    // takes light text, white fades; on a bright day sky, where no faded white reads, it takes the
    // dark colour of the row's low, faded as the low is, without halo.
    plat::Color chanceColor = white;
    if (!isPrecipitationLikely(shown) && sky)
        chanceColor = NBSkyTextHalo::isLightText(temperatureColor) ? NBSkyTextHalo::fadedColor(white, FaintChanceOnSky, sky)
                                                                     : NBSkyTextHalo::fadedColor(temperatureColor, LowTemperatureFade, sky);
    m_precipitationLabel->setAttributedText(precipitationText(shown, chanceColor));
    // On a sky the fade is already in the colour, so the alpha stays whole and the halo with it.
    // It is set on every pass because the row may have been faint before.
    m_precipitationLabel->setAlpha(isPrecipitationLikely(shown) || sky ? 1.0 : 0.5);
    m_temperatureLabel->setAttributedText(temperatureText(shown, temperatureColor, sky));
    if (sky) {
        NBSkyTextHalo::applyOnSky(*m_summaryLabel, white, *sky);
        NBSkyTextHalo::applyOnSky(*m_precipitationLabel, chanceColor, *sky);
        NBSkyTextHalo::applyOnSky(*m_temperatureLabel, temperatureColor, *sky);
    } else {
        // The row may have been on a sky at its last configuring, so the halos are taken off
        // again. The date label is left out: it was told in build() to keep its own.
        for (const auto& label : { m_summaryLabel, m_precipitationLabel, m_temperatureLabel })
            NBSkyTextHalo::remove(*label);
    }
    setNeedsLayout();
}

void NBDailyForecastCell::tintColorDidChange()
{
    plat::CollectionViewCell::tintColorDidChange();
    skyDidChange();
}

void NBDailyForecastCell::skyDidChange()
{
    // Also when the row moves in the tree, onto the card's sky or off it; the same sky again
    // changes nothing.
    if (m_temperatureLabel && (!m_configuredSky || *m_configuredSky != nb_skyOfView(*this)))
        configureForForecast(m_forecast ? &*m_forecast : nullptr);
}

void NBDailyForecastCell::layoutSubviews()
{
    plat::CollectionViewCell::layoutSubviews();
    auto size = bounds().size;
    // Icon on the left, date over summary beside it, chance over temperatures on the right;
    // the two lines share the row's height whatever the text size.
    double iconSide = std::min(44.0, size.height - 8);
    m_icon->setFrame({ 12, (size.height - iconSide) / 2, iconSide, iconSide });
    double textX = 12 + iconSide + 8;
    double rightWidth = 96;
    double line = (size.height - 6) / 2;
    // The 19 is the 15-point right margin plus a 4-point gap between the columns. In a row of 320
    // by 50 the icon is 42, the text starts at 62 and is 143 wide, ending at 205, and the right
    // column starts at 209. Each line is 22 high. In a very narrow row the width stops at zero
    // instead of going negative.
    double textWidth = std::max(0.0, size.width - textX - rightWidth - 19);
    m_dateLabel->setFrame({ textX, 3, textWidth, line });
    m_summaryLabel->setFrame({ textX, 3 + line, textWidth, line });
    m_temperatureLabel->setFrame({ size.width - 15 - rightWidth, 3, rightWidth, line });
    m_precipitationLabel->setFrame({ size.width - 15 - rightWidth, 3 + line, rightWidth, line });
    m_separator->setFrame({ 15, size.height - 1, std::max(0.0, size.width - 30), 1 });
}
