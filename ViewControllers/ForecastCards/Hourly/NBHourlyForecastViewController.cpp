#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"

#include "AppShell/Strips/NBCollectionViewIndexPathExtensions.h"
#include "Locations/NBUserLocation.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Model/NBConditions.h"
#include "NBKit/Services/NBCurrentConditionsService.h"
#include "NBKit/Services/NBHourlyForecastService.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBDateUtilities.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBLocalizationUtilities.h"
#include "UIToolkit/NBSeparatorView.h"
#include "UIToolkit/NBTintedLabel.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastAnalytics.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastCell.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastDayLabelView.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastExtremes.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHoursLoader.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastValueText.h"
#include "ViewControllers/ForecastCards/NBCardNibParts.h"
#include "ViewControllers/ForecastCards/NBLayoutModelsDataSource.h"
#include "ViewControllers/ForecastCards/SelectionIndicator/NBCollectionSelectionIndicatorView.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/TextUtilities.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/NibRegistry.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/Slider.h"

#include <algorithm>
#include <cstdio>

using Geometry = NBHourlyForecastGraphGeometry;
using plat::IndexPath;

namespace {

// Where the nib puts things (points, in a 320-point-wide card).
constexpr double StripTop = 40;
constexpr double DayLabelRoom = 20;
constexpr double StripHeight = DayLabelRoom + Geometry::StripItemHeight;
constexpr double LowerTop = 197;
constexpr double LowerHeight = 215;
constexpr double GraphTop = 4;
// Room above a full bar for its value text.
constexpr double GraphValueRoom = 14;
constexpr double GraphHeight = GraphValueRoom + Geometry::BarAreaHeight + 23;

using plat::resources::localizedString;
std::string upper(std::string_view text) { return plat::uppercase(text, plat::Locale::current()); }

std::shared_ptr<plat::Layer> sublayerNamed(const plat::View& view, const std::string& name)
{
    for (const auto& layer : view.layer()->sublayers()) {
        if (layer->name() == name)
            return layer;
    }
    return nullptr;
}

std::shared_ptr<plat::Button> makeModeButton(const plat::Rect& frame, const char* imageName)
{
    auto button = plat::Button::create();
    button->setFrame(frame);
    auto circle = plat::Layer::create();
    circle->setName("colorLayer");
    circle->setAnchorPoint({ 0, 0 });
    circle->setBounds({ 0, 0, NBHourlyForecastViewController::ModeButtonCircleSize, NBHourlyForecastViewController::ModeButtonCircleSize });
    circle->setCornerRadius(NBHourlyForecastViewController::ModeButtonCircleSize / 2);
    circle->setPosition({ (frame.size.width - NBHourlyForecastViewController::ModeButtonCircleSize) / 2,
        (frame.size.height - NBHourlyForecastViewController::ModeButtonCircleSize) / 2 });
    button->layer()->addSublayer(circle);
    auto icon = plat::Layer::create();
    icon->setName("iconLayer");
    icon->setAnchorPoint({ 0, 0 });
    if (auto image = plat::Image::named(imageName)) {
        auto size = image->size();
        icon->setContents(image);
        icon->setBounds({ 0, 0, size.width, size.height });
        icon->setPosition({ (frame.size.width - size.width) / 2, (frame.size.height - size.height) / 2 });
    }
    button->layer()->addSublayer(icon);
    return button;
}

}

