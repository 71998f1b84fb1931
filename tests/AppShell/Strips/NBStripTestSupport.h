/*
 * Supplies the cards and the owner that the strip tests run against. One object is both data
 * source and delegate: the strip asks it for cards by index until it answers null, then reports
 * placing, activation, scrolling and moves back to it. Those reports become plain text lines in
 * one event list, in call order, so a test can compare a whole sequence or pick out one kind.
 * Settings such as the estimate or the reorder predicate must be in place before the strip
 * reloads, because the strip asks for them while it lists and presents.
 */
#pragma once

#include "AppShell/Strips/NBStripViewController.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veldrin::test {

/// A card for the strips' tests: a view of a fixed height and colour with a handle along its top.
class NBStripTestCard : public plat::ViewController {
public:
    // The fixture's presses aim at the middle of this band, 20 points below a card's top.
    static constexpr double HandleHeight = 40;

    static std::shared_ptr<NBStripTestCard> create(std::string name, double length, plat::Color color = plat::Color::fromRGB(0.2, 0.5, 0.8))
    {
        return std::make_shared<NBStripTestCard>(std::move(name), length, color);
    }
    NBStripTestCard(std::string name, double length, plat::Color color)
        : m_name(std::move(name))
        , m_length(length)
        , m_color(color)
    {
    }

    const std::string& name() const { return m_name; }
    // Loads the view first, because the handle is built in loadView() and is null before that.
    // Asking for a handle therefore also makes the card count as loaded.
    const std::shared_ptr<plat::View>& handle()
    {
        view();
        return m_handle;
    }

    void loadView() override
    {
        // Its length is both its height (vertical strips) and its width (horizontal ones).
        auto view = plat::View::create({ 0, 0, m_length, m_length });
        view->setBackgroundColor(m_color);
        m_handle = plat::View::create({ 0, 0, m_length, HandleHeight });
        m_handle->setBackgroundColor(plat::Color::fromRGB(0.9, 0.9, 0.9));
        // A presented card is stretched across the strip, for example from 100 to 320 points wide,
        // and the handle has to widen with it.
        m_handle->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
        // Starts switched off so that a test can see the strip turn it on when it presents a
        // reorderable card.
        m_handle->setUserInteractionEnabled(false);
        view->addSubview(m_handle);
        setView(view);
    }

private:
    std::string m_name;
    double m_length;
    plat::Color m_color;
    std::shared_ptr<plat::View> m_handle;
};

/// A data source over a list of test cards that records what the strip tells it, and a delegate
/// that records every call as a line ("activate B").
class NBStripTestDataSource : public NBStripViewControllerDataSource
    , public NBStripViewControllerDelegate {
public:
    std::vector<std::shared_ptr<NBStripTestCard>> cards;
    bool loadImmediately { true };
    std::optional<plat::Size> estimate;
    // Left empty, it makes no card reorderable.
    std::function<bool(const NBStripTestCard&)> reorderable;
    std::vector<std::pair<std::size_t, std::size_t>> moves;
    std::vector<std::string> events;
    // Grows over the life of the source and includes the index past the end that was answered with
    // null.
    std::vector<std::size_t> askedIndexes;

    std::shared_ptr<plat::ViewController> viewControllerAtIndex(NBStripViewController&, std::size_t index) override
    {
        askedIndexes.push_back(index);
        return index < cards.size() ? cards[index] : nullptr;
    }
    bool stripViewControllerShouldLoadViewsImmediately(NBStripViewController&) override { return loadImmediately; }
    std::optional<plat::Size> estimatedSizeForViewController(NBStripViewController&, const plat::ViewController&) override { return estimate; }
    bool isViewControllerReorderable(NBStripViewController&, const plat::ViewController& child) override
    {
        // The empty function is tested first, since calling one throws. The cast is unchecked, so
        // a strip using this source must hold nothing but test cards.
        return reorderable && reorderable(static_cast<const NBStripTestCard&>(child));
    }
    std::shared_ptr<plat::View> reorderHandleForViewController(NBStripViewController&, const plat::ViewController& child) override
    {
        // The const is cast away because fetching the handle may load the card's view.
        return const_cast<NBStripTestCard&>(static_cast<const NBStripTestCard&>(child)).handle();
    }
    void movedViewControllerAtIndex(NBStripViewController& strip, std::size_t from, std::size_t to) override
    {
        moves.emplace_back(from, to);
        // The owner keeps its own order in step, as the weather page does.
        auto card = cards[from];
        // The target index counts positions after the removal: moving 0 to 2 in A, B, C leaves B,
        // C, and inserting at 2 gives B, C, A.
        cards.erase(cards.begin() + std::ptrdiff_t(from));
        cards.insert(cards.begin() + std::ptrdiff_t(to), card);
        (void)strip;
    }

    void didPlaceViewControllerInStrip(NBStripViewController&, const std::shared_ptr<plat::ViewController>& c) override { record("place", c); }
    void willActivateViewController(NBStripViewController&, const std::shared_ptr<plat::ViewController>& c) override { record("activate", c); }
    void didActivateViewController(NBStripViewController&, const std::shared_ptr<plat::ViewController>& c) override { record("activated", c); }
    void willDeactivateViewController(NBStripViewController&, const std::shared_ptr<plat::ViewController>& c) override { record("deactivate", c); }
    void didDeactivateViewController(NBStripViewController&, const std::shared_ptr<plat::ViewController>& c) override { record("deactivated", c); }
    void tearDownViewController(NBStripViewController&, const std::shared_ptr<plat::ViewController>& c) override { record("tear down", c); }
    void stripViewControllerWillBeginDragging(NBStripViewController&) override { events.push_back("begin dragging"); }
    void didScrollToContentOffset(NBStripViewController&, plat::Point, NBStripScrollDirection direction) override
    {
        // The number is 1 when the offset grows along the strip's axis, 2 when it shrinks and 0
        // when it does not change along it.
        events.push_back("scroll " + std::to_string(int(direction)));
    }
    void didEndDraggingAt(NBStripViewController&, plat::Point, bool willDecelerate) override
    {
        events.push_back(willDecelerate ? "end dragging, decelerating" : "end dragging");
    }

    /// The events of one kind, by card name, in order.
    std::vector<std::string> namesOf(const std::string& kind) const
    {
        std::vector<std::string> names;
        for (const auto& event : events) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test. The added space keeps "activate" from also matching "activated B".
            if (event.rfind(kind + " ", 0) == 0)
                names.push_back(event.substr(kind.size() + 1));
        }
        return names;
    }

private:
    void record(const char* kind, const std::shared_ptr<plat::ViewController>& child)
    {
        auto card = std::dynamic_pointer_cast<NBStripTestCard>(child);
        events.push_back(std::string(kind) + " " + (card ? card->name() : "?"));
    }
};

/// Card names in strip order.
inline std::vector<std::string> namesIn(const std::vector<std::shared_ptr<plat::ViewController>>& children)
{
    std::vector<std::string> names;
    for (const auto& child : children) {
        // A child of another type still yields an entry, "?", so positions in the result match
        // positions in the strip.
        auto card = std::dynamic_pointer_cast<NBStripTestCard>(child);
        names.push_back(card ? card->name() : "?");
    }
    return names;
}

}
