/*
 * Answers the collection view's questions for the bar graph from the feed's hours and runs the
 * zoom that the slider starts and ends. Data flows one way: the feed's days give sections, items
 * and bar widths, and `configureCell` turns one hour and the current extremes into colours, text
 * and height. `m_zoomed` is the state the rest hangs on: it changes the item counts, widths and
 * texts, so it is switched before the layout is updated and before padding bars are inserted or
 * deleted. `m_barAnimationType` is raised for a while around a change and put back to immediate
 * afterwards. Views and strip are held weakly, so methods lock them first and do nothing when one
 * is gone.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastBarGraph.h"

#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastCollectionViewLayout.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastExtremes.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHourStrip.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHoursFeed.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastValueText.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/TextUtilities.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/Slider.h"

#include <algorithm>

using HourlyCard = NBHourlyForecastViewController;
using plat::IndexPath;

namespace {

// Where the card's nib puts the graph part (points, in a 320-point-wide card).
constexpr double GraphPartTop = 197;
constexpr double GraphPartHeight = 215;
constexpr double GraphTop = 4;
// Room above a full bar for its value text.
constexpr double GraphValueRoom = 14;
// The selector is placed from this sum, so a change here moves it down or up and has to leave it
// within `GraphPartHeight`.
constexpr double GraphHeight = GraphValueRoom + NBHourlyForecastGraphGeometry::BarAreaHeight + 23;

}

std::shared_ptr<NBHourlyForecastBarGraph> NBHourlyForecastBarGraph::create(std::shared_ptr<const NBHourlyForecastHoursFeed> feed,
    std::weak_ptr<NBHourlyForecastHourStrip> strip)
{
    // The constructor is private, which rules out `make_shared`. Ownership by a shared pointer
    // matters, because `shared_from_this` is used for the slider's targets and the zoom.
    return std::shared_ptr<NBHourlyForecastBarGraph>(new NBHourlyForecastBarGraph(std::move(feed), std::move(strip)));
}

NBHourlyForecastBarGraph::NBHourlyForecastBarGraph(std::shared_ptr<const NBHourlyForecastHoursFeed> feed, std::weak_ptr<NBHourlyForecastHourStrip> strip)
    : m_feed(std::move(feed))
    , m_strip(std::move(strip))
{
}

NBHourlyForecastBarGraph::Views NBHourlyForecastBarGraph::addViews(const std::shared_ptr<plat::View>& card)
{
    // The frames are laid out for the nib's width; the flexible-width masks stretch them when the
    // card gets its real width.
    constexpr double width = HourlyCard::NibWidth;
    auto part = plat::View::create({ 0, GraphPartTop, width, GraphPartHeight });
    part->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    auto layout = NBHourlyForecastGraphCollectionViewLayout::create();
    layout->setMinimumLineSpacing(Geometry::barSpacing(false));
    // The inset keeps the room for value texts free above the bars, so a full bar begins at
    // `GraphTop + GraphValueRoom`, 18 points down in the part.
    layout->setSectionInset({ .top = GraphValueRoom });
    auto graph = plat::CollectionView::create({ 10, GraphTop, width - 20, GraphHeight }, layout);
    graph->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    graph->setShowsHorizontalScrollIndicator(false);
    // The graph moves with the slider only.
    graph->setScrollEnabled(false);
    part->addSubview(graph);
    // Half of the slider's 34 points is taken off its top, so its middle falls on the top of a
    // full bar: it starts at 4 + 14 - 17 = 1, and 1 + 17 = 18.
    auto slider = plat::Slider::create({ 10, GraphTop + GraphValueRoom - 17, width - 20, 34 });
    slider->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    part->addSubview(slider);
    auto selector = plat::SegmentedControl::create({ 15, GraphTop + GraphHeight + 8, width - 30, 28 });
    selector->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    part->addSubview(selector);
    card->addSubview(part);
    // The result holds weak pointers only, so from here on the views live through the card's view
    // tree.
    return { .card = card, .part = part, .graph = graph, .slider = slider, .selector = selector };
}

void NBHourlyForecastBarGraph::viewDidLoad(SliderTouches sliderTouches, std::uint32_t quantity)
{
    if (auto graph = m_views.graph.lock())
        graph->registerClass([] { return NBBarGraphCollectionViewCell::create(); }, HourlyCard::BarCellReuseIdentifier);
    if (auto slider = m_views.slider.lock()) {
        slider->setMinimumTrackTintColor(plat::Color::white());
        slider->setMaximumTrackTintColor(plat::Color::white());
        // The targets get a weak pointer, so the slider does not keep the graph alive.
        std::weak_ptr<NBHourlyForecastBarGraph> weakSelf = shared_from_this();
        slider->addTarget(weakSelf, [](NBHourlyForecastBarGraph& graph) { graph.startSliding(); }, plat::ControlEventTouchDown);
        slider->addTarget(weakSelf, [](NBHourlyForecastBarGraph& graph) { graph.sliderValueChanged(); }, plat::ControlEventValueChanged);
        // The three ways a touch can end lead to the same method. Without the cancel event, a
        // touch taken over by the system would leave the graph zoomed.
        slider->addTarget(weakSelf, [](NBHourlyForecastBarGraph& graph) { graph.finishedSliding(); },
            plat::ControlEventTouchUpInside | plat::ControlEventTouchUpOutside | plat::ControlEventTouchCancel);
        slider->setEnabled(false);
        if (sliderTouches == SliderTouches::Ignored) {
            slider->setUserInteractionEnabled(false);
            slider->setThumbImage(plat::Image::named("HourlyGraph_NonInteractiveDot"));
        }
    }
    updateSelectorTitles();
    if (auto selector = m_views.selector.lock()) {
        // Clearing first keeps a second call from doubling the segments.
        selector->removeAllSegments();
        // The order is part of the logic: a segment's index is passed on as the extremes type, so
        // 0 is temperature, 1 Thermara and 2 precipitation. A new title needs its matching type at
        // the same place.
        for (const char* key : { "Temperature", "Thermara®", "Precipitation_UC" })
            selector->insertSegmentWithTitle(plat::uppercase(plat::resources::localizedString(key), plat::Locale::current()), selector->numberOfSegments());
        selector->setSelectedSegmentIndex(quantity);
    }
}

void NBHourlyForecastBarGraph::updateSelectorTitles()
{
    auto selector = m_views.selector.lock();
    if (!selector)
        return;
    const NBSky sky = nb_skyOfView(*selector).value_or(NBSky::Night);
    const plat::Color tint = NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), sky);
    selector->setTitleTextAttributes(
        plat::TextAttributes { .font = NBFont::mediumAppFontOfSize(10), .foregroundColor = tint, .shadow = NBSkyTextHalo::textShadowOnSky(tint, sky) },
        plat::SegmentedControl::TitleState::Normal);
    // The clear shadow is given explicitly, so the selected title shows no halo whatever the sky.
    selector->setTitleTextAttributes(plat::TextAttributes { .font = NBFont::mediumAppFontOfSize(10),
                                         .foregroundColor = plat::Color::white(),
                                         .shadow = plat::TextShadow { .color = plat::Color::clear() } },
        plat::SegmentedControl::TitleState::Selected);
}

void NBHourlyForecastBarGraph::hoursDidChange(SliderTouches sliderTouches)
{
    if (auto slider = m_views.slider.lock()) {
        // The slider's value is a fraction of the graph's content width, hence the range from 0 to
        // 1.
        slider->setMinimumValue(0);
        slider->setMaximumValue(1);
        if (sliderTouches == SliderTouches::Taken)
            slider->setEnabled(!hasInsufficientData());
    }
    // The bar width depends on the number of hours, so it is worked out before the reload. The
    // forced layout then brings the cells and the content size up to date before this returns.
    updateLayoutMetrics();
    if (auto graph = m_views.graph.lock()) {
        graph->reloadData();
        graph->layoutIfNeeded();
    }
}

void NBHourlyForecastBarGraph::reloadData()
{
    if (auto graph = m_views.graph.lock())
        graph->reloadData();
}

void NBHourlyForecastBarGraph::updateLayoutMetrics()
{
    auto graph = m_views.graph.lock();
    auto layout = graph ? std::dynamic_pointer_cast<NBHourlyForecastGraphCollectionViewLayout>(graph->collectionViewLayout()) : nullptr;
    if (!layout)
        return;
    // The indicator's slot follows the bars: the delegate sizes them, the layout's own size and
    // spacing tell the selection where one bar ends.
    const double width = itemSize(graph->bounds().size.width).width;
    layout->setMinimumLineSpacing(barSpacing());
    // The layout never gets a negative width; a result below zero becomes 0.
    layout->setItemSize({ std::max(width, 0.0), Geometry::BarAreaHeight });
}

bool NBHourlyForecastBarGraph::hasInsufficientData() const { return m_feed->hours().conditions().size() < Geometry::MinimumHoursForGraph; }

std::vector<IndexPath> NBHourlyForecastBarGraph::indexPathsForPaddingCells() const
{
    std::vector<IndexPath> paths;
    const auto& days = m_feed->hours().conditionsByDay();
    if (days.empty())
        return paths;
    // The padding goes into the first and last sections. `numberOfItemsInSection` reports exactly
    // the padding count for these two while zoomed, so inserting or deleting the paths adds up
    // only if both sections hold no hours otherwise: 0 + 10 = 10 bars.
    const std::size_t last = days.size() - 1;
    for (std::size_t item = 0; item < Geometry::PaddingCellsPerSide; ++item) {
        paths.push_back({ .item = item, .section = 0 });
        paths.push_back({ .item = item, .section = last });
    }
    return paths;
}

std::size_t NBHourlyForecastBarGraph::numberOfSections() const
{
    return hasInsufficientData() ? 1 : m_feed->hours().conditionsByDay().size();
}

std::size_t NBHourlyForecastBarGraph::numberOfItemsInSection(std::size_t section) const
{
    const auto& days = m_feed->hours().conditionsByDay();
    // Too few hours come before the zoom: the single placeholder section has a fixed number of
    // bars, whatever the days hold.
    if (hasInsufficientData())
        return Geometry::PlaceholderBarCount;
    if (m_zoomed && (section == 0 || section + 1 == days.size()))
        return Geometry::PaddingCellsPerSide;
    return section < days.size() ? days[section].size() : 0;
}

std::shared_ptr<plat::CollectionViewCell> NBHourlyForecastBarGraph::cellForItemAtIndexPath(plat::CollectionView& view, const IndexPath& indexPath)
{
    // The static cast relies on `viewDidLoad` having registered this cell class under the same
    // identifier.
    auto bar = std::static_pointer_cast<NBBarGraphCollectionViewCell>(
        view.dequeueReusableCellWithReuseIdentifier(HourlyCard::BarCellReuseIdentifier, indexPath));
    configureCell(*bar, indexPath);
    return bar;
}

void NBHourlyForecastBarGraph::configureCell(NBBarGraphCollectionViewCell& cell, const IndexPath& indexPath)
{
    const auto& hours = m_feed->hours();
    // The hour is null for placeholder and padding bars. Such a bar gets no text, the faint
    // background and height 0 at once, without a glide.
    auto hour = hasInsufficientData() ? nullptr : hours.conditionsForIndexPath(indexPath);
    const auto& extremes = *hours.extremes();
    const auto type = extremes.extremesType();
    std::optional<double> value = hour ? Geometry::barValue(*hour, type) : std::nullopt;

    // The first hour of each day stands out; the first day only when it is a whole one.
    bool dayStart = indexPath.item == 0 && hour;
    // Section 1 holds the first hours on show. If they start at 15:00, the day has 9 hours, not
    // 24, and its first bar keeps the fainter background.
    if (dayStart && indexPath.section == 1)
        dayStart = hours.conditionsByDay()[1].size() == 24;
    cell.setBackgroundBarColor(plat::Color::fromWhite(1, dayStart ? 0.2 : 0.1));
    if (auto card = m_views.card.lock())
        cell.setBarColor(card->tintColor());
    // The text is asked for by the hour's place in the whole list, not within its day, so the
    // choice of bars that show a value can run on across midnight.
    auto index = hour ? hours.flatIndexForIndexPath(indexPath) : std::nullopt;
    cell.setAccessoryText(index ? NBHourlyForecastValueText::accessoryText(value, type, *index, m_zoomed) : "");
    if (hour)
        cell.setBarHeight(Geometry::barHeight(value, extremes), m_barAnimationType);
    else
        cell.setBarHeight(0);
}

plat::Size NBHourlyForecastBarGraph::itemSize(double graphWidth) const
{
    // The width uses the hour count of all days together and the present zoom, so a caller that
    // changes the zoom must set `m_zoomed` first.
    return { Geometry::barWidth(graphWidth, m_feed->hours().conditions().size(), m_zoomed), Geometry::BarAreaHeight };
}

NBHourlyForecastBarGraph::Geometry::Anchor NBHourlyForecastBarGraph::anchorForDayLabelInSection(std::size_t section) const
{
    if (hasInsufficientData())
        return Geometry::Anchor::None;
    const auto& hours = m_feed->hours();
    const auto& days = hours.conditionsByDay();
    // A section beyond the list or without hours, such as one that only takes padding, has no day
    // label.
    if (section >= days.size() || days[section].empty())
        return Geometry::Anchor::None;
    auto first = hours.flatIndexForIndexPath({ .item = 0, .section = section });
    return Geometry::anchorForDay(section, days[section].size(), first.value_or(0), hours.conditions().size());
}

void NBHourlyForecastBarGraph::reconfigureVisibleCells()
{
    auto graph = m_views.graph.lock();
    if (!graph)
        return;
    // Only bars on screen are touched; the others are configured when the collection view next
    // asks for them.
    for (const auto& path : graph->indexPathsForVisibleItems()) {
        if (auto bar = std::dynamic_pointer_cast<NBBarGraphCollectionViewCell>(graph->cellForItemAtIndexPath(path)))
            configureCell(*bar, path);
    }
}

std::uint32_t NBHourlyForecastBarGraph::selectedQuantity() const
{
    auto selector = m_views.selector.lock();
    auto selected = selector ? selector->selectedSegmentIndex() : std::nullopt;
    return static_cast<std::uint32_t>(selected.value_or(0));
}

void NBHourlyForecastBarGraph::selectQuantity(std::uint32_t quantity)
{
    if (auto selector = m_views.selector.lock())
        selector->setSelectedSegmentIndex(quantity);
    // `configureCell` reads the quantity from the extremes, not from the selector, so both are set
    // together to keep them in step.
    m_feed->hours().extremes()->setExtremesType(quantity);
}

std::uint32_t NBHourlyForecastBarGraph::quantityDidChange()
{
    const auto quantity = selectedQuantity();
    m_feed->hours().extremes()->setExtremesType(quantity);
    // The glide applies to this pass only. The extremes already carry the new type, each visible
    // bar takes the animation type as its height is set, and going back to immediate lets bars
    // configured later appear at full height at once.
    m_barAnimationType = NBBarGraphCollectionViewCell::AnimationType::FromCurrent;
    reconfigureVisibleCells();
    m_barAnimationType = NBBarGraphCollectionViewCell::AnimationType::Immediate;
    return quantity;
}

void NBHourlyForecastBarGraph::startSliding()
{
    auto graph = m_views.graph.lock();
    auto slider = m_views.slider.lock();
    if (!graph || !slider || hasInsufficientData())
        return;
    m_zoomed = true;
    // Thumb moves are ignored until the insertion completes, so they do not fight the animated
    // scroll below.
    m_transitioningToZoomedGraph = true;
    updateLayoutMetrics();
    auto self = shared_from_this();
    auto padding = indexPathsForPaddingCells();
    // The inserted paths must match the counts reported with `m_zoomed` already true. The
    // completion holds the graph strongly, so the flag is cleared even if the card lets go of it
    // meanwhile.
    graph->performBatchUpdates([&] { graph->insertItemsAtIndexPaths(padding); },
        [self](bool) { self->m_transitioningToZoomedGraph = false; });
    // Read after the insertion, so the content width includes the padding and the wider bars. With
    // 3000 points of content in a 300-point graph, 0.5 scrolls to 1500, while 0.95 gives 2850 and
    // is held at 2700.
    const double target = slider->value() * graph->contentSize().width;
    plat::View::animate(HourlyCard::ZoomScrollDuration,
        [&] { graph->setContentOffset({ std::min(target, graph->maximumContentOffset().x), graph->contentOffset().y }); });
    // The block uses the zoom state at the time it runs: after an early release it writes the
    // texts of the unzoomed graph.
    plat::dispatchAfter(HourlyCard::ZoomTextsDelay, [self] {
        auto graph = self->m_views.graph.lock();
        if (!graph)
            return;
        plat::AnimationOptions options;
        options.transitionCrossDissolve = true;
        plat::View::transition(*graph, HourlyCard::CrossDissolveDuration, options, [&] { self->reconfigureVisibleCells(); });
    });
}

void NBHourlyForecastBarGraph::sliderValueChanged()
{
    if (!m_zoomed || m_transitioningToZoomedGraph)
        return;
    auto graph = m_views.graph.lock();
    auto slider = m_views.slider.lock();
    if (!graph || !slider)
        return;
    const double content = graph->contentSize().width;
    graph->setContentOffset({ std::min(slider->value() * content, content - graph->bounds().size.width), graph->contentOffset().y });
    syncStripWithSlider();
}

void NBHourlyForecastBarGraph::syncStripWithSlider()
{
    auto graph = m_views.graph.lock();
    auto slider = m_views.slider.lock();
    auto strip = m_strip.lock();
    const auto& hours = m_feed->hours();
    // With no hours there is nothing to scroll to, and the fraction is not worked out.
    if (!graph || !slider || !strip || hours.isEmpty())
        return;
    strip->scrollToFraction(Geometry::stripFractionForSlider(slider->value(), graph->bounds().size.width, graph->contentSize().width,
        hours.conditions().size()));
}

void NBHourlyForecastBarGraph::syncSliderWithStrip()
{
    auto slider = m_views.slider.lock();
    auto strip = m_strip.lock();
    if (!slider || !strip)
        return;
    // When no hour stands at the indicator, the thumb stays where it is.
    if (auto index = strip->hourAtIndicator())
        slider->setValue(Geometry::sliderValueForHour(*index, m_feed->hours().conditions().size()));
}

void NBHourlyForecastBarGraph::moveSliderToTappedHour(std::size_t flatIndex)
{
    // Hour 12 of 48 puts the thumb at 0.25, and the last hour at 47/48, just short of the end. The
    // casts keep the division from being a whole-number one, and the list must not be empty.
    if (auto slider = m_views.slider.lock())
        slider->setValue(static_cast<double>(flatIndex) / static_cast<double>(m_feed->hours().conditions().size()));
}

plat::Rect NBHourlyForecastBarGraph::thumbBand(const plat::View& target) const
{
    auto slider = m_views.slider.lock();
    if (!slider)
        return {};
    auto bounds = slider->bounds();
    auto thumb = slider->thumbRectForBounds(bounds, slider->trackRectForBounds(bounds), slider->value());
    // The origin moves by half the full width, so this comes before the width is cut. A thumb 32
    // points wide at x = 100 gives a band from 116 to 124.
    thumb.origin.x += thumb.size.width / 2;
    thumb.size.width /= 4;
    return slider->convertRectTo(thumb, &target);
}

void NBHourlyForecastBarGraph::finishedSliding()
{
    // A touch that never zoomed, as with too few hours, ends here without an effect.
    if (!m_zoomed)
        return;
    m_zoomed = false;
    auto graph = m_views.graph.lock();
    auto strip = m_strip.lock();
    auto card = m_views.card.lock();
    if (!graph || !strip || !strip->isLoaded() || !card)
        return;
    // The band and the bars' frames are compared while the graph still shows its zoomed layout;
    // after the metrics change below, the thumb would stand over a different hour.
    auto band = thumbBand(*graph);
    std::weak_ptr<NBHourlyForecastHourStrip> weakStrip = strip;
    for (const auto& path : graph->indexPathsForVisibleItems()) {
        auto cell = graph->cellForItemAtIndexPath(path);
        // Padding bars have no hour and are passed over. The first bar that meets the band wins,
        // and its path goes to the strip unchanged, so both must divide the hours into the same
        // sections.
        if (!cell || !cell->frame().intersects(band) || !m_feed->hours().conditionsForIndexPath(path))
            continue;
        strip->scrollToItemAtIndexPath(path, [weakStrip] {
            // The selection waits until the scroll has ended and a short delay has passed; the
            // weak pointer lets the strip go away in the meantime.
            plat::dispatchAfter(HourlyCard::ReselectDelay, [weakStrip] {
                if (auto strip = weakStrip.lock())
                    strip->selectCenteredCell();
            });
        });
        break;
    }

    // This stays set until the batch completes, so bars the collection view configures while
    // zooming out rise from zero.
    m_barAnimationType = NBBarGraphCollectionViewCell::AnimationType::FromZero;
    auto self = shared_from_this();
    auto padding = indexPathsForPaddingCells();
    updateLayoutMetrics();
    graph->performBatchUpdates(
        [&] {
            plat::AnimationOptions options;
            options.transitionCrossDissolve = true;
            const auto tint = card->tintColor();
            plat::View::transition(*graph, HourlyCard::CrossDissolveDuration, options, [&] {
                // Bars already on screen are not configured anew here; they only lose their zoomed
                // value texts and take the tint.
                for (const auto& cell : graph->visibleCells()) {
                    if (auto bar = std::dynamic_pointer_cast<NBBarGraphCollectionViewCell>(cell)) {
                        bar->setAccessoryText("");
                        bar->setBarColor(tint);
                    }
                }
            });
            // The padding count is already 0 because `m_zoomed` was cleared above, so deleting the
            // same paths that were inserted makes the counts agree.
            graph->deleteItemsAtIndexPaths(padding);
            plat::View::animate(HourlyCard::CrossDissolveDuration, [&] { graph->setContentOffset({ 0, graph->contentOffset().y }); });
        },
        [self](bool) {
            // The thumb is set from the strip once the bars are back, so it marks the hour at the
            // indicator rather than the place where the finger let go.
            self->syncSliderWithStrip();
            self->m_barAnimationType = NBBarGraphCollectionViewCell::AnimationType::Immediate;
        });
}
