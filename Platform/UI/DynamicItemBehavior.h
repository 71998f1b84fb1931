#pragma once

#include "Platform/UI/DynamicBehavior.h"

namespace plat {

/// Properties shared by a group of items. Items never rotate in this animator, so
/// `allowsRotation` only records the owner's wish; the behaviour exerts no force of its own but
/// keeps its items in the animator.
class DynamicItemBehavior final : public DynamicBehavior {
public:
    static std::shared_ptr<DynamicItemBehavior> create(std::vector<std::shared_ptr<DynamicItem>> items)
    {
        return std::shared_ptr<DynamicItemBehavior>(new DynamicItemBehavior(std::move(items)));
    }

    std::vector<std::shared_ptr<DynamicItem>> items() const override { return m_items; }
    bool allowsRotation() const { return m_allowsRotation; }
    void setAllowsRotation(bool allows) { m_allowsRotation = allows; }

protected:
    Point accelerationOf(const DynamicItem&, Point, Point) const override { return {}; }

private:
    explicit DynamicItemBehavior(std::vector<std::shared_ptr<DynamicItem>> items)
        : m_items(std::move(items))
    {
    }

    std::vector<std::shared_ptr<DynamicItem>> m_items;
    bool m_allowsRotation { true };
};

}
