#include "ViewControllers/Tablet/NBNowViewController.h"

#include "AppShell/Navigation/NBLocationLookupViewController.h"
#include "AppShell/Strips/NBSpringyReorderableCollectionViewFlowLayout.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Model/NBAlert.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBDailyForecast.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "NBKit/Services/NBAlertService.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBDailyForecastService.h"
#include "NBKit/Services/NBPrecipioForecastService.h"
#include "NBKit/Services/NBServiceQueue.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBImageAdditions.h"
#include "UIToolkit/NBImageUtilities.h"
#include "UIToolkit/NBViewAdditions.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubbleCell.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleView.h"
#include "ViewControllers/ForecastCards/NBCardServices.h"
#include "ViewControllers/ForecastCards/NBLayoutModelsDataSource.h"
#include "ViewControllers/ForecastCards/NBWeatherBubblesViewControllerLayoutModel.h"
#include "ViewControllers/Tablet/NBNowGround.h"
#include "ViewControllers/Tablet/NBNowScrimView.h"
#include "ViewControllers/Tablet/NBNowTemperatureView.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/Tween.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

std::shared_ptr<NBNowViewController> NBNowViewController::create()
{
    return std::make_shared<NBNowViewController>(CreationKey {});
}

NBNowViewController::NBNowViewController(CreationKey)
{
}

NBNowViewController::~NBNowViewController()
{
    if (m_serviceQueue)
        m_serviceQueue->cancelAllServices();
}

std::shared_ptr<NBSpringyReorderableCollectionViewFlowLayout> NBNowViewController::bubblesLayout() const
{
    auto collection = weatherBubblesCollectionView();
    return collection ? std::dynamic_pointer_cast<NBSpringyReorderableCollectionViewFlowLayout>(collection->collectionViewLayout()) : nullptr;
}

std::shared_ptr<NBLayoutModelsDataSource> NBNowViewController::layoutModels() const
{
    return m_layoutModels ? m_layoutModels : NBLayoutModelsDataSource::sharedDataSource();
}

void NBNowViewController::loadView()
{
    // The scene: the screen, the container that holds the circle and the bubbles, and the bubbles'
    // collection view filling the container.
    auto view = plat::View::create(plat::Screen::mainBounds());
    view->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    auto container = plat::View::create(view->bounds());
    container->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    view->addSubview(container);
    auto layout = NBSpringyReorderableCollectionViewFlowLayout::create();
    layout->setScrollDirection(plat::CollectionViewScrollDirection::Horizontal);
    layout->setItemSize(NBWeatherBubbleCell::CellSize);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(BubbleSpacing);
    auto collection = plat::CollectionView::create(container->bounds(), layout);
    collection->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    collection->setBackgroundColor(plat::Color::clear());
    collection->setAccessibilityIdentifier("Now Bubbles");
    container->addSubview(collection);
    m_nowContainerView = container;
    m_weatherBubblesCollectionView = collection;
    setView(view);
}

void NBNowViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto self = std::static_pointer_cast<NBNowViewController>(shared_from_this());
    auto root = view();
    auto container = nowContainerView();
    auto collection = weatherBubblesCollectionView();

    NBWeatherBubbleCell::registerNib();
    collection->registerNib(NBWeatherBubbleCell::NibName, NBWeatherBubbleCell::ReuseIdentifier);
    collection->setScrollsToTop(false);
    collection->setDataSource(std::weak_ptr<plat::CollectionViewDataSource>(std::static_pointer_cast<plat::ReorderableCollectionViewDataSource>(self)));
    collection->setDelegate(std::weak_ptr<plat::CollectionViewDelegate>(std::static_pointer_cast<plat::ReorderableCollectionViewDelegate>(self)));

    m_highTemperatureView = NBNowTemperatureView::load();
    m_lowTemperatureView = NBNowTemperatureView::load();
    m_landingScreenCircleView = NBLandingScreenCircleView::create();
    m_landingScreenCircleView->setDelegate(std::weak_ptr<NBLandingScreenCircleViewDelegate>(self));
    // Its texts stand on its frosted piece of the shaded picture, as the screen's others stand on
    // the picture: the same faint shadow carries them, in place of the phone's halo for the sky.
    for (const auto& label : { m_landingScreenCircleView->temperatureLabel(), m_landingScreenCircleView->thermaraLabel(),
             m_landingScreenCircleView->weatherTextLabel() })
        NBNowTemperatureView::keepLegibleOverBackground(*label);
    container->setHidden(true);
    m_shadeView = NBNowScrimView::create(root->bounds());
    root->insertSubview(m_shadeView, 0);
    root->addSubview(m_highTemperatureView);
    root->addSubview(m_lowTemperatureView);
    container->addSubview(m_landingScreenCircleView);

    // Full width, centred on the screen's middle; the intro moves them by these two constants.
    m_highCenterAlignment = plat::LayoutConstraint::create({ .firstItem = m_highTemperatureView,
        .firstAttribute = plat::LayoutAttribute::CenterY,
        .secondItem = root,
        .secondAttribute = plat::LayoutAttribute::CenterY });
    m_lowCenterAlignment = plat::LayoutConstraint::create({ .firstItem = m_lowTemperatureView,
        .firstAttribute = plat::LayoutAttribute::CenterY,
        .secondItem = root,
        .secondAttribute = plat::LayoutAttribute::CenterY });

    root->setBackgroundColor(plat::Color::clear());
    if (m_userLocationsController) {
        std::weak_ptr<NBNowViewController> weakSelf = self;
        m_kvoController = m_userLocationsController->activeUserLocationProperty().observe([weakSelf](const auto&, const auto&) {
            if (auto screen = weakSelf.lock())
                screen->loadData();
        });
    }
    embedLocationLookup();
    loadData();
}

