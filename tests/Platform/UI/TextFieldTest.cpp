#include "Platform/UI/TextField.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/TouchScript.h"
#include "Platform/UI/Window.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

using namespace plat;

namespace {

struct OnlyDigits : TextFieldDelegate {
    bool shouldChangeCharacters(TextField&, std::size_t, std::size_t, const std::string& replacement) override
    {
        return replacement.find_first_not_of("0123456789") == std::string::npos;
    }
    bool textFieldShouldReturn(TextField& field) override
    {
        field.resignFirstResponder();
        return true;
    }
};

struct KeepsText : TextFieldDelegate {
    bool textFieldShouldClear(TextField&) override { return false; }
};

// Whether any pixel between x0 and x1 (points) of the image has ink.
bool hasInkBetween(const Image& image, double x0, double x1)
{
    for (double y = 0.5; y < image.size().height; y += 0.5) {
        for (double x = x0; x < x1; x += 0.5) {
            if (image.colorAt({ x, y }).alpha > 0.3)
                return true;
        }
    }
    return false;
}

class TextFieldTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
        field = TextField::create({ 10, 10, 300, 30 });
        window->addSubview(field);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<TextField> field;
};

TEST_F(TextFieldTest, TapEditsAndTheKeyboardIsAnnounced)
{
    std::vector<std::pair<std::string, Rect>> keyboard;
    auto show = NotificationCenter::defaultCenter().addObserver(TextField::KeyboardWillShowNotification, [&](const Notification& n) {
        keyboard.emplace_back("show", *n.value<Rect>(TextField::KeyboardFrameEndUserInfoKey));
    });
    auto hide = NotificationCenter::defaultCenter().addObserver(TextField::KeyboardWillHideNotification, [&](const Notification& n) {
        keyboard.emplace_back("hide", *n.value<Rect>(TextField::KeyboardFrameEndUserInfoKey));
    });
    std::vector<std::string> events;
    field->addTarget([&](Control&) { events.push_back("begin"); }, ControlEventEditingDidBegin);
    field->addTarget([&](Control& c) { events.push_back("changed " + static_cast<TextField&>(c).text()); }, ControlEventEditingChanged);
    field->addTarget([&](Control&) { events.push_back("end"); }, ControlEventEditingDidEnd);

    TouchScript::tap(window, { 100, 25 });
    advance(0.1);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(TextField::currentFirstResponder(), field);
    field->insertText("Zür");
    field->deleteBackward(); // a whole character, not a byte
    field->resignFirstResponder();
    EXPECT_EQ(events, (std::vector<std::string> { "begin", "changed Zür", "changed Zü", "end" }));
    EXPECT_EQ(keyboard, (std::vector<std::pair<std::string, Rect>> { { "show", { 0, 568 - 216, 320, 216 } }, { "hide", { 0, 568, 320, 216 } } }));
}

TEST_F(TextFieldTest, DelegateFiltersAndReturnEnds)
{
    auto rules = std::make_shared<OnlyDigits>();
    field->setDelegate(rules);
    field->becomeFirstResponder();
    field->insertText("12");
    field->insertText("ab");
    field->insertText("3");
    EXPECT_EQ(field->text(), "123");
    field->pressReturn();
    EXPECT_FALSE(field->isEditing());
    field->insertText("4"); // not editing: ignored
    EXPECT_EQ(field->text(), "123");

    // A second field takes the keyboard from the first.
    auto other = TextField::create({ 10, 50, 300, 30 });
    window->addSubview(other);
    field->becomeFirstResponder();
    other->becomeFirstResponder();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_TRUE(other->isFirstResponder());
}

TEST_F(TextFieldTest, AccessoryViewsAndClearButtonShapeTheTextRect)
{
    auto glass = View::create({ 0, 0, 30, 30 });
    field->setLeftView(glass);
    field->setLeftViewMode(TextFieldViewMode::Always);
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field->setText("Oslo");
    field->layoutIfNeeded();
    EXPECT_EQ(glass->superview(), field);
    EXPECT_EQ(field->textRectForBounds(field->bounds()).x(), 30);
    EXPECT_FALSE(field->isClearButtonVisible());
    field->becomeFirstResponder();
    EXPECT_TRUE(field->isClearButtonVisible());
    EXPECT_LT(field->textRectForBounds(field->bounds()).maxX(), 300);

    Rect clear = field->clearButtonRectForBounds(field->bounds());
    TouchScript::tap(window, field->convertPointTo({ clear.midX(), clear.midY() }, nullptr));
    advance(0.1);
    EXPECT_EQ(field->text(), "");
}

