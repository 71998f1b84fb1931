#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Graphics/Geometry.h"

#include <memory>

class NBStripViewController;
namespace plat {
class ViewController;
}

/// A card's resize delegate: when a card of a vertical strip changes height, the cards below it
/// slide by the same amount, the strip's content grows or shrinks with them and, when asked, the
/// strip scrolls so that the card's bottom stays visible. Each weather page makes one for its strip
/// and hands it to every card it makes. Only the height of a size delta is used.
///
/// Holds its strip strongly. Subclasses (test doubles) override the four calls. Main thread only.
class NBResizableViewControllerDelegate {
public:
    static constexpr plat::TimeInterval DefaultDuration = 0.5;
    /// Part of the duration over which the content shrinks when the strip shows its end.
    static constexpr double ShrinkAtBottomDurationFactor = 0.8;

    static std::shared_ptr<NBResizableViewControllerDelegate> create(std::shared_ptr<NBStripViewController> stripViewController);
    explicit NBResizableViewControllerDelegate(std::shared_ptr<NBStripViewController> stripViewController);
    virtual ~NBResizableViewControllerDelegate();

    const std::shared_ptr<NBStripViewController>& stripViewController() const { return m_stripViewController; }

    /// The card will change height by `delta.height`: the form below with 0.5 s.
    virtual void viewControllerWillResize(const std::shared_ptr<plat::ViewController>& card, plat::Size delta, bool adjustScroll);
    /// Moves the loaded cards after `card` by the height delta in one animation of `duration`,
    /// scrolls (with `adjustScroll`) so the card's bottom is visible, resizes the content and
    /// presents what is visible. A card not in the strip changes nothing.
    virtual void viewControllerWillResize(const std::shared_ptr<plat::ViewController>& card, plat::Size delta, bool adjustScroll,
        plat::TimeInterval duration);
    /// The card has already changed height: the cards below follow at once, without scrolling.
    virtual void viewControllerDidResize(const std::shared_ptr<plat::ViewController>& card, plat::Size delta);
    /// Lays the strip out again, animated, and scrolls its first presented card into view. The card
    /// is not consulted.
    virtual void viewControllerDidResize(const std::shared_ptr<plat::ViewController>& card);

private:
    std::shared_ptr<NBStripViewController> m_stripViewController;
};