void NBNowViewController::embedLocationLookup()
{
    auto lookup = m_locationLookupViewController;
    if (!lookup)
        return;
    // The message takes the middle of the screen, where the circle stands: the circle's dashes,
    // the temperatures and the empty bubbles go while it shows (they hold no weather then), and
    // come back when a location arrives and the message goes.
    std::weak_ptr weakSelf = std::static_pointer_cast<NBNowViewController>(shared_from_this());
    lookup->setShowingChangeHandler([weakSelf](bool showing) {
        auto screen = weakSelf.lock();
        if (!screen)
            return;
        for (const auto& content : { screen->nowContainerView(), std::static_pointer_cast<plat::View>(screen->m_highTemperatureView),
                 std::static_pointer_cast<plat::View>(screen->m_lowTemperatureView) }) {
            if (content)
                content->setAlpha(showing ? 0 : 1);
        }
    });
    lookup->embedInViewController(shared_from_this());
}

void NBNowViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    const double opacity = NBUserPreferences::sharedUserPreferences()->backgroundImageOpacity();
    if (m_landingScreenCircleView)
        m_landingScreenCircleView->backgroundImageView()->setAlpha(opacity);
    if (auto collection = weatherBubblesCollectionView()) {
        for (const auto& cell : collection->visibleCells()) {
            if (auto bubble = std::dynamic_pointer_cast<NBWeatherBubbleCell>(cell))
                bubble->backgroundImageView()->setAlpha(opacity);
        }
    }
}

void NBNowViewController::layoutTemperatureViews()
{
    auto root = view();
    const plat::Rect bounds = root->bounds();
    const auto place = [&](const std::shared_ptr<NBNowTemperatureView>& temperature, const std::shared_ptr<plat::LayoutConstraint>& alignment) {
        if (!temperature)
            return;
        const double centre = bounds.midY() + (alignment ? alignment->constant() : 0);
        temperature->setFrame({ 0, centre - NBNowTemperatureView::Height / 2, bounds.width(), NBNowTemperatureView::Height });
        temperature->layoutIfNeeded();
    };
    place(m_highTemperatureView, m_highCenterAlignment);
    place(m_lowTemperatureView, m_lowCenterAlignment);
    keepTemperaturesLegible();
}

void NBNowViewController::keepTemperaturesLegible()
{
    const NBNowTemperatureView::GroundMeasure brightest = NBNowGround::measure(m_ground);
    for (const auto& temperature : { m_highTemperatureView, m_lowTemperatureView }) {
        if (temperature)
            temperature->keepLegibleOver(brightest);
    }
}

void NBNowViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    layoutTemperatureViews();
    // The shade reaches up to the window's top, behind the button bar, so it has no edge there.
    const plat::Rect bounds = view()->bounds();
    const double above = view()->window() ? std::max(0.0, view()->convertPointTo({ 0, 0 }, nullptr).y) : 0;
    m_shadeView->setFrame({ bounds.minX(), bounds.minY() - above, bounds.width(), bounds.height() + above });
    auto container = nowContainerView();
    if (container && m_landingScreenCircleView) {
        const plat::Size side = m_landingScreenCircleView->sizeThatFits({});
        const plat::Rect b = container->bounds();
        m_landingScreenCircleView->setFrame({ std::round(b.midX() - side.width / 2), std::round(b.midY() - side.height / 2), side.width, side.height });
        m_landingScreenCircleView->layoutIfNeeded();
        // The frosted piece is round, like the glass it stands for.
        auto background = m_landingScreenCircleView->backgroundImageView();
        background->layer()->setCornerRadius(background->bounds().width() / 2);
        background->layer()->setMasksToBounds(true);
    }
}

