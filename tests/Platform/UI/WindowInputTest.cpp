/*
 * Feeds hand-made SDL events to a WindowInput and checks what they do to text fields, to the
 * application and to the layers open on the screen. The fixture replaces the window system with
 * hooks: clipboard text comes from a member, while text input switches and commands are appended
 * to lists. While a field edits, keys go to it and a recording delegate notes the changes;
 * otherwise they become commands, or Escape closes the topmost layer. Text input is brought into
 * line by followEditing, which the tests call after events as a main loop would. Offsets in the
 * expected results are UTF-8 bytes, not characters.
 */
#include "Platform/UI/WindowInput.h"

#include "Platform/Foundation/Container.h"
#include "Platform/UI/ActivityViewController.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/DrawerController.h"
#include "Platform/UI/FormSheetController.h"
#include "Platform/UI/MailComposeViewController.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TemporaryDirectory.h"

#include <SDL_events.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace plat;

namespace {

// What the field tells its delegate, in order: each change asked for (bytes replaced and the
// replacement), the return key, the end of editing.
struct RecordingDelegate : TextFieldDelegate {
    std::vector<std::string> calls;
    // Returning true lets the edit go ahead, so the recorded calls and the field's text can be
    // checked against each other.
    bool shouldChangeCharacters(TextField&, std::size_t location, std::size_t length, const std::string& replacement) override
    {
        calls.push_back("change " + std::to_string(location) + "+" + std::to_string(length) + " \"" + replacement + "\"");
        return true;
    }
    // As the search screen does: the return key searches and puts the keyboard away.
    bool textFieldShouldReturn(TextField& field) override
    {
        calls.push_back("return");
        // Ends the editing from inside the return key's call, which is why the expected calls are
        // "return" and then "end".
        field.resignFirstResponder();
        return true;
    }
    void textFieldDidEndEditing(TextField&) override { calls.push_back("end"); }
};

SDL_Event keyDown(SDL_Keycode key, Uint16 modifiers = KMOD_NONE, bool repeat = false)
{
    // Zeroes the whole event, so the fields a test does not set have a known value.
    SDL_Event event {};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    return event;
}

// A key that makes text comes as SDL makes it: the key, then the text it typed.
std::vector<SDL_Event> typed(SDL_Keycode key, const char* text)
{
    SDL_Event event {};
    event.type = SDL_TEXTINPUT;
    // SDL's text buffer has a fixed size: longer text would be cut to fit, and the result is still
    // terminated.
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
    return { keyDown(key), event };
}

// Text without a key before it, as a composed letter or an input method delivers it. Only the
// second event of the pair is used.
SDL_Event textEvent(const char* text) { return typed(SDLK_UNKNOWN, text)[1]; }

std::vector<SDL_Event> events(std::initializer_list<std::vector<SDL_Event>> groups)
{
    std::vector<SDL_Event> all;
    for (const auto& group : groups)
        all.insert(all.end(), group.begin(), group.end());
    return all;
}
std::vector<SDL_Event> one(SDL_Event event) { return { event }; }

SDL_Event mouseButton(Uint32 type, int x, int y)
{
    SDL_Event event {};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    return event;
}

const char* name(WindowInput::Command command)
{
    switch (command) {
    case WindowInput::Command::Background: return "background";
    case WindowInput::Command::Foreground: return "foreground";
    case WindowInput::Command::MemoryWarning: return "memory warning";
    case WindowInput::Command::Quit: return "quit";
    }
    // Reached only by a value outside the enumeration, as each listed command returns above.
    return "?";
}

class WindowInputTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
        field = TextField::create({ 10, 20, 300, 30 });
        window->addSubview(field);
        delegate = std::make_shared<RecordingDelegate>();
        field->setDelegate(delegate);
        WindowInput::Hooks hooks;
        // One pixel is one point here, so mouse coordinates in the tests can be read directly
        // against view frames.
        hooks.toPoints = [](int x, int y) { return Point { double(x), double(y) }; };
        hooks.pointer = [] { return Point {}; };
        // Reads the member at the time of the paste, so each case can set its own clipboard after
        // the hooks were installed.
        hooks.clipboardText = [this] { return clipboard; };
        // Appends rather than overwrites: the length of the list counts the switches, and an empty
        // entry means text input was turned off.
        hooks.setTextInput = [this](std::optional<Rect> area) { textInput.push_back(area); };
        hooks.command = [this](WindowInput::Command command) { commands.emplace_back(name(command)); };
        input.emplace(std::move(hooks));
    }
    void TearDown() override
    {
        // Leaves no field editing when the next test starts.
        field->resignFirstResponder();
        ManualClockTest::TearDown();
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<TextField> field;
    std::shared_ptr<RecordingDelegate> delegate;
    std::string clipboard;
    std::vector<std::optional<Rect>> textInput;
    std::vector<std::string> commands;
    // Declared last and so destroyed first, before the members its hooks reach through the
    // fixture. It is optional because the hooks exist only once SetUp has run.
    std::optional<WindowInput> input;
};

}

