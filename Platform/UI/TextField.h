#pragma once

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UI/Control.h"

#include <optional>
#include <string>

namespace plat {

class Button;
class TextField;

/// Optional say over a text field's editing; every method is optional.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) { }
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) { }
    /// `location` and `length` count bytes of the UTF-8 text.
    virtual bool shouldChangeCharacters(TextField&, std::size_t location, std::size_t length, const std::string& replacement)
    {
        (void)location, (void)length, (void)replacement;
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

/// When an accessory view of a text field shows.
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

/// Where the arrow keys and their kin move a text field's insertion point.
enum class TextFieldMovement { Backward, Forward, ToBeginning, ToEnd };

/// One line of editable text. Typing comes from the keyboard stand-in (`insertText`,
/// `deleteBackward`, `deleteForward`, `moveInsertionPoint`, `paste`, `pressReturn`), which the
/// window's keyboard and the scripts' `type` and `return` drive; a tap starts editing. Becoming
/// first responder shows the keyboard: the will-show notification carries the keyboard's frame
/// (screen coordinates) and animation duration; resigning posts will-hide. One text field is
/// first responder at a time.
///
/// Typing goes to the insertion point, a byte offset of the text that always lies between whole
/// characters as a reader sees them (a letter with its accents, an emoji with its modifiers), and
/// every change reaches the delegate's `shouldChangeCharacters` with the bytes it replaces. While
/// editing, a caret in the tint colour shows the insertion point, and a line too long for the
/// field moves so the caret stays in view.
///
/// The clear button is a real button: a subview while it shows (per `clearButtonMode`, and only
/// with text), placed at `clearButtonRectForBounds`. Its tap, or a tap within 8 points of it,
/// calls `clear`. Subclasses give it their own look through `clearButton()`.
class TextField : public Control {
public:
    static constexpr const char* KeyboardWillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* KeyboardDidShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* KeyboardWillHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* KeyboardDidHideNotification = "UIKeyboardDidHideNotification";
    /// User info: the keyboard's final frame (plat::Rect) and the animation duration (double).
    static constexpr const char* KeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* KeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";

    static std::shared_ptr<TextField> create(const Rect& frame = {});
    explicit TextField(const Rect& frame = {});

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const std::optional<std::string>& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::optional<std::string> placeholder);
    const Font& font() const { return m_font; }
    void setFont(Font font);
    Color textColor() const { return m_textColor; }
    void setTextColor(Color color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);

    const std::shared_ptr<View>& leftView() const { return m_leftView; }
    void setLeftView(std::shared_ptr<View> view);
    TextFieldViewMode leftViewMode() const { return m_leftViewMode; }
    void setLeftViewMode(TextFieldViewMode mode);
    const std::shared_ptr<View>& rightView() const { return m_rightView; }
    void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode rightViewMode() const { return m_rightViewMode; }
    void setRightViewMode(TextFieldViewMode mode);
    TextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(TextFieldViewMode mode);
    /// Whether the clear button shows now.
    bool isClearButtonVisible() const;
    /// The clear button; it draws a grey disc with a white cross until given other images.
    const std::shared_ptr<Button>& clearButton() const { return m_clearButton; }

    std::weak_ptr<TextFieldDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return m_editing; }
    bool isEditing() const { return m_editing; }
    /// The text field that has the keyboard, if any.
    static std::shared_ptr<TextField> currentFirstResponder();

    /// Where typing goes (a byte offset of `text`); setting the text puts it at the end. A point
    /// set within a character goes to that character's start.
    std::size_t insertionPoint() const { return m_insertionPoint; }
    void setInsertionPoint(std::size_t point);

    // The keyboard stand-in; each does nothing unless the field is editing.
    /// Inserts `text` at the insertion point, which moves past it.
    void insertText(const std::string& text);
    /// Deletes the character before the insertion point, or after it.
    void deleteBackward();
    void deleteForward();
    void moveInsertionPoint(TextFieldMovement movement);
    /// Inserts a clipboard's text as one insertion. The field holds one line: line breaks become
    /// spaces, other control characters go, and bytes that are not UTF-8 become U+FFFD.
    void paste(const std::string& text);
    void pressReturn();
    /// The clear button's tap: asks the delegate, empties the text and sends editing-changed.
    void clear();

    virtual Rect textRectForBounds(const Rect& bounds) const;
    virtual Rect editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
    virtual Rect placeholderRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
    virtual Rect leftViewRectForBounds(const Rect& bounds) const;
    virtual Rect rightViewRectForBounds(const Rect& bounds) const;
    virtual Rect clearButtonRectForBounds(const Rect& bounds) const;
    virtual void drawPlaceholderInRect(const Rect& rect, GraphicsContext& context);
    virtual void drawTextInRect(const Rect& rect, GraphicsContext& context);

    void drawRect(const Rect& rect, GraphicsContext& context) override;
    void layoutSubviews() override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>&) override;
    /// A field taken off the screen while editing gives up the keyboard, as on the phone: typing
    /// would otherwise go into a field nobody sees.
    void willMoveToWindow(const std::shared_ptr<Window>& window) override;

    /// The keyboard's height on this device (216 points on the phone).
    static double keyboardHeight();

private:
    bool shows(TextFieldViewMode mode, const std::shared_ptr<View>& view) const;
    void replace(std::size_t location, std::size_t length, const std::string& replacement);
    void postKeyboard(bool show);

    std::string m_text;
    std::optional<std::string> m_placeholder;
    Font m_font;
    Color m_textColor { Color::black() };
    TextAlignment m_alignment { TextAlignment::Natural };
    std::shared_ptr<View> m_leftView;
    std::shared_ptr<View> m_rightView;
    TextFieldViewMode m_leftViewMode { TextFieldViewMode::Never };
    TextFieldViewMode m_rightViewMode { TextFieldViewMode::Never };
    TextFieldViewMode m_clearButtonMode { TextFieldViewMode::Never };
    std::shared_ptr<Button> m_clearButton;
    std::weak_ptr<TextFieldDelegate> m_delegate;
    bool m_editing { false };
    std::size_t m_insertionPoint { 0 };
    // While editing a line wider than the field: how far it is moved left to show the caret.
    double m_scrollOffset { 0 };
};

}