void NBNowViewController::loadData()
{
    m_animating = false;
    // Nothing can be asked without a place: no request is built for an empty key. A refresh still
    // waiting for the fetch just cancelled is answered by the next, or at once.
    if (!fetch()) {
        showPlaceholder();
        m_refreshAnswer.answerNothingNew(*this);
    }
}

bool NBNowViewController::fetch()
{
    if (m_serviceQueue)
        m_serviceQueue->cancelAllServices();
    m_serviceQueue = nullptr;
    auto location = m_userLocationsController ? m_userLocationsController->activeUserLocation() : nullptr;
    if (!location || !location->key())
        return false;
    const std::string key = *location->key();
    m_serviceQueue = NBServiceQueue::create();
    const std::shared_ptr<NBNetworkService> services[] = { NBDailyForecastService::serviceWithLocationKey(key, ForecastDays),
        NBCurrentConditionsService::serviceWithLocationKey(key, false), nb_precipioForecastServiceForUserLocation(*location),
        NBAlertService::serviceWithLocationKey(key) };
    for (const auto& service : services) {
        if (!service)
            continue;
        // The scene and the bar ask for some of the same URLs a moment apart: a failure of this
        // refresh answers the later ones too, instead of a second request.
        service->setReusesRecentFailure(true);
        m_serviceQueue->addService(service);
    }
    std::weak_ptr weakSelf = std::static_pointer_cast<NBNowViewController>(shared_from_this());
    std::weak_ptr weakQueue = m_serviceQueue;
    m_serviceQueue->setCompletionHandler([weakSelf, weakQueue](const std::vector<std::shared_ptr<NBNetworkService>>& services, const auto& error) {
        auto self = weakSelf.lock();
        // Only the present fetch speaks: a queue replaced meanwhile is forgotten.
        if (!self || !self->m_serviceQueue || self->m_serviceQueue != weakQueue.lock())
            return;
        self->showResultsOfServices(services);
        self->m_refreshAnswer.answer(*self, services, error);
    });
    m_serviceQueue->start();
    return true;
}

void NBNowViewController::refreshImmediately()
{
    m_refreshAnswer.expect();
    // Without a place there is nothing to fetch and nothing drawn in any unit.
    if (!fetch())
        m_refreshAnswer.answerNothingNew(*this);
}

std::optional<std::string> NBNowViewController::refreshKey() const
{
    auto location = m_userLocationsController ? m_userLocationsController->activeUserLocation() : nullptr;
    return location ? location->key() : std::nullopt;
}

void NBNowViewController::showPlaceholder()
{
    m_currentConditions = nullptr;
    m_forecastSummary = nullptr;
    m_leftWeatherBubbles.clear();
    m_rightWeatherBubbles.clear();
    if (!isViewLoaded())
        return;
    if (auto collection = weatherBubblesCollectionView())
        collection->reloadData();
    m_landingScreenCircleView->setCurrentConditions(nullptr);
    m_landingScreenCircleView->setPrecipioForecast(nullptr);
    m_landingScreenCircleView->setHasAlerts(false);
    for (const auto& temperature : { m_highTemperatureView, m_lowTemperatureView }) {
        temperature->temperatureLabel()->setText("--");
        temperature->thermaraLabel()->setText("");
        temperature->setNeedsLayout();
    }
    // The circle's skeleton, without the intro: there is nothing to count up.
    m_highCenterAlignment->setConstant(HighTopMargin - view()->bounds().height() / 2);
    m_lowCenterAlignment->setConstant(view()->bounds().height() / 2 - LowBottomMargin);
    if (auto container = nowContainerView()) {
        container->layer()->setMask(nullptr);
        container->setHidden(false);
    }
    view()->setNeedsLayout();
}