TEST_F(WindowInputTest, KeysEditTheFieldThatEditsAndDriveTheAppOnlyWhenNoneDoes)
{
    struct Case {
        const char* name;
        const char* text; // before the keys; the insertion point at its end
        bool editing;
        // Handled one by one with no time passing between them. A held key is a further key-down
        // with the repeat flag set.
        std::vector<SDL_Event> keys;
        const char* clipboard;
        const char* textAfter;
        // Counted in bytes: "Zür" gives 4, since ü takes two.
        std::size_t insertionPointAfter;
        // Each entry is location+length in bytes of the old text, then the replacement. For
        // Backspace in "Zürich" (7 bytes), four steps left go 7, 6, 5, 4, 3, and the character
        // before 3 is ü at bytes 1 and 2: "change 1+2". Written as u and a combining accent it
        // takes three bytes, hence "change 1+3".
        std::vector<std::string> delegateCalls;
        std::vector<std::string> commands;
        bool editingAfter;
    };
    // The paste turns CR LF into one space and the final newline into another: 7 + 1 + 7 + 1 = 16
    // bytes before "Bern". In the Escape case the first press ends editing, its repeat is ignored
    // and only the new press quits. In the last case the repeated b gives one command, and "quit"
    // appears twice because the hook merely records it, so the Escape after q is still handled.
    const Case cases[] = {
        { "typed text goes in as UTF-8, the composed letter too", "", true,
            events({ typed(SDLK_z, "Z"), one(textEvent("ü")), typed(SDLK_r, "r") }), "", "Zür", 4,
            { "change 0+0 \"Z\"", "change 1+0 \"ü\"", "change 3+0 \"r\"" }, {}, true },
        { "the window's own keys are typed while a field edits", "", true,
            events({ typed(SDLK_q, "q"), typed(SDLK_b, "b"), typed(SDLK_f, "f"), typed(SDLK_m, "m") }), "", "qbfm", 4,
            { "change 0+0 \"q\"", "change 1+0 \"b\"", "change 2+0 \"f\"", "change 3+0 \"m\"" }, {}, true },
        { "Backspace deletes the whole character before the insertion point", "Zürich", true,
            events({ one(keyDown(SDLK_LEFT)), one(keyDown(SDLK_LEFT)), one(keyDown(SDLK_LEFT)), one(keyDown(SDLK_LEFT)),
                one(keyDown(SDLK_BACKSPACE)) }),
            "", "Zrich", 1, { "change 1+2 \"\"" }, {}, true },
        { "a letter and its combining accent are one character", "Zu\xCC\x88rich", true,
            events({ one(keyDown(SDLK_HOME)), one(keyDown(SDLK_RIGHT)), one(keyDown(SDLK_RIGHT)), one(keyDown(SDLK_BACKSPACE)) }), "",
            "Zrich", 1, { "change 1+3 \"\"" }, {}, true },
        { "Delete deletes the character after it", "Zürich", true,
            events({ one(keyDown(SDLK_HOME)), one(keyDown(SDLK_RIGHT)), one(keyDown(SDLK_DELETE)) }), "", "Zrich", 1,
            { "change 1+2 \"\"" }, {}, true },
        { "Home and End move to the ends, and typing goes there", "rich", true,
            events({ one(keyDown(SDLK_HOME)), one(textEvent("Zü")), one(keyDown(SDLK_END)), one(textEvent("!")) }), "", "Zürich!", 8,
            { "change 0+0 \"Zü\"", "change 7+0 \"!\"" }, {}, true },
        { "no character before the start or after the end", "Oslo", true,
            events({ one(keyDown(SDLK_RIGHT)), one(keyDown(SDLK_DELETE)), one(keyDown(SDLK_HOME)), one(keyDown(SDLK_LEFT)),
                one(keyDown(SDLK_BACKSPACE)) }),
            "", "Oslo", 0, {}, {}, true },
        { "a held Backspace deletes as it repeats", "Oslo", true,
            events({ one(keyDown(SDLK_BACKSPACE)), one(keyDown(SDLK_BACKSPACE, KMOD_NONE, true)) }), "", "Os", 2,
            { "change 3+1 \"\"", "change 2+1 \"\"" }, {}, true },
        { "Return is the field's return key", "Bern", true, events({ one(keyDown(SDLK_RETURN)) }), "", "Bern", 4,
            { "return", "end" }, {}, false },
        { "Enter of the keypad too", "Bern", true, events({ one(keyDown(SDLK_KP_ENTER)) }), "", "Bern", 4, { "return", "end" }, {},
            false },
        { "Escape puts the keyboard away; the next one quits", "Bern", true,
            events({ one(keyDown(SDLK_ESCAPE)), one(keyDown(SDLK_ESCAPE, KMOD_NONE, true)), one(keyDown(SDLK_ESCAPE)) }), "", "Bern", 4,
            { "end" }, { "quit" }, false },
        { "Ctrl+V pastes the clipboard at the insertion point as one line, in one change", "Bern", true,
            events({ one(keyDown(SDLK_HOME)), one(keyDown(SDLK_v, KMOD_LCTRL)) }), "Zürich\r\nGenève\n", "Zürich Genève Bern", 16,
            { "change 0+0 \"Zürich Genève \"" }, {}, true },
        { "an empty clipboard pastes nothing; v alone is a letter", "", true,
            events({ one(keyDown(SDLK_v, KMOD_RCTRL)), typed(SDLK_v, "v") }), "", "v", 1, { "change 0+0 \"v\"" }, {}, true },
        { "with no field editing the window's keys act, once a press, and text goes nowhere", "Bern", false,
            events({ one(keyDown(SDLK_b)), one(keyDown(SDLK_b, KMOD_NONE, true)), one(keyDown(SDLK_f)), one(keyDown(SDLK_m)),
                typed(SDLK_x, "x"), one(keyDown(SDLK_BACKSPACE)), one(keyDown(SDLK_v, KMOD_LCTRL)), one(keyDown(SDLK_q)),
                one(keyDown(SDLK_ESCAPE)) }),
            "Oslo", "Bern", 4, {}, { "background", "foreground", "memory warning", "quit", "quit" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends what the previous case left editing, so that a case that starts without editing
        // really does.
        field->resignFirstResponder();
        field->setText(c.text);
        if (c.editing)
            field->becomeFirstResponder();
        // Cleared only after the field is prepared, since ending the previous editing reports
        // "end" to the delegate.
        delegate->calls.clear();
        commands.clear();
        clipboard = c.clipboard;
        for (const SDL_Event& event : c.keys)
            input->handle(event);
        EXPECT_EQ(field->text(), c.textAfter);
        EXPECT_EQ(field->insertionPoint(), c.insertionPointAfter);
        EXPECT_EQ(delegate->calls, c.delegateCalls);
        EXPECT_EQ(commands, c.commands);
        EXPECT_EQ(field->isEditing(), c.editingAfter);
    }
}

// SDL starts with text input on: the first look turns it off, and from then on it is on exactly
// while a field edits, for that field's place on the screen, however the editing begins and ends.
TEST_F(WindowInputTest, TextInputIsOnExactlyWhileAFieldEdits)
{
    const Rect fieldArea { 10, 20, 300, 30 };
    // Nothing edits yet, but the first look still reports once: the list goes from no entry to one
    // "off".
    input->followEditing();
    EXPECT_EQ(textInput, (std::vector<std::optional<Rect>> { std::nullopt }));

    // A click on the field: it edits, and the window's text input is on for it.
    input->handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 35));
    input->handle(mouseButton(SDL_MOUSEBUTTONUP, 100, 35));
    advance(0.1);
    input->followEditing();
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(textInput, (std::vector<std::optional<Rect>> { std::nullopt, fieldArea }));

    // Typing and other events leave it as it is.
    for (const auto& event : typed(SDLK_a, "a"))
        input->handle(event);
    // Nothing changed since the last look, so no switch is reported and the list keeps two
    // entries.
    input->followEditing();
    EXPECT_EQ(textInput.size(), 2u);

    // Another field that takes the keyboard by itself (a screen opening) has it for its place.
    auto other = TextField::create({ 10, 100, 200, 30 });
    window->addSubview(other);
    // The first field is not resigned by the test. Becoming first responder moves the editing
    // over.
    other->becomeFirstResponder();
    input->followEditing();
    EXPECT_EQ(textInput.back(), (Rect { 10, 100, 200, 30 }));

    // Escape ends the editing and the text input at once.
    input->handle(keyDown(SDLK_ESCAPE));
    // There is no followEditing between the key and these checks, so handling Escape has to turn
    // text input off itself.
    EXPECT_FALSE(other->isEditing());
    EXPECT_FALSE(textInput.back().has_value());
    // Off, first field, other field, off. Going from field to field adds one entry, with no "off"
    // in between.
    EXPECT_EQ(textInput.size(), 4u);
    EXPECT_TRUE(commands.empty());

    // A field that goes away while editing takes the text input with it.
    other->becomeFirstResponder();
    input->followEditing();
    EXPECT_TRUE(textInput.back().has_value());
    other->removeFromSuperview();
    // Drops the test's own reference too, so the next look must cope with a field that has left
    // the window without resigning.
    other.reset();
    input->followEditing();
    EXPECT_FALSE(textInput.back().has_value());
}

