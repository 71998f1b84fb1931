#include "Platform/UI/CollectionViewFlowLayout.h"

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"

#include <algorithm>

namespace plat {

std::shared_ptr<CollectionViewFlowLayout> CollectionViewFlowLayout::create() { return std::make_shared<CollectionViewFlowLayout>(); }

void CollectionViewFlowLayout::setScrollDirection(CollectionViewScrollDirection direction)
{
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
    m_sizeForItem = std::move(size);
    invalidateLayout();
}

Size CollectionViewFlowLayout::sizeOfItem(const IndexPath& path) const { return m_sizeForItem ? m_sizeForItem(path) : m_itemSize; }

void CollectionViewFlowLayout::prepareLayout()
{
    m_frames.clear();
    m_contentSize = {};
    auto view = collectionView();
    if (!view)
        return;
    bool vertical = m_scrollDirection == CollectionViewScrollDirection::Vertical;
    const EdgeInsets& content = view->contentInset();
    Size bounds = view->bounds().size;
    // Worked in line coordinates: u runs along a line, v across the lines (the scrolling axis).
    double extentU = vertical ? bounds.width - content.left - content.right : bounds.height - content.top - content.bottom;
    double uStart = vertical ? m_sectionInset.left : m_sectionInset.top;
    double uEnd = vertical ? m_sectionInset.right : m_sectionInset.bottom;
    double vStart = vertical ? m_sectionInset.top : m_sectionInset.left;
    double vEnd = vertical ? m_sectionInset.bottom : m_sectionInset.right;
    double available = extentU - uStart - uEnd;

    double v = 0;
    std::size_t sections = view->numberOfSections();
    for (std::size_t section = 0; section < sections; ++section) {
        auto& frames = m_frames.emplace_back();
        std::size_t count = view->numberOfItemsInSection(section);
        v += vStart;
        std::vector<std::pair<std::size_t, Size>> line; // item and its (u, v) size
        double used = 0;
        bool firstLine = true;
        auto closeLine = [&] {
            if (line.empty())
                return;
            if (!firstLine)
                v += m_minimumLineSpacing;
            firstLine = false;
            double thickness = 0;
            for (auto& [item, size] : line)
                thickness = std::max(thickness, size.height);
            double u = uStart;
            for (auto& [item, size] : line) {
                double vOrigin = v + (thickness - size.height) / 2;
                frames[item] = vertical ? Rect { u, vOrigin, size.width, size.height } : Rect { vOrigin, u, size.height, size.width };
                u += size.width + m_minimumInteritemSpacing;
            }
            v += thickness;
            line.clear();
            used = 0;
        };
        frames.resize(count);
        for (std::size_t item = 0; item < count; ++item) {
            Size size = sizeOfItem({ .item = item, .section = section });
            Size lineSize = vertical ? size : Size { size.height, size.width };
            double needed = line.empty() ? lineSize.width : used + m_minimumInteritemSpacing + lineSize.width;
            if (!line.empty() && needed > available) {
                closeLine();
                needed = lineSize.width;
            }
            line.emplace_back(item, lineSize);
            used = needed;
        }
        closeLine();
        v += vEnd;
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
    return result;
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath& path)
{
    if (path.section >= m_frames.size() || path.item >= m_frames[path.section].size())
        return nullptr;
    auto attributes = CollectionViewLayoutAttributes::createForCell(path);
    attributes->setFrame(m_frames[path.section][path.item]);
    return attributes;
}

}
