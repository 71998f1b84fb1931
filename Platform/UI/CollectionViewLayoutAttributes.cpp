/*
 * Builds attributes for the three element categories and turns a frame into the centre and size
 * that are actually stored.
 */
#include "Platform/UI/CollectionViewLayoutAttributes.h"

namespace plat {

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayoutAttributes::createForCell(const IndexPath& indexPath)
{
    return std::make_shared<CollectionViewLayoutAttributes>(indexPath);
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayoutAttributes::createForSupplementaryViewOfKind(std::string kind, const IndexPath& indexPath)
{
    // A new object counts as a cell, so category and kind are set afterwards.
    auto attributes = std::make_shared<CollectionViewLayoutAttributes>(indexPath);
    attributes->m_category = CollectionElementCategory::SupplementaryView;
    attributes->m_kind = std::move(kind);
    return attributes;
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayoutAttributes::createForDecorationViewOfKind(std::string kind, const IndexPath& indexPath)
{
    auto attributes = std::make_shared<CollectionViewLayoutAttributes>(indexPath);
    attributes->m_category = CollectionElementCategory::DecorationView;
    attributes->m_kind = std::move(kind);
    return attributes;
}

void CollectionViewLayoutAttributes::setFrame(const Rect& frame)
{
    // A negative width or height is made positive first. A frame at (10, 20) sized 100 by 50 gives
    // the centre (60, 45); the transform is left as it was.
    Rect standard = frame.standardized();
    m_size = standard.size;
    m_center = standard.center();
}

}