TEST_F(TextFieldTest, ClearButtonIsAButtonWhoseTapClearsTheText)
{
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    auto button = field->clearButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->imageForState(ControlStateNormal)); // the standard disc and cross
    std::vector<std::string> changes;
    field->addTarget([&](Control& c) { changes.push_back(static_cast<TextField&>(c).text()); }, ControlEventEditingChanged);

    // Shown only while editing, and only with text.
    field->becomeFirstResponder();
    field->layoutIfNeeded();
    EXPECT_EQ(button->superview(), nullptr);
    field->setText("Bergen");
    field->layoutIfNeeded();
    ASSERT_EQ(button->superview(), field);
    EXPECT_EQ(button->frame(), field->clearButtonRectForBounds(field->bounds()));

    // The script's finger goes through hit testing to the button itself.
    Point middle = button->convertPointTo({ button->bounds().midX(), button->bounds().midY() }, nullptr);
    EXPECT_EQ(window->hitTest(middle), button);
    TouchScript::tap(window, middle);
    advance(0.1);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(changes, std::vector<std::string> { "" });
    EXPECT_TRUE(field->isEditing());
    field->layoutIfNeeded();
    EXPECT_EQ(button->superview(), nullptr); // nothing left to clear

    // A delegate may keep the text; a finger just beside the button counts as a tap on it.
    auto keeps = std::make_shared<KeepsText>();
    field->setDelegate(keeps);
    field->insertText("Tromsø");
    field->layoutIfNeeded();
    Point beside = button->convertPointTo({ button->bounds().midX(), button->bounds().maxY() + 4 }, nullptr);
    TouchScript::tap(window, beside);
    advance(0.1);
    EXPECT_EQ(field->text(), "Tromsø");
    field->setDelegate({});
    TouchScript::tap(window, beside);
    advance(0.1);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(changes, (std::vector<std::string> { "", "Tromsø", "" }));

    // Not editing: the while-editing button goes away.
    field->setText("Oslo");
    field->resignFirstResponder();
    field->layoutIfNeeded();
    EXPECT_EQ(button->superview(), nullptr);
}


// A card sets every value on every refresh: a value set again asks for neither layout nor drawing.
TEST_F(TextFieldTest, ASetterInvalidatesOnlyOnAChange)
{
    using Step = std::function<void(TextField&)>;
    struct Case {
        const char* name;
        Step from;
        Step to;
        bool invalidates;
    };
    const Case cases[] = {
        { "same left view mode", [](TextField& f) { f.setLeftViewMode(TextFieldViewMode::Always); },
            [](TextField& f) { f.setLeftViewMode(TextFieldViewMode::Always); }, false },
        { "new left view mode", [](TextField& f) { f.setLeftViewMode(TextFieldViewMode::Always); },
            [](TextField& f) { f.setLeftViewMode(TextFieldViewMode::Never); }, true },
        { "same right view mode", [](TextField& f) { f.setRightViewMode(TextFieldViewMode::WhileEditing); },
            [](TextField& f) { f.setRightViewMode(TextFieldViewMode::WhileEditing); }, false },
        { "same clear-button mode", [](TextField& f) { f.setClearButtonMode(TextFieldViewMode::UnlessEditing); },
            [](TextField& f) { f.setClearButtonMode(TextFieldViewMode::UnlessEditing); }, false },
        { "new clear-button mode", [](TextField& f) { f.setClearButtonMode(TextFieldViewMode::UnlessEditing); },
            [](TextField& f) { f.setClearButtonMode(TextFieldViewMode::Always); }, true },
        { "same font", [](TextField& f) { f.setFont(Font::system(13)); }, [](TextField& f) { f.setFont(Font::system(13)); }, false },
        { "same placeholder", [](TextField& f) { f.setPlaceholder("City"); }, [](TextField& f) { f.setPlaceholder("City"); }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto subject = TextField::create({ 10, 10, 300, 30 });
        subject->setText("Oslo");
        c.from(*subject);
        subject->layoutIfNeeded();
        auto version = subject->layer()->contentVersion();
        c.to(*subject);
        EXPECT_EQ(subject->needsLayout() || subject->layer()->contentVersion() != version, c.invalidates);
    }
}

}

