/*
 * Holds one item at a set distance from an anchor, in one of two ways picked by the frequency.
 * Above zero, `accelerationOf` answers the pull of a damped spring and `constrain` leaves the item
 * alone; otherwise the acceleration is zero and `constrain` puts the item back on the rod. Both
 * measure from the held point, the centre plus the offset. Setters wake the animator only when the
 * value differs.
 */
#include "Platform/UI/AttachmentBehavior.h"

#include "Platform/UI/DynamicItem.h"

#include <cmath>
#include <numbers>

namespace plat {

std::shared_ptr<AttachmentBehavior> AttachmentBehavior::create(std::shared_ptr<DynamicItem> item, Point attachedToAnchor)
{
    return create(std::move(item), {}, attachedToAnchor);
}

std::shared_ptr<AttachmentBehavior> AttachmentBehavior::create(std::shared_ptr<DynamicItem> item, Point offsetFromCenter, Point attachedToAnchor)
{
    return std::shared_ptr<AttachmentBehavior>(new AttachmentBehavior(std::move(item), offsetFromCenter, attachedToAnchor));
}

AttachmentBehavior::AttachmentBehavior(std::shared_ptr<DynamicItem> item, Point offset, Point anchor)
    : m_item(std::move(item))
    , m_offset(offset)
    , m_anchor(anchor)
{
    // Without an item the length stays 0. A held point at (3, 4) with the anchor at (0, 0) gives
    // 5.
    if (m_item) {
        Point held = m_item->center() + m_offset;
        m_length = std::hypot(held.x - anchor.x, held.y - anchor.y);
    }
}

// The length is kept, so moving the anchor draws the item after it.
void AttachmentBehavior::setAnchorPoint(Point anchor)
{
    if (m_anchor == anchor)
        return;
    m_anchor = anchor;
    wakeAnimator();
}

void AttachmentBehavior::setLength(double length)
{
    if (m_length == length)
        return;
    m_length = length;
    wakeAnimator();
}

void AttachmentBehavior::setDamping(double damping)
{
    if (m_damping == damping)
        return;
    m_damping = damping;
    wakeAnimator();
}

void AttachmentBehavior::setFrequency(double frequency)
{
    if (m_frequency == frequency)
        return;
    m_frequency = frequency;
    wakeAnimator();
}

Point AttachmentBehavior::accelerationOf(const DynamicItem& item, Point position, Point velocity) const
{
    if (&item != m_item.get() || m_frequency <= 0)
        return {};
    // Hertz to radians per second: at 1 Hz omega is about 6.28, so a stretch of 10 accelerates the
    // item by about 395 towards the anchor.
    double omega = 2 * std::numbers::pi * m_frequency;
    Point offset = position + m_offset - m_anchor;
    double distance = std::hypot(offset.x, offset.y);
    // The spring pulls along the line to the anchor by how far it is stretched past its length.
    Point pull;
    // On the anchor itself there is no direction to divide out, so only the damping acts.
    if (distance > 1e-9) {
        double stretch = distance - m_length;
        pull = { -omega * omega * stretch * offset.x / distance, -omega * omega * stretch * offset.y / distance };
    }
    return { pull.x - 2 * m_damping * omega * velocity.x, pull.y - 2 * m_damping * omega * velocity.y };
}

void AttachmentBehavior::constrain(const DynamicItem& item, Point& position, Point& velocity) const
{
    if (&item != m_item.get() || m_frequency > 0)
        return;
    Point offset = position + m_offset - m_anchor;
    double distance = std::hypot(offset.x, offset.y);
    if (distance < 1e-9)
        return;
    Point direction { offset.x / distance, offset.y / distance };
    // With the anchor at (0, 0), no offset and length 5, a position of (6, 8) has direction (0.6,
    // 0.8) and lands on (3, 4). The offset is taken off again because `position` is the centre.
    position = { m_anchor.x + direction.x * m_length - m_offset.x, m_anchor.y + direction.y * m_length - m_offset.y };
    // A rod takes up any speed along itself.
    double along = velocity.x * direction.x + velocity.y * direction.y;
    // In the same example a velocity of (10, 0) has 6 along the rod, which leaves (6.4, -4.8),
    // square to it.
    velocity = { velocity.x - along * direction.x, velocity.y - along * direction.y };
}

}