void NBHourlyForecastViewController::registerNib()
{
    plat::NibRegistry::registerNib(ClassName, [](plat::Nib& nib) {
        auto owner = nib.owner<NBHourlyForecastViewController>();
        auto view = plat::View::create({ 0, 0, NibWidth, NibHeight });

        auto title = NBTintedLabel::createFromNib({ 15, 8, 200, 30 });
        view->addSubview(title);
        title->awakeFromNib();
        auto graphButton = makeModeButton({ NibWidth - 94, 4, 40, 36 }, "graph_view");
        auto detailsButton = makeModeButton({ NibWidth - 50, 4, 40, 36 }, "details_view");
        for (const auto& button : { graphButton, detailsButton }) {
            button->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin);
            view->addSubview(button);
        }

        // The strip's indicator: a tinted circle behind the icon of the middle hour.
        auto indicator = NBCollectionSelectionHourlyIndicatorView::create();
        indicator->setFrame({ (NibWidth - Geometry::StripItemWidth) / 2, StripTop + DayLabelRoom, Geometry::StripItemWidth, Geometry::StripItemHeight });
        indicator->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin | plat::AutoresizingFlexibleRightMargin);
        indicator->applyLayoutAttributes(*plat::CollectionViewLayoutAttributes::createForDecorationViewOfKind(NBSelectionIndicatorFlowLayout::decorationViewKind, {}));
        view->addSubview(indicator);

        auto stripLayout = NBHourlyForecastCollectionViewLayout::create();
        stripLayout->setItemSize({ Geometry::StripItemWidth, Geometry::StripItemHeight });
        stripLayout->setMinimumLineSpacing(0);
        stripLayout->setSectionInset({ .top = DayLabelRoom });
        auto strip = plat::CollectionView::create({ 0, StripTop, NibWidth, StripHeight }, stripLayout);
        strip->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
        strip->setShowsHorizontalScrollIndicator(false);
        view->addSubview(strip);

        auto weatherText = plat::Label::create({ 15, StripTop + StripHeight, NibWidth - 30, 22 });
        auto actuals = plat::Label::create({ 15, StripTop + StripHeight + 22, NibWidth - 30, 16 });
        for (const auto& label : { weatherText, actuals }) {
            label->setTextAlignment(plat::TextAlignment::Center);
            label->setTextColor(plat::Color::white());
            label->setBackgroundColor(plat::Color::clear());
            label->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
            view->addSubview(label);
        }

        auto graphPart = plat::View::create({ 0, LowerTop, NibWidth, LowerHeight });
        graphPart->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
        auto graphLayout = NBHourlyForecastGraphCollectionViewLayout::create();
        graphLayout->setMinimumLineSpacing(Geometry::barSpacing(false));
        graphLayout->setSectionInset({ .top = GraphValueRoom });
        auto graph = plat::CollectionView::create({ 10, GraphTop, NibWidth - 20, GraphHeight }, graphLayout);
        graph->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
        graph->setShowsHorizontalScrollIndicator(false);
        // The graph moves with the slider only.
        graph->setScrollEnabled(false);
        graphPart->addSubview(graph);
        // The track runs along the tops of the bars, so the thumb marks the bar it stands on and
        // leaves the day labels below the bars in view.
        auto slider = plat::Slider::create({ 10, GraphTop + GraphValueRoom - 17, NibWidth - 20, 34 });
        slider->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
        graphPart->addSubview(slider);
        auto selector = plat::SegmentedControl::create({ 15, GraphTop + GraphHeight + 8, NibWidth - 30, 28 });
        selector->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
        graphPart->addSubview(selector);
        view->addSubview(graphPart);

        auto container = plat::View::create({ 0, LowerTop, NibWidth, LowerHeight });
        container->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
        view->addSubview(container);

        auto separator = nb_addStripSeparator(*view, { 15, NibHeight - 1, NibWidth - 30, 1 });

        nib.addTopLevelObject(view);
        if (!owner)
            return;
        owner->m_titleLabel = title;
        owner->m_graphViewButton = graphButton;
        owner->m_detailsViewButton = detailsButton;
        owner->m_collectionView = strip;
        owner->m_weatherTextLabel = weatherText;
        owner->m_actualsLabel = actuals;
        owner->m_hourlyForecastGraphView = graphPart;
        owner->m_graphCollectionView = graph;
        owner->m_graphSlider = slider;
        owner->m_extremesSegmentedControl = selector;
        owner->m_hourlyForecastContainerView = container;
        owner->m_stripSeparatorView = separator;
        owner->setView(view);
    });
}

NBHourlyForecastViewController::NBHourlyForecastViewController(CreationKey key)
    : NBStripViewCellViewController(key)
    , m_loader(NBHourlyForecastHoursLoader::create())
{
    static const bool registered = (registerNib(), true);
    (void)registered;
}

NBHourlyForecastViewController::~NBHourlyForecastViewController() = default;

std::shared_ptr<NBHourlyForecastViewController> NBHourlyForecastViewController::self()
{
    return std::static_pointer_cast<NBHourlyForecastViewController>(shared_from_this());
}

void NBHourlyForecastViewController::setMergeQueue(std::shared_ptr<plat::DispatchQueue> queue) { m_loader = NBHourlyForecastHoursLoader::create(std::move(queue)); }

std::shared_ptr<NBLayoutModelsDataSource> NBHourlyForecastViewController::layoutModels() const
{
    return m_layoutModels ? m_layoutModels : NBLayoutModelsDataSource::sharedDataSource();
}

std::shared_ptr<NBUserPreferences> NBHourlyForecastViewController::preferences() const
{
    return m_preferences ? m_preferences : NBUserPreferences::sharedUserPreferences();
}

std::shared_ptr<NBHourlyForecastCollectionViewLayout> NBHourlyForecastViewController::stripLayout() const
{
    auto view = collectionView();
    return view ? std::dynamic_pointer_cast<NBHourlyForecastCollectionViewLayout>(view->collectionViewLayout()) : nullptr;
}

std::shared_ptr<NBHourlyForecastGraphCollectionViewLayout> NBHourlyForecastViewController::graphLayout() const
{
    auto view = graphCollectionView();
    return view ? std::dynamic_pointer_cast<NBHourlyForecastGraphCollectionViewLayout>(view->collectionViewLayout()) : nullptr;
}

bool NBHourlyForecastViewController::isStrip(const plat::ScrollView& view) const { return &view == m_collectionView.lock().get(); }
bool NBHourlyForecastViewController::isGraph(const plat::ScrollView& view) const { return &view == m_graphCollectionView.lock().get(); }

std::uint32_t NBHourlyForecastViewController::selectedExtremesType() const
{
    auto selector = extremesSegmentedControl();
    auto selected = selector ? selector->selectedSegmentIndex() : std::nullopt;
    return static_cast<std::uint32_t>(selected.value_or(0));
}

