/*
 * Turns the first day of a daily forecast into the card's labels and the parameters of its sky
 * scene. Constructing the first controller registers a nib closure that builds the view tree and
 * fills the weak outlets. Data and activation arrive independently: an accepted answer is stored
 * in m_forecast, written to the labels and offered to setupAnimation, while activation raises a
 * flag and makes the same offer. Since the stored day outlives both a late view load and a new
 * placement, viewDidLoad and the next activation can work from it without waiting for another
 * answer.
 */
#include "ViewControllers/ForecastCards/SunAndMoon/NBSunAndMoonViewController.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "UIToolkit/NBDateUtilities.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBSeparatorView.h"
#include "UIToolkit/NBTintedLabel.h"
#include "UIToolkit/NBSkyLabel.h"
#include "ViewControllers/ForecastCards/NBCardNibParts.h"
#include "ViewControllers/ForecastCards/NBCardServices.h"
#include "ViewControllers/ForecastCards/SunAndMoon/NBSunAndMoonAnimationView.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NibRegistry.h"

namespace {

constexpr const char* missingTime = "--";

// Shared by the times' attributed text and updateFonts, so that both ask for the same face and
// sizes. It is fetched on each call rather than kept, as the user's text size can change while the
// card lives.
plat::Font labelFont()
{
    return NBFont::regularAppFontWithMinSize(13, 16, 19);
}

// The nib's layout: the title on top, the scene below it, then a column for the sun under the
// sun's resting place on the left and one for the moon under the moon's on the right, each with
// its name, its rise and its set.
constexpr plat::Rect animationFrame { 0, 40, 320, 130 };
// The columns mirror each other in the 320 wide card: the left one spans 8 to 148, the right one
// 172 to 312, leaving 8 outside each. Rows start 28 apart and are 26 high, so the last ends at
// 262, above the separator at 298.
constexpr double sunColumnX = 8;
constexpr double moonColumnX = 172;
constexpr double columnWidth = 140;
constexpr double nameY = 180;
constexpr double riseY = 208;
constexpr double setY = 236;
constexpr double rowHeight = 26;
constexpr plat::Rect separatorFrame { 15, 298, 290, 1 };

std::shared_ptr<plat::Label> makeLabel(plat::View& parent, double x, double y)
{
    std::shared_ptr<plat::Label> label = NBSkyLabel::create({ x, y, columnWidth, rowHeight });
    label->setTextAlignment(plat::TextAlignment::Center);
    // A text wider than the 140 column, such as a long phase name, shrinks to no less than 0.7 of
    // its font: 19 points may go down to 13.3.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.7);
    parent.addSubview(label);
    return label;
}

}

void NBSunAndMoonViewController::registerNib()
{
    plat::NibRegistry::registerNib(ClassName, [](plat::Nib& nib) {
        auto owner = nib.owner<NBSunAndMoonViewController>();
        auto view = plat::View::create({ 0, 0, NibWidth, NibHeight });

        auto title = nb_addCardTitleLabel(*view, NBCardTitleFrame);

        auto animation = NBSunAndMoonAnimationView::create(animationFrame);
        // Only the side margins flex, so the scene keeps its width when the card's width changes;
        // its layers are laid out once, for the size it has at that moment.
        animation->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin | plat::AutoresizingFlexibleRightMargin);
        view->addSubview(animation);
        nib.addObject(animation);

        auto sun = makeLabel(*view, sunColumnX, nameY);
        auto sunrise = makeLabel(*view, sunColumnX, riseY);
        auto sunset = makeLabel(*view, sunColumnX, setY);
        auto moon = makeLabel(*view, moonColumnX, nameY);
        auto moonrise = makeLabel(*view, moonColumnX, riseY);
        auto moonset = makeLabel(*view, moonColumnX, setY);

        auto separator = nb_addStripSeparator(*view, separatorFrame);

        nib.addTopLevelObject(view);
        // Without an owner the nib still yields its view as a top-level object; only the outlets
        // are left unfilled.
        if (!owner)
            return;
        owner->m_titleLabel = title;
        owner->m_animationView = animation;
        owner->m_sunLabel = sun;
        owner->m_sunriseLabel = sunrise;
        owner->m_sunsetLabel = sunset;
        owner->m_moonLabel = moon;
        owner->m_moonriseLabel = moonrise;
        owner->m_moonsetLabel = moonset;
        owner->m_stripSeparatorView = separator;
        owner->setView(view);
    });
}

NBSunAndMoonViewController::NBSunAndMoonViewController(CreationKey key)
    : NBStripViewCellViewController(key)
{
    // A function-local static is initialised once, so later controllers skip the registration.
    // registerNib returns nothing, hence the comma expression that supplies the value.
    static const bool registered = (registerNib(), true);
    (void)registered;
}

NBSunAndMoonViewController::~NBSunAndMoonViewController() = default;

void NBSunAndMoonViewController::viewDidLoad()
{
    NBStripViewCellViewController::viewDidLoad();
    // shared_from_this needs a shared_ptr that already owns the controller, so this cannot move
    // into the constructor. The observer captures a weak pointer because the controller holds the
    // observation's token; a strong one could keep the controller alive through its own member.
    std::weak_ptr<NBSunAndMoonViewController> weakSelf = std::static_pointer_cast<NBSunAndMoonViewController>(shared_from_this());
    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [weakSelf](const plat::Notification&) {
            if (auto self = weakSelf.lock())
                self->updateFonts();
        });

    view()->setBackgroundColor(plat::Color::clear());
    if (auto title = titleLabel()) {
        title->setUseShadow(false);
        title->setText(plat::resources::localizedString("SunAndMoon"));
    }
    updateFonts();
    // The empty state until a day arrives; a day that came before the view keeps its texts.
    configureForForecast(m_forecast ? &*m_forecast : nullptr);
}

