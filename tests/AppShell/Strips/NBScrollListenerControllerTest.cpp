/*
 * Checks how scroll events from a strip are handed on to a list of listeners. Each listener states
 * in a bit mask which calls it takes, and the controller consults that mask before calling. The
 * test listeners write to one shared log, so its contents show both who was called and in what
 * order.
 */
#include "AppShell/Strips/NBScrollListenerController.h"

#include "AppShell/Strips/NBStripViewController.h"

#include <gtest/gtest.h>

namespace {

// Overrides both calls whatever its mask says, so a call the mask does not allow would show up in
// the log. The log is held by reference and must outlive the listener.
class Listener : public NBScrollListenerControllerDelegate {
public:
    Listener(std::string name, unsigned calls, std::vector<std::string>& log)
        : m_name(std::move(name))
        , m_calls(calls)
        , m_log(log)
    {
    }
    unsigned implementedCalls() const override { return m_calls; }
    void heardStripViewControllerDragTo(NBScrollListenerController&, NBStripViewController&, plat::Point offset) override
    {
        m_log.push_back(m_name + " drag " + std::to_string(int(offset.y)));
    }
    void heardStripViewControllerEndDraggingAt(NBScrollListenerController&, NBStripViewController&, plat::Point offset) override
    {
        m_log.push_back(m_name + " end " + std::to_string(int(offset.y)));
    }

private:
    std::string m_name;
    unsigned m_calls;
    std::vector<std::string>& m_log;
};

}

TEST(NBScrollListenerControllerTest, PassesDragsAndRestingEndsToTheListenersThatTakeThemInOrder)
{
    std::vector<std::string> log;
    using Call = NBScrollListenerControllerDelegate;
    // The list covers a listener for both calls, for none and for one of each, and a null entry
    // that has to be skipped.
    auto controller = NBScrollListenerController::create({
        std::make_shared<Listener>("ad", Call::DragTo | Call::EndDraggingAt, log),
        std::make_shared<Listener>("deaf", Call::NoCalls, log),
        std::make_shared<Listener>("ends", Call::EndDraggingAt, log),
        nullptr,
        std::make_shared<Listener>("drags", Call::DragTo, log),
    });
    auto strip = NBStripViewController::create();

    controller->didScrollToContentOffset(*strip, { 0, 40 }, NBStripScrollDirection::Forward);
    // The last argument says that the strip will go on decelerating. The end at 60 is therefore
    // not passed on, and the log holds just the end at 90.
    controller->didEndDraggingAt(*strip, { 0, 60 }, true);
    controller->didEndDraggingAt(*strip, { 0, 90 }, false);
    EXPECT_EQ(log, (std::vector<std::string> { "ad drag 40", "drags drag 40", "ad end 90", "ends end 90" }))
        << "an end with deceleration to come is held back";
}

TEST(NBScrollListenerControllerTest, WithoutListenersNothingHappens)
{
    auto controller = NBScrollListenerController::create({});
    auto strip = NBStripViewController::create();
    controller->didScrollToContentOffset(*strip, { 0, 40 }, NBStripScrollDirection::Forward);
    controller->didEndDraggingAt(*strip, { 0, 60 }, false);
    EXPECT_TRUE(controller->scrollListeners().empty());
}
