#pragma once

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewLayout.h"

#include <functional>

namespace plat {

enum class CollectionViewScrollDirection { Vertical, Horizontal };

/// A collection view delegate that sizes a flow layout's items, spacings, insets and section
/// headers and footers itself. Each answer is optional: none means the layout's own property.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout&, std::size_t section)
    {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout&, std::size_t section)
    {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&, CollectionViewLayout&, std::size_t section)
    {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout&, std::size_t section)
    {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForFooterInSection(CollectionView&, CollectionViewLayout&, std::size_t section)
    {
        (void)section;
        return std::nullopt;
    }
};

/// Items in lines, section after section. Scrolling vertically, a line runs left to right across
/// the view's width (less the content insets) and lines stack downwards; scrolling horizontally, a
/// line runs top to bottom down the view's height and lines follow to the right. Each section is
/// framed by `sectionInset`. Items in a line are `minimumInteritemSpacing` apart from the line's
/// start, centred across the line (a line is as thick as its thickest item), and lines are
/// `minimumLineSpacing` apart. An item too big for an empty line gets a line of its own.
///
/// A section with a header reference size other than zero starts with a header (a supplementary
/// view of the kind `CollectionView::elementKindSectionHeader`) before its inset, as long as the
/// height (vertical) or width (horizontal) given and across the whole view; footers likewise
/// after the inset.
///
/// Sizes, spacings, insets and header and footer sizes come from the collection view's delegate
/// when it is a `CollectionViewDelegateFlowLayout` that answers, else from `sizeForItemAtIndexPath`
/// when set, else from the layout's properties. Attributes handed out are copies: changing them
/// does not change the layout.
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
    Size headerReferenceSize() const { return m_headerReferenceSize; }
    void setHeaderReferenceSize(Size size);
    Size footerReferenceSize() const { return m_footerReferenceSize; }
    void setFooterReferenceSize(Size size);

    void prepareLayout() override;
    std::vector<std::shared_ptr<CollectionViewLayoutAttributes>> layoutAttributesForElementsInRect(const Rect&) override;
    std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath&) override;
    /// Section headers and footers; none for other kinds and for sections without one.
    std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(const std::string& kind, const IndexPath&) override;
    Size collectionViewContentSize() const override { return m_contentSize; }

private:
    std::shared_ptr<CollectionViewDelegateFlowLayout> flowDelegate() const;

    CollectionViewScrollDirection m_scrollDirection { CollectionViewScrollDirection::Vertical };
    Size m_itemSize { 50, 50 };
    double m_minimumLineSpacing { 10 };
    double m_minimumInteritemSpacing { 10 };
    EdgeInsets m_sectionInset;
    std::function<Size(const IndexPath&)> m_sizeForItem;
    Size m_headerReferenceSize;
    Size m_footerReferenceSize;

    // Frames of the items, headers and footers, per section, as of the last preparation.
    std::vector<std::vector<Rect>> m_frames;
    std::vector<std::optional<Rect>> m_headerFrames;
    std::vector<std::optional<Rect>> m_footerFrames;
    Size m_contentSize;
};

}