void NBHourlyForecastViewController::viewDidLoad()
{
    NBStripViewCellViewController::viewDidLoad();
    auto me = self();
    std::weak_ptr<NBHourlyForecastViewController> weakSelf = me;
    view()->setBackgroundColor(plat::Color::clear());

    // Details mode: laid over the graph part, hidden until chosen.
    m_detailedView = NBHourlyForecastDetailedView::create();
    if (auto container = hourlyForecastContainerView()) {
        m_detailedView->setFrame(container->bounds());
        m_detailedView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
        container->addSubview(m_detailedView);
    }
    m_detailedView->setAlpha(0);
    if (auto container = hourlyForecastContainerView())
        container->setUserInteractionEnabled(false);
    m_detailedView->setDelegate(std::weak_ptr<NBHourlyForecastDetailViewDelegate>(me));

    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [weakSelf](const plat::Notification&) {
            if (auto strong = weakSelf.lock())
                strong->contentSizeCategoryDidChange();
        });

    if (auto title = titleLabel()) {
        title->setUseShadow(false);
        title->setText(localizedString("HourlyForecast_Abbr20"));
    }
    for (const auto& collection : { collectionView(), graphCollectionView() }) {
        if (!collection)
            continue;
        collection->setScrollsToTop(false);
        collection->setBackgroundColor(plat::Color::clear());
        collection->registerClassForSupplementaryViewOfKind([] { return NBHourlyForecastDayLabelView::create(); },
            NBHourlyForecastCollectionViewLayout::DayLabelKind, DayLabelReuseIdentifier);
        collection->setDataSource(std::weak_ptr<plat::CollectionViewDataSource>(me));
        collection->setDelegate(std::weak_ptr<plat::CollectionViewDelegate>(me));
    }
    if (auto strip = collectionView())
        strip->registerClass([] { return NBHourlyForecastCell::create(); }, HourCellReuseIdentifier);
    if (auto graph = graphCollectionView())
        graph->registerClass([] { return NBBarGraphCollectionViewCell::create(); }, BarCellReuseIdentifier);

    if (auto slider = graphSlider()) {
        slider->setMinimumTrackTintColor(plat::Color::white());
        slider->setMaximumTrackTintColor(plat::Color::white());
        slider->addTarget(weakSelf, [](NBHourlyForecastViewController& card) { card.startedSliding(); }, plat::ControlEventTouchDown);
        slider->addTarget(weakSelf, [](NBHourlyForecastViewController& card) { card.sliderValueChanged(); }, plat::ControlEventValueChanged);
        slider->addTarget(weakSelf, [](NBHourlyForecastViewController& card) { card.finishedSliding(); },
            plat::ControlEventTouchUpInside | plat::ControlEventTouchUpOutside | plat::ControlEventTouchCancel);
        // Until the graph has enough hours.
        slider->setEnabled(false);
        if (!m_graphSliderEnabled) {
            slider->setUserInteractionEnabled(false);
            slider->setThumbImage(plat::Image::named("HourlyGraph_NonInteractiveDot"));
        }
    }
    if (auto selector = extremesSegmentedControl()) {
        selector->setTitleTextAttributes(plat::TextAttributes { .font = NBFont::mediumAppFontOfSize(10) }, plat::SegmentedControl::TitleState::Normal);
        selector->setTitleTextAttributes(plat::TextAttributes { .font = NBFont::mediumAppFontOfSize(10), .foregroundColor = plat::Color::white() },
            plat::SegmentedControl::TitleState::Selected);
        selector->removeAllSegments();
        for (const char* key : { "Temperature", "Thermara®", "Precipitation_UC" })
            selector->insertSegmentWithTitle(upper(localizedString(key)), selector->numberOfSegments());
        selector->setSelectedSegmentIndex(preferences()->hourlyForecastExtremesType());
        selector->addTarget(weakSelf, [](NBHourlyForecastViewController& card) { card.extremesSegmentedControlValueChanged(); }, plat::ControlEventValueChanged);
    }
    if (auto actuals = actualsLabel()) {
        actuals->setText("- " + localizedString("Actuals") + " -");
        actuals->setHidden(true);
    }
    if (auto button = graphViewButton()) {
        if (auto circle = sublayerNamed(*button, "colorLayer"))
            circle->setBackgroundColor(NBColor::appTintColor());
        button->addTarget(weakSelf, [](NBHourlyForecastViewController& card) { card.toggleDisplayMode(Mode::Graph); }, plat::ControlEventTouchUpInside);
    }
    if (auto button = detailsViewButton()) {
        if (auto circle = sublayerNamed(*button, "colorLayer"))
            circle->setBackgroundColor(plat::Color::fromWhite(1, 0.1));
        button->addTarget(weakSelf, [](NBHourlyForecastViewController& card) { card.toggleDisplayMode(Mode::Details); }, plat::ControlEventTouchUpInside);
    }
    updateGraphLayoutMetrics();
    updateFonts();
}

NBServiceList NBHourlyForecastViewController::dataRetrievalServices()
{
    auto location = userLocation();
    if (!location || !location->key())
        return {};
    return { NBHourlyForecastService::serviceWithLocationKey(*location->key(), m_duration),
        NBCurrentConditionsService::serviceWithLocationKey(*location->key(), true) };
}

void NBHourlyForecastViewController::dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>&)
{
    // A pass without services (no location key yet) has nothing to say about the hours.
    if (services.empty())
        return;
    // Each service is judged by its own outcome, so one that failed keeps the hours it gave
    // before rather than emptying the card.
    auto inputs = NBHourlyForecastHoursLoader::inputsFromServices(services, m_loader->installedInputs());
    std::weak_ptr<NBHourlyForecastViewController> weakSelf = self();
    m_loader->merge(std::move(inputs), [weakSelf](const NBHourlyForecastHours& hours) {
        if (auto card = weakSelf.lock())
            card->install(hours);
    });
}

