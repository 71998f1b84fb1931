#pragma once

#include "Platform/UI/CollectionViewLayout.h"

#include <functional>

namespace plat {

enum class CollectionViewScrollDirection { Vertical, Horizontal };

/// Items in lines, section after section. Scrolling vertically, a line runs left to right across
/// the view's width (less the content insets) and lines stack downwards; scrolling horizontally, a
/// line runs top to bottom down the view's height and lines follow to the right. Each section is
/// framed by `sectionInset`. Items in a line are `minimumInteritemSpacing` apart from the line's
/// start, centred across the line (a line is as thick as its thickest item), and lines are
/// `minimumLineSpacing` apart. An item too big for an empty line gets a line of its own.
///
/// Every item has `itemSize` unless `sizeForItemAtIndexPath` is set. Attributes handed out are
/// copies: changing them does not change the layout.
class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    static std::shared_ptr<CollectionViewFlowLayout> create();
    CollectionViewFlowLayout() = default;

    CollectionViewScrollDirection scrollDirection() const { return m_scrollDirection; }
    void setScrollDirection(CollectionViewScrollDirection direction);
    Size itemSize() const { return m_itemSize; }
    void setItemSize(Size size);
    double minimumLineSpacing() const { return m_minimumLineSpacing; }
    void setMinimumLineSpacing(double spacing);
    double minimumInteritemSpacing() const { return m_minimumInteritemSpacing; }
    void setMinimumInteritemSpacing(double spacing);
    const EdgeInsets& sectionInset() const { return m_sectionInset; }
    void setSectionInset(const EdgeInsets& inset);
    /// A size per item, in place of `itemSize`; an empty function means none.
    void setSizeForItemAtIndexPath(std::function<Size(const IndexPath&)> size);

    void prepareLayout() override;
    std::vector<std::shared_ptr<CollectionViewLayoutAttributes>> layoutAttributesForElementsInRect(const Rect&) override;
    std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath&) override;
    Size collectionViewContentSize() const override { return m_contentSize; }

private:
    Size sizeOfItem(const IndexPath&) const;

    CollectionViewScrollDirection m_scrollDirection { CollectionViewScrollDirection::Vertical };
    Size m_itemSize { 50, 50 };
    double m_minimumLineSpacing { 10 };
    double m_minimumInteritemSpacing { 10 };
    EdgeInsets m_sectionInset;
    std::function<Size(const IndexPath&)> m_sizeForItem;

    // Frames of the items, per section, as of the last preparation.
    std::vector<std::vector<Rect>> m_frames;
    Size m_contentSize;
};

}