void NBNowViewController::showResultsOfServices(const NBServiceList& services)
{
    bool conditionsAnswered = false;
    for (const auto& service : services) {
        if (!service)
            continue;
        NBEntity value = service->result();
        if (!value)
            value = service->cachedResult();
        // Neither fresh nor stored: what this service feeds keeps what it shows.
        if (!value)
            continue;
        if (dynamic_cast<NBDailyForecastService*>(service.get())) {
            if (auto summary = value.as<NBForecastSummary>())
                m_forecastSummary = std::move(summary);
        } else if (dynamic_cast<NBCurrentConditionsService*>(service.get())) {
            auto records = value.as<std::vector<NBCurrentConditions>>();
            if (records && !records->empty()) {
                configureViewForCurrentConditions(std::make_shared<const NBCurrentConditions>(records->front()));
                conditionsAnswered = true;
            }
        } else if (dynamic_cast<NBPrecipioForecastService*>(service.get())) {
            if (auto forecast = value.as<NBPrecipioForecast>(); forecast && m_landingScreenCircleView)
                m_landingScreenCircleView->setPrecipioForecast(forecast);
        } else if (dynamic_cast<NBAlertService*>(service.get())) {
            if (auto alerts = value.as<std::vector<NBAlert>>(); alerts && m_landingScreenCircleView)
                m_landingScreenCircleView->setHasAlerts(!alerts->empty());
        }
    }
    if (!isViewLoaded())
        return;
    // What no answer renewed is drawn again from what is held, so that all of it reads in the
    // units of the moment.
    if (!conditionsAnswered && m_currentConditions)
        configureViewForCurrentConditions(m_currentConditions);
    m_landingScreenCircleView->setCurrentConditions(m_currentConditions);
    view()->setNeedsLayout();
    if (m_animating)
        showTodaysTemperatures();
    else
        animate();
}

void NBNowViewController::showTodaysTemperatures()
{
    const NBDailyForecast* today = m_forecastSummary && !m_forecastSummary->dailyForecasts().empty() ? &m_forecastSummary->dailyForecasts().front() : nullptr;
    if (!today || !m_highTemperatureView || !m_lowTemperatureView)
        return;
    // A count-up still running would end on the old value.
    for (const auto& weakTween : std::exchange(m_countUpTweens, {})) {
        if (auto tween = weakTween.lock())
            tween->remove();
    }
    m_highTemperatureView->configureForDailyForecast(*today, true);
    m_lowTemperatureView->configureForDailyForecast(*today, false);
    const auto set = [](const NBMeasurement& measurement, NBNowTemperatureView& temperature) {
        if (auto whole = NBFormatterFactory::wholeDegrees(measurement))
            temperature.setTemperature(*whole);
    };
    set(today->temperature().maximum(), *m_highTemperatureView);
    set(today->temperature().minimum(), *m_lowTemperatureView);
}

void NBNowViewController::configureViewForCurrentConditions(std::shared_ptr<const NBCurrentConditions> conditions)
{
    m_currentConditions = std::move(conditions);
    std::vector<NBWeatherBubble> bubbles;
    if (auto models = layoutModels(); models && models->weatherBubblesViewControllerLayoutModel())
        bubbles = models->weatherBubblesViewControllerLayoutModel()->weatherBubbles();
    if (auto map = std::find_if(bubbles.begin(), bubbles.end(), [](const NBWeatherBubble& b) { return b.type() == NBWeatherBubble::Map; }); map != bubbles.end())
        bubbles.erase(map);
    const std::size_t left = std::min(bubbles.size(), ColumnLength);
    const std::size_t right = std::min(bubbles.size() - left, left);
    m_leftWeatherBubbles.assign(bubbles.begin(), bubbles.begin() + std::ptrdiff_t(left));
    m_rightWeatherBubbles.assign(bubbles.begin() + std::ptrdiff_t(left), bubbles.begin() + std::ptrdiff_t(left + right));

    auto collection = weatherBubblesCollectionView();
    if (!collection)
        return;
    collection->collectionViewLayout()->invalidateLayout();
    auto cells = collection->visibleCells();
    // Cells on screen take the new record in place; when the columns' lengths changed they
    // cannot, and the whole collection is reloaded.
    const bool sameLengths = collection->numberOfItemsInSection(0) == m_leftWeatherBubbles.size()
        && collection->numberOfItemsInSection(1) == m_rightWeatherBubbles.size();
    if (cells.empty() || !sameLengths) {
        collection->reloadData();
        return;
    }
    for (const auto& cell : cells) {
        auto bubble = std::dynamic_pointer_cast<NBWeatherBubbleCell>(cell);
        auto path = collection->indexPathForCell(*cell);
        if (!bubble || !path || path->item >= column(path->section).size())
            continue;
        bubble->configureWithWeatherBubble(column(path->section)[path->item], m_currentConditions.get());
        bubble->setArrowType(NBWeatherBubbleCell::ArrowType::None);
    }
}

