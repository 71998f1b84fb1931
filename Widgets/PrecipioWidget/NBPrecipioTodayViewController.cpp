/*
 * Runs a small widget whose display is filled twice, first from stored data and then from fresh
 * answers. `loadView` builds the label and flag, and `viewDidLoad` adds the panel, creates the
 * location manager and starts the lookup. That order matters: the constraints refer to the label,
 * and `loadCachedData`, run on appearance, uses the panel and the manager without checking them. A
 * successful lookup stores the location, updates the name and starts the retrieval. Stored and
 * fetched weather both reach the screen through `configureForWeather`.
 */
#include "Widgets/PrecipioWidget/NBPrecipioTodayViewController.h"

#include "Locations/NBUserLocation.h"
#include "NBKit/Model/NBAlert.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ExtensionContext.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Screen.h"
#include "UIToolkit/NBFont.h"
#include "Widgets/NBLocationManager.h"
#include "Widgets/NBPrecipioWidgetView.h"
#include "Widgets/NBWidgetAnalytics.h"
#include "Widgets/NBWidgetMain.h"

#include <algorithm>

namespace {

// Also enters the name's width limit in `viewWillLayoutSubviews`, so changing it moves both the
// text and the point where long names are cut.
constexpr double TextInset = 15;
constexpr double AlertSide = 16;

// The place name starts where the panel does (their leading edges are tied), with its text inset
// as the panel insets its own.
class LocationLabel final : public plat::Label {
public:
    using plat::Label::Label;
    // Shifts the text right and narrows it by the same amount: bounds 100 wide at x 0 give text 85
    // wide at x 15. The clamp keeps the width from going negative when the bounds are narrower
    // than the inset.
    plat::Rect textRectForBounds(const plat::Rect& bounds) const override
    {
        return { bounds.origin.x + TextInset, bounds.origin.y, std::max(0.0, bounds.size.width - TextInset), bounds.size.height };
    }
    // Mirrors `textRectForBounds`: the text is measured without the inset, which is then added
    // back. Offered 320, the text is measured against 305, and a result of 80 is reported as 95.
    // Without the addition a label sized to fit would be 15 points too narrow for its text.
    plat::Size sizeThatFits(plat::Size size) const override
    {
        plat::Size fit = plat::Label::sizeThatFits({ std::max(0.0, size.width - TextInset), size.height });
        return { fit.width + TextInset, fit.height };
    }
};

}

void NBPrecipioTodayViewController::registerStoryboard()
{
    // The static's initializer runs on the first call only, so repeated calls do not register the
    // storyboard again.
    static const bool registered = [] {
        // The controller must be owned by a `shared_ptr`, because `viewDidLoad` and
        // `retrieveWeatherData` call `shared_from_this`.
        nb_registerWidgetStoryboard(StoryboardName, "NBPrecipioTodayViewController", [] { return std::make_shared<NBPrecipioTodayViewController>(); });
        return true;
    }();
    (void)registered;
}

// Created here rather than on loading, so the destructor and `serviceQueue` can use it even if the
// view never loads.
NBPrecipioTodayViewController::NBPrecipioTodayViewController()
    : m_weatherRetrieval(NBWidgetWeatherRetrieval::create({}))
{
}

NBPrecipioTodayViewController::~NBPrecipioTodayViewController()
{
    // The callbacks hold weak pointers, so one that still runs from here on finds no controller
    // and does nothing.
    m_weatherRetrieval->cancel();
    NBWidgetAnalytics::dispatch();
}

std::shared_ptr<NBServiceQueue> NBPrecipioTodayViewController::serviceQueue() const
{
    return m_weatherRetrieval->serviceQueue();
}