NBServiceList NBSunAndMoonViewController::dataRetrievalServices()
{
    return nb_dailyForecastServicesForUserLocation(userLocation(), DailyForecastDuration);
}

void NBSunAndMoonViewController::dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error)
{
    (void)error;
    // A failed daily service (with or without a stored answer behind it) leaves the card as it is,
    // and an answer without days brings nothing.
    auto summary = nb_newestRecordOfServices<NBDailyForecastService, NBForecastSummary>(services,
        [](const NBForecastSummary& candidate) { return !candidate.dailyForecasts().empty(); });
    if (!summary)
        return;
    // front() is valid here because the filter above rejects summaries without days. The day is
    // stored before the labels are filled: if the view is not loaded yet, configureForForecast
    // returns at once and viewDidLoad shows the stored day later.
    m_forecast = summary->dailyForecasts().front();
    configureForForecast(&*m_forecast);
    setupAnimation();
}

plat::AttributedString NBSunAndMoonViewController::formattedAttributedStringForDate(const std::optional<plat::Date>& date,
    const plat::DateFormatter& formatter, const plat::Font& font)
{
    // The missing time carries no colour of its own, whereas a real time is set to white
    // explicitly.
    if (!date)
        return plat::AttributedString(missingTime, plat::TextAttributes { .font = font });
    plat::TextAttributes attributes { .font = font, .foregroundColor = plat::Color::white() };
    return NBDateUtilities::attributedStringByFormattingTimeString(formatter.format(*date), attributes, false, nullptr);
}

void NBSunAndMoonViewController::configureForForecast(const NBDailyForecast* day)
{
    if (!isViewLoaded())
        return;
    if (auto label = sunLabel())
        label->setText(plat::resources::localizedString("SunStar"));
    if (auto label = moonLabel())
        label->setText(day ? day->moon().localizedPhase().value_or("") : "");

    // Without a day an empty zone is passed; it affects no text, since every date is then missing
    // and the formatter goes unused.
    const auto& formatter = NBFormatterFactory::sharedHourMinuteFormatterForTimeZone(day ? day->timeZone() : NBFormatterFactory::Zone {});
    const plat::Font font = labelFont();
    auto show = [&](const std::shared_ptr<plat::Label>& label, const std::optional<plat::Date>& date) {
        if (label)
            label->setAttributedText(formattedAttributedStringForDate(date, formatter, font));
    };
    static const std::optional<plat::Date> none;
    // Each time is tested on its own, so a day with a moonset but no moonrise shows "--" in the
    // moonrise row only.
    show(sunriseLabel(), day ? day->sun().rise() : none);
    show(sunsetLabel(), day ? day->sun().set() : none);
    show(moonriseLabel(), day ? day->moon().rise() : none);
    show(moonsetLabel(), day ? day->moon().set() : none);
}

void NBSunAndMoonViewController::setupAnimation()
{
    // Both callers may come too early or repeatedly. If activation comes first, m_forecast is
    // empty and nothing happens; the day's arrival then calls again and plays the scene; a later
    // refresh stops at m_hasStartedAnimation.
    if (!m_readyToAnimate || m_hasStartedAnimation || !m_forecast)
        return;
    auto scene = animationView();
    if (!scene)
        return;
    // Phase and course must be set before startAnimation, which plays the scene with the values it
    // finds. The started flag is raised last, so a return for a missing scene leaves a later call
    // free to try again.
    scene->setMoonPhase(m_forecast->moon().phase());
    // A day without sunrise or sunset is polar night or midnight sun: the scene keeps the sun
    // down or up.
    scene->setSunCourse(nb_sunCourseForDay(*m_forecast, nb_latitudeOfUserLocation(userLocation())));
    scene->startAnimation();
    m_hasStartedAnimation = true;
}

void NBSunAndMoonViewController::stripViewCellWillBePlacedInStrip()
{
    NBStripViewCellViewController::stripViewCellWillBePlacedInStrip();
    if (isViewLoaded()) {
        if (auto scene = animationView())
            scene->resetAnimation();
    }
    // Clearing both flags allows one new play, but not before the next activation. m_forecast is
    // kept, so that activation can start the scene immediately.
    m_hasStartedAnimation = false;
    m_readyToAnimate = false;
}

void NBSunAndMoonViewController::stripViewCellWillActivate()
{
    NBStripViewCellViewController::stripViewCellWillActivate();
    m_readyToAnimate = true;
    setupAnimation();
}

std::shared_ptr<plat::View> NBSunAndMoonViewController::reorderHandle() const
{
    // Null until the nib has filled the outlet, or once the label is gone.
    return titleLabel();
}

void NBSunAndMoonViewController::updateFonts()
{
    if (!isViewLoaded())
        return;
    if (auto title = titleLabel())
        title->setFont(NBFont::stripElementTitleFont());
    const plat::Font font = labelFont();
    // The list holds shared pointers locked from the weak outlets, so each label stays alive
    // during the loop; a missing one is null and skipped.
    for (const auto& label : { sunLabel(), sunriseLabel(), sunsetLabel(), moonLabel(), moonriseLabel(), moonsetLabel() }) {
        if (label)
            label->setFont(font);
    }
}
