/*
 * Builds and fills a panel for one half of a day's forecast. The panel comes from a nib registered
 * in code, whose builder creates the labels before anything fills them. Filling writes the texts
 * and then asks for layout, which stacks a top band, a phrase of varying height and a grid of
 * captions and values. Day and night share the same labels, so the captions that differ are
 * rewritten along with the values. The height measurement and the layout add up the same constants
 * and must change together.
 */
#include "ViewControllers/Tablet/NBHalfDayDetailsView.h"

#include "NBKit/Model/NBDailyForecast.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBUnitFormatters.h"
#include "UIToolkit/NBWeatherIconUtilities.h"

#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NibRegistry.h"

#include <cmath>

namespace {

// Sets the height of the top band too: the title spans 0 to 22 and the precipitation chance 24 to
// 44, level with the icon's bottom edge.
constexpr double HalfDayIconSide = 44;
// The icon's 44 points plus a gap of 10; it has to follow the icon's side.
constexpr double HalfDayTextLeft = 54;
// Again 44 plus 10, this time downwards, so the phrase clears the icon.
constexpr double HalfDayPhraseTop = 54;
constexpr double HalfDayGridGap = 10;
constexpr double HalfDayRowHeight = 22;
// Sizes the label table in layoutSubviews as well as the height sum, so a new row needs its
// entries there too.
constexpr int HalfDayRows = 3;
// The value gets what the caption leaves of its column: 160 - 92 = 68 points in a panel 320 wide.
constexpr double HalfDayCaptionWidth = 92;
// Below the last row, so the panel's text keeps clear of the row's separator.
constexpr double HalfDayBottomPadding = 12;
constexpr double HalfDayPhraseFontSize = 15;

std::string halfDayPercent(int value) { return std::to_string(value) + "%"; }

std::string halfDayCaption(const char* key) { return plat::resources::localizedString(key) + ":"; }

// A speed in the user's unit as the phone's cards write one, a whole number rounded (a cut would
// read up to a whole unit low), with its unit's text; "--" without a value.
std::string halfDaySpeed(const NBWeatherMeasurements& speed)
{
    auto measurement = speed.nb_measurementForCurrentUnitPreference();
    // NaN and infinity are treated like an absent value, so they never reach the formatter.
    if (!measurement.value() || !std::isfinite(*measurement.value()))
        return NBFormatterFactory::MissingValue;
    return NBUnitFormatters::windSpeedOrGustsStringFromAmount(*measurement.value()) + " " + measurement.nb_localizedUnit();
}

// Callers pass the forecast's own zone, so that rise and set times are meant for the place shown,
// not for the device.
std::string halfDayTime(const std::optional<plat::Date>& date, const std::optional<plat::TimeZone>& zone)
{
    if (!date)
        return NBFormatterFactory::MissingValue;
    return NBFormatterFactory::sharedHourMinuteFormatterForTimeZone(zone).format(*date);
}

}

void NBHalfDayDetailsView::registerNib()
{
    // load calls registerNib each time, so a name already registered must be left as it is.
    if (plat::NibRegistry::hasNib(NibName))
        return;
    plat::NibRegistry::registerNib(NibName, [](plat::Nib& nib) {
        // build runs here and not in the constructor. A panel constructed directly has null
        // labels, which filling, measuring and layout all dereference, so panels should come from
        // load.
        auto panel = std::make_shared<NBHalfDayDetailsView>();
        panel->build();
        nib.addTopLevelObject(panel);
    });
}

std::shared_ptr<NBHalfDayDetailsView> NBHalfDayDetailsView::load(plat::InterfaceObject owner)
{
    registerNib();
    auto nib = plat::NibRegistry::load(NibName, std::move(owner));
    // Null when the registry gives no nib or the nib holds no panel of this type.
    return nib ? nib->firstTopLevelObject<NBHalfDayDetailsView>() : nullptr;
}

NBHalfDayDetailsView::NBHalfDayDetailsView()
    : plat::View({ { 0, 0 }, { 320, 160 } })
{
}

void NBHalfDayDetailsView::build()
{
    // Takes the member by reference, so one call both creates the label and stores it. The loops
    // below go through pointers to members for the same reason.
    auto label = [this](std::shared_ptr<plat::Label>& outlet, plat::Font font, double alpha = 1) {
        outlet = plat::Label::create();
        outlet->setFont(std::move(font));
        outlet->setTextColor(plat::Color::fromWhite(1, alpha));
        addSubview(outlet);
    };
    m_imageView = plat::ImageView::create();
    m_imageView->setContentMode(plat::ContentMode::ScaleAspectFit);
    addSubview(m_imageView);
    label(m_day, NBFont::regularAppFontOfSize(17));
    label(m_precip, NBFont::lightAppFontOfSize(15));
    label(m_forecast, NBFont::lightAppFontOfSize(HalfDayPhraseFontSize));
    // Zero lifts the line limit, so the phrase wraps and its height depends on the panel's width.
    m_forecast->setNumberOfLines(0);
    for (auto* caption : { &m_windLabel, &m_cloudLabel, &m_sunriseLabel, &m_gustsLabel, &m_uvLabel, &m_sunsetLabel })
        label(*caption, NBFont::lightAppFontOfSize(13), 0.7);
    for (auto* value : { &m_wind, &m_cloud, &m_sunrise, &m_gusts, &m_uv, &m_sunset })
        label(*value, NBFont::regularAppFontOfSize(13));
    // The captions the nib holds.
    m_windLabel->setText("Wind:");
    m_cloudLabel->setText("Cloud Cover:");
    m_gustsLabel->setText("Gusts:");
}

