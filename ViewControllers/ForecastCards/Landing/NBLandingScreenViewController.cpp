/*
 * Runs the landing card: a circle with the current weather, one or two buttons under it and a
 * separator along the bottom. The list from dataRetrievalServices comes back through
 * dataRetrievalDidCompleteWithServices, which hands each answer to one of three configure methods
 * that fill the circle and the buttons. Whether the location has minute precipitation decides in
 * updateViewConstraints if the precipitation button is in the view, and layoutCard reads that
 * state back and sets the frames. The daily summary and the minute forecast are kept so that a new
 * text size can rebuild the titles. Presses on the buttons or the circle open overlays through the
 * presentation controller.
 */
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenViewController.h"

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "UIToolkit/NBPresentationController.h"
#include "AppShell/Strips/NBResizableViewControllerDelegate.h"
#include "Animations/NBTimeOfDayData.h"
#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "NBKit/Services/NBPrecipioForecastService.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Screen.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBColorShading.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBLocalizationUtilities.h"
#include "UIToolkit/NBShadowSeparatorView.h"
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsPagingViewController.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleView.h"
#include "ViewControllers/ForecastCards/NBCardServices.h"
#include "ViewControllers/ForecastCards/NBDailyDetailsViewControllerLayoutModel.h"
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioStripViewController.h"

#include <algorithm>
#include <cmath>

namespace {

// The card's own arrangement: the location bar above, the buttons' size and spacing, and the
// separator along the bottom.
constexpr double LocationBarHeight = 64;
// Left free under the circle and buttons when layoutCard centres them; the separator is placed on
// its own, along the view's bottom edge.
constexpr double BottomRoom = 40;
constexpr double LandingButtonHeight = 32;
constexpr double ButtonSideInset = 20;
constexpr double LandingButtonSpacing = 4;
constexpr double SeparatorHeight = 4;
constexpr double StatusBarHeight = 20;
constexpr double AnimationDuration = 0.5;

// The precipitation button's glyph: what the forecast says will fall first (a flake for snow, a
// pellet for ice, both marks for a wintry mix), and the drop of the minute forecast itself while
// nothing falls or no forecast is in.
std::shared_ptr<const plat::Image> precipioGlyph(const NBPrecipioForecast* forecast)
{
    // This name stands for a null or all-dry forecast, for one that gives no first type, and for a
    // type other than 2, 3 or 4, so an image is asked for in every case.
    const char* name = "landing_precipio_glyph";
    if (forecast && !forecast->isAllDry()) {
        if (auto first = forecast->firstNonDryPrecipitationType()) {
            switch (first->precipitationType()) {
            case 2: name = "landing_precipio_snow_glyph"; break;
            case 3: name = "landing_precipio_ice_glyph"; break;
            case 4: name = "landing_precipio_mix_glyph"; break;
            default: break;
            }
        }
    }
    return plat::Image::named(name);
}

}

NBLandingScreenViewController::NBLandingScreenViewController(CreationKey key)
    : NBStripViewCellViewController(key)
{
}

NBLandingScreenViewController::~NBLandingScreenViewController() = default;

bool NBLandingScreenViewController::hasPrecipio() const
{
    auto location = userLocation();
    // A card without a location counts as not covered, which leaves the today button alone under
    // the circle.
    return location && location->hasPrecipio();
}

// Builds the list of requests for the bound location and notes whether the minute forecast is
// among them. An empty list means there is nothing to ask yet.
NBServiceList NBLandingScreenViewController::dataRetrievalServices()
{
    auto location = userLocation();
    // Nothing can be asked for a location without a key.
    if (!location || !location->key())
        return {};
    std::string key = *location->key();
    NBServiceList services { NBCurrentConditionsService::serviceWithLocationKey(key, false), NBDailyForecastService::serviceWithLocationKey(key, 25) };
    // updateViewConstraints compares this with the coverage it finds later. The early return above
    // leaves it untouched, so it describes the last list that was really built.
    m_servicesCoverPrecipio = location->hasPrecipio();
    if (location->hasPrecipio())
        services.push_back(nb_precipioForecastServiceForUserLocation(*location));
    return services;
}