// A field shows one line, clipped at its edges: drawing a long typed text costs what was typed. (It
// was broken into lines to keep the first, at a cost in the square of its length: 40 000 typed
// characters held the app for most of a minute.)
TEST_F(TextFieldTest, ALongTextDrawsAsOneClippedLineAtTheCostOfItsLength)
{
    field->becomeFirstResponder();
    field->insertText(std::string(40000, 'a'));
    auto context = GraphicsContext::create(field->bounds().size);
    auto started = std::chrono::steady_clock::now();
    field->drawRect(field->bounds(), *context);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, 2.0);
    auto image = context->takeImage();
    EXPECT_TRUE(hasInkBetween(*image, 0, 20)) << "the text starts at the field's left edge";
    EXPECT_TRUE(hasInkBetween(*image, 280, 300)) << "and runs to its right edge";
}

TEST_F(TextFieldTest, TheAlignmentPlacesALineThatFits)
{
    struct Case {
        TextAlignment alignment;
        bool left, middle, right; // ink in the left, middle and right fifth
    };
    for (auto c : { Case { TextAlignment::Natural, true, false, false }, Case { TextAlignment::Center, false, true, false },
             Case { TextAlignment::Right, false, false, true } }) {
        SCOPED_TRACE(int(c.alignment));
        field->setText("Oslo");
        field->setTextAlignment(c.alignment);
        auto context = GraphicsContext::create(field->bounds().size);
        field->drawRect(field->bounds(), *context);
        auto image = context->takeImage();
        EXPECT_EQ(hasInkBetween(*image, 0, 60), c.left);
        EXPECT_EQ(hasInkBetween(*image, 120, 180), c.middle);
        EXPECT_EQ(hasInkBetween(*image, 240, 300), c.right);
    }
}

