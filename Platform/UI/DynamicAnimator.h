#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Graphics/Geometry.h"

#include <map>
#include <memory>
#include <vector>

namespace plat {

class CollectionViewLayout;
class DisplayLink;
class DynamicBehavior;
class DynamicItem;
class View;

/// Moves dynamic items by the behaviours added to it, simulated as damped springs and rods with a
/// fixed step of 1/60 s (semi-implicit Euler in `substepsPerStep` parts, so springs up to about
/// 30 Hz stay stable), one step per display-link frame on the run-loop
/// clock — so a test settles it with the manual clock's `advance`. Items never rotate: only their
/// centres move.
///
/// The animator runs while anything moves and stops by itself once every item is at rest (slower
/// than `restingSpeed` with a net acceleration below `restingAcceleration`); adding a behaviour,
/// changing one, or `updateItemUsingCurrentState` starts it again. Positions are read from the
/// items at every step, so an item moved from outside continues from where it was put; its speed
/// is kept.
///
/// The reference is a view (its coordinates) or a collection-view layout; with a layout each step
/// invalidates the layout so its cells follow the items. Both are held weakly; behaviours are held
/// strongly and hold their items. Main thread only.
class DynamicAnimator : public std::enable_shared_from_this<DynamicAnimator> {
public:
    static std::shared_ptr<DynamicAnimator> create(const std::shared_ptr<View>& referenceView);
    static std::shared_ptr<DynamicAnimator> createWithCollectionViewLayout(const std::shared_ptr<CollectionViewLayout>& layout);
    ~DynamicAnimator();
    DynamicAnimator(const DynamicAnimator&) = delete;
    DynamicAnimator& operator=(const DynamicAnimator&) = delete;

    std::shared_ptr<View> referenceView() const { return m_referenceView.lock(); }
    std::shared_ptr<CollectionViewLayout> collectionViewLayout() const { return m_layout.lock(); }

    /// Adding a behaviour that is in another animator moves it here.
    void addBehavior(const std::shared_ptr<DynamicBehavior>& behavior);
    void removeBehavior(const std::shared_ptr<DynamicBehavior>& behavior);
    void removeAllBehaviors();
    const std::vector<std::shared_ptr<DynamicBehavior>>& behaviors() const { return m_behaviors; }

    /// The items of the behaviours whose frames overlap `rect`, each once, in the order the
    /// behaviours were added.
    std::vector<std::shared_ptr<DynamicItem>> itemsInRect(const Rect& rect) const;
    /// The item was changed from outside: simulate on from its current state.
    void updateItemUsingCurrentState(const DynamicItem& item);

    bool isRunning() const { return m_link != nullptr; }

    static constexpr TimeInterval timeStep = 1.0 / 60;
    static constexpr int substepsPerStep = 8;
    static constexpr double restingSpeed = 0.5;
    static constexpr double restingAcceleration = 1.0;

private:
    friend class DynamicBehavior;
    DynamicAnimator() = default;
    void wake();
    void stop();
    void step();
    std::vector<std::shared_ptr<DynamicItem>> allItems() const;
    Point accelerationOf(const DynamicItem& item, Point position, Point velocity) const;

    std::weak_ptr<View> m_referenceView;
    std::weak_ptr<CollectionViewLayout> m_layout;
    std::vector<std::shared_ptr<DynamicBehavior>> m_behaviors;
    // Speeds of the items, by item; entries of items no behaviour holds are dropped each step.
    std::map<const DynamicItem*, Point> m_velocities;
    std::shared_ptr<DisplayLink> m_link;
};

}