void NBLandingScreenViewController::viewDidLoad()
{
    NBStripViewCellViewController::viewDidLoad();
    auto self = std::static_pointer_cast<NBLandingScreenViewController>(shared_from_this());
    // The card owns the buttons, and the circle with its delegate link, so those get only a weak
    // pointer back; a strong one would form a cycle and keep the card alive.
    std::weak_ptr<NBLandingScreenViewController> weakSelf = self;
    auto root = view();
    root->setBackgroundColor(std::nullopt); // clear, with nothing to fill
    root->setTintColor(NBColor::appTintColor());

    m_todayButton = plat::Button::create();
    m_todayButton->setTitleColor(plat::Color::white(), plat::ControlStateNormal);
    m_todayButton->setImageEdgeInsets({ 0, 0, 0, 6 });
    m_todayButton->addTarget(weakSelf, &NBLandingScreenViewController::todayButtonPressed, plat::ControlEventTouchUpInside);
    root->addSubview(m_todayButton);

    m_precipioButton = plat::Button::create();
    m_precipioButton->setImage(precipioGlyph(nullptr));
    m_precipioButton->setImageEdgeInsets({ 0, 0, 0, 6 });
    m_precipioButton->addTarget(weakSelf, &NBLandingScreenViewController::precipioButtonPressed, plat::ControlEventTouchUpInside);
    // Put into the view whatever the coverage is; the updateViewConstraints call at the end takes
    // it out again when the location has no minute forecast.
    root->addSubview(m_precipioButton);
    // Both titles lie straight on the sky and take the halo of their colours on it as they are
    // configured: the white one, and the white sun or moon before it, that which carries white over
    // cloud and snow until the sky is known.
    NBSkyTextHalo::apply(*m_todayButton->titleLabel(), plat::Color::white());
    NBSkyTextHalo::apply(*m_todayButton->imageView(), plat::Color::white());

    auto separator = NBShadowSeparatorView::createFromNib({ 0, 0, root->bounds().size.width, SeparatorHeight });
    // Both layout methods read the separator's height from its bounds rather than from the
    // constant, and layoutCard sets its width anew at each pass.
    separator->awakeFromNib();
    m_stripSeparatorView = separator;
    root->addSubview(m_stripSeparatorView);

    // The precipitation button's own constraints: its spacing over the today button, its centring.
    m_precipioButtonConstraints = {
        plat::LayoutConstraint::create({ .firstItem = m_todayButton, .firstAttribute = plat::LayoutAttribute::Top,
            .secondItem = m_precipioButton, .secondAttribute = plat::LayoutAttribute::Bottom, .constant = LandingButtonSpacing }),
        plat::LayoutConstraint::create({ .firstItem = m_precipioButton, .firstAttribute = plat::LayoutAttribute::CenterX,
            .secondItem = root, .secondAttribute = plat::LayoutAttribute::CenterX }),
    };
    // The pair is added and removed together with the button. Its order matters: layoutCard reads
    // the spacing between the buttons from element 0.
    for (auto& constraint : m_precipioButtonConstraints)
        addViewConstraint(constraint);
    m_isDay = true;

    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [weakSelf](const plat::Notification&) {
            // The lock fails once the card is gone, so a late notification does nothing.
            if (auto card = weakSelf.lock())
                card->handleContentSizeNotifications();
        });

    // Must come after both buttons exist, since it sets their fonts. There is no circle yet, so
    // the two configure calls inside return early and the titles are filled by the calls further
    // down.
    setupFonts();

    m_circleView = NBLandingScreenCircleView::create();
    m_circleView->setDelegate(std::weak_ptr<NBLandingScreenCircleViewDelegate>(self));
    root->addSubview(m_circleView);
    // The skeleton until the answers are in: "--" in the circle and for today's high and low.
    configureViewForCurrentConditions(nullptr);
    // Passes the stored summary rather than null: one that arrived before the view was loaded has
    // been kept and is shown now.
    configureViewForForecastSummary(m_forecastSummary);
    addViewConstraint(plat::LayoutConstraint::create({ .firstItem = root, .firstAttribute = plat::LayoutAttribute::CenterX,
        .secondItem = m_circleView, .secondAttribute = plat::LayoutAttribute::CenterX }));
    // The card's first display follows its location's coverage.
    configureViewForPrecipioForecast(nullptr);
    // Creates the circle's vertical constraint for the first time, which needs the circle and both
    // buttons to exist.
    updateViewConstraints();
}

