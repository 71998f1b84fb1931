#pragma once

#include <memory>
#include <string>

namespace plat {

class View;

enum class LayoutAttribute { NotAnAttribute, Left, Right, Top, Bottom, Leading, Trailing, Width, Height, CenterX, CenterY, Baseline };
enum class LayoutRelation { LessThanOrEqual, Equal, GreaterThanOrEqual };

namespace layoutPriority {
    inline constexpr float Required = 1000;
    inline constexpr float DefaultHigh = 750;
    inline constexpr float DefaultLow = 250;
}

/// One layout relation kept as a value: first.attribute (relation) second.attribute × multiplier
/// + constant. Nothing solves it: layout code (`layoutSubviews` and friends) reads the numbers it
/// needs, and tests assert them. The items only say what the relation is about; they are held
/// weakly, and either may be absent (a plain width or height has no second item).
///
/// Changing the constant asks the first item's superview (or the item itself, when it has none)
/// for layout, so a change made before `layoutIfNeeded` inside an animation block animates.
/// Main thread only.
class LayoutConstraint {
public:
    struct Description {
        std::shared_ptr<View> firstItem;
        LayoutAttribute firstAttribute { LayoutAttribute::NotAnAttribute };
        LayoutRelation relation { LayoutRelation::Equal };
        std::shared_ptr<View> secondItem;
        LayoutAttribute secondAttribute { LayoutAttribute::NotAnAttribute };
        double multiplier { 1 };
        double constant { 0 };
        float priority { layoutPriority::Required };
        std::string identifier;
    };

    static std::shared_ptr<LayoutConstraint> create(const Description& description);

    std::shared_ptr<View> firstItem() const { return m_firstItem.lock(); }
    LayoutAttribute firstAttribute() const { return m_firstAttribute; }
    LayoutRelation relation() const { return m_relation; }
    std::shared_ptr<View> secondItem() const { return m_secondItem.lock(); }
    LayoutAttribute secondAttribute() const { return m_secondAttribute; }
    double multiplier() const { return m_multiplier; }

    double constant() const { return m_constant; }
    void setConstant(double constant);
    float priority() const { return m_priority; }
    void setPriority(float priority) { m_priority = priority; }
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

private:
    explicit LayoutConstraint(const Description& description);

    std::weak_ptr<View> m_firstItem;
    std::weak_ptr<View> m_secondItem;
    LayoutAttribute m_firstAttribute;
    LayoutAttribute m_secondAttribute;
    LayoutRelation m_relation;
    double m_multiplier;
    double m_constant;
    float m_priority;
    std::string m_identifier;
};

}