void NBHourlyForecastViewController::install(const NBHourlyForecastHours& hours)
{
    m_hours = hours;
    m_hours.extremes()->setExtremesType(selectedExtremesType());
    m_dayLabelTexts.clear();
    for (std::size_t section = 0; section < m_hours.conditionsByDay().size(); ++section)
        m_dayLabelTexts.emplace_back(upper(stringForDayAtIndex(section, 10)), upper(stringForDayAtIndex(section, 3)));
    if (!isViewLoaded())
        return;
    m_detailedView->setHourlyForecasts(m_hours.conditions());
    if (auto slider = graphSlider()) {
        slider->setMinimumValue(0);
        slider->setMaximumValue(1);
        if (m_graphSliderEnabled)
            slider->setEnabled(!insufficentDataForGraph());
    }
    updateGraphLayoutMetrics();
    if (auto graph = graphCollectionView()) {
        graph->reloadData();
        graph->layoutIfNeeded();
    }
    if (auto strip = collectionView()) {
        strip->collectionViewLayout()->invalidateLayout();
        strip->reloadData();
        strip->layoutIfNeeded();
    }
    if (!m_hours.isEmpty()) {
        selectPersistedIndexPath();
        selectCenteredCell();
    }
}

void NBHourlyForecastViewController::stripViewCellWillBePlacedInStrip()
{
    NBStripViewCellViewController::stripViewCellWillBePlacedInStrip();
    if (!isViewLoaded())
        return;
    if (auto model = layoutModels()->hourlyForecastViewControllerLayoutModel())
        applyLayoutModel(*model);
}

void NBHourlyForecastViewController::stripViewCellPersistLayout()
{
    NBStripViewCellViewController::stripViewCellPersistLayout();
    if (!isViewLoaded())
        return;
    std::optional<std::int64_t> index;
    if (m_onDetailsView) {
        index = m_detailedView->currentlySelectedHour();
    } else if (auto strip = collectionView()) {
        auto selected = strip->indexPathsForSelectedItems();
        if (!selected.empty()) {
            if (auto flat = m_hours.flatIndexForIndexPath(selected.back()))
                index = static_cast<std::int64_t>(*flat);
        }
    }
    NBHourlyForecastViewControllerLayoutModel model(m_onDetailsView, index, selectedExtremesType());
    m_currentLayoutModel = model;
    layoutModels()->persistHourlyForecastViewControllerLayoutModel(std::make_shared<const NBHourlyForecastViewControllerLayoutModel>(model));
}

std::shared_ptr<plat::View> NBHourlyForecastViewController::reorderHandle() const { return titleLabel(); }

std::string NBHourlyForecastViewController::stringForDayAtIndex(std::size_t section, std::size_t maximumStringLength) const
{
    auto hour = m_hours.conditionsForIndexPath({ .item = 0, .section = section });
    if (!hour || !hour->dateTime())
        return "";
    return NBDateUtilities::dayOfWeekStringFromDate(*hour->dateTime(), hour->timeZone(), maximumStringLength);
}

std::optional<IndexPath> NBHourlyForecastViewController::indexPathOfConditionsForCurrentTime() const
{
    return m_hours.indexPathOfConditionsForCurrentTime(plat::Date::now());
}

int NBHourlyForecastViewController::currentlySelectedHourForGoogleAnalytics() const
{
    auto strip = collectionView();
    std::optional<std::size_t> selected;
    if (strip) {
        auto paths = strip->indexPathsForSelectedItems();
        if (!paths.empty())
            selected = m_hours.flatIndexForIndexPath(paths.front());
    }
    auto now = indexPathOfConditionsForCurrentTime();
    auto nowIndex = now ? m_hours.flatIndexForIndexPath(*now) : std::nullopt;
    return static_cast<int>(selected.value_or(0)) - static_cast<int>(nowIndex.value_or(0)) - 1;
}

std::string NBHourlyForecastViewController::analyticsScreenName() const
{
    return std::string(m_onDetailsView ? DetailsScreenName : SummaryScreenName) + " " + std::to_string(currentlySelectedHourForGoogleAnalytics());
}

const std::string& NBHourlyForecastViewController::dayLabelText(std::size_t section, bool graph) const
{
    static const std::string none;
    if (section >= m_dayLabelTexts.size())
        return none;
    return graph ? m_dayLabelTexts[section].second : m_dayLabelTexts[section].first;
}

plat::Size NBHourlyForecastViewController::dayLabelSize(const std::string& text)
{
    auto found = m_dayLabelSizes.find(text);
    if (found == m_dayLabelSizes.end())
        found = m_dayLabelSizes.emplace(text, NBHourlyForecastDayLabelView::sizeForDayString(text)).first;
    return found->second;
}

void NBHourlyForecastViewController::captureScreenView()
{
    if (m_analytics)
        m_analytics->captureScreenViewForViewController(*this);
}

// Selection and modes.

void NBHourlyForecastViewController::selectPersistedIndexPath()
{
    if (m_hours.isEmpty())
        return;
    auto model = layoutModels()->hourlyForecastViewControllerLayoutModel();
    auto remembered = model ? model->selectedIndex() : std::nullopt;
    // Nothing remembered (first launch) selects the first forecast hour; an index this list
    // lacks falls back to the hour of now.
    auto path = m_hours.indexPathForSelectedIndex(remembered, plat::Date::now());
    if (!path)
        return;
    scrollToCenterItemAtIndexPath(*path, false);
    if (auto flat = m_hours.flatIndexForIndexPath(*path))
        m_detailedView->setCurrentlySelectedHour(static_cast<std::int64_t>(*flat));
}

void NBHourlyForecastViewController::scrollToCenterItemAtIndexPath(const IndexPath& indexPath, bool animated)
{
    auto strip = collectionView();
    auto layout = stripLayout();
    if (!strip || !layout)
        return;
    view()->layoutIfNeeded();
    auto attributes = layout->layoutAttributesForItemAtIndexPath(indexPath);
    if (!attributes)
        return;
    const double width = strip->bounds().size.width;
    const auto inset = strip->contentInset();
    double x = attributes->center().x - width / 2;
    x = std::min(x, strip->contentSize().width + inset.right - width);
    x = std::max(x, -inset.left);
    strip->setContentOffset({ x, 0 }, animated);
}