namespace {

struct ChangeRecorder : TextFieldDelegate {
    std::vector<std::string> changes;
    bool shouldChangeCharacters(TextField&, std::size_t location, std::size_t length, const std::string& replacement) override
    {
        changes.push_back(std::to_string(location) + "+" + std::to_string(length) + " " + replacement);
        return true;
    }
};

// The columns (points, at half-point steps) where the image shows the caret's pure red.
std::vector<double> redColumns(const Image& image)
{
    std::vector<double> columns;
    for (double x = 0.25; x < image.size().width; x += 0.5) {
        for (double y = 0.25; y < image.size().height; y += 0.5) {
            Color c = image.colorAt({ x, y });
            if (c.alpha > 0.5 && c.red > 0.8 && c.green < 0.2 && c.blue < 0.2) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

}

// While editing, a caret in the tint colour stands at the insertion point: after what was typed,
// where the arrow keys put it, at the start of an empty field (over its placeholder), and always
// in view: a line too long for the field moves to show it. Not editing, there is none.
TEST_F(TextFieldTest, TheCaretShowsTheInsertionPointAndStaysInView)
{
    const double osloWidth = TextLayout::measure("Oslo", field->font()).width;
    const std::string longText(200, 'W');
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> placeholder;
        TextAlignment alignment;
        std::function<void(TextField&)> move;
        bool editing;
        std::optional<std::pair<double, double>> caretBetween; // none: no caret drawn
        bool inkAtLeft; // text shows at the field's left edge
    };
    const auto none = [](TextField&) { };
    const Case cases[] = {
        { "after the typed text", "Oslo", {}, TextAlignment::Natural, none, true, std::pair { osloWidth - 1, osloWidth + 3 }, true },
        { "at the start, moved there", "Oslo", {}, TextAlignment::Natural,
            [](TextField& f) { f.moveInsertionPoint(TextFieldMovement::ToBeginning); }, true, std::pair { 0.0, 3.0 }, true },
        { "between characters", "Oslo", {}, TextAlignment::Natural,
            [](TextField& f) {
                f.moveInsertionPoint(TextFieldMovement::Backward);
                f.moveInsertionPoint(TextFieldMovement::Backward);
            },
            true, std::pair { 3.0, osloWidth - 3 }, true },
        { "after a centred text", "Oslo", {}, TextAlignment::Center, none, true,
            std::pair { (300 - osloWidth) / 2 + osloWidth - 3, (300 - osloWidth) / 2 + osloWidth + 3 }, false },
        { "at the start of an empty field, over its placeholder", "", "City", TextAlignment::Natural, none, true, std::pair { 0.0, 3.0 },
            true },
        { "at the end of a long line, moved into view", longText, {}, TextAlignment::Natural, none, true, std::pair { 296.0, 300.0 },
            true },
        { "at the start of a long line", longText, {}, TextAlignment::Natural,
            [](TextField& f) { f.moveInsertionPoint(TextFieldMovement::ToBeginning); }, true, std::pair { 0.0, 3.0 }, true },
        { "none while not editing", "Oslo", {}, TextAlignment::Natural, none, false, std::nullopt, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->resignFirstResponder();
        field->setTintColor(Color { 1, 0, 0, 1 });
        field->setTextAlignment(c.alignment);
        field->setPlaceholder(c.placeholder);
        field->setText(c.text);
        if (c.editing)
            field->becomeFirstResponder();
        c.move(*field);
        auto context = GraphicsContext::create(field->bounds().size);
        field->drawRect(field->bounds(), *context);
        auto image = context->takeImage();
        const auto columns = redColumns(*image);
        if (!c.caretBetween) {
            EXPECT_TRUE(columns.empty());
        } else {
            ASSERT_FALSE(columns.empty());
            EXPECT_GE(columns.front(), c.caretBetween->first);
            EXPECT_LE(columns.back(), c.caretBetween->second);
            EXPECT_LE(columns.back() - columns.front(), 2.5) << "one caret, two points wide";
        }
        EXPECT_EQ(hasInkBetween(*image, 0, 4), c.inkAtLeft);
    }
}

// A paste is one insertion at the insertion point, of one line: the phone's one-line fields take a
// clipboard of several lines with its breaks as spaces, and outside bytes are made safe.
TEST_F(TextFieldTest, APasteIsOneInsertionOfOneLine)
{
    struct Case {
        const char* name;
        std::string clipboard;
        std::string inserted; // none: the paste changes nothing
    };
    const Case cases[] = {
        { "plain text", "Zürich", "Zürich" },
        { "line breaks of every kind become spaces", "a\r\nb\rc\nd\xE2\x80\xA8" "e\xE2\x80\xA9" "f", "a b c d e f" },
        { "control characters go, a tab stays", std::string("a\x1B[2J\x7F\tb\x01", 9), "a[2J\tb" },
        { "bytes that are not UTF-8 become U+FFFD", "Z\xFCrich", "Z\xEF\xBF\xBDrich" },
        { "nothing left: no change", "\x01\x02", "" },
    };
    auto recorder = std::make_shared<ChangeRecorder>();
    field->setDelegate(recorder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText("<>");
        field->becomeFirstResponder();
        field->setInsertionPoint(1);
        recorder->changes.clear();
        field->paste(c.clipboard);
        if (c.inserted.empty()) {
            EXPECT_TRUE(recorder->changes.empty());
            EXPECT_EQ(field->text(), "<>");
        } else {
            EXPECT_EQ(recorder->changes, std::vector<std::string> { "1+0 " + c.inserted });
            EXPECT_EQ(field->text(), "<" + c.inserted + ">");
            EXPECT_EQ(field->insertionPoint(), 1 + c.inserted.size());
        }
    }
    // Not editing: nothing is pasted.
    field->resignFirstResponder();
    field->paste("x");
    EXPECT_EQ(field->text(), "<>");
}

// The insertion point is always between whole characters: setting the text puts it at the end, a
// point set inside a character goes to its start, and a change the delegate refuses leaves it.
TEST_F(TextFieldTest, TheInsertionPointStaysBetweenWholeCharacters)
{
    field->becomeFirstResponder();
    field->setText("Zürich");
    EXPECT_EQ(field->insertionPoint(), 7u);
    field->setInsertionPoint(2); // inside "ü"
    EXPECT_EQ(field->insertionPoint(), 1u);
    field->setInsertionPoint(99);
    EXPECT_EQ(field->insertionPoint(), 7u);

    auto rules = std::make_shared<OnlyDigits>();
    field->setDelegate(rules);
    field->setInsertionPoint(3);
    field->insertText("x");
    EXPECT_EQ(field->text(), "Zürich");
    EXPECT_EQ(field->insertionPoint(), 3u);
    field->insertText("42");
    EXPECT_EQ(field->text(), "Zü42rich");
    EXPECT_EQ(field->insertionPoint(), 5u);
}

// A field taken off the screen while it edits gives up the keyboard, whether it goes itself or
// with the view that holds it (an alert closed with its field editing): the window's keys are the
// window's again.
TEST_F(TextFieldTest, AFieldLeavingTheScreenStopsEditing)
{
    field->becomeFirstResponder();
    field->removeFromSuperview();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(TextField::currentFirstResponder(), nullptr);

    auto box = View::create({ 0, 100, 320, 100 });
    window->addSubview(box);
    box->addSubview(field);
    field->becomeFirstResponder();
    box->removeFromSuperview();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(TextField::currentFirstResponder(), nullptr);
}
