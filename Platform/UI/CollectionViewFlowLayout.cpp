/*
 * Computes every item, header and footer frame in one pass in prepareLayout and keeps them in
 * vectors indexed by section. The attribute queries only look up those vectors and wrap the frames
 * in new attribute objects, so they are only as current as the last preparation. Property changes
 * don't move anything themselves: they call invalidateLayout, and the new values count from the
 * next prepareLayout. Line breaking is written once, in coordinates along and across a line, and
 * turned into x and y only when a frame is stored.
 */
#include "Platform/UI/CollectionViewFlowLayout.h"

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"

#include <algorithm>

namespace plat {

std::shared_ptr<CollectionViewFlowLayout> CollectionViewFlowLayout::create() { return std::make_shared<CollectionViewFlowLayout>(); }

void CollectionViewFlowLayout::setScrollDirection(CollectionViewScrollDirection direction)
{
    // An equal value returns early, here and in the setters below, so setting a property
    // repeatedly costs no new preparation.
    if (m_scrollDirection == direction)
        return;
    m_scrollDirection = direction;
    invalidateLayout();
}

void CollectionViewFlowLayout::setItemSize(Size size)
{
    if (m_itemSize == size)
        return;
    m_itemSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing)
{
    if (m_minimumLineSpacing == spacing)
        return;
    m_minimumLineSpacing = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing)
{
    if (m_minimumInteritemSpacing == spacing)
        return;
    m_minimumInteritemSpacing = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(const EdgeInsets& inset)
{
    if (m_sectionInset == inset)
        return;
    m_sectionInset = inset;
    invalidateLayout();
}

void CollectionViewFlowLayout::setSizeForItemAtIndexPath(std::function<Size(const IndexPath&)> size)
{
    // Functions can't be compared for equality, so each call invalidates, even when the same
    // function is set again.
    m_sizeForItem = std::move(size);
    invalidateLayout();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(Size size)
{
    if (m_headerReferenceSize == size)
        return;
    m_headerReferenceSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setFooterReferenceSize(Size size)
{
    if (m_footerReferenceSize == size)
        return;
    m_footerReferenceSize = size;
    invalidateLayout();
}

std::shared_ptr<CollectionViewDelegateFlowLayout> CollectionViewFlowLayout::flowDelegate() const
{
    auto view = collectionView();
    // A missing delegate and one of another type both end as null, and prepareLayout then uses the
    // layout's own properties.
    return view ? std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(view->delegate().lock()) : nullptr;
}

void CollectionViewFlowLayout::prepareLayout()
{
    // Cleared before the view is checked, so a layout without a view answers with no elements
    // instead of old frames.
    m_frames.clear();
    m_headerFrames.clear();
    m_footerFrames.clear();
    m_contentSize = {};
    auto view = collectionView();
    if (!view)
        return;
    auto delegate = flowDelegate();
    bool vertical = m_scrollDirection == CollectionViewScrollDirection::Vertical;
    const EdgeInsets& content = view->contentInset();
    Size bounds = view->bounds().size;
    // Worked in line coordinates: u runs along a line, v across the lines (the scrolling axis).
    double extentU = vertical ? bounds.width - content.left - content.right : bounds.height - content.top - content.bottom;

    // The running position across the lines. Both lambdas below advance it, so the order of their
    // calls is the order of things on screen, and its final value is the content's length.
    double v = 0;
    std::size_t sections = view->numberOfSections();
    for (std::size_t section = 0; section < sections; ++section) {
        // Each value starts as the layout's property, and value_or replaces it only when the
        // delegate answers, so a delegate may give some values and leave others.
        EdgeInsets inset = m_sectionInset;
        double lineSpacing = m_minimumLineSpacing;
        double interitemSpacing = m_minimumInteritemSpacing;
        Size header = m_headerReferenceSize, footer = m_footerReferenceSize;
        if (delegate) {
            inset = delegate->insetForSectionAtIndex(*view, *this, section).value_or(inset);
            lineSpacing = delegate->minimumLineSpacingForSectionAtIndex(*view, *this, section).value_or(lineSpacing);
            interitemSpacing = delegate->minimumInteritemSpacingForSectionAtIndex(*view, *this, section).value_or(interitemSpacing);
            header = delegate->referenceSizeForHeaderInSection(*view, *this, section).value_or(header);
            footer = delegate->referenceSizeForFooterInSection(*view, *this, section).value_or(footer);
        }
        double uStart = vertical ? inset.left : inset.top;
        double uEnd = vertical ? inset.right : inset.bottom;
        double vStart = vertical ? inset.top : inset.left;
        double vEnd = vertical ? inset.bottom : inset.right;
        // With a width of 320 and left and right insets of 10, 300 is available. Insets wider than
        // the view make this negative, which puts each item on its own line.
        double available = extentU - uStart - uEnd;
        // Places a header or footer at v and moves v past it. Only the size's extent along the
        // scrolling axis counts; the other one is ignored in favour of the whole view. A thickness
        // of zero or less gives no frame and leaves v alone.
        auto band = [&](Size size) -> std::optional<Rect> {
            double thickness = vertical ? size.height : size.width;
            if (thickness <= 0)
                return std::nullopt;
            Rect frame = vertical ? Rect { 0, v, std::max(0.0, extentU), thickness } : Rect { v, 0, thickness, std::max(0.0, extentU) };
            v += thickness;
            return frame;
        };

        // An absent header is stored too, as an empty optional, so that the index stays equal to
        // the section number.
        m_headerFrames.push_back(band(header));
        auto& frames = m_frames.emplace_back();
        std::size_t count = view->numberOfItemsInSection(section);
        v += vStart;
        std::vector<std::pair<std::size_t, Size>> line; // item and its (u, v) size
        double used = 0;
        bool firstLine = true;
        // Gives the collected items their frames and moves v past the line. It can't run as items
        // arrive, because centring needs the thickness of the complete line.
        auto closeLine = [&] {
            // Reached for a section without items, which then takes up just its insets, header and
            // footer.
            if (line.empty())
                return;
            // Spacing goes before each line but the first, so none trails the last: three lines of
            // 50 with a spacing of 10 take 170.
            if (!firstLine)
                v += lineSpacing;
            firstLine = false;
            double thickness = 0;
            for (auto& [item, size] : line)
                thickness = std::max(thickness, size.height);
            double u = uStart;
            for (auto& [item, size] : line) {
                double vOrigin = v + (thickness - size.height) / 2;
                frames[item] = vertical ? Rect { u, vOrigin, size.width, size.height } : Rect { vOrigin, u, size.height, size.width };
                u += size.width + interitemSpacing;
            }
            v += thickness;
            line.clear();
            used = 0;
        };
        // Sized up front because closeLine writes frames by item index.
        frames.resize(count);
        for (std::size_t item = 0; item < count; ++item) {
            IndexPath path { .item = item, .section = section };
            std::optional<Size> asked = delegate ? delegate->sizeForItemAtIndexPath(*view, *this, path) : std::nullopt;
            // The delegate's answer wins, then the size function, then the fixed item size.
            Size size = asked ? *asked : m_sizeForItem ? m_sizeForItem(path) : m_itemSize;
            // From here on width means the extent along the line and height the extent across it;
            // closeLine swaps them back for horizontal scrolling.
            Size lineSize = vertical ? size : Size { size.height, size.width };
            // With 300 available, items 100 wide and a spacing of 10, the line grows to 100, then
            // 210; a third item would need 320 and so starts a new line.
            double needed = line.empty() ? lineSize.width : used + interitemSpacing + lineSize.width;
            // The first item of a line is never tested against the space, so an oversized one is
            // still placed and no empty line is closed.
            if (!line.empty() && needed > available) {
                closeLine();
                needed = lineSize.width;
            }
            line.emplace_back(item, lineSize);
            used = needed;
        }
        // The loop closes a line only when the next item doesn't fit, so the last one is still
        // open here.
        closeLine();
        v += vEnd;
        m_footerFrames.push_back(band(footer));
    }
    m_contentSize = vertical ? Size { std::max(0.0, extentU), v } : Size { v, std::max(0.0, extentU) };
}

std::vector<std::shared_ptr<CollectionViewLayoutAttributes>> CollectionViewFlowLayout::layoutAttributesForElementsInRect(const Rect& rect)
{
    std::vector<std::shared_ptr<CollectionViewLayoutAttributes>> result;
    for (std::size_t section = 0; section < m_frames.size(); ++section) {
        for (std::size_t item = 0; item < m_frames[section].size(); ++item) {
            const Rect& frame = m_frames[section][item];
            if (!frame.intersects(rect))
                continue;
            auto attributes = CollectionViewLayoutAttributes::createForCell({ .item = item, .section = section });
            attributes->setFrame(frame);
            result.push_back(std::move(attributes));
        }
    }
    // Headers and footers go through the virtual query, so a subclass that overrides it also
    // changes what is returned here.
    for (std::size_t section = 0; section < m_frames.size(); ++section) {
        for (auto* kind : { CollectionView::elementKindSectionHeader, CollectionView::elementKindSectionFooter }) {
            auto attributes = layoutAttributesForSupplementaryViewOfKind(kind, { .item = 0, .section = section });
            if (attributes && attributes->frame().intersects(rect))
                result.push_back(std::move(attributes));
        }
    }
    return result;
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(const std::string& kind, const IndexPath& path)
{
    const std::vector<std::optional<Rect>>* frames = kind == CollectionView::elementKindSectionHeader ? &m_headerFrames
        : kind == CollectionView::elementKindSectionFooter                                          ? &m_footerFrames
                                                                                                     : nullptr;
    // The range is checked before the entry is read; an empty entry means the section has no such
    // view.
    if (!frames || path.section >= frames->size() || !(*frames)[path.section])
        return nullptr;
    // The item index asked for is replaced by 0, so a section's header has one identity whatever
    // path was used to ask for it.
    auto attributes = CollectionViewLayoutAttributes::createForSupplementaryViewOfKind(kind, { .item = 0, .section = path.section });
    attributes->setFrame(*(*frames)[path.section]);
    return attributes;
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath& path)
{
    // The section is checked first, since the item check indexes by it.
    if (path.section >= m_frames.size() || path.item >= m_frames[path.section].size())
        return nullptr;
    auto attributes = CollectionViewLayoutAttributes::createForCell(path);
    attributes->setFrame(m_frames[path.section][path.item]);
    return attributes;
}

}
