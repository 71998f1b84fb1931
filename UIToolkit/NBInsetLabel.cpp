/*
 * Keeps one inner label inside a view's edge insets. Layout subtracts the insets from the bounds,
 * and measuring adds them back to the label's own size. Until `setUp` has made the label, both
 * methods manage without it.
 */
#include "UIToolkit/NBInsetLabel.h"

#include <algorithm>

std::shared_ptr<NBInsetLabel> NBInsetLabel::create(const plat::Rect& frame)
{
    auto view = std::make_shared<NBInsetLabel>(frame);
    view->setUp();
    return view;
}

std::shared_ptr<NBInsetLabel> NBInsetLabel::createFromNib(const plat::Rect& frame)
{
    return std::make_shared<NBInsetLabel>(frame);
}

void NBInsetLabel::setUp()
{
    // Makes repeated calls harmless, so an existing label and its settings are kept.
    if (m_label)
        return;
    m_label = plat::Label::create(bounds());
    addSubview(m_label);
}

void NBInsetLabel::setEdgeInsets(const plat::EdgeInsets& insets)
{
    m_edgeInsets = insets;
    setNeedsLayout();
}

void NBInsetLabel::layoutSubviews()
{
    if (!m_label)
        return;
    const plat::Rect bounds = this->bounds();
    // Insets larger than the view give a size of zero, not a negative one.
    m_label->setFrame({ { bounds.origin.x + m_edgeInsets.left, bounds.origin.y + m_edgeInsets.top },
        { std::max(0.0, bounds.size.width - m_edgeInsets.left - m_edgeInsets.right),
            std::max(0.0, bounds.size.height - m_edgeInsets.top - m_edgeInsets.bottom) } });
}

plat::Size NBInsetLabel::sizeThatFits(plat::Size size) const
{
    if (!m_label)
        return View::sizeThatFits(size);
    const double horizontal = m_edgeInsets.left + m_edgeInsets.right;
    const double vertical = m_edgeInsets.top + m_edgeInsets.bottom;
    // With 10 on the left and right, a width of 100 offers the label 80; a label that needs 60
    // makes the view ask for 80.
    plat::Size fitted = m_label->sizeThatFits({ size.width - horizontal, size.height - vertical });
    return { fitted.width + horizontal, fitted.height + vertical };
}