void NBHourlyForecastViewController::selectCenteredCell()
{
    auto strip = collectionView();
    auto layout = stripLayout();
    if (!strip || !layout || m_hours.isEmpty())
        return;
    auto path = layout->indexPathOfItemAtSelectionIndicator();
    if (!path || path->section >= strip->numberOfSections() || path->item >= strip->numberOfItemsInSection(path->section))
        return;
    strip->selectItemAtIndexPath(*path, false, plat::CollectionViewScrollPosition::None);
    configureStateOfActualsLabelForIndexPath(path);
}

void NBHourlyForecastViewController::configureStateOfActualsLabelForIndexPath(const std::optional<IndexPath>& indexPath)
{
    auto label = actualsLabel();
    if (!label)
        return;
    auto hour = indexPath ? m_hours.conditionsForIndexPath(*indexPath) : nullptr;
    label->setHidden(!(NBLocalizationUtilities::isCurrentLanguageEnglish() && hour && !hour->isForecast()));
}

void NBHourlyForecastViewController::toggleDisplayMode(Mode mode, bool animated)
{
    m_onDetailsView = mode == Mode::Details;
    auto strip = collectionView();
    if (m_onDetailsView) {
        if (strip) {
            auto selected = strip->indexPathsForSelectedItems();
            if (!selected.empty()) {
                if (auto flat = m_hours.flatIndexForIndexPath(selected.front()))
                    m_detailedView->setCurrentlySelectedHour(static_cast<std::int64_t>(*flat));
            }
        }
    } else {
        // The hour the user stepped to in the details becomes the strip's hour.
        auto hour = m_detailedView->currentlySelectedHour();
        if (hour >= 0 && hour != NBHourlyForecastDetailedView::NotFound) {
            if (auto path = m_hours.indexPathForFlatIndex(static_cast<std::size_t>(hour)))
                scrollToCenterItemAtIndexPath(*path, false);
        }
    }
    const bool details = m_onDetailsView;
    // The two parts lie over each other: only the one shown takes touches.
    if (auto container = hourlyForecastContainerView())
        container->setUserInteractionEnabled(details);
    if (auto graphPart = hourlyForecastGraphView())
        graphPart->setUserInteractionEnabled(!details);
    auto graphButton = graphViewButton();
    auto detailsButton = detailsViewButton();
    auto graphPart = hourlyForecastGraphView();
    auto detailed = m_detailedView;
    const auto tint = view()->tintColor();
    std::weak_ptr<NBHourlyForecastViewController> weakSelf = self();
    plat::View::animate(animated ? ModeSwitchDuration : 0,
        [=] {
            if (graphButton) {
                if (auto circle = sublayerNamed(*graphButton, "colorLayer"))
                    circle->setBackgroundColor(details ? plat::Color::fromWhite(1, 0.1) : tint);
            }
            if (detailsButton) {
                if (auto circle = sublayerNamed(*detailsButton, "colorLayer"))
                    circle->setBackgroundColor(details ? tint : plat::Color::fromWhite(1, 0.1));
            }
            if (graphPart)
                graphPart->setAlpha(details ? 0 : 1);
            detailed->setAlpha(details ? 1 : 0);
        },
        [weakSelf](bool) {
            if (auto card = weakSelf.lock())
                card->selectCenteredCell();
        });
    preferences()->setOnDetailsView(m_onDetailsView);
}

void NBHourlyForecastViewController::hourlyForecastDetailViewDidSelectHour(NBHourlyForecastDetailedView&, std::int64_t)
{
    toggleDisplayMode(Mode::Graph);
}

void NBHourlyForecastViewController::applyLayoutModel(const NBHourlyForecastViewControllerLayoutModel& model)
{
    if (m_currentLayoutModel != model) {
        selectPersistedIndexPath();
        if (model.extremesType() != selectedExtremesType()) {
            if (auto selector = extremesSegmentedControl())
                selector->setSelectedSegmentIndex(model.extremesType());
            m_hours.extremes()->setExtremesType(model.extremesType());
            for (const auto& collection : { collectionView(), graphCollectionView() }) {
                if (collection)
                    collection->reloadData();
            }
        }
        if (model.isOnDetailsView() != m_onDetailsView)
            toggleDisplayMode(model.isOnDetailsView() ? Mode::Details : Mode::Graph, false);
        m_currentLayoutModel = model;
    }
    auto card = self();
    plat::dispatchAfter(ReselectDelay, [card] {
        card->selectCenteredCell();
        card->syncSliderValueWithSelectedCellOfCollectionView();
    });
}

void NBHourlyForecastViewController::updateFonts()
{
    if (!isViewLoaded())
        return;
    if (auto title = titleLabel())
        title->setFont(NBFont::stripElementTitleFont());
    if (auto label = weatherTextLabel())
        label->setFont(NBFont::mediumAppFontWithMinSize(13, 16, 19));
    if (auto label = actualsLabel())
        label->setFont(NBFont::regularItalicAppFontWithMinSize(10, 13, 16));
    if (auto strip = collectionView())
        strip->reloadData();
}

void NBHourlyForecastViewController::contentSizeCategoryDidChange()
{
    m_dayLabelSizes.clear();
    updateFonts();
}

// Graph, quantity and slider.

bool NBHourlyForecastViewController::insufficentDataForGraph() const { return m_hours.conditions().size() < Geometry::MinimumHoursForGraph; }

