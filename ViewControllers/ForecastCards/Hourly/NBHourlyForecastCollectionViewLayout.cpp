/*
 * Places the floating day labels of two hourly layouts, a scrolling strip and a fitted bar graph,
 * over the item frames that the flow layout works out. A layout pass runs the base pass, notes the
 * hour under the indicator and stores one set of label attributes per day section. Queries for a
 * rectangle or a supplementary view answer from that stored map, so they show the labels as the
 * last pass left them. The graph swaps in its own placement through the virtual
 * `frameForDayLabelInSection`.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastCollectionViewLayout.h"

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"

using Geometry = NBHourlyForecastGraphGeometry;

// Null without a collection view, once its delegate is gone, or when the delegate doesn't
// implement the day label interface. The strip then works with an empty label size and the graph
// places no label.
std::shared_ptr<NBHourlyForecastCollectionViewLayoutDelegate> NBHourlyForecastCollectionViewLayout::dayLabelDelegate() const
{
    auto view = collectionView();
    return view ? std::dynamic_pointer_cast<NBHourlyForecastCollectionViewLayoutDelegate>(view->delegate().lock()) : nullptr;
}

plat::Size NBHourlyForecastCollectionViewLayout::dayLabelSize(std::size_t section)
{
    auto view = collectionView();
    auto delegate = dayLabelDelegate();
    return view && delegate ? delegate->referenceSizeForDayLabelInSection(*view, *this, section) : plat::Size {};
}

// Reads the item's frame from the flow layout, so the base `prepareLayout` has to run first; an
// item without attributes gives an empty span.
Geometry::ItemSpan NBHourlyForecastCollectionViewLayout::itemSpan(std::size_t item, std::size_t section)
{
    auto attributes = layoutAttributesForItemAtIndexPath({ .item = item, .section = section });
    if (!attributes)
        return {};
    auto frame = attributes->frame();
    return { .minX = frame.minX(), .width = frame.size.width };
}

std::optional<plat::Rect> NBHourlyForecastCollectionViewLayout::frameForDayLabelInSection(std::size_t section)
{
    auto view = collectionView();
    if (!view)
        return std::nullopt;
    const std::size_t count = view->numberOfItemsInSection(section);
    if (count < 1)
        return std::nullopt;
    auto size = dayLabelSize(section);
    Geometry::StripDayLabel day {
        .dayHourCount = count,
        .firstHour = itemSpan(0, section),
        .secondToLastHour = itemSpan(Geometry::labelHourForDayLeftOfSelection(count), section),
        .labelWidth = size.width,
        .contentOffsetX = view->contentOffset().x,
        .boundsWidth = view->bounds().size.width,
    };
    // With the indicator over section 1, section 0 is left of it, section 1 is selected and
    // section 2 is right of it. With no hour under the indicator, each section counts as right.
    if (!m_centeredElementIndexPath || section > m_centeredElementIndexPath->section)
        day.position = Geometry::DayPosition::RightOfSelected;
    else if (section < m_centeredElementIndexPath->section)
        day.position = Geometry::DayPosition::LeftOfSelected;
    else {
        day.position = Geometry::DayPosition::Selected;
        day.selectedItem = m_centeredElementIndexPath->item;
    }
    auto x = Geometry::stripDayLabelX(day);
    if (!x)
        return std::nullopt;
    return plat::Rect { *x, 0, size.width, size.height };
}

void NBHourlyForecastCollectionViewLayout::prepareLayout()
{
    // The base pass comes first because label places are worked out from item frames. The centred
    // hour is noted before the loop because the strip places each day relative to it.
    NBSelectionIndicatorFlowLayout::prepareLayout();
    m_centeredElementIndexPath = indexPathOfItemAtSelectionIndicator();
    std::map<std::size_t, std::shared_ptr<plat::CollectionViewLayoutAttributes>> info;
    if (auto view = collectionView()) {
        for (std::size_t section = 0; section < view->numberOfSections(); ++section) {
            // A section without a label frame still gets attributes, so a lookup by index path
            // finds an entry for it.
            auto attributes = plat::CollectionViewLayoutAttributes::createForSupplementaryViewOfKind(DayLabelKind, { .item = 0, .section = section });
            if (auto frame = frameForDayLabelInSection(section))
                attributes->setFrame(*frame);
            info.emplace(section, std::move(attributes));
        }
    }
    m_dayLabelLayoutInfo = std::move(info);
}

std::vector<std::shared_ptr<plat::CollectionViewLayoutAttributes>> NBHourlyForecastCollectionViewLayout::layoutAttributesForElementsInRect(const plat::Rect& rect)
{
    auto elements = NBSelectionIndicatorFlowLayout::layoutAttributesForElementsInRect(rect);
    for (const auto& [section, attributes] : m_dayLabelLayoutInfo) {
        auto frame = attributes->frame();
        // A day without a label keeps an empty frame and never shows.
        if (frame.size.width > 0 && frame.size.height > 0 && frame.intersects(rect))
            elements.push_back(attributes);
    }
    return elements;
}

std::shared_ptr<plat::CollectionViewLayoutAttributes> NBHourlyForecastCollectionViewLayout::layoutAttributesForSupplementaryViewOfKind(
    const std::string& kind, const plat::IndexPath& indexPath)
{
    // Other kinds belong to the base layout. A day label comes from the last pass's map, and a
    // section that pass didn't have gives null.
    if (kind != DayLabelKind)
        return NBSelectionIndicatorFlowLayout::layoutAttributesForSupplementaryViewOfKind(kind, indexPath);
    auto found = m_dayLabelLayoutInfo.find(indexPath.section);
    return found == m_dayLabelLayoutInfo.end() ? nullptr : found->second;
}

// Compares where the anchors put the labels, before any are left out, so a day can give way to a
// neighbour that itself gives way to the day after.
std::optional<plat::Rect> NBHourlyForecastGraphCollectionViewLayout::frameForDayLabelInSection(std::size_t section)
{
    auto own = anchoredDayLabelFrame(section);
    auto view = collectionView();
    if (!own || !view)
        return own;
    // A day's label gives way to the next day's when the two would run into each other: at noon
    // the first, half-past day's label, which starts at the graph's left edge, reaches the next
    // day's centred one ("SAT" over "SUN").
    for (std::size_t next = section + 1; next < view->numberOfSections(); ++next) {
        auto other = anchoredDayLabelFrame(next);
        // A day without a place can't collide, so the search goes on to the day after it.
        if (!other)
            continue;
        // With a gap of 4, a label that ends at 40 stays when the next one starts at 44 and is
        // left out when it starts at 43.
        if (own->maxX() + MinimumDayLabelGap > other->minX())
            return std::nullopt;
        break;
    }
    return own;
}

std::optional<plat::Rect> NBHourlyForecastGraphCollectionViewLayout::anchoredDayLabelFrame(std::size_t section)
{
    auto view = collectionView();
    auto delegate = dayLabelDelegate();
    if (!view || !delegate || view->numberOfItemsInSection(section) < 1)
        return std::nullopt;
    auto anchor = delegate->anchorPointForDayLabelInSection(*view, *this, section);
    auto size = dayLabelSize(section);
    auto firstBar = layoutAttributesForItemAtIndexPath({ .item = 0, .section = section });
    if (!firstBar)
        return std::nullopt;
    auto frame = firstBar->frame();
    auto x = Geometry::graphDayLabelX(anchor, { .minX = frame.minX(), .width = frame.size.width }, size.width);
    if (!x)
        return std::nullopt;
    // Just below the bars, wherever the section's inset puts them.
    return plat::Rect { *x, frame.maxY() + 1, size.width, size.height };
}

void NBHourlyForecastGraphCollectionViewLayout::prepareLayout()
{
    // The graph fits all hours in its width: no insets bring the ends under the indicator.
    setAllowsScrollingToEdgeOfContent(false);
    // Runs after the setting above, so the pass that places the bars and labels already works
    // without the edge insets.
    NBHourlyForecastCollectionViewLayout::prepareLayout();
}
