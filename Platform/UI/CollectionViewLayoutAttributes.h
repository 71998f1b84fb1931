#pragma once

#include "Platform/UI/DynamicItem.h"
#include "Platform/UI/IndexPath.h"

#include <memory>
#include <string>

namespace plat {

/// What kind of view a set of layout attributes places.
enum class CollectionElementCategory { Cell, SupplementaryView, DecorationView };

/// Where and how one element of a collection view is shown: what it is (a cell, or a supplementary
/// or decoration view of a kind) and its index path, centre and size (the frame is derived from
/// them and the transform), alpha, stacking order and whether it is hidden.
///
/// Layouts hand out attributes as shared objects because a dynamic animator moves them in place
/// (they are its items); a layout that changes attributes it keeps should hand out `copy()`s.
class CollectionViewLayoutAttributes : public DynamicItem {
public:
    static std::shared_ptr<CollectionViewLayoutAttributes> createForCell(const IndexPath& indexPath);
    static std::shared_ptr<CollectionViewLayoutAttributes> createForSupplementaryViewOfKind(std::string kind, const IndexPath& indexPath);
    static std::shared_ptr<CollectionViewLayoutAttributes> createForDecorationViewOfKind(std::string kind, const IndexPath& indexPath);
    explicit CollectionViewLayoutAttributes(const IndexPath& indexPath)
        : m_indexPath(indexPath)
    {
    }

    std::shared_ptr<CollectionViewLayoutAttributes> copy() const { return std::make_shared<CollectionViewLayoutAttributes>(*this); }

    CollectionElementCategory representedElementCategory() const { return m_category; }
    /// The supplementary or decoration kind; empty for a cell.
    const std::string& representedElementKind() const { return m_kind; }

    const IndexPath& indexPath() const { return m_indexPath; }
    void setIndexPath(const IndexPath& indexPath) { m_indexPath = indexPath; }

    /// The bounding box of the transformed item; setting it sets the centre and the size.
    Rect frame() const { return DynamicItem::frame(); }
    void setFrame(const Rect& frame);
    Size size() const { return m_size; }
    void setSize(Size size) { m_size = size; }
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha) { m_alpha = alpha; }
    /// Items with a higher z-index are shown over those with a lower one.
    int zIndex() const { return m_zIndex; }
    void setZIndex(int zIndex) { m_zIndex = zIndex; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }

    // DynamicItem
    Point center() const override { return m_center; }
    void setCenter(Point center) override { m_center = center; }
    Rect bounds() const override { return { {}, m_size }; }
    AffineTransform transform() const override { return m_transform; }
    void setTransform(const AffineTransform& transform) override { m_transform = transform; }

    bool operator==(const CollectionViewLayoutAttributes& other) const
    {
        return m_category == other.m_category && m_kind == other.m_kind && m_indexPath == other.m_indexPath && m_center == other.m_center && m_size == other.m_size
            && m_transform == other.m_transform && m_alpha == other.m_alpha && m_zIndex == other.m_zIndex
            && m_hidden == other.m_hidden;
    }

private:
    CollectionElementCategory m_category { CollectionElementCategory::Cell };
    std::string m_kind;
    IndexPath m_indexPath;
    Point m_center;
    Size m_size;
    AffineTransform m_transform;
    double m_alpha { 1 };
    int m_zIndex { 0 };
    bool m_hidden { false };
};

}