std::vector<IndexPath> NBHourlyForecastViewController::indexPathsForPaddingCells() const
{
    std::vector<IndexPath> paths;
    const auto& days = m_hours.conditionsByDay();
    if (days.empty())
        return paths;
    const std::size_t last = days.size() - 1;
    for (std::size_t item = 0; item < Geometry::PaddingCellsPerSide; ++item) {
        paths.push_back({ .item = item, .section = 0 });
        paths.push_back({ .item = item, .section = last });
    }
    return paths;
}

void NBHourlyForecastViewController::configureHourlyGraphCell(NBBarGraphCollectionViewCell& cell, const IndexPath& indexPath)
{
    auto hour = insufficentDataForGraph() ? nullptr : m_hours.conditionsForIndexPath(indexPath);
    const auto& extremes = *m_hours.extremes();
    const auto type = extremes.extremesType();
    std::optional<double> value = hour ? Geometry::barValue(*hour, type) : std::nullopt;

    // The first hour of each day stands out; the first day only when it is a whole one.
    bool dayStart = indexPath.item == 0 && hour;
    if (dayStart && indexPath.section == 1)
        dayStart = m_hours.conditionsByDay()[1].size() == 24;
    cell.setBackgroundBarColor(plat::Color::fromWhite(1, dayStart ? 0.2 : 0.1));
    cell.setBarColor(view()->tintColor());
    auto index = hour ? m_hours.flatIndexForIndexPath(indexPath) : std::nullopt;
    cell.setAccessoryText(index ? NBHourlyForecastValueText::accessoryText(value, type, *index, m_zoomed) : "");
    if (hour)
        cell.setBarHeight(Geometry::barHeight(value, extremes), m_barGraphCellAnimationType);
    else
        cell.setBarHeight(0);
}

void NBHourlyForecastViewController::configureHourlyForecastCell(NBHourlyForecastCell& cell, const IndexPath& indexPath)
{
    auto hour = m_hours.conditionsForIndexPath(indexPath);
    if (!hour)
        return;
    cell.configureForTime(hour->dateTime(), hour->timeZone(), m_hours.extremes()->extremesType(), *hour);
}

void NBHourlyForecastViewController::reconfigureVisibleGraphCells()
{
    auto graph = graphCollectionView();
    if (!graph)
        return;
    for (const auto& path : graph->indexPathsForVisibleItems()) {
        if (auto bar = std::dynamic_pointer_cast<NBBarGraphCollectionViewCell>(graph->cellForItemAtIndexPath(path)))
            configureHourlyGraphCell(*bar, path);
    }
}

void NBHourlyForecastViewController::extremesSegmentedControlValueChanged()
{
    const auto type = selectedExtremesType();
    m_hours.extremes()->setExtremesType(type);
    m_barGraphCellAnimationType = NBBarGraphCollectionViewCell::AnimationType::FromCurrent;
    reconfigureVisibleGraphCells();
    m_barGraphCellAnimationType = NBBarGraphCollectionViewCell::AnimationType::Immediate;
    if (auto strip = collectionView()) {
        for (const auto& path : strip->indexPathsForVisibleItems()) {
            if (auto cell = std::dynamic_pointer_cast<NBHourlyForecastCell>(strip->cellForItemAtIndexPath(path)))
                configureHourlyForecastCell(*cell, path);
        }
    }
    selectCenteredCell();
    preferences()->setHourlyForecastExtremesType(type);
}

void NBHourlyForecastViewController::updateGraphLayoutMetrics()
{
    auto graph = graphCollectionView();
    auto layout = graphLayout();
    if (!graph || !layout)
        return;
    // The indicator's slot follows the bars: the delegate sizes them, the layout's own size and
    // spacing tell the selection where one bar ends.
    const double width = Geometry::barWidth(graph->bounds().size.width, m_hours.conditions().size(), m_zoomed);
    layout->setMinimumLineSpacing(Geometry::barSpacing(m_zoomed));
    layout->setItemSize({ std::max(width, 0.0), Geometry::BarAreaHeight });
}

void NBHourlyForecastViewController::startedSliding()
{
    auto graph = graphCollectionView();
    auto slider = graphSlider();
    if (!graph || !slider || insufficentDataForGraph())
        return;
    m_zoomed = true;
    m_transitioningToZoomedGraph = true;
    updateGraphLayoutMetrics();
    auto card = self();
    auto padding = indexPathsForPaddingCells();
    graph->performBatchUpdates([&] { graph->insertItemsAtIndexPaths(padding); },
        [card](bool) { card->m_transitioningToZoomedGraph = false; });
    const double target = slider->value() * graph->contentSize().width;
    plat::View::animate(ZoomScrollDuration, [&] { graph->setContentOffset({ std::min(target, graph->maximumContentOffset().x), graph->contentOffset().y }); });
    plat::dispatchAfter(ZoomTextsDelay, [card] {
        auto graph = card->graphCollectionView();
        if (!graph)
            return;
        plat::AnimationOptions options;
        options.transitionCrossDissolve = true;
        plat::View::transition(*graph, CrossDissolveDuration, options, [&] { card->reconfigureVisibleGraphCells(); });
    });
}

void NBHourlyForecastViewController::sliderValueChanged()
{
    if (!m_zoomed || m_transitioningToZoomedGraph)
        return;
    auto graph = graphCollectionView();
    auto slider = graphSlider();
    if (!graph || !slider)
        return;
    const double content = graph->contentSize().width;
    graph->setContentOffset({ std::min(slider->value() * content, content - graph->bounds().size.width), graph->contentOffset().y });
    syncCollectionViewWithSlider();
}

