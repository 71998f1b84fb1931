/*
 * Supplies the base layout's link back to its collection view, through which an invalidation
 * becomes a request for a new preparation.
 */
#include "Platform/UI/CollectionViewLayout.h"

#include "Platform/UI/CollectionView.h"

namespace plat {

CollectionViewLayout::~CollectionViewLayout() = default;

bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds)
{
    // A change of size moves everything; a scroll alone does not.
    auto view = collectionView();
    // Without a view the answer is no.
    return view && view->bounds().size != newBounds.size;
}

void CollectionViewLayout::registerClassForDecorationViewOfKind(DecorationViewBuilder builder, const std::string& kind)
{
    m_decorationBuilders[kind] = std::move(builder);
    invalidateLayout();
}

void CollectionViewLayout::invalidateLayout()
{
    // An unattached layout has nobody to tell, so this does nothing.
    if (auto view = collectionView())
        view->layoutWasInvalidated();
}

}