void NBLandingScreenViewController::setUserLocation(std::shared_ptr<NBUserLocation> userLocation)
{
    NBStripViewCellViewController::setUserLocation(std::move(userLocation));
    // The note belongs to the former location's request. Empty means that no list has been built
    // for this location, so updateViewConstraints does not ask for a second fetch.
    m_servicesCoverPrecipio.reset();
    if (!isViewLoaded())
        return;
    // Cleared here because configureViewForPrecipioForecast returns before storing anything when
    // the new location is not covered. Otherwise the former place's forecast would stay and
    // reappear if coverage were learnt later. Before loading there is nothing to clear, as that
    // method stores nothing then.
    m_precipioForecast.reset();
    configureViewForPrecipioForecast(nullptr);
    updateViewConstraints();
}

void NBLandingScreenViewController::addViewConstraint(std::shared_ptr<plat::LayoutConstraint> constraint)
{
    // Adding a constraint that is already in the list changes nothing, so callers need not check
    // first.
    if (!holdsViewConstraint(constraint))
        m_viewConstraints.push_back(std::move(constraint));
}

void NBLandingScreenViewController::removeViewConstraint(const std::shared_ptr<plat::LayoutConstraint>& constraint)
{
    // Compares pointers, not contents, and does nothing when the constraint is not in the list.
    std::erase(m_viewConstraints, constraint);
}

bool NBLandingScreenViewController::holdsViewConstraint(const std::shared_ptr<plat::LayoutConstraint>& constraint) const
{
    // Null is reported as not held, which lets updateViewConstraints ask about the circle's
    // constraint before it has been created.
    return constraint && std::find(m_viewConstraints.begin(), m_viewConstraints.end(), constraint) != m_viewConstraints.end();
}

// Brings the button tree and the constraint list in line with the location's present coverage. It
// can run any number of times: when nothing differs, only the font is set again and the base class
// is called.
void NBLandingScreenViewController::updateViewConstraints()
{
    if (!isViewLoaded() || !m_circleView) {
        NBStripViewCellViewController::updateViewConstraints();
        return;
    }
    // The layout pass asks for this before every round: only a change marks the view for
    // another one.
    auto root = view();
    bool changed = false;
    bool covered = hasPrecipio();
    if (covered) {
        // The button's place in the tree is itself the record of the coverage last applied, so
        // this branch runs once when coverage appears and not at each pass.
        if (m_precipioButton->superview() != root) {
            root->addSubview(m_precipioButton);
            for (auto& constraint : m_precipioButtonConstraints)
                addViewConstraint(constraint);
            changed = true;
            // The location learnt its coverage in place (its details arrived after the card was
            // bound): the button starts hidden until a minute forecast arrives, and a fetch made
            // without the minute forecast is made again with it.
            configureViewForPrecipioForecast(m_precipioForecast);
            // True only when the optional holds false, that is, a list was built without the
            // minute forecast. An empty optional is not equal to false, so no fetch is forced
            // before a first one.
            if (m_servicesCoverPrecipio == false)
                refreshImmediately();
        }
    } else if (m_precipioButton->superview()) {
        m_precipioButton->removeFromSuperview();
        for (auto& constraint : m_precipioButtonConstraints)
            removeViewConstraint(constraint);
        changed = true;
    }
    // The circle stands over the upper of the buttons in use. When coverage is lost, the top moves
    // from the precipitation button to the today button and the constraint below is built anew.
    auto top = covered ? m_precipioButton : m_todayButton;
    if (!holdsViewConstraint(m_circleVerticalConstraint) || m_circleVerticalConstraint->firstItem() != top) {
        if (holdsViewConstraint(m_circleVerticalConstraint))
            removeViewConstraint(m_circleVerticalConstraint);
        // layoutCard takes the gap between circle and buttons from this constant, so a change here
        // moves the buttons too.
        m_circleVerticalConstraint = plat::LayoutConstraint::create({ .firstItem = top,
            .firstAttribute = plat::LayoutAttribute::Top,
            .secondItem = m_circleView,
            .secondAttribute = plat::LayoutAttribute::Baseline,
            .constant = CircleToButtonGap });
        addViewConstraint(m_circleVerticalConstraint);
        changed = true;
    }
    adjustPrecipioButtonFont();
    if (changed)
        root->setNeedsLayout();
    NBStripViewCellViewController::updateViewConstraints();
}