void NBHourlyForecastViewController::syncCollectionViewWithSlider()
{
    auto graph = graphCollectionView();
    auto slider = graphSlider();
    auto strip = collectionView();
    if (!graph || !slider || !strip || m_hours.isEmpty())
        return;
    const double fraction = Geometry::stripFractionForSlider(slider->value(), graph->bounds().size.width, graph->contentSize().width,
        m_hours.conditions().size());
    strip->setContentOffset({ Geometry::stripOffsetForFraction(fraction, strip->contentSize().width, strip->contentInset().left),
        strip->contentOffset().y });
}

void NBHourlyForecastViewController::syncSliderValueWithSelectedCellOfCollectionView()
{
    auto slider = graphSlider();
    auto layout = stripLayout();
    if (!slider || !layout)
        return;
    auto path = layout->indexPathOfItemAtSelectionIndicator();
    auto index = path ? m_hours.flatIndexForIndexPath(*path) : std::nullopt;
    if (index)
        slider->setValue(Geometry::sliderValueForHour(*index, m_hours.conditions().size()));
}

plat::Rect NBHourlyForecastViewController::rectForCircleOnSliderRelativeToView(const plat::View& target) const
{
    auto slider = graphSlider();
    if (!slider)
        return {};
    auto bounds = slider->bounds();
    auto thumb = slider->thumbRectForBounds(bounds, slider->trackRectForBounds(bounds), slider->value());
    // A narrow band starting at the thumb's centre.
    thumb.origin.x += thumb.size.width / 2;
    thumb.size.width /= 4;
    return slider->convertRectTo(thumb, &target);
}

void NBHourlyForecastViewController::finishedSliding()
{
    if (!m_zoomed)
        return;
    m_zoomed = false;
    auto graph = graphCollectionView();
    auto strip = collectionView();
    if (!graph || !strip)
        return;
    auto band = rectForCircleOnSliderRelativeToView(*graph);
    std::weak_ptr<NBHourlyForecastViewController> weakSelf = self();
    for (const auto& path : graph->indexPathsForVisibleItems()) {
        auto cell = graph->cellForItemAtIndexPath(path);
        if (!cell || !cell->frame().intersects(band) || !m_hours.conditionsForIndexPath(path))
            continue;
        m_scrollViewDidEndScrollingAnimationCompletionHandler = [weakSelf] {
            plat::dispatchAfter(ReselectDelay, [weakSelf] {
                if (auto card = weakSelf.lock())
                    card->selectCenteredCell();
            });
        };
        strip->scrollToItemAtIndexPath(path, plat::CollectionViewScrollPosition::CenteredHorizontally, true);
        break;
    }

    m_barGraphCellAnimationType = NBBarGraphCollectionViewCell::AnimationType::FromZero;
    auto card = self();
    auto padding = indexPathsForPaddingCells();
    updateGraphLayoutMetrics();
    graph->performBatchUpdates(
        [&] {
            plat::AnimationOptions options;
            options.transitionCrossDissolve = true;
            const auto tint = view()->tintColor();
            plat::View::transition(*graph, CrossDissolveDuration, options, [&] {
                for (const auto& cell : graph->visibleCells()) {
                    if (auto bar = std::dynamic_pointer_cast<NBBarGraphCollectionViewCell>(cell)) {
                        bar->setAccessoryText("");
                        bar->setBarColor(tint);
                    }
                }
            });
            graph->deleteItemsAtIndexPaths(padding);
            plat::View::animate(CrossDissolveDuration, [&] { graph->setContentOffset({ 0, graph->contentOffset().y }); });
        },
        [card](bool) {
            card->syncSliderValueWithSelectedCellOfCollectionView();
            card->m_barGraphCellAnimationType = NBBarGraphCollectionViewCell::AnimationType::Immediate;
        });
}

// Collection views.

std::size_t NBHourlyForecastViewController::numberOfSections(plat::CollectionView& view)
{
    if (isGraph(view) && insufficentDataForGraph())
        return 1;
    return m_hours.conditionsByDay().size();
}

std::size_t NBHourlyForecastViewController::numberOfItemsInSection(plat::CollectionView& view, std::size_t section)
{
    const auto& days = m_hours.conditionsByDay();
    if (isGraph(view)) {
        if (insufficentDataForGraph())
            return Geometry::PlaceholderBarCount;
        if (m_zoomed && (section == 0 || section + 1 == days.size()))
            return Geometry::PaddingCellsPerSide;
    }
    return section < days.size() ? days[section].size() : 0;
}

std::shared_ptr<plat::CollectionViewCell> NBHourlyForecastViewController::cellForItemAtIndexPath(plat::CollectionView& view, const IndexPath& indexPath)
{
    if (isGraph(view)) {
        auto bar = std::static_pointer_cast<NBBarGraphCollectionViewCell>(view.dequeueReusableCellWithReuseIdentifier(BarCellReuseIdentifier, indexPath));
        configureHourlyGraphCell(*bar, indexPath);
        return bar;
    }
    auto cell = std::static_pointer_cast<NBHourlyForecastCell>(view.dequeueReusableCellWithReuseIdentifier(HourCellReuseIdentifier, indexPath));
    configureHourlyForecastCell(*cell, indexPath);
    return cell;
}

