/*
 * Puts the merged hour list on screen as a scrolling row under a fixed indicator and keeps the
 * labels below it in step. Nothing is cached here: counts, cells and flat indices are read from
 * the feed on each call, so the collection view has to be told when the list changes. Views are
 * held weakly and locked per call, and a method whose view is gone leaves that view alone. A new
 * list goes through a relayout, then centring, then selection; scroll events arrive from outside
 * and end in the label updates.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHourStrip.h"

#include "NBKit/Model/NBConditions.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBLocalizationUtilities.h"
#include "UIToolkit/NBSkyLabel.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastCell.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastCollectionViewLayout.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastExtremes.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastHoursFeed.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastViewController.h"
#include "ViewControllers/ForecastCards/SelectionIndicator/NBCollectionSelectionIndicatorView.h"

#include "Platform/Foundation/Resources.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/Label.h"

#include <algorithm>

using Geometry = NBHourlyForecastGraphGeometry;
using plat::IndexPath;

namespace {

// Where the card's nib puts the strip (points, in a 320-point-wide card).
constexpr double HourStripTop = 40;
constexpr double HourStripDayLabelRoom = 20;
// 20 + 97 = 117 points, so the strip covers y 40 to 157 of the card and the weather text starts
// right at its lower edge.
constexpr double HourStripHeight = HourStripDayLabelRoom + Geometry::StripItemHeight;

}

std::shared_ptr<NBHourlyForecastHourStrip> NBHourlyForecastHourStrip::create(std::shared_ptr<const NBHourlyForecastHoursFeed> feed)
{
    // The constructor is private, so `make_shared` could not reach it.
    return std::shared_ptr<NBHourlyForecastHourStrip>(new NBHourlyForecastHourStrip(std::move(feed)));
}

NBHourlyForecastHourStrip::NBHourlyForecastHourStrip(std::shared_ptr<const NBHourlyForecastHoursFeed> feed)
    : m_feed(std::move(feed))
{
}

// Only builds the views and returns handles to them. The card owns them as subviews, and a strip
// object drives them once the result has gone through `setViews`.
NBHourlyForecastHourStrip::Views NBHourlyForecastHourStrip::addViews(const std::shared_ptr<plat::View>& card)
{
    constexpr double width = NBHourlyForecastViewController::NibWidth;
    auto indicator = NBCollectionSelectionHourlyIndicatorView::create();
    // The frame matches one cell: in a 320-point card x is (320 - 56) / 2 = 132, and y is 40 + 20
    // = 60, level with the top of the hours below the day labels.
    indicator->setFrame({ (width - Geometry::StripItemWidth) / 2, HourStripTop + HourStripDayLabelRoom, Geometry::StripItemWidth, Geometry::StripItemHeight });
    // Both side margins flex and the width does not, which keeps the indicator in the middle when
    // the card is resized.
    indicator->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin | plat::AutoresizingFlexibleRightMargin);
    // The indicator is a plain subview of the card here, not a decoration view placed by a layout,
    // so its attributes are handed over directly.
    indicator->applyLayoutAttributes(
        *plat::CollectionViewLayoutAttributes::createForDecorationViewOfKind(NBSelectionIndicatorFlowLayout::decorationViewKind, {}));
    // Added before the strip so that it lies behind the hour cells.
    card->addSubview(indicator);

    auto layout = NBHourlyForecastCollectionViewLayout::create();
    layout->setItemSize({ Geometry::StripItemWidth, Geometry::StripItemHeight });
    layout->setMinimumLineSpacing(0);
    // The top inset leaves 117 - 20 = 97 points, exactly the height of one item.
    layout->setSectionInset({ .top = HourStripDayLabelRoom });
    auto strip = plat::CollectionView::create({ 0, HourStripTop, width, HourStripHeight }, layout);
    strip->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    strip->setShowsHorizontalScrollIndicator(false);
    card->addSubview(strip);

    std::shared_ptr<plat::Label> weatherText = NBSkyLabel::create({ 15, HourStripTop + HourStripHeight, width - 30, 22 });
    std::shared_ptr<plat::Label> actuals = NBSkyLabel::create({ 15, HourStripTop + HourStripHeight + 22, width - 30, 16 });
    for (const auto& label : { weatherText, actuals }) {
        label->setTextAlignment(plat::TextAlignment::Center);
        label->setBackgroundColor(plat::Color::clear());
        label->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
        card->addSubview(label);
    }
    return { .card = card, .strip = strip, .weatherText = weatherText, .actuals = actuals };
}

// Null when the strip is gone or uses some other layout class, so callers check the result.
std::shared_ptr<NBHourlyForecastCollectionViewLayout> NBHourlyForecastHourStrip::layout() const
{
    auto strip = m_views.strip.lock();
    return strip ? std::dynamic_pointer_cast<NBHourlyForecastCollectionViewLayout>(strip->collectionViewLayout()) : nullptr;
}

void NBHourlyForecastHourStrip::viewDidLoad()
{
    // Has to happen before the first cell is dequeued; the unchecked cast in
    // `cellForItemAtIndexPath` relies on this identifier yielding this class.
    if (auto strip = m_views.strip.lock())
        strip->registerClass([] { return NBHourlyForecastCell::create(); }, NBHourlyForecastViewController::HourCellReuseIdentifier);
    if (auto actuals = m_views.actuals.lock()) {
        actuals->setText("- " + plat::resources::localizedString("Actuals") + " -");
        actuals->setHidden(true);
    }
}

void NBHourlyForecastHourStrip::updateFonts()
{
    if (auto label = m_views.weatherText.lock())
        label->setFont(NBFont::mediumAppFontWithMinSize(13, 16, 19));
    if (auto label = m_views.actuals.lock())
        label->setFont(NBFont::regularItalicAppFontWithMinSize(10, 13, 16));
    reloadData();
}

void NBHourlyForecastHourStrip::hoursDidChange()
{
    auto strip = m_views.strip.lock();
    if (!strip)
        return;
    strip->collectionViewLayout()->invalidateLayout();
    strip->reloadData();
    // Forces the layout now instead of on the next pass, so that item positions and content size
    // already belong to the new list if an hour is centred straight afterwards.
    strip->layoutIfNeeded();
}

void NBHourlyForecastHourStrip::reloadData()
{
    if (auto strip = m_views.strip.lock())
        strip->reloadData();
}

// Counts the two empty padding days as well, so the first real hour is in section 1, not section
// 0.
std::size_t NBHourlyForecastHourStrip::numberOfSections() const { return m_feed->hours().conditionsByDay().size(); }

std::size_t NBHourlyForecastHourStrip::numberOfItemsInSection(std::size_t section) const
{
    const auto& days = m_feed->hours().conditionsByDay();
    return section < days.size() ? days[section].size() : 0;
}

std::shared_ptr<plat::CollectionViewCell> NBHourlyForecastHourStrip::cellForItemAtIndexPath(plat::CollectionView& view,
    const IndexPath& indexPath) const
{
    auto cell = std::static_pointer_cast<NBHourlyForecastCell>(
        view.dequeueReusableCellWithReuseIdentifier(NBHourlyForecastViewController::HourCellReuseIdentifier, indexPath));
    configureCell(*cell, indexPath);
    return cell;
}

void NBHourlyForecastHourStrip::configureCell(NBHourlyForecastCell& cell, const IndexPath& indexPath) const
{
    const auto& hours = m_feed->hours();
    auto hour = hours.conditionsForIndexPath(indexPath);
    if (!hour)
        return;
    // `extremes()` can be used unchecked because both the default constructor and `merge` set it.
    // Its type decides which quantity the cell shows.
    cell.configureForTime(hour->dateTime(), hour->timeZone(), hours.extremes()->extremesType(), *hour);
}

// Refreshes the cells in place without a reload, which leaves the selection and the scroll
// position as they are.
void NBHourlyForecastHourStrip::reconfigureVisibleCells()
{
    auto strip = m_views.strip.lock();
    if (!strip)
        return;
    for (const auto& path : strip->indexPathsForVisibleItems()) {
        if (auto cell = std::dynamic_pointer_cast<NBHourlyForecastCell>(strip->cellForItemAtIndexPath(path)))
            configureCell(*cell, path);
    }
}

std::optional<std::size_t> NBHourlyForecastHourStrip::selectedHour() const
{
    auto strip = m_views.strip.lock();
    if (!strip)
        return std::nullopt;
    // The strip selects one item at a time.
    auto selected = strip->indexPathsForSelectedItems();
    // A selected path that no longer names an hour in the feed's list gives none, not a wrong
    // index.
    return selected.empty() ? std::nullopt : m_feed->hours().flatIndexForIndexPath(selected.front());
}

// Goes by scroll position, not by selection; the two can differ until `selectCenteredCell` has
// run.
std::optional<std::size_t> NBHourlyForecastHourStrip::hourAtIndicator() const
{
    auto layout = this->layout();
    auto path = layout ? layout->indexPathOfItemAtSelectionIndicator() : std::nullopt;
    return path ? m_feed->hours().flatIndexForIndexPath(*path) : std::nullopt;
}

std::optional<std::size_t> NBHourlyForecastHourStrip::centreRememberedHour(std::optional<std::int64_t> rememberedIndex)
{
    const auto& hours = m_feed->hours();
    auto path = hours.indexPathForSelectedIndex(rememberedIndex, plat::Date::now());
    if (!path)
        return std::nullopt;
    // Not animated, so the position under the indicator can be read right after this call. The
    // hour is centred but not selected here.
    scrollToCenterItemAtIndexPath(*path, false);
    return hours.flatIndexForIndexPath(*path);
}

void NBHourlyForecastHourStrip::scrollToCenterItemAtIndexPath(const IndexPath& indexPath, bool animated)
{
    auto strip = m_views.strip.lock();
    auto layout = this->layout();
    if (!strip || !layout)
        return;
    // The strip's width depends on the card's layout; with an outdated width the offset below
    // would centre the wrong point.
    if (auto card = m_views.card.lock())
        card->layoutIfNeeded();
    auto attributes = layout->layoutAttributesForItemAtIndexPath(indexPath);
    if (!attributes)
        return;
    const double width = strip->bounds().size.width;
    const auto inset = strip->contentInset();
    // The offset that puts the item's centre in the middle of the view: a centre at 588 in a
    // 320-point view gives 588 - 160 = 428.
    double x = attributes->center().x - width / 2;
    x = std::min(x, strip->contentSize().width + inset.right - width);
    // The left limit is applied last so that it wins when the content is narrower than the view:
    // with 112 points of content, no insets and a width of 320, the right limit gives -208 and
    // this brings it back to 0.
    x = std::max(x, -inset.left);
    strip->setContentOffset({ x, 0 }, animated);
}

void NBHourlyForecastHourStrip::selectCenteredCell()
{
    auto strip = m_views.strip.lock();
    auto layout = this->layout();
    if (!strip || !layout || m_feed->hours().isEmpty())
        return;
    auto path = layout->indexPathOfItemAtSelectionIndicator();
    // Checked against the strip's own counts, since the path is about to be passed to the strip
    // for selection.
    if (!path || path->section >= strip->numberOfSections() || path->item >= strip->numberOfItemsInSection(path->section))
        return;
    // No scroll position is requested, so selecting does not move the strip.
    strip->selectItemAtIndexPath(*path, false, plat::CollectionViewScrollPosition::None);
    configureStateOfActualsLabelForIndexPath(path);
}

void NBHourlyForecastHourStrip::configureStateOfActualsLabelForIndexPath(const std::optional<IndexPath>& indexPath)
{
    auto label = m_views.actuals.lock();
    if (!label)
        return;
    auto hour = indexPath ? m_feed->hours().conditionsForIndexPath(*indexPath) : nullptr;
    // Hidden unless all three hold: the language is English, the path names an hour, and that hour
    // is an observation. No path therefore hides the marker.
    label->setHidden(!(NBLocalizationUtilities::isCurrentLanguageEnglish() && hour && !hour->isForecast()));
}

void NBHourlyForecastHourStrip::didScrollSelectionToItemAtIndexPath(const std::optional<IndexPath>& indexPath)
{
    auto hour = indexPath ? m_feed->hours().conditionsForIndexPath(*indexPath) : nullptr;
    // Without an hour, or for an hour without weather text, the label is emptied so the previous
    // hour's text does not linger.
    if (auto label = m_views.weatherText.lock())
        label->setText(hour ? hour->weatherText().value_or("") : "");
    configureStateOfActualsLabelForIndexPath(indexPath);
}

void NBHourlyForecastHourStrip::scrollToFraction(double fraction)
{
    auto strip = m_views.strip.lock();
    if (!strip)
        return;
    // Only x follows the slider; the current y is passed back unchanged.
    strip->setContentOffset({ Geometry::stripOffsetForFraction(fraction, strip->contentSize().width, strip->contentInset().left),
        strip->contentOffset().y });
}

void NBHourlyForecastHourStrip::scrollToItemAtIndexPath(const IndexPath& indexPath, std::function<void()> afterScrolling)
{
    auto strip = m_views.strip.lock();
    if (!strip)
        return;
    // Stored before the scroll starts, so the block is in place whenever the end of the animation
    // is reported. A block it replaces is dropped without being called.
    m_afterScrollingAnimation = std::move(afterScrolling);
    strip->scrollToItemAtIndexPath(indexPath, plat::CollectionViewScrollPosition::CenteredHorizontally, true);
}

void NBHourlyForecastHourStrip::didEndScrollingAnimation()
{
    if (!m_afterScrollingAnimation)
        return;
    // Taken out of the member before it runs, because the block may itself call
    // `scrollToItemAtIndexPath`; clearing the member afterwards would wipe the newly stored block.
    auto block = std::move(m_afterScrollingAnimation);
    // A moved-from `std::function` is not guaranteed to be empty, so it is cleared explicitly to
    // keep a later scroll end from calling it again.
    m_afterScrollingAnimation = nullptr;
    block();
}