std::size_t NBNowViewController::numberOfItemsInSection(plat::CollectionView&, std::size_t section)
{
    return section < 2 ? column(section).size() : 0;
}

std::shared_ptr<plat::CollectionViewCell> NBNowViewController::cellForItemAtIndexPath(plat::CollectionView& collection, const plat::IndexPath& path)
{
    auto cell = collection.dequeueReusableCellWithReuseIdentifier(NBWeatherBubbleCell::ReuseIdentifier, path);
    auto bubble = std::dynamic_pointer_cast<NBWeatherBubbleCell>(cell);
    if (!bubble)
        return cell;
    if (path.section < 2 && path.item < column(path.section).size()) {
        updateBackgroundForCell(*bubble, path);
        bubble->setBubbleColor(plat::Color::white());
        bubble->configureWithWeatherBubble(column(path.section)[path.item], m_currentConditions.get());
    }
    // The tablet shows no pressure arrows, also for the pressure bubble.
    bubble->setArrowType(NBWeatherBubbleCell::ArrowType::None);
    // The captions stand on the shaded picture itself, the values on its blurred piece: both white
    // over pale sky and snow.
    for (const auto& label : { bubble->titleLabel(), bubble->innerLabel() }) {
        if (label)
            NBNowTemperatureView::keepLegibleOverBackground(*label);
    }
    bubble->setDeleteEnabled(m_indexPathBeingEdited && *m_indexPathBeingEdited == path);
    return bubble;
}

NBNowViewController::ColumnPlacement NBNowViewController::columnPlacement(double height) const
{
    // The intro leaves the temperatures' texts at the top and the bottom of the screen, over the
    // left column. The column is centred on the screen, beside the circle, where it clears them;
    // on a screen too short for that (the tablet lying, whose screens stand between the button bar
    // and the ad-and-branding band) it keeps to the room between them, closing up its spacing as
    // far as that takes.
    const double cell = NBWeatherBubbleCell::CellSize.height;
    const double count = double(ColumnLength);
    const auto reach = [](const std::shared_ptr<NBNowTemperatureView>& temperature) { return temperature ? temperature->textReach() : 0.0; };
    const double roomTop = std::ceil(HighTopMargin + reach(m_highTemperatureView));
    const double roomBottom = std::floor(height - LowBottomMargin - reach(m_lowTemperatureView));
    const double room = roomBottom - roomTop;
    const double spacing = std::clamp(std::floor((room - count * cell) / (count - 1)), 0.0, BubbleSpacing);
    const double columnHeight = count * cell + (count - 1) * spacing;
    double top = std::floor((height - columnHeight) / 2);
    if (columnHeight <= room)
        top = std::clamp(top, roomTop, roomBottom - columnHeight);
    return { std::max(0.0, top), spacing };
}

std::optional<plat::EdgeInsets> NBNowViewController::insetForSectionAtIndex(plat::CollectionView& collection, plat::CollectionViewLayout&, std::size_t section)
{
    // Each section is one column of at most four: the left one at the left margin, the right one
    // at the right margin. No inset below: the column's own height leaves it, so rounding never
    // pushes its last bubble into a column of its own.
    const plat::Size cell = NBWeatherBubbleCell::CellSize;
    const plat::Rect b = collection.bounds();
    const double left = section == 0 ? ColumnMargin : std::max(0.0, b.width() - 2 * ColumnMargin - 2 * cell.width);
    return plat::EdgeInsets { columnPlacement(b.height()).top, left, 0, 0 };
}

std::optional<double> NBNowViewController::minimumInteritemSpacingForSectionAtIndex(plat::CollectionView& collection, plat::CollectionViewLayout&, std::size_t)
{
    return columnPlacement(collection.bounds().height()).spacing;
}

void NBNowViewController::updateBackgroundForCell(plat::CollectionViewCell& cell, const plat::IndexPath& path, plat::Point offset)
{
    auto bubble = dynamic_cast<NBWeatherBubbleCell*>(&cell);
    auto collection = weatherBubblesCollectionView();
    if (!bubble || !collection)
        return;
    auto attributes = collection->layoutAttributesForItemAtIndexPath(path);
    if (!attributes)
        return;
    plat::Rect rect = collection->convertRectTo(attributes->frame(), nullptr);
    rect.origin = rect.origin - offset;
    rect.size = bubble->backgroundImageView()->bounds().size;
    bubble->backgroundImageView()->setImage(backgroundImageForRect(rect));
    bubble->backgroundImageView()->setAlpha(NBUserPreferences::sharedUserPreferences()->backgroundImageOpacity());
}