// The storyboard's scene, as code: the place name and the alert flag.
void NBPrecipioTodayViewController::loadView()
{
    const double width = plat::Screen::mainBounds().size.width;
    auto view = plat::View::create({ 0, 0, width, WidgetHeight });
    view->setBackgroundColor(plat::Color::clear());
    m_locationLabel = std::make_shared<LocationLabel>();
    m_locationLabel->setFont(NBFont::mediumAppFontOfSize(17));
    m_locationLabel->setTextColor(plat::Color::white());
    m_locationLabel->setLineBreakMode(plat::LineBreakMode::TruncateTail);
    view->addSubview(m_locationLabel);
    m_alertIconImageView = plat::ImageView::create(plat::Image::named("widget_alert_flag"));
    m_alertIconImageView->setContentMode(plat::ContentMode::ScaleAspectFit);
    // Stays hidden until `configureForAlerts` receives a list that is not empty.
    m_alertIconImageView->setHidden(true);
    view->addSubview(m_alertIconImageView);
    setView(view);
}

void NBPrecipioTodayViewController::viewDidLoad()
{
    plat::TrackedViewController::viewDidLoad();
    NBWidgetAnalytics::setUp();
    setScreenName(ScreenName);

    auto self = std::static_pointer_cast<NBPrecipioTodayViewController>(shared_from_this());
    m_precipioWidgetView = NBPrecipioWidgetView::loadFromNib(plat::InterfaceObject(self));
    // The controller owns the panel, so a strong pointer back would form a cycle that keeps both
    // alive.
    m_precipioWidgetView->setDelegate(std::weak_ptr<NBPrecipioWidgetViewDelegate>(self));
    m_precipioWidgetView->setAutoresizingMask(plat::AutoresizingNone);
    auto root = view();
    root->addSubview(m_precipioWidgetView);
    using plat::LayoutAttribute;
    auto equal = [](std::shared_ptr<plat::View> first, LayoutAttribute firstAttribute, std::shared_ptr<plat::View> second,
                     LayoutAttribute secondAttribute, double constant = 0) {
        return plat::LayoutConstraint::create({ .firstItem = std::move(first), .firstAttribute = firstAttribute, .secondItem = std::move(second),
            .secondAttribute = secondAttribute, .constant = constant });
    };
    // `viewWillLayoutSubviews` reads entry 2 as the leading offset and entry 4 as the height, by
    // position. Keep the order and the count of six when editing this list.
    m_panelConstraints = {
        equal(m_precipioWidgetView, LayoutAttribute::Top, m_locationLabel, LayoutAttribute::Bottom),
        equal(root, LayoutAttribute::Bottom, m_precipioWidgetView, LayoutAttribute::Bottom),
        equal(root, LayoutAttribute::Leading, m_precipioWidgetView, LayoutAttribute::Leading),
        equal(root, LayoutAttribute::Trailing, m_precipioWidgetView, LayoutAttribute::Trailing),
        equal(root, LayoutAttribute::Height, nullptr, LayoutAttribute::NotAnAttribute, WidgetHeight),
        equal(m_precipioWidgetView, LayoutAttribute::Leading, m_locationLabel, LayoutAttribute::Leading),
    };

    m_locationManager = NBLocationManager::create();
    // A failed lookup leaves the stored display until the view loads again.
    std::weak_ptr<NBPrecipioTodayViewController> weak = self;
    // The weak capture keeps a pending lookup from prolonging the controller's life.
    // `m_userLocation` must be set before `retrieveWeatherData`, which reads it.
    m_weatherRetrieval->lookUpCurrentLocation(*m_locationManager, [weak](const std::shared_ptr<NBUserLocation>& userLocation) {
        if (auto self = weak.lock()) {
            self->m_userLocation = userLocation;
            self->configureForUserLocation(userLocation.get());
            self->retrieveWeatherData();
        }
    });
}

void NBPrecipioTodayViewController::viewWillAppear(bool animated)
{
    plat::TrackedViewController::viewWillAppear(animated);
    loadCachedData();
}