// Gives the card its full-screen size before placing its parts, because layoutCard works from the
// view's bounds.
void NBLandingScreenViewController::viewDidLayoutSubviews()
{
    auto root = view();
    plat::Rect screen = plat::Screen::mainBounds();
    plat::Rect old = root->frame();
    // The separator's height is added so that the strip lies beyond the screen's visible height:
    // on a screen 844 high with a separator of 4, the card is 844 - 20 + 4 = 828.
    plat::Rect frame { old.origin.x, old.origin.y, screen.size.width,
        screen.size.height - StatusBarHeight + (m_stripSeparatorView ? m_stripSeparatorView->bounds().size.height : 0) };
    root->setFrame(frame);
    // The delegate hears only of real changes, and gets the difference rather than the new size:
    // growing from 800 to 828 in height reports 28.
    if (frame.size != old.size) {
        if (auto delegate = resizeDelegate())
            delegate->viewControllerDidResize(shared_from_this(), { frame.size.width - old.size.width, frame.size.height - old.size.height });
    }
    layoutCard();
    NBStripViewCellViewController::viewDidLayoutSubviews();
}

// Places circle, buttons and separator by frames, with the circle and the buttons centred as one
// group between the location bar's room and the bottom room.
void NBLandingScreenViewController::layoutCard()
{
    if (!m_circleView)
        return;
    plat::Rect b = view()->bounds();
    // Asked at each pass because the circle grows with its text, and the buttons below must move
    // with it.
    plat::Size circle = m_circleView->sizeThatFits({});
    // Reads the tree, not the location, so the frames match what updateViewConstraints last put in
    // place. A hidden button still counts and keeps its row, so the today button does not jump
    // when a forecast arrives.
    bool covered = m_precipioButton->superview() == view();
    double gap = m_circleVerticalConstraint ? m_circleVerticalConstraint->constant() : CircleToButtonGap;
    double spacing = m_precipioButtonConstraints[0]->constant();
    double buttons = covered ? 2 * LandingButtonHeight + spacing : LandingButtonHeight;
    double group = circle.height + gap + buttons;
    double available = b.size.height - LocationBarHeight - BottomRoom;
    // In a view 828 high, 828 - 64 - 40 = 724 is available. A group of 400 starts at 64 + 324 / 2
    // = 226; one of 800 would give a negative offset, so it starts at 64 and runs on downwards
    // instead of under the location bar.
    double top = std::round(LocationBarHeight + std::max(0.0, (available - group) / 2));

    // The circle's centre on the view's centre line (the centring constraint).
    m_circleView->setFrame({ std::round(b.midX() - circle.width / 2), top, circle.width, circle.height });
    // Lays out the circle's inside now, at the size just given, instead of leaving it to a later
    // pass.
    m_circleView->layoutIfNeeded();
    double y = m_circleView->frame().maxY() + gap;
    double width = b.size.width - 2 * ButtonSideInset;
    if (covered) {
        m_precipioButton->setFrame({ std::round(b.midX() - width / 2), y, width, LandingButtonHeight });
        y += LandingButtonHeight + spacing;
    }
    m_todayButton->setFrame({ ButtonSideInset, y, width, LandingButtonHeight });
    double separator = m_stripSeparatorView->bounds().size.height;
    m_stripSeparatorView->setFrame({ 0, b.size.height - separator, b.size.width, separator });
}

