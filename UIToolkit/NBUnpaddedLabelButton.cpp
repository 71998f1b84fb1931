/*
 * Keeps a button's natural size equal to that of its title label. The label is held weakly, and
 * the last measured size is kept beside it, shared by layout and by size queries.
 */
#include "UIToolkit/NBUnpaddedLabelButton.h"

#include "Platform/UI/Label.h"

std::shared_ptr<NBUnpaddedLabelButton> NBUnpaddedLabelButton::create(const plat::Rect& frame)
{
    return std::make_shared<NBUnpaddedLabelButton>(frame);
}

NBUnpaddedLabelButton::NBUnpaddedLabelButton(const plat::Rect& frame)
    : Button(Type::Custom, frame)
{
    m_label = titleLabel();
}

void NBUnpaddedLabelButton::layoutSubviews()
{
    Button::layoutSubviews();
    auto label = m_label.lock();
    if (!label)
        return;
    // A wrapping label's natural height depends on the width it may fill, so the width is set
    // before measuring.
    if (label->preferredMaxLayoutWidth() != bounds().size.width)
        label->setPreferredMaxLayoutWidth(bounds().size.width);
    const plat::Size natural = label->intrinsicContentSize();
    if (natural.width != m_intrinsicSize.width || natural.height != m_intrinsicSize.height) {
        m_intrinsicSize = natural;
        m_intrinsicSizeInvalidated = true;
    }
}

plat::Size NBUnpaddedLabelButton::intrinsicContentSize() const
{
    // Measured afresh on each query; the stored size answers once the label is gone.
    if (auto label = m_label.lock())
        m_intrinsicSize = label->intrinsicContentSize();
    return m_intrinsicSize;
}