namespace {

// Hears what the layers Escape closes tell their owners.
struct EscapeRecorder : AlertViewDelegate, MailComposeViewControllerDelegate {
    std::vector<std::string> heard;
    void clickedButtonAtIndex(AlertView&, long index) override { heard.push_back("alert button " + std::to_string(index)); }
    // The composer leaves closing to its delegate: without the dismissal here it would stay open
    // after Escape.
    void mailComposeControllerDidFinish(MailComposeViewController& composer, MailComposeResult result, const std::optional<Error>&) override
    {
        heard.push_back(result == MailComposeResult::Cancelled ? "mail cancelled" : "mail other");
        composer.dismissViewController(true);
    }
};

// A page with a close of its own, in a navigation controller (as the in-app web page is).
struct ClosablePage : ViewController {
    // Returning true says the press was used, so Escape goes no further and does not quit.
    bool accessibilityPerformEscape() override
    {
        dismissViewController(true);
        return true;
    }
};

// The app's own layers, which the platform does not know: the delegate closes them one a press.
struct LayeredAppDelegate : ApplicationDelegate {
    int layers { 0 };
    bool accessibilityPerformEscape(Application&) override
    {
        // With nothing left to close, the press is declined, and that is what lets Escape reach
        // the quit command.
        if (layers == 0)
            return false;
        --layers;
        return true;
    }
};

}