double NBNowViewController::blurredScreenshotRotation(int interfaceOrientation)
{
    switch (interfaceOrientation) {
    case 1: return 0;
    case 2: return 180;
    case 4: return -90;
    case 3: return 90;
    default: return 0;
    }
}

void NBNowViewController::updateBlurredScreenshot()
{
    // The picture is of what lies behind the screen, and only of that: not of the screen's own
    // circle, bubbles and temperatures (the temperatures' dark pools would stain the pieces), and
    // not of what stands in front of it (a snapshot of the first launch's tour fading out over
    // the root). Out of a window nothing lies behind it yet: the pieces wait for it to appear.
    m_blurredScreenshot = nullptr;
    m_ground = nullptr;
    if (!isViewLoaded() || !view()->window())
        return;
    auto shot = nb_screenshotOfWhatLiesBehindView(*view());
    if (!shot)
        return;
    // The screen's own shade lies over the picture behind: the pieces are of the two together.
    if (m_shadeView) {
        auto context = plat::GraphicsContext::create(shot->size(), shot->scale());
        context->drawImage(*shot, plat::Point { 0, 0 });
        const plat::Point at = m_shadeView->convertPointTo({ 0, 0 }, nullptr);
        context->translate(at.x, at.y);
        plat::LayerRenderer::renderInContext(*m_shadeView->layer(), *context);
        shot = context->takeImage();
    }
    // The ground under the temperatures, measured once for every frame until the next picture.
    m_ground = NBNowGround::fromPicture(*shot);
    keepTemperaturesLegible();
    auto blurred = plat::blurredImage(*shot, { .radius = BlurRadius, .tintColor = std::nullopt, .saturationDeltaFactor = 1.0 });
    // The turn brings a picture taken in the device's own upright frame into the interface's.
    // Our screen pictures are taken in the interface's coordinates already (their shape follows
    // the orientation); turning those would put every piece in the wrong place, so only a
    // picture whose shape disagrees with the orientation is turned.
    const int orientation = interfaceOrientation();
    const double degrees = blurredScreenshotRotation(orientation);
    const bool pictureIsPortrait = blurred && blurred->size().height > blurred->size().width;
    const bool interfaceIsPortrait = orientation == 1 || orientation == 2;
    if (blurred && degrees != 0 && pictureIsPortrait != interfaceIsPortrait)
        blurred = NBImageUtilities::rotateImage(*blurred, degrees);
    m_blurredScreenshot = std::move(blurred);
}

std::shared_ptr<const plat::Image> NBNowViewController::backgroundImageForRect(const plat::Rect& rect)
{
    if (!m_blurredScreenshot)
        updateBlurredScreenshot();
    return m_blurredScreenshot ? nb_imageWithImage(*m_blurredScreenshot, rect, 0) : nullptr;
}