// Finds the day whose numbers the today button shows and whose details it opens. It is empty only
// when there is no summary or the summary has no days.
std::optional<NBDailyForecast> NBLandingScreenViewController::todaysForecast() const
{
    if (!m_forecastSummary || m_forecastSummary->dailyForecasts().empty())
        return std::nullopt;
    const auto& days = m_forecastSummary->dailyForecasts();
    // One calendar serves the whole search, in the first day's time zone, so that today means
    // today at the location and not where the device is.
    auto calendar = plat::Calendar::gregorian(days.front().timeZone().value_or(plat::TimeZone::device()));
    // Year, month and day must all agree: a stored forecast of a month ago has the same day of
    // the month as today.
    plat::Date now = plat::Date::now();
    for (const auto& day : days) {
        if (day.date() && calendar.isSameDay(*day.date(), now))
            return day;
    }
    // With no day matching, as in an old stored forecast, the first day is used, so the button
    // shows numbers instead of dashes.
    return days.front();
}

// Null is allowed and gives the circle its placeholder texts. The card keeps no copy, so
// conditions that come before the circle exists are dropped.
void NBLandingScreenViewController::configureViewForCurrentConditions(std::shared_ptr<const NBCurrentConditions> conditions)
{
    if (m_circleView)
        m_circleView->setCurrentConditions(std::move(conditions));
}

void NBLandingScreenViewController::configureViewForForecastSummary(std::shared_ptr<const NBForecastSummary> summary)
{
    // Stored before the check below, so that a summary which comes early is still there for
    // viewDidLoad to show.
    m_forecastSummary = std::move(summary);
    if (!isViewLoaded() || !m_circleView)
        return;
    auto today = todaysForecast();
    std::string hi = today ? NBFormatterFactory::temperatureStringWithMeasurement(today->temperature().maximum()) : std::string("--");
    std::string lo = today ? NBFormatterFactory::temperatureStringWithMeasurement(today->temperature().minimum()) : std::string("--");

    std::string label = plat::resources::localizedString("Today_Abbr9") + ": ";
    // The day look is the starting point and stays when there is no summary to tell the time of
    // day from.
    plat::Color color = NBColor::daySkyColor();
    bool sunUp = true;
    m_isDay = true;
    // Three cases follow. By day all defaults stay. From sunset to midnight the fill, the glyph,
    // the title and the details are the night's. From midnight to sunrise only the fill and the
    // glyph are, while title and details belong to the coming day.
    if (m_forecastSummary) {
        NBTimeOfDayData timeOfDay(*m_forecastSummary, nb_latitudeOfUserLocation(userLocation()));
        if (!timeOfDay.isDay()) {
            color = NBColor::nightSkyColor();
            sunUp = false;
            m_isDay = false;
            if (timeOfDay.isbetweenSunsetAndMidnight()) {
                label = plat::resources::localizedString("Tonight") + ": ";
            } else {
                // After midnight the button opens today's day half; only the fill is the night's.
                m_isDay = true;
            }
        }
    }
    auto container = m_circleView->circleContainerView();
    plat::View::animate(AnimationDuration, [&] { container->setBackgroundColor(nb_colorWithAlpha(color, 0.25)); });
    // Without a forecast both numbers are two dashes, and the title reads as the label followed by
    // "--°/--°".
    m_todayButton->setTitle(label + hi + "°/" + lo + "°", plat::ControlStateNormal);
    // The glyph shows the sky as it is, like the circle's fill: the moon from sunset to sunrise
    // (before dawn the title still says today), and all day in polar night.
    m_todayButton->setImage(plat::Image::named(sunUp ? "landing_today_glyph" : "landing_tonight_glyph"));
}