// Escape with no field editing closes the topmost layer, one a press, as a tap outside it or its
// own close or cancel would, and quits only when nothing is open.
TEST_F(WindowInputTest, EscapeClosesWhatIsOpenOnTopOneLayerAPressAndQuitsOnlyWhenNothingIs)
{
    veldrin::test::TemporaryDirectory home;
    // Points the application's container at a temporary directory before any controller is
    // created. The directory is declared first, so it outlives the objects below.
    Container::setCurrent(home.path(), "veldrin");
    auto recorder = std::make_shared<EscapeRecorder>();
    auto app = std::make_shared<LayeredAppDelegate>();
    Application::shared().setDelegate(app);
    // The root of the window and the presenter for the share sheet, the mail composer and the
    // other screens.
    auto drawer = DrawerController::create(ViewController::create(), ViewController::create());
    window->setRootViewController(drawer);
    advance(0.1);

    auto share = [&] {
        auto sheet = ActivityViewController::create({ ActivityItem::withData({ 'G', 'I', 'F' }, "gif") });
        // Holds a reference to the recorder's list, which is why the cases empty that list instead
        // of replacing the recorder.
        sheet->setCompletionHandler([&heard = recorder->heard](std::optional<ActivityType> chosen, bool completed) {
            heard.push_back(chosen || completed ? "share chosen" : "share cancelled");
        });
        drawer->presentViewController(sheet, true);
    };
    auto alert = [&](bool withCancel) {
        // Index 0 is the cancel button when there is one. Without it the only button is "Other",
        // and Escape must not choose that for the user.
        AlertView::create("Title", "Message", recorder, withCancel ? std::optional<std::string>("Cancel") : std::nullopt, { "Other" })->show();
    };
    auto formSheet = [](bool dismissesOnBackgroundTap) {
        auto sheet = FormSheetController::create(ViewController::create(), { 200, 200 });
        // The same setting governs Escape: a sheet that a tap on its background would leave open
        // stays.
        sheet->setDismissesOnBackgroundTap(dismissesOnBackgroundTap);
        sheet->present(true);
    };
    // What is open now, from the top.
    auto open = [&] {
        // Round brackets on purpose: count and value, one "alert" for each visible alert. The list
        // is built in a fixed order from the top: alerts, form sheet, presented screens, drawer,
        // the app's own layers.
        std::vector<std::string> layers(AlertView::visibleAlerts().size(), "alert");
        if (FormSheetController::presentedFormSheet())
            layers.push_back("form sheet");
        // Follows the chain of presented screens, so one presented by another would be listed as
        // well, nearest to the drawer first.
        for (auto top = drawer->presentedViewController(); top; top = top->presentedViewController()) {
            if (std::dynamic_pointer_cast<ActivityViewController>(top))
                layers.push_back("share sheet");
            else if (std::dynamic_pointer_cast<MailComposeViewController>(top))
                layers.push_back("mail composer");
            else
                layers.push_back("presented");
        }
        if (drawer->isLeftOpen())
            layers.push_back("drawer");
        if (app->layers > 0)
            layers.push_back("app's layers " + std::to_string(app->layers));
        return layers;
    };
    using Layers = std::vector<std::string>;
    // What is still open and which commands were sent after one press. An empty command list means
    // that the app did not quit.
    struct Press {
        Layers openAfter;
        std::vector<std::string> commands;
    };
    struct Case {
        const char* name;
        std::function<void()> openLayers;
        Layers openBefore;
        std::vector<Press> presses;
        // Covers the whole case, not one press. The drawer and the app's own layers tell the
        // recorder nothing, so they leave no entry.
        std::vector<std::string> heard;
    };
    // A layer that cannot be closed still uses up the press: the plain screen, the fixed form
    // sheet and the alert without a cancel button all stay, with no "quit". The last case takes
    // five presses: alert, share sheet, drawer, the app's layer, then quit.
    const Case cases[] = {
        { "nothing open: Escape quits", [] {}, {}, { { {}, { "quit" } } }, {} },
        { "the share sheet is cancelled and the app runs on", share, { "share sheet" }, { { {}, {} }, { {}, { "quit" } } },
            { "share cancelled" } },
        { "the mail composer is cancelled", [&] { auto composer = MailComposeViewController::create();
              composer->setMailComposeDelegate(recorder);
              drawer->presentViewController(composer, true); },
            { "mail composer" }, { { {}, {} } }, { "mail cancelled" } },
        { "a page with a close of its own in a navigation controller closes",
            [&] { drawer->presentViewController(NavigationController::create(std::make_shared<ClosablePage>()), true); }, { "presented" },
            { { {}, {} } }, {} },
        { "a presented screen with no close of its own stays, and the app does not quit",
            [&] { drawer->presentViewController(ViewController::create(), true); }, { "presented" }, { { { "presented" }, {} } }, {} },
        { "a form sheet goes as a tap on its background takes it", [&] { formSheet(true); }, { "form sheet" }, { { {}, {} } }, {} },
        { "a form sheet a background tap leaves stays", [&] { formSheet(false); }, { "form sheet" }, { { { "form sheet" }, {} } }, {} },
        { "an alert takes its cancel button", [&] { alert(true); }, { "alert" }, { { {}, {} } }, { "alert button 0" } },
        { "an alert without one waits for its choice", [&] { alert(false); }, { "alert" }, { { { "alert" }, {} } }, {} },
        { "the open drawer closes", [&] { drawer->openLeftView(false); }, { "drawer" }, { { {}, {} } }, {} },
        { "the app's own layers close through its delegate, one a press", [&] { app->layers = 2; }, { "app's layers 2" },
            { { { "app's layers 1" }, {} }, { {}, {} }, { {}, { "quit" } } }, {} },
        { "one layer a press, the top first", [&] {
              app->layers = 1;
              drawer->openLeftView(false);
              share();
              // Lets the share sheet finish appearing before the alert comes up over it.
              advance(0.5);
              alert(true); },
            { "alert", "share sheet", "drawer", "app's layers 1" },
            { { { "share sheet", "drawer", "app's layers 1" }, {} }, { { "drawer", "app's layers 1" }, {} }, { { "app's layers 1" }, {} },
                { {}, {} }, { {}, { "quit" } } },
            { "alert button 0", "share cancelled" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->heard.clear();
        c.openLayers();
        // Time for opening animations to end, so that open() sees a settled state and the press
        // meets the layer itself. The same wait follows each press.
        advance(0.5);
        EXPECT_EQ(open(), c.openBefore);
        for (std::size_t i = 0; i < c.presses.size(); ++i) {
            SCOPED_TRACE("press " + std::to_string(i + 1));
            // Cleared for each press, so a quit is tied to the press that caused it.
            commands.clear();
            input->handle(keyDown(SDLK_ESCAPE));
            advance(0.5);
            EXPECT_EQ(open(), c.presses[i].openAfter);
            EXPECT_EQ(commands, c.presses[i].commands);
        }
        EXPECT_EQ(recorder->heard, c.heard);
        // Whatever stayed goes before the next case.
        for (const auto& shown : AlertView::visibleAlerts())
            shown->dismissWithClickedButtonIndex(-1, false);
        if (auto sheet = FormSheetController::presentedFormSheet())
            sheet->dismiss(false);
        if (drawer->presentedViewController())
            drawer->dismissViewController(false);
        drawer->closeLeftView(false);
        app->layers = 0;
        advance(0.5);
        // Stops the test if a layer is left over, since the next cases would then start from the
        // wrong state and fail for a misleading reason.
        ASSERT_TRUE(open().empty());
    }
    // The fixture's TearDown does not touch the root controller or the shared application, so the
    // test undoes both itself, which keeps its delegate away from later tests.
    window->setRootViewController(nullptr);
    Application::shared().resetForTesting();
}
