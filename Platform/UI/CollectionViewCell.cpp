#include "Platform/UI/CollectionViewCell.h"

namespace plat {

std::shared_ptr<CollectionViewCell> CollectionViewCell::create(const Rect& frame)
{
    return std::make_shared<CollectionViewCell>(frame);
}

CollectionViewCell::CollectionViewCell(const Rect& frame)
    : View(frame)
    , m_contentView(View::create({ {}, frame.size }))
{
    m_contentView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

const std::shared_ptr<View>& CollectionViewCell::contentView()
{
    if (!m_contentView->superview()) {
        m_contentView->setFrame(bounds());
        insertSubview(m_contentView, 0);
    }
    return m_contentView;
}

}