void NBNowViewController::animate()
{
    if (m_animating || !isViewLoaded())
        return;
    auto root = view();
    auto container = nowContainerView();
    auto collection = weatherBubblesCollectionView();
    if (!container || !collection)
        return;
    // A new intro replaces one still playing (new data arrived meanwhile): the old tweens would
    // fight over the same views, and the old move's end would fade the bubbles in too early.
    for (const auto& weakTween : std::exchange(m_introTweens, {})) {
        if (auto tween = weakTween.lock())
            tween->remove();
    }
    root->layoutIfNeeded();
    m_landingScreenCircleView->layoutIfNeeded();
    m_highCenterAlignment->setConstant(0);
    m_lowCenterAlignment->setConstant(0);
    layoutTemperatureViews();
    // Cut where the circle's background view itself stands (the inner circle, inside the ring),
    // so the piece lines up with what lies behind it, as the pieces cut during a swipe do; from a
    // picture taken now, as what lies behind may have changed since the last (the first data).
    updateBlurredScreenshot();
    auto circleBackground = m_landingScreenCircleView->backgroundImageView();
    circleBackground->setImage(backgroundImageForRect(nb_absoluteBounds(*circleBackground)));

    container->setHidden(false);
    m_animating = true;
    m_revealMask = plat::ShapeLayer::create();
    m_revealMask->setFrame(container->bounds());
    m_revealMask->setPath(plat::BezierPath());
    container->layer()->setMask(m_revealMask);

    std::weak_ptr weakSelf = std::static_pointer_cast<NBNowViewController>(shared_from_this());
    std::weak_ptr<plat::View> weakContainer = container;
    std::weak_ptr<plat::ShapeLayer> weakMask = m_revealMask;
    const double height = root->bounds().height();
    m_introTweens.push_back(plat::Tween::start({ .from = 0,
        .to = container->bounds().height() / 2,
        .duration = RevealDuration,
        .easing = plat::TweenEasing::Linear,
        .onStep = [weakContainer, weakMask](double value) {
            auto box = weakContainer.lock();
            auto mask = weakMask.lock();
            if (!box || !mask)
                return;
            // Two bands growing away from the horizontal centre line.
            const plat::Rect b = box->bounds();
            plat::BezierPath path = plat::BezierPath::rect({ 0, b.midY() - value, b.width(), value });
            path.append(plat::BezierPath::rect({ 0, b.midY(), b.width(), value }));
            mask->setPath(path);
        },
        .onEnd = [weakContainer, weakMask](bool finished) {
            // Fully revealed, the mask hides nothing; off the layer it no longer costs an
            // offscreen pass on every frame (a swipe redraws the whole screen).
            auto box = weakContainer.lock();
            if (finished && box && box->layer()->mask() == weakMask.lock())
                box->layer()->setMask(nullptr);
        } }));

    const NBDailyForecast* today = m_forecastSummary && !m_forecastSummary->dailyForecasts().empty() ? &m_forecastSummary->dailyForecasts().front() : nullptr;
    if (today) {
        m_highTemperatureView->configureForDailyForecast(*today, true);
        m_lowTemperatureView->configureForDailyForecast(*today, false);
        // Counted up to the value in the user's units: one held from before a change of units
        // (a refresh that brought nothing new) came in the old ones. The count runs to the value's
        // whole degrees and each step is rounded as they are, so it ends on the number the
        // centre and the graphs show for it.
        const auto countUp = [this](std::optional<double> target, std::weak_ptr<NBNowTemperatureView> weakView) {
            auto whole = NBFormatterFactory::wholeDegrees(target);
            if (!whole)
                return;
            m_countUpTweens.push_back(m_introTweens.emplace_back(plat::Tween::start({ .from = 0,
                .to = static_cast<double>(*whole),
                .duration = CountUpDuration,
                .easing = plat::TweenEasing::QuadraticEaseInOut,
                .onStep = [weakView](double value) {
                    auto temperature = weakView.lock();
                    if (auto shown = NBFormatterFactory::wholeDegrees(value); temperature && shown)
                        temperature->setTemperature(*shown);
                } })));
        };
        m_countUpTweens.clear();
        countUp(today->temperature().maximum().nb_measurementForCurrentUnitPreference().value(), m_highTemperatureView);
        countUp(today->temperature().minimum().nb_measurementForCurrentUnitPreference().value(), m_lowTemperatureView);
    }

    const auto move = [this, weakSelf](const std::shared_ptr<plat::LayoutConstraint>& alignment, double to, std::function<void(bool)> onEnd) {
        std::weak_ptr<plat::LayoutConstraint> weakAlignment = alignment;
        m_introTweens.push_back(plat::Tween::start({ .from = alignment->constant(),
            .to = to,
            .duration = MoveDuration,
            .easing = plat::TweenEasing::Linear,
            .onStep = [weakSelf, weakAlignment](double value) {
                auto self = weakSelf.lock();
                auto constraint = weakAlignment.lock();
                if (!self || !constraint)
                    return;
                constraint->setConstant(value);
                self->layoutTemperatureViews();
            },
            .onEnd = std::move(onEnd) }));
    };
    move(m_highCenterAlignment, HighTopMargin - height / 2, {});
    collection->setAlpha(0);
    move(m_lowCenterAlignment, height / 2 - LowBottomMargin, [weakSelf](bool finished) {
        // Only an arrival fades the bubbles in: a move removed early (a rotation) leaves them out.
        if (auto self = weakSelf.lock(); self && finished)
            self->fadeInBubbles();
    });
}

void NBNowViewController::fadeInBubbles()
{
    if (auto collection = weatherBubblesCollectionView())
        plat::View::animate(BubblesFadeDuration, [collection] { collection->setAlpha(1); });
}

void NBNowViewController::willRotateToInterfaceOrientation(int orientation, plat::TimeInterval duration)
{
    ViewController::willRotateToInterfaceOrientation(orientation, duration);
    plat::Tween::removeAll();
    if (auto container = nowContainerView())
        container->setHidden(true);
}

