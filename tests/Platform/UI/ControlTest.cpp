/*
 * Checks how long a control's actions live with the object they were registered for. Actions bound
 * to an owner, given as a shared or a weak pointer, run only while it lives and do not prolong its
 * life, while a plain callable runs on each send. The second test takes the opposite edge: an
 * owner whose last outside reference is dropped by its own action.
 */
#include "Platform/UI/Control.h"

#include "Platform/UI/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

// A screen owns its button and names itself in the button's actions.
struct Screen {
    std::shared_ptr<Button> button;
    // Points at the test's own counter, which can still be read once the screen is destroyed.
    int* presses;
    std::vector<Control*> senders;
    void pressed(Control& sender)
    {
        ++*presses;
        senders.push_back(&sender);
    }
};

TEST(ControlTest, AnOwnersActionRunsOnlyWhileTheOwnerLivesAndDoesNotKeepItAlive)
{
    int presses = 0;
    int sent = 0;
    auto button = Button::create(); // still in a window after the screen has gone
    auto screen = std::make_shared<Screen>(Screen { .button = button, .presses = &presses });
    button->addTarget(screen, &Screen::pressed, ControlEventTouchUpInside);
    button->addTarget(std::weak_ptr(screen), [](Screen& self) { ++*self.presses; }, ControlEventTouchUpInside);
    button->addTarget([&](Control&) { ++sent; }, ControlEventTouchUpInside);

    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(screen->senders, std::vector<Control*> { button.get() });

    std::weak_ptr<Screen> watch = screen;
    screen.reset();
    EXPECT_TRUE(watch.expired());
    // Now just the plain callable runs: sent goes from 1 to 2, while presses keeps the 2 of the
    // first send, one from each owner-bound action.
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(presses, 2);
}

TEST(ControlTest, AnOwnersActionKeepsTheOwnerForTheLengthOfTheCall)
{
    // The action drops the last other reference to its owner, then still uses it.
    struct Dismissing {
        std::shared_ptr<Dismissing>* holder;
        std::string title { "Oslo" };
    };
    auto holder = std::make_shared<Dismissing>();
    holder->holder = &holder;
    std::weak_ptr<Dismissing> watch = holder;
    auto button = Button::create();
    std::string seen;
    button->addTarget(holder, [&seen](Dismissing& self) {
        // Empties the test's only strong reference, so the read of title below depends on the one
        // held for the call.
        self.holder->reset();
        seen = self.title;
    }, ControlEventTouchUpInside);

    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(seen, "Oslo");
    EXPECT_TRUE(watch.expired());
}

}
