/*
 * Draws a place's hourly temperatures as a graph made of table rows, where a warmer hour's label
 * sits higher in its row. A change of the followed location starts a fetch, and its answer
 * replaces the hours, recomputes the temperature scale and reloads the table. Cells then read the
 * hours and the scale together, so new hours should go in through showHourlyForecasts, which keeps
 * the two in step. Refreshes take the same path and report their outcome through a separate answer
 * object.
 */
#include "ViewControllers/Tablet/NBHourlyForecastGraphViewController.h"

#include "AppShell/Navigation/NBLocationLookupViewController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Model/NBHourlyForecast.h"
#include "NBKit/Services/NBHourlyForecastService.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "ViewControllers/Tablet/NBHourlyGraphCell.h"

#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Screen.h"

std::shared_ptr<NBHourlyForecastGraphViewController> NBHourlyForecastGraphViewController::create()
{
    // loadView and the later callbacks use shared_from_this, which needs the controller to be
    // owned by a shared_ptr.
    return std::make_shared<NBHourlyForecastGraphViewController>(CreationKey {});
}

void NBHourlyForecastGraphViewController::loadView()
{
    auto view = plat::View::create(plat::Screen::mainBounds());
    view->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    m_hourlyTableView = plat::TableView::create(view->bounds());
    m_hourlyTableView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    m_hourlyTableView->setBackgroundColor(plat::Color::clear());
    m_hourlyTableView->setSeparatorStyle(plat::TableView::SeparatorStyle::None);
    m_hourlyTableView->setAllowsSelection(false);
    m_hourlyTableView->setRowHeight(RowHeight);
    m_hourlyTableView->setAccessibilityIdentifier("Hourly Graph Table");
    m_hourlyTableView->registerCellBuilder([] { return NBHourlyGraphCell::create(); }, NBHourlyGraphCell::ReuseIdentifier);
    auto self = std::static_pointer_cast<NBHourlyForecastGraphViewController>(shared_from_this());
    m_hourlyTableView->setDataSource(std::static_pointer_cast<plat::TableViewDataSource>(self));
    m_hourlyTableView->setDelegate(std::static_pointer_cast<plat::TableViewDelegate>(self));
    view->addSubview(m_hourlyTableView);
    setView(view);
}

void NBHourlyForecastGraphViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The vertical room for labels, taken from the view's height at load: bounds 768 high from 0
    // give 384 - 30 = 354. It is set before following starts, because the rows that follow from it
    // use this value.
    m_offsetSpread = static_cast<float>(view()->bounds().midY() - 30);
    if (m_locationLookupViewController)
        m_locationLookupViewController->embedInViewController(shared_from_this());
    // The locations controller has to be set before the view loads; otherwise no location is
    // followed from here.
    if (!m_userLocationsController)
        return;
    // Weak, so that following a location does not keep this controller alive.
    std::weak_ptr weakSelf = std::static_pointer_cast<NBHourlyForecastGraphViewController>(shared_from_this());
    m_shownLocation.follow(m_userLocationsController, [weakSelf](const auto& userLocation) {
        if (auto self = weakSelf.lock())
            self->showUserLocation(userLocation);
    });
}

void NBHourlyForecastGraphViewController::showUserLocation(const std::shared_ptr<NBUserLocation>& userLocation)
{
    // Another place's hours never stand under this one's name, not even until its answer comes.
    const bool samePlace = userLocation && m_userLocation && userLocation->key() == m_userLocation->key();
    if (!samePlace) {
        // The old request is dropped and the location cleared before the new one is looked at. If
        // the new one is null or has no key, refreshKey and refreshImmediately then do not go on
        // naming the previous place.
        if (m_hourlyService)
            m_hourlyService->cancel();
        m_hourlyService = nullptr;
        m_userLocation = nullptr;
        showHourlyForecasts({});
    }
    // None answers an ask of the coordinator's with nothing new.
    loadDataForUserLocation(userLocation);
}