// Shows a minute forecast, or its absence, in the precipitation button and the ring. It is also
// called with the stored forecast to rebuild the title after a change of text size.
void NBLandingScreenViewController::configureViewForPrecipioForecast(std::shared_ptr<const NBPrecipioForecast> forecast)
{
    if (!isViewLoaded() || !m_circleView)
        return;
    // The line lies on the sky: the tint in its colour for that sky (the night's where the card
    // is on none yet), with the halo that colour needs; so does the white today line.
    const auto sky = nb_skyOfView(*view());
    const plat::Color tint = NBSkyTextHalo::colorOnSky(view()->tintColor(), sky.value_or(NBSky::Night));
    NBSkyTextHalo::applyOnSky(*m_precipioButton->titleLabel(), tint, sky.value_or(NBSky::Night));
    // Done ahead of the coverage check, so that the today button gets its halo on cards without a
    // minute forecast as well.
    if (m_todayButton) {
        NBSkyTextHalo::applyWhereItLies(*m_todayButton->titleLabel(), plat::Color::white(), sky);
        NBSkyTextHalo::applyWhereItLies(*m_todayButton->imageView(), plat::Color::white(), sky);
    }
    // Without coverage only the ring is emptied; the button is left to updateViewConstraints,
    // which takes it out of the view.
    if (!hasPrecipio()) {
        m_circleView->setPrecipioForecast(nullptr);
        return;
    }
    m_precipioForecast = std::move(forecast);
    const NBPrecipioForecast* f = m_precipioForecast.get();
    // A dry forecast with intervals keeps the button visible, as the way to the minute details;
    // only a missing or empty one hides it.
    m_precipioButton->setHidden(!f || f->intervals().empty());

    plat::Font font = NBFont::regularAppFontWithMinSize(13, 16, 19);
    plat::TextShadow shadow = NBFont::textShadow();
    plat::AttributedString title;
    if (f && !f->isAllDry()) {
        // The forecast's own phrase is the whole title when something falls; a missing phrase
        // leaves the title empty beside the glyph.
        title.append(f->phrase().value_or(std::string()), { .font = font, .foregroundColor = tint, .shadow = shadow });
    } else {
        title.append(NBLocalizationUtilities::localizedStringForKey("Precipio", "Check Precipio"), { .font = font, .foregroundColor = tint });
        // A raised trademark mark.
        title.append("TM", { .font = NBFont::regularAppFontWithMinSize(7, 9, 10), .foregroundColor = tint, .baselineOffset = 5.0, .shadow = shadow });
    }
    m_precipioButton->setAttributedTitle(title, plat::ControlStateNormal);
    m_precipioButton->setImage(precipioGlyph(f));
    m_circleView->setPrecipioForecast(m_precipioForecast);
}

// Sorts the answers by the type of their service. An error for the whole retrieval leaves the card
// as it was.
void NBLandingScreenViewController::dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error)
{
    if (error)
        return;
    for (const auto& service : services) {
        if (!service)
            continue;
        // A fresh result comes first and the stored one is the fallback, so a failed service can
        // still show its last known data.
        NBEntity value = service->result();
        if (!value)
            value = service->cachedResult();
        // Each service speaks for itself: a failed one with nothing stored keeps what is shown.
        if (service->error() && !value)
            continue;
        if (dynamic_cast<NBCurrentConditionsService*>(service.get())) {
            // The last entry of the list is shown: of three observations, the third. An empty list
            // changes nothing.
            auto observations = value.as<std::vector<NBCurrentConditions>>();
            if (observations && !observations->empty())
                configureViewForCurrentConditions(std::make_shared<const NBCurrentConditions>(observations->back()));
        } else if (dynamic_cast<NBDailyForecastService*>(service.get())) {
            if (auto summary = value.as<NBForecastSummary>())
                configureViewForForecastSummary(summary);
        } else if (dynamic_cast<NBPrecipioForecastService*>(service.get())) {
            // Also without an answer: the button and the ring are reset.
            configureViewForPrecipioForecast(value.as<NBPrecipioForecast>());
        }
    }
    // New texts may change the circle's wanted size, and with it the place of everything below.
    if (isViewLoaded())
        view()->setNeedsLayout();
}

std::shared_ptr<NBPresentableViewController> NBLandingScreenViewController::makePrecipioOverlay()
{
    // The factory is held weakly and may be gone. Null then reaches precipioButtonPressed, which
    // does nothing.
    auto factory = m_precipioFactory.lock();
    return factory ? factory->precipioStripViewControllerWithUserLocation(userLocation()) : nullptr;
}