void NBNowViewController::didRotateFromInterfaceOrientation(int orientation)
{
    ViewController::didRotateFromInterfaceOrientation(orientation);
    m_animating = false;
    // The intro takes the picture in the new orientation and cuts the circle's piece; the bubbles'
    // pieces are cut from the same picture, and the temperatures measure their ground on it.
    m_blurredScreenshot = nullptr;
    m_ground = nullptr;
    animate();
    renewBackgrounds();
}

void NBNowViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Before its first data the screen shows no pieces; the intro takes its own picture.
    auto container = nowContainerView();
    if (!container || container->isHidden())
        return;
    if (auto window = view()->window())
        window->layoutIfNeeded();
    updateBlurredScreenshot();
    renewBackgrounds();
}

void NBNowViewController::transitioningToContentOffset(plat::Point offset)
{
    renewBackgrounds(offset);
}

void NBNowViewController::renewBackgrounds(plat::Point offset)
{
    if (!isViewLoaded())
        return;
    auto background = m_landingScreenCircleView->backgroundImageView();
    plat::Rect rect = nb_absoluteBounds(*background);
    rect.origin = rect.origin - offset;
    background->setImage(backgroundImageForRect(rect));
    if (auto collection = weatherBubblesCollectionView()) {
        for (const auto& cell : collection->visibleCells()) {
            if (auto path = collection->indexPathForCell(*cell))
                updateBackgroundForCell(*cell, *path, offset);
        }
    }
}

void NBNowViewController::swapCircleAndBubbles()
{
    auto container = nowContainerView();
    auto collection = weatherBubblesCollectionView();
    if (container && collection && m_landingScreenCircleView)
        nb_swapPositionOfSubview(*container, *m_landingScreenCircleView, *collection);
}

void NBNowViewController::willBeginDraggingItemAtIndexPath(plat::CollectionView&, plat::CollectionViewLayout&, const plat::IndexPath&)
{
    // The dragged bubble passes over the circle.
    swapCircleAndBubbles();
}

void NBNowViewController::didEndDraggingItemAtIndexPath(plat::CollectionView&, plat::CollectionViewLayout&, const plat::IndexPath&)
{
    swapCircleAndBubbles();
    if (m_moved)
        turnOffEditMode();
    m_moved = false;
}

void NBNowViewController::willMoveItemAtIndexPath(plat::CollectionView& collection, const plat::IndexPath& from, const plat::IndexPath& to)
{
    if (from.section > 1 || to.section > 1 || from.item >= column(from.section).size())
        return;
    auto& source = column(from.section);
    auto& target = column(to.section);
    const NBWeatherBubble bubble = source[from.item];
    source.erase(source.begin() + std::ptrdiff_t(from.item));
    target.insert(target.begin() + std::ptrdiff_t(std::min(to.item, target.size())), bubble);
    // Each cell keeps the piece of the picture of the place it moves to.
    auto fromCell = std::dynamic_pointer_cast<NBWeatherBubbleCell>(collection.cellForItemAtIndexPath(from));
    auto toCell = std::dynamic_pointer_cast<NBWeatherBubbleCell>(collection.cellForItemAtIndexPath(to));
    if (fromCell && toCell) {
        auto image = fromCell->backgroundImageView()->image();
        fromCell->backgroundImageView()->setImage(toCell->backgroundImageView()->image());
        toCell->backgroundImageView()->setImage(image);
    }
    m_moved = true;
}

void NBNowViewController::didMoveItemAtIndexPath(plat::CollectionView& collection, const plat::IndexPath& from, const plat::IndexPath& to)
{
    if (from.section == to.section || from.section > 1 || to.section > 1)
        return;
    // A move between columns is a swap: the bubble the insertion pushed down goes back to where
    // the dragged one came from, so both columns keep their lengths.
    auto& target = column(to.section);
    auto& source = column(from.section);
    const std::size_t pushed = to.item + 1;
    if (pushed >= target.size())
        return;
    const NBWeatherBubble bubble = target[pushed];
    target.erase(target.begin() + std::ptrdiff_t(pushed));
    source.insert(source.begin() + std::ptrdiff_t(std::min(from.item, source.size())), bubble);
    collection.moveItemAtIndexPath({ pushed, to.section }, { std::min(from.item, source.size() - 1), from.section });
}

void NBNowViewController::turnOffEditMode()
{
    m_indexPathBeingEdited.reset();
    if (auto layout = bubblesLayout())
        layout->longPressGestureRecognizer()->setMinimumPressDuration(EditingPressDuration);
}
