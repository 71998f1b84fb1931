#pragma once

#include "Platform/UI/DynamicBehavior.h"

namespace plat {

/// Ties an item's centre to an anchor point (in the animator's reference coordinates). With a
/// `frequency` above zero the tie is a damped spring of rest `length`: `frequency` is its natural
/// frequency in hertz and `damping` its damping ratio (1 settles without overshoot). With frequency
/// zero it is a rigid rod of that length.
///
/// The item is held at its centre, or at a point `offsetFromCenter` away from it (items never
/// rotate, so that point keeps its place on the item). The length starts as that point's distance
/// from the anchor when the behaviour is made.
class AttachmentBehavior final : public DynamicBehavior {
public:
    static std::shared_ptr<AttachmentBehavior> create(std::shared_ptr<DynamicItem> item, Point attachedToAnchor);
    static std::shared_ptr<AttachmentBehavior> create(std::shared_ptr<DynamicItem> item, Point offsetFromCenter, Point attachedToAnchor);

    std::vector<std::shared_ptr<DynamicItem>> items() const override { return { m_item }; }
    Point offsetFromCenter() const { return m_offset; }
    Point anchorPoint() const { return m_anchor; }
    void setAnchorPoint(Point anchor);
    double length() const { return m_length; }
    void setLength(double length);
    double damping() const { return m_damping; }
    void setDamping(double damping);
    double frequency() const { return m_frequency; }
    void setFrequency(double frequency);

protected:
    Point accelerationOf(const DynamicItem&, Point position, Point velocity) const override;
    void constrain(const DynamicItem&, Point& position, Point& velocity) const override;

private:
    AttachmentBehavior(std::shared_ptr<DynamicItem> item, Point offset, Point anchor);

    std::shared_ptr<DynamicItem> m_item;
    Point m_offset;
    Point m_anchor;
    double m_length { 0 };
    double m_damping { 0 };
    double m_frequency { 0 };
};

}