void NBHalfDayDetailsView::configureWithForecast(const NBDailyForecast& forecast, bool isDay)
{
    const NBHalfDayForecast& half = isDay ? forecast.day() : forecast.night();
    m_imageView->setImage(NBWeatherIconUtilities::colorImageForWeatherIcon(half.weatherIcon()));
    m_precip->setText(halfDayPercent(half.precipitationProbability()));
    m_forecast->setText(half.longPhrase().value_or(""));
    std::string wind = halfDaySpeed(half.wind().speed());
    // The direction joins only a real speed; a missing one stays "--" even when a direction is
    // known.
    if (auto direction = half.wind().direction().localizedText(); direction && wind != NBFormatterFactory::MissingValue)
        wind += " " + *direction;
    m_wind->setText(wind);
    m_cloud->setText(halfDayPercent(half.cloudCover()));
    m_gusts->setText(halfDaySpeed(half.windGust().speed()));
    m_day->setText(plat::resources::localizedString(isDay ? "Day_UC" : "Night_UC"));
    // Both branches must set the same six labels. If one were left out, a panel refilled from
    // night to day would keep a text about the moon.
    if (isDay) {
        m_sunriseLabel->setText(halfDayCaption("Sunrise"));
        m_sunsetLabel->setText(halfDayCaption("Sunset"));
        m_uvLabel->setText(halfDayCaption("UVIndex_Abbr14"));
        m_sunrise->setText(halfDayTime(forecast.sun().rise(), forecast.timeZone()));
        m_sunset->setText(halfDayTime(forecast.sun().set(), forecast.timeZone()));
        // The last UV entry counts; a negative index is no reading.
        std::optional<int> index;
        for (const auto& entry : forecast.airAndPollen()) {
            if (entry.name() == UVIndexName)
                index = entry.airQualityValue();
        }
        // Zero is a valid reading and shows as "0". With entries of 5 and then -1, the -1 replaces
        // the 5 and the label shows "--".
        m_uv->setText(index && *index >= 0 ? std::to_string(*index) : NBFormatterFactory::MissingValue);
    } else {
        m_sunriseLabel->setText(halfDayCaption("Moonrise"));
        m_sunsetLabel->setText(halfDayCaption("Moonset"));
        // At night this slot holds the moon's phase, with a moon symbol as its caption instead of
        // a localized word.
        m_uvLabel->setText("\U0001F31C");
        m_sunrise->setText(halfDayTime(forecast.moon().rise(), forecast.timeZone()));
        m_sunset->setText(halfDayTime(forecast.moon().set(), forecast.timeZone()));
        m_uv->setText(forecast.moon().localizedPhase().value_or(NBFormatterFactory::MissingValue));
    }
    // A new phrase can take another number of lines and move the grid. An owner that sized the
    // panel with fittingHeightForWidth has to ask again for the same reason.
    setNeedsLayout();
}

double NBHalfDayDetailsView::fittingHeightForWidth(double width) const
{
    double phrase = m_forecast->text().empty() ? 0 : std::ceil(m_forecast->sizeThatFits({ std::max(width, 1.0), 0 }).height);
    // Without a phrase this is 54 + 0 + 10 + 3 * 22 + 12 = 142; a phrase 36 points high makes it
    // 178.
    return HalfDayPhraseTop + phrase + HalfDayGridGap + HalfDayRows * HalfDayRowHeight + HalfDayBottomPadding;
}

void NBHalfDayDetailsView::layoutSubviews()
{
    const double width = bounds().width();
    m_imageView->setFrame({ { 0, 0 }, { HalfDayIconSide, HalfDayIconSide } });
    m_day->setFrame({ { HalfDayTextLeft, 0 }, { std::max(0.0, width - HalfDayTextLeft), 22 } });
    m_precip->setFrame({ { HalfDayTextLeft, 24 }, { std::max(0.0, width - HalfDayTextLeft), 20 } });
    // Must be measured exactly as in fittingHeightForWidth, or the grid would no longer fit the
    // height that method promised.
    double phrase = m_forecast->text().empty() ? 0 : std::ceil(m_forecast->sizeThatFits({ std::max(width, 1.0), 0 }).height);
    m_forecast->setFrame({ { 0, HalfDayPhraseTop }, { width, phrase } });
    // With a phrase 36 high the grid starts at 100, its rows at 100, 122 and 144, and it ends at
    // 166; the bottom padding brings that to 178.
    const double gridTop = HalfDayPhraseTop + phrase + HalfDayGridGap;
    const double column = width / 2;
    // Each row reads left caption, left value, right caption, right value, which is the order the
    // index arithmetic below relies on.
    const std::shared_ptr<plat::Label>* grid[HalfDayRows][4] = {
        { &m_windLabel, &m_wind, &m_cloudLabel, &m_cloud },
        { &m_sunriseLabel, &m_sunrise, &m_gustsLabel, &m_gusts },
        { &m_uvLabel, &m_uv, &m_sunsetLabel, &m_sunset },
    };
    for (int row = 0; row < HalfDayRows; ++row) {
        double y = gridTop + row * HalfDayRowHeight;
        // At width 320 the left pair starts at x 0 and 92, the right pair at 160 and 252. The
        // clamp keeps a value's width from going negative when a column is narrower than its
        // caption.
        for (int half = 0; half < 2; ++half) {
            double x = half * column;
            (*grid[row][half * 2])->setFrame({ { x, y }, { HalfDayCaptionWidth, HalfDayRowHeight } });
            (*grid[row][half * 2 + 1])->setFrame({ { x + HalfDayCaptionWidth, y }, { std::max(0.0, column - HalfDayCaptionWidth), HalfDayRowHeight } });
        }
    }
}