// Fetches the hours for a location, replacing any request under way. The hours on show are left
// alone until the answer comes, so a refresh of the same place does not blank the graph.
void NBHourlyForecastGraphViewController::loadDataForUserLocation(const std::shared_ptr<NBUserLocation>& userLocation)
{
    auto key = userLocation ? userLocation->key() : std::nullopt;
    if (!key) {
        // Without a key no request will ever answer, so a waiting refresh has to be answered here.
        m_refreshAnswer.answerNothingNew(*this);
        return;
    }
    m_userLocation = userLocation;
    if (m_hourlyService)
        m_hourlyService->cancel();
    m_hourlyService = NBHourlyForecastService::serviceWithLocationKey(*key, ForecastHours);
    std::weak_ptr weakSelf = std::static_pointer_cast<NBHourlyForecastGraphViewController>(shared_from_this());
    // The handler is given to the service itself, so a strong pointer to it could keep the service
    // alive through its own handler. Locking it inside also lets an answer whose service is gone
    // be ignored.
    std::weak_ptr weakService = m_hourlyService;
    m_hourlyService->retrieveHourlyForecastWithCompletionHandler([weakSelf, weakService](const NBEntity&, const std::optional<plat::Error>& error) {
        auto self = weakSelf.lock();
        auto service = weakService.lock();
        if (!self || !service)
            return;
        // A failed fetch has no hours to show: what is shown stays, drawn again in the units of
        // the moment.
        if (auto hours = service->hourlyForecasts())
            self->m_hourlyForecasts = *hours;
        // The hours are moved out into the parameter and back into the member, so even unchanged
        // hours get a fresh scale and a reload. The refresh is answered only after that, when the
        // table already has its data.
        self->showHourlyForecasts(std::move(self->m_hourlyForecasts));
        self->m_refreshAnswer.answer(*self, { service }, error);
    });
}

void NBHourlyForecastGraphViewController::refreshImmediately()
{
    // Must come before the load, which can answer within the call when there is no location.
    m_refreshAnswer.expect();
    loadDataForUserLocation(m_userLocation);
}

std::optional<std::string> NBHourlyForecastGraphViewController::refreshKey() const
{
    return m_userLocation ? m_userLocation->key() : std::nullopt;
}

void NBHourlyForecastGraphViewController::showHourlyForecasts(std::vector<NBHourlyForecast> hours)
{
    m_hourlyForecasts = std::move(hours);
    // The scale has to be ready before the reload, because cells place their labels by it. The
    // table may not exist yet; the hours are kept for it anyway.
    findMinAndMax();
    if (m_hourlyTableView)
        m_hourlyTableView->reloadData();
}

// The scale and the cells both take their degrees from here, so a label's position agrees with the
// number it shows.
std::optional<int> NBHourlyForecastGraphViewController::wholeTemperature(const NBHourlyForecast& hour)
{
    return NBFormatterFactory::wholeDegrees(hour.temperature());
}

void NBHourlyForecastGraphViewController::findMinAndMax()
{
    // An hour without a temperature takes no part in the scale.
    std::optional<int> low, high;
    // For 61, a missing value and 55, the low is 55, the high 61 and the spread 6.
    for (const auto& hour : m_hourlyForecasts) {
        auto t = wholeTemperature(hour);
        if (!t)
            continue;
        if (!low || *t < *low)
            low = t;
        if (!high || *t > *high)
            high = t;
    }
    // With no temperature at all, both ends and the spread become 0.
    m_minTemperature = static_cast<float>(low.value_or(0));
    m_maxTemperature = static_cast<float>(high.value_or(0));
    m_spread = m_maxTemperature - m_minTemperature;
}

// Distance of a label from the top of its row: the highest temperature gets LabelMargin alone, the
// lowest offsetSpread more. With a maximum of 80, a spread of 40 and an offsetSpread of 300, 70
// degrees gives 10 / 40 * 300 = 75 plus the margin.
float NBHourlyForecastGraphViewController::labelOffset(int temperature, float maxTemperature, float spread, float offsetSpread)
{
    // All temperatures are equal, or there is just one; dividing by the spread would be a division
    // by zero.
    if (spread == 0)
        return LabelMargin;
    return (maxTemperature - static_cast<float>(temperature)) * 100.0f / spread / 100.0f * offsetSpread + LabelMargin;
}

std::size_t NBHourlyForecastGraphViewController::numberOfRowsInSection(plat::TableView&, std::size_t)
{
    return m_hourlyForecasts.size();
}

std::shared_ptr<plat::TableViewCell> NBHourlyForecastGraphViewController::cellForRowAtIndexPath(plat::TableView& tableView, const plat::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<NBHourlyGraphCell>(tableView.dequeueReusableCellWithIdentifier(NBHourlyGraphCell::ReuseIdentifier));
    if (!cell)
        cell = NBHourlyGraphCell::create();
    cell->setBackgroundColor(plat::Color::clear());
    // A row past the end gets a cell without new content instead of an out-of-range read.
    if (path.item >= m_hourlyForecasts.size())
        return cell;
    auto t = wholeTemperature(m_hourlyForecasts[path.item]);
    // Cells are reused, so the text and the offset are both set even without a temperature;
    // otherwise the row would show those of the hour it held before.
    cell->temperatureLabel()->setText(t ? std::to_string(*t) : "--");
    cell->offsetConstraint()->setConstant(t ? labelOffset(*t, m_maxTemperature, m_spread, m_offsetSpread) : LabelMargin);
    cell->setNeedsLayout();
    return cell;
}
