/*
 * Keeps a cell's content view and selected background in step with its state: the content view
 * goes in on first request, and each change of highlight, selection or background view ends in one
 * shared update.
 */
#include "Platform/UI/CollectionViewCell.h"

namespace plat {

std::shared_ptr<CollectionViewCell> CollectionViewCell::create(const Rect& frame)
{
    return std::make_shared<CollectionViewCell>(frame);
}

CollectionViewCell::CollectionViewCell(const Rect& frame)
    : CollectionReusableView(frame)
    , m_contentView(View::create({ {}, frame.size }))
{
    m_contentView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

const std::shared_ptr<View>& CollectionViewCell::contentView()
{
    if (!m_contentView->superview()) {
        // The cell may have been resized since construction, which leaves the size given there
        // stale.
        m_contentView->setFrame(bounds());
        insertSubview(m_contentView, 0);
    }
    return m_contentView;
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (view == m_selectedBackgroundView)
        return;
    // The old view has to leave first, because the update below only handles the current one.
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    updateSelectedBackground();
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    updateSelectedBackground();
}

void CollectionViewCell::setSelected(bool selected)
{
    m_selected = selected;
    updateSelectedBackground();
}

void CollectionViewCell::updateSelectedBackground()
{
    if (!m_selectedBackgroundView)
        return;
    // Either flag keeps the background: ending the highlight of a selected cell leaves it in
    // place.
    if (!m_highlighted && !m_selected) {
        m_selectedBackgroundView->removeFromSuperview();
        return;
    }
    // Highlighted, then selected: the second call stops here.
    if (m_selectedBackgroundView->superview().get() == this)
        return;
    m_selectedBackgroundView->setFrame(bounds());
    m_selectedBackgroundView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Under the content and everything else the cell holds.
    insertSubview(m_selectedBackgroundView, 0);
}

}
