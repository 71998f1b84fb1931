#pragma once

#include "Platform/UI/DynamicBehavior.h"

namespace plat {

/// Ties an item's centre to an anchor point (in the animator's reference coordinates). With a
/// `frequency` above zero the tie is a damped spring of rest `length`: `frequency` is its natural
/// frequency in hertz and `damping` its damping ratio (1 settles without overshoot). With frequency
/// zero it is a rigid rod of that length.
///
/// The length starts as the item's distance from the anchor when the behaviour is made.
class AttachmentBehavior final : public DynamicBehavior {
public:
    static std::shared_ptr<AttachmentBehavior> create(std::shared_ptr<DynamicItem> item, Point attachedToAnchor);

    std::vector<std::shared_ptr<DynamicItem>> items() const override { return { m_item }; }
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
    AttachmentBehavior(std::shared_ptr<DynamicItem> item, Point anchor);

    std::shared_ptr<DynamicItem> m_item;
    Point m_anchor;
    double m_length { 0 };
    double m_damping { 0 };
    double m_frequency { 0 };
};

}
