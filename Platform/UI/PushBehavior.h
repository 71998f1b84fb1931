#pragma once

#include "Platform/UI/DynamicBehavior.h"

namespace plat {

/// A push on its items along `pushDirection`. A push of magnitude 1 accelerates an item of
/// 100 × 100 points by 100 points per second squared; an item's mass grows with its area, so a
/// larger item moves less.
///
/// Continuous: the push acts at every step while `active`. Instantaneous: setting `active` gives
/// each item one change of speed (the same push over one second, all at once) at the next step,
/// after which `active` turns false by itself; the item then moves under the other behaviours.
class PushBehavior final : public DynamicBehavior {
public:
    enum class Mode { Continuous, Instantaneous };

    static std::shared_ptr<PushBehavior> create(std::vector<std::shared_ptr<DynamicItem>> items, Mode mode);

    std::vector<std::shared_ptr<DynamicItem>> items() const override { return m_items; }
    Mode mode() const { return m_mode; }
    Point pushDirection() const { return m_direction; }
    void setPushDirection(Point direction);
    bool isActive() const { return m_active; }
    void setActive(bool active);

    /// Points per second squared for an item of 100 × 100 points pushed with magnitude 1.
    static constexpr double accelerationPerMagnitude = 100;

protected:
    Point accelerationOf(const DynamicItem& item, Point position, Point velocity) const override;
    void applyImpulse(const DynamicItem& item, Point& velocity) override;
    void didApplyImpulses() override;

private:
    PushBehavior(std::vector<std::shared_ptr<DynamicItem>> items, Mode mode);
    bool acts(const DynamicItem& item) const;
    Point pushOn(const DynamicItem& item) const;

    std::vector<std::shared_ptr<DynamicItem>> m_items;
    Mode m_mode;
    Point m_direction;
    bool m_active { true };
};

}
