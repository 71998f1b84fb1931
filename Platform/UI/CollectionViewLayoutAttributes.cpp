#include "Platform/UI/CollectionViewLayoutAttributes.h"

namespace plat {

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayoutAttributes::createForCell(const IndexPath& indexPath)
{
    return std::make_shared<CollectionViewLayoutAttributes>(indexPath);
}

void CollectionViewLayoutAttributes::setFrame(const Rect& frame)
{
    Rect standard = frame.standardized();
    m_size = standard.size;
    m_center = standard.center();
}

}