std::shared_ptr<plat::CollectionReusableView> NBHourlyForecastViewController::viewForSupplementaryElementOfKind(plat::CollectionView& view,
    const std::string& kind, const IndexPath& indexPath)
{
    if (kind != NBHourlyForecastCollectionViewLayout::DayLabelKind)
        return nullptr;
    auto label = std::static_pointer_cast<NBHourlyForecastDayLabelView>(
        view.dequeueReusableSupplementaryViewOfKind(kind, DayLabelReuseIdentifier, indexPath));
    const bool graph = isGraph(view);
    label->setDayString(dayLabelText(indexPath.section, graph));
    auto layout = std::dynamic_pointer_cast<NBHourlyForecastCollectionViewLayout>(view.collectionViewLayout());
    label->setAnchorPoint(graph && layout ? anchorPointForDayLabelInSection(view, *layout, indexPath.section) : Geometry::Anchor::None);
    return label;
}

std::optional<plat::Size> NBHourlyForecastViewController::sizeForItemAtIndexPath(plat::CollectionView& view, plat::CollectionViewLayout&, const IndexPath&)
{
    if (isGraph(view))
        return plat::Size { Geometry::barWidth(view.bounds().size.width, m_hours.conditions().size(), m_zoomed), Geometry::BarAreaHeight };
    return plat::Size { Geometry::StripItemWidth, Geometry::StripItemHeight };
}

std::optional<double> NBHourlyForecastViewController::minimumLineSpacingForSectionAtIndex(plat::CollectionView& view, plat::CollectionViewLayout& layout,
    std::size_t)
{
    if (isGraph(view))
        return Geometry::barSpacing(m_zoomed);
    auto flow = dynamic_cast<plat::CollectionViewFlowLayout*>(&layout);
    return flow ? flow->minimumLineSpacing() : 0;
}

std::optional<plat::EdgeInsets> NBHourlyForecastViewController::insetForSectionAtIndex(plat::CollectionView& view, plat::CollectionViewLayout& layout,
    std::size_t section)
{
    auto flow = dynamic_cast<plat::CollectionViewFlowLayout*>(&layout);
    if (!flow)
        return std::nullopt;
    // Two neighbouring days stand one line spacing apart.
    const double half = (isGraph(view) ? Geometry::barSpacing(m_zoomed) : flow->minimumLineSpacing()) / 2;
    auto inset = flow->sectionInset();
    inset.left = section == 0 ? 0 : half;
    inset.right = section + 1 >= view.numberOfSections() ? 0 : half;
    return inset;
}

plat::Size NBHourlyForecastViewController::referenceSizeForDayLabelInSection(plat::CollectionView& view, NBHourlyForecastCollectionViewLayout&,
    std::size_t section)
{
    const bool graph = isGraph(view);
    auto size = dayLabelSize(dayLabelText(section, graph));
    if (graph)
        size.height += 5;
    return size;
}

Geometry::Anchor NBHourlyForecastViewController::anchorPointForDayLabelInSection(plat::CollectionView&, NBHourlyForecastCollectionViewLayout&,
    std::size_t section)
{
    if (insufficentDataForGraph())
        return Geometry::Anchor::None;
    const auto& days = m_hours.conditionsByDay();
    if (section >= days.size() || days[section].empty())
        return Geometry::Anchor::None;
    auto first = m_hours.flatIndexForIndexPath({ .item = 0, .section = section });
    return Geometry::anchorForDay(section, days[section].size(), first.value_or(0), m_hours.conditions().size());
}

void NBHourlyForecastViewController::didScrollSelectionToItemAtIndexPath(plat::CollectionView& view, NBSelectionIndicatorFlowLayout&,
    const std::optional<IndexPath>& indexPath)
{
    if (!isStrip(view))
        return;
    auto hour = indexPath ? m_hours.conditionsForIndexPath(*indexPath) : nullptr;
    if (auto label = weatherTextLabel())
        label->setText(hour ? hour->weatherText().value_or("") : "");
    configureStateOfActualsLabelForIndexPath(indexPath);
}

bool NBHourlyForecastViewController::shouldSelectItemAtIndexPath(plat::CollectionView& view, const IndexPath& indexPath)
{
    // A tap on the hour that is already selected opens its details.
    auto selected = view.indexPathsForSelectedItems();
    if (!selected.empty() && selected.back() == indexPath) {
        toggleDisplayMode(Mode::Details, true);
        return false;
    }
    return true;
}

void NBHourlyForecastViewController::didSelectItemAtIndexPath(plat::CollectionView& view, const IndexPath& indexPath)
{
    if (!isStrip(view))
        return;
    if (auto index = m_hours.flatIndexForIndexPath(indexPath)) {
        if (auto slider = graphSlider())
            slider->setValue(static_cast<double>(*index) / static_cast<double>(m_hours.conditions().size()));
    }
    scrollToCenterItemAtIndexPath(indexPath, true);
    captureScreenView();
}

void NBHourlyForecastViewController::scrollViewDidScroll(plat::ScrollView& view)
{
    if (isStrip(view) && (view.isDragging() || view.isDecelerating()))
        syncSliderValueWithSelectedCellOfCollectionView();
}

void NBHourlyForecastViewController::scrollViewDidEndScrollingAnimation(plat::ScrollView& view)
{
    if (!isStrip(view) || !m_scrollViewDidEndScrollingAnimationCompletionHandler)
        return;
    auto handler = std::move(m_scrollViewDidEndScrollingAnimationCompletionHandler);
    m_scrollViewDidEndScrollingAnimationCompletionHandler = nullptr;
    handler();
}

void NBHourlyForecastViewController::scrollViewDidEndDragging(plat::ScrollView&, bool willDecelerate)
{
    if (!willDecelerate)
        captureScreenView();
}

void NBHourlyForecastViewController::scrollViewDidEndDecelerating(plat::ScrollView&) { captureScreenView(); }