std::shared_ptr<NBPresentableViewController> NBLandingScreenViewController::makeDailyDetailsOverlay(
    const std::shared_ptr<NBDailyDetailsViewControllerLayoutModel>& layoutModel)
{
    auto factory = m_dailyDetailsFactory.lock();
    return factory ? factory->dailyDetailsPagingViewControllerWithUserLocation(userLocation(), layoutModel) : nullptr;
}

void NBLandingScreenViewController::precipioButtonPressed()
{
    // Also reached from a press on the circle, so both open the same overlay with the same
    // presentation.
    auto overlay = makePrecipioOverlay();
    auto presenter = presentationController();
    if (overlay && presenter)
        presenter->overlayViewController(overlay, PrecipioPresentationType, PrecipioPresentationOptions);
}

void NBLandingScreenViewController::todayButtonPressed()
{
    // Before the forecast has arrived the details still open: a model without a day opens them
    // at their first day, which the pages show once their own answer comes.
    auto today = todaysForecast();
    plat::DateComponents day;
    if (today && today->date()) {
        auto calendar = plat::Calendar::gregorian(today->timeZone().value_or(plat::TimeZone::device()));
        // Only month and day go into the model; the year stays unset. The day is read in its own
        // time zone, since the same moment can fall on another date in the device's zone.
        auto components = calendar.components(*today->date());
        day.month = components.month;
        day.day = components.day;
    }
    // The half to open was settled when the button's title was last built, so the details match
    // the title the user pressed even if the sun has set since.
    auto layoutModel = std::make_shared<NBDailyDetailsViewControllerLayoutModel>(day,
        m_isDay ? NBDailyDetailsViewControllerLayoutModel::Day : NBDailyDetailsViewControllerLayoutModel::Night, std::nullopt, 0.0f);
    auto overlay = makeDailyDetailsOverlay(layoutModel);
    auto presenter = presentationController();
    if (overlay && presenter)
        presenter->overlayViewController(overlay, DailyDetailsPresentationType);
}

void NBLandingScreenViewController::landingScreenCircleViewTouchDown(NBLandingScreenCircleView&, bool touchDown)
{
    // While the circle is held the button lights up with it, showing that both lead to the same
    // place.
    if (m_precipioButton)
        m_precipioButton->setHighlighted(touchDown);
}

void NBLandingScreenViewController::landingScreenCircleViewPressed(NBLandingScreenCircleView&)
{
    precipioButtonPressed();
}

void NBLandingScreenViewController::landingScreenCircleViewAlertButtonWasPressed(NBLandingScreenCircleView&)
{
    // Factory, presenter and pager may each be absent, and the press then leaves the card as it
    // is.
    auto factory = alertsPagingViewControllerFactory();
    auto presenter = presentationController();
    if (!factory || !presenter)
        return;
    if (auto pager = factory->genericPagingViewControllerWithUserLocation(userLocation()))
        presenter->overlayViewController(std::move(pager), 2, NBPresentationController::Option::StopAnimations);
}

// Runs at each updateViewConstraints and may be called before the button exists, hence the check.
void NBLandingScreenViewController::adjustPrecipioButtonFont()
{
    if (m_precipioButton)
        m_precipioButton->titleLabel()->setFont(NBFont::regularAppFontWithMinSize(13, 16, 19));
}

void NBLandingScreenViewController::setupFonts()
{
    adjustPrecipioButtonFont();
    m_todayButton->titleLabel()->setFont(NBFont::regularAppFontWithMinSize(13, 16, 19));
    // Both configure methods get what is already stored. The precipitation title carries its fonts
    // inside its text, so a new size reaches it only when the title is built again.
    configureViewForForecastSummary(m_forecastSummary);
    configureViewForPrecipioForecast(m_precipioForecast);
}

void NBLandingScreenViewController::handleContentSizeNotifications()
{
    // Fonts and titles come first, because the layout forced below measures and places the card at
    // once.
    setupFonts();
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
}