// The six constraints, read as the frames they make: the label on top, the panel from the
// label's bottom to the view's bottom across the whole width, the view 90 points high.
void NBPrecipioTodayViewController::viewWillLayoutSubviews()
{
    plat::TrackedViewController::viewWillLayoutSubviews();
    const double width = view()->bounds().size.width;
    // Until `viewDidLoad` has filled the list, the fallbacks give the full widget height and no
    // offset.
    const double height = m_panelConstraints.size() == 6 ? m_panelConstraints[4]->constant() : WidgetHeight;
    const double panelLeading = m_panelConstraints.size() == 6 ? m_panelConstraints[2]->constant() : 0;
    // The limit leaves room for the flag and two insets: at width 320 the label gets at most 320 -
    // 16 - 30 = 274 points, its own text inset included. Longer names are truncated at the tail.
    double nameWidth = std::min(m_locationLabel->sizeThatFits({ width, LocationLabelHeight }).width, width - AlertSide - 2 * TextInset);
    m_locationLabel->setFrame({ panelLeading, 0, nameWidth, LocationLabelHeight });
    // The flag follows the end of the name by 6 points. Its top is at (32 - 16) / 2 + 2 = 10, two
    // points below the centred position.
    m_alertIconImageView->setFrame({ panelLeading + nameWidth + 6, (LocationLabelHeight - AlertSide) / 2 + 2, AlertSide, AlertSide });
    // The panel takes what the label leaves, 90 - 32 = 58 points with the initial height constant.
    if (m_precipioWidgetView)
        m_precipioWidgetView->setFrame({ panelLeading, LocationLabelHeight, width - panelLeading, height - LocationLabelHeight });
    setPreferredContentSize({ width, height });
}

void NBPrecipioTodayViewController::loadCachedData()
{
    auto stored = m_locationManager->cachedUserLocation();
    configureForUserLocation(stored.get());
    configureForWeather(m_weatherRetrieval->storedWeather(stored.get()));
}

// Expects `m_userLocation` to be set already, as the lookup callback does.
void NBPrecipioTodayViewController::retrieveWeatherData()
{
    std::weak_ptr<NBPrecipioTodayViewController> weak = std::static_pointer_cast<NBPrecipioTodayViewController>(shared_from_this());
    m_weatherRetrieval->retrieve(m_userLocation, [weak](const NBWidgetWeatherRetrieval::Weather& weather) {
        if (auto self = weak.lock())
            self->configureForWeather(weather);
    });
}

// Either part may be null: the panel is handed the null forecast, and null alerts hide the flag.
void NBPrecipioTodayViewController::configureForWeather(const NBWidgetWeatherRetrieval::Weather& weather)
{
    m_precipioWidgetView->configureForPrecipioForecast(weather.precipioForecast.get());
    configureForAlerts(weather.alerts.get());
}

void NBPrecipioTodayViewController::configureForUserLocation(const NBUserLocation* userLocation)
{
    // A missing user location, a missing location inside it and an empty name all end in the "--"
    // placeholder.
    std::optional<std::string> name;
    if (userLocation && userLocation->location())
        name = userLocation->location()->preferredName();
    m_locationLabel->setText(name && !name->empty() ? *name : "--");
    m_precipioWidgetView->configureForUserLocation(userLocation);
    // The flag's position depends on the width of the name, so new text needs a new layout pass.
    view()->setNeedsLayout();
}

void NBPrecipioTodayViewController::configureForAlerts(const std::vector<NBAlert>* alerts)
{
    m_alertIconImageView->setHidden(!alerts || alerts->empty());
}

void NBPrecipioTodayViewController::precipioWidgetViewWasPressed(NBPrecipioWidgetView&)
{
    // The event is sent even when there is no extension context, in which case nothing is opened.
    NBWidgetAnalytics::sendButtonEvent(PanelEventLabel);
    if (auto context = extensionContext())
        context->openURL(PrecipioURL);
}
