/*
 * Edits, lays out and draws a single line of text, and tracks which field has the keyboard. Typing
 * and pasting funnel through replace, which asks the delegate, stores the result with setText,
 * moves the insertion point and reports the change. Starting and ending editing flip m_editing,
 * which decides what the accessory modes show, which rectangle the text uses and whether a caret
 * is drawn. Setters only mark the field dirty; layoutSubviews then attaches or detaches the
 * accessories, and drawRect paints the text between them.
 */
#include "Platform/UI/TextField.h"

#include "Platform/Foundation/BinaryPropertyListReader.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/Touch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plat {

namespace {

// The slot is weak, so having the keyboard does not keep a field alive; once the field is
// destroyed, locking it gives null.
std::weak_ptr<TextField>& firstResponder()
{
    // Never destroyed: a field may resign while the static objects are torn down at exit.
    static auto* current = new std::weak_ptr<TextField>;
    return *current;
}

constexpr double accessorySize = 19;
constexpr double caretWidth = 2;
// A finger that lands just beside the small clear button still means it.
constexpr double clearButtonSlop = 8;

// The platform's own clear button: a grey disc with a white cross, drawn once.
std::shared_ptr<const Image> standardClearImage()
{
    // Built on first use and then shared by the fields, which each get the same immutable image.
    static const std::shared_ptr<const Image> image = [] {
        Rect disc { 0, 0, accessorySize, accessorySize };
        auto context = GraphicsContext::create(disc.size);
        context->setFillColor(Color::fromWhite(0.7, 1));
        context->fillEllipse(disc);
        context->setStrokeColor(Color::white());
        context->setLineWidth(1.5);
        BezierPath cross;
        // Taking 6 points off each side of the 19-point disc leaves the cross a 7-point square,
        // from 6 to 13.
        Rect inner = disc.insetBy(6, 6);
        cross.moveTo(inner.origin);
        cross.lineTo({ inner.maxX(), inner.maxY() });
        cross.moveTo({ inner.maxX(), inner.minY() });
        cross.lineTo({ inner.minX(), inner.maxY() });
        context->stroke(cross);
        return context->takeImage();
    }();
    return image;
}

}

std::shared_ptr<TextField> TextField::create(const Rect& frame) { return std::make_shared<TextField>(frame); }

TextField::TextField(const Rect& frame)
    : Control(frame)
    , m_font(Font::system(17))
    , m_clearButton(Button::create(Button::Type::Custom))
{
    setContentMode(ContentMode::Redraw);
    m_clearButton->setImage(standardClearImage(), ControlStateNormal);
    // The button finds its field through the tree, so it holds no reference back to it.
    m_clearButton->addTarget([](Control& button) {
        if (auto field = std::dynamic_pointer_cast<TextField>(button.superview()))
            field->clear();
    },
        ControlEventTouchUpInside);
}

void TextField::setText(std::string text)
{
    // Setting the same text still sends the caret to the end, as a real change does, but skips the
    // layout and the full redraw request.
    if (m_text == text) {
        setInsertionPoint(m_text.size());
        return;
    }
    m_text = std::move(text);
    // Assigned directly because the old offset may lie beyond the new text. The layout request
    // below matters too: going between empty and non-empty text can show or hide the clear button.
    m_insertionPoint = m_text.size();
    setNeedsDisplay();
    setNeedsLayout();
}

void TextField::setInsertionPoint(std::size_t point)
{
    // Asking for the caret position before point + 1 gives the last character boundary at or
    // before point. With an "e" followed by a two-byte combining accent, point 1 asks before 2 and
    // gets 0, while in "abc" point 1 stays 1. Testing against the size first also keeps point + 1
    // from overflowing.
    point = point >= m_text.size() ? m_text.size() : TextLayout::caretPositionBefore(m_text, point + 1);
    // exchange returns the old offset, so a redraw is requested only when the caret really moved,
    // and only while editing, since no caret is drawn otherwise.
    if (std::exchange(m_insertionPoint, point) != point && m_editing)
        setNeedsDisplay();
}

void TextField::setPlaceholder(std::optional<std::string> placeholder)
{
    if (m_placeholder == placeholder)
        return;
    m_placeholder = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setFont(Font font)
{
    if (m_font == font)
        return;
    m_font = std::move(font);
    setNeedsDisplay();
}

void TextField::setTextColor(Color color)
{
    if (std::exchange(m_textColor, color) != color)
        setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    if (std::exchange(m_alignment, alignment) != alignment)
        setNeedsDisplay();
}

void TextField::setLeftView(std::shared_ptr<View> view)
{
    // The old view has to leave here, because layoutSubviews knows only the current one and would
    // never detach it. The new view joins the tree at the next layout, if its mode lets it show.
    if (m_leftView)
        m_leftView->removeFromSuperview();
    m_leftView = std::move(view);
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view)
{
    if (m_rightView)
        m_rightView->removeFromSuperview();
    m_rightView = std::move(view);
    setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode)
{
    if (std::exchange(m_leftViewMode, mode) != mode)
        setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode)
{
    if (std::exchange(m_rightViewMode, mode) != mode)
        setNeedsLayout();
}

void TextField::setClearButtonMode(TextFieldViewMode mode)
{
    if (std::exchange(m_clearButtonMode, mode) == mode)
        return;
    // Layout adds or removes the button; the redraw is needed as well because the text's right
    // edge moves with it.
    setNeedsLayout();
    setNeedsDisplay();
}

bool TextField::shows(TextFieldViewMode mode, const std::shared_ptr<View>& view) const
{
    if (!view)
        return false;
    switch (mode) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::Always: return true;
    case TextFieldViewMode::WhileEditing: return m_editing;
    case TextFieldViewMode::UnlessEditing: return !m_editing;
    }
    return false;
}

bool TextField::isClearButtonVisible() const
{
    // Empty text hides the button in every mode, Always included.
    if (m_text.empty())
        return false;
    switch (m_clearButtonMode) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::Always: return true;
    case TextFieldViewMode::WhileEditing: return m_editing;
    case TextFieldViewMode::UnlessEditing: return !m_editing;
    }
    return false;
}

double TextField::keyboardHeight()
{
    return Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad ? 352 : 216;
}

void TextField::postKeyboard(bool show)
{
    Rect screen = Device::current().screenBounds();
    double height = keyboardHeight();
    // The hidden frame sits just below the screen. On a screen 480 points high with a 216-point
    // keyboard, showing gives a top of 264 and hiding a top of 480.
    Rect frame { 0, show ? screen.height() - height : screen.height(), screen.width(), height };
    UserInfo info { { KeyboardFrameEndUserInfoKey, frame }, { KeyboardAnimationDurationUserInfoKey, 0.25 } };
    NotificationCenter::defaultCenter().post(show ? KeyboardWillShowNotification : KeyboardWillHideNotification, nullptr, info);
    // Posted straight after the will-notification, without waiting out the 0.25 s that the user
    // info announces.
    NotificationCenter::defaultCenter().post(show ? KeyboardDidShowNotification : KeyboardDidHideNotification, nullptr, info);
}

std::shared_ptr<TextField> TextField::currentFirstResponder() { return firstResponder().lock(); }

bool TextField::becomeFirstResponder()
{
    if (m_editing)
        return true;
    // Keeps the field alive through the callbacks below, any of which may drop the last other
    // reference. The field must be owned by a shared_ptr, or shared_from_this throws.
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    if (auto delegate = m_delegate.lock(); delegate && !delegate->textFieldShouldBeginEditing(*this))
        return false;
    bool keyboardWasUp = false;
    // The previous field gives up the keyboard first, so observers see its hide before this
    // field's show. If its delegate refuses, this call fails before changing any state of this
    // field.
    if (auto previous = currentFirstResponder(); previous && previous != self) {
        if (!previous->resignFirstResponder())
            return false;
        keyboardWasUp = true;
    }
    // State changes before anyone is told, so observers, actions and the delegate already find
    // this field editing and registered as first responder.
    m_editing = true;
    firstResponder() = self;
    (void)keyboardWasUp;
    postKeyboard(true);
    setNeedsLayout();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    // Locked again rather than reused, since the callbacks above may have replaced or released the
    // delegate.
    if (auto delegate = m_delegate.lock())
        delegate->textFieldDidBeginEditing(*this);
    return true;
}

bool TextField::resignFirstResponder()
{
    if (!m_editing)
        return true;
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock(); delegate && !delegate->textFieldShouldEndEditing(*this))
        return false;
    // Cleared before the notifications go out, so a handler that calls resignFirstResponder again
    // returns at the first check instead of repeating them.
    m_editing = false;
    m_scrollOffset = 0;
    // Empties the slot only if it still names this field, so another field's claim is left alone.
    if (firstResponder().lock().get() == this)
        firstResponder().reset();
    postKeyboard(false);
    setNeedsLayout();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    if (auto delegate = m_delegate.lock())
        delegate->textFieldDidEndEditing(*this);
    return true;
}

void TextField::replace(std::size_t location, std::size_t length, const std::string& replacement)
{
    // location is clamped first because the limit on length depends on it: without that the
    // subtraction could wrap around. For 5 bytes of text, location 9 and length 3 become 5 and 0.
    location = std::min(location, m_text.size());
    length = std::min(length, m_text.size() - location);
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldChangeCharacters(*this, location, length, replacement))
        return;
    // The edit is made on a copy and handed to setText, which puts the insertion point at the end;
    // the line after it then moves the point back behind the replacement. Inserting "XY" at 1 in
    // "abcd" gives "aXYbcd", with the point first at 6 and then at 3.
    std::string text = m_text;
    text.replace(location, length, replacement);
    setText(std::move(text));
    m_insertionPoint = std::min(location + replacement.size(), m_text.size());
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::insertText(const std::string& text)
{
    if (!m_editing)
        return;
    replace(m_insertionPoint, 0, text);
}

void TextField::deleteBackward()
{
    if (!m_editing || m_insertionPoint == 0)
        return;
    // Steps back over a whole visible character, not a byte: an "e" with a two-byte combining
    // accent goes as one 3-byte replacement, and the delegate is asked once.
    const std::size_t start = TextLayout::caretPositionBefore(m_text, m_insertionPoint);
    replace(start, m_insertionPoint - start, "");
}

void TextField::deleteForward()
{
    if (!m_editing || m_insertionPoint >= m_text.size())
        return;
    const std::size_t end = TextLayout::caretPositionAfter(m_text, m_insertionPoint);
    replace(m_insertionPoint, end - m_insertionPoint, "");
}

void TextField::moveInsertionPoint(TextFieldMovement movement)
{
    if (!m_editing)
        return;
    switch (movement) {
    case TextFieldMovement::Backward: setInsertionPoint(TextLayout::caretPositionBefore(m_text, m_insertionPoint)); break;
    case TextFieldMovement::Forward: setInsertionPoint(TextLayout::caretPositionAfter(m_text, m_insertionPoint)); break;
    case TextFieldMovement::ToBeginning: setInsertionPoint(0); break;
    case TextFieldMovement::ToEnd: setInsertionPoint(m_text.size()); break;
    }
}

void TextField::paste(const std::string& text)
{
    if (!m_editing)
        return;
    // Repaired before the loop, so the byte tests below work on well-formed UTF-8 and a three-byte
    // match is always a whole character.
    const std::string valid = validUTF8(text);
    std::string line;
    line.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const char c = valid[i];
        if (c == '\r' || c == '\n') {
            // CR LF is one break.
            if (c == '\r' && i + 1 < valid.size() && valid[i + 1] == '\n')
                ++i;
            line += ' ';
        } else if (valid.compare(i, 3, "\u2028") == 0 || valid.compare(i, 3, "\u2029") == 0) {
            line += ' ';
            // U+2028 and U+2029 take three bytes each in UTF-8; this skips two and the loop's own
            // step skips the third.
            i += 2;
        } else if ((static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) || c == '\t') {
            // The unsigned cast lets the bytes of multi-byte characters through, since a signed
            // char would make them negative. Bytes below 0x20 other than tab, and 0x7F, match no
            // branch and are dropped, so "a", CR, LF, "b", BEL becomes "a b".
            line += c;
        }
    }
    // A clipboard holding nothing but dropped characters changes nothing, and the delegate is not
    // asked.
    if (!line.empty())
        replace(m_insertionPoint, 0, line);
}

void TextField::pressReturn()
{
    if (!m_editing)
        return;
    // The delegate or an action may release the field, so it is held until the event has been
    // sent.
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock(); delegate && !delegate->textFieldShouldReturn(*this))
        return;
    // Only the event goes out; nothing here ends editing, so a handler that wants the keyboard
    // gone has to resign the field.
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::clear()
{
    // The delegate is asked even when the text is already empty; only the change and its event are
    // skipped then. Unlike the typing methods, this works while the field is not editing.
    if (auto delegate = m_delegate.lock(); delegate && !delegate->textFieldShouldClear(*this))
        return;
    if (m_text.empty())
        return;
    setText("");
    sendActionsForControlEvents(ControlEventEditingChanged);
}

Rect TextField::leftViewRectForBounds(const Rect& bounds) const
{
    Size size = m_leftView ? m_leftView->bounds().size : Size {};
    return { bounds.x(), bounds.y() + (bounds.height() - size.height) / 2, size.width, size.height };
}

Rect TextField::rightViewRectForBounds(const Rect& bounds) const
{
    Size size = m_rightView ? m_rightView->bounds().size : Size {};
    return { bounds.maxX() - size.width, bounds.y() + (bounds.height() - size.height) / 2, size.width, size.height };
}

Rect TextField::clearButtonRectForBounds(const Rect& bounds) const
{
    double right = shows(m_rightViewMode, m_rightView) ? rightViewRectForBounds(bounds).minX() : bounds.maxX();
    // Leaves a 5-point gap on the right. In a field 200 wide and 31 high with no right view, the
    // button starts at x = 176, y = 6 and ends at 195.
    return { right - accessorySize - 5, bounds.y() + (bounds.height() - accessorySize) / 2, accessorySize, accessorySize };
}

Rect TextField::textRectForBounds(const Rect& bounds) const
{
    double left = shows(m_leftViewMode, m_leftView) ? leftViewRectForBounds(bounds).maxX() : bounds.x();
    double right = bounds.maxX();
    // The clear button is tested before the right view because it stands to the left of it, so its
    // edge is the one that limits the text when both show.
    if (isClearButtonVisible())
        right = clearButtonRectForBounds(bounds).minX();
    else if (shows(m_rightViewMode, m_rightView))
        right = rightViewRectForBounds(bounds).minX();
    // Accessories wider than the field would give a negative width; it becomes 0, which the
    // drawing methods treat as nothing to draw.
    return { left, bounds.y(), std::max(0.0, right - left), bounds.height() };
}

void TextField::layoutSubviews()
{
    // Both side views go through the same steps. The tuples hold copies of the shared pointers, so
    // a view stays alive while it is being attached or detached.
    for (auto [view, mode, rect] : { std::tuple { m_leftView, m_leftViewMode, leftViewRectForBounds(bounds()) },
             std::tuple { m_rightView, m_rightViewMode, rightViewRectForBounds(bounds()) } }) {
        if (!view)
            continue;
        if (shows(mode, view)) {
            // Attached only when it is not already a child, so repeated layouts just update the
            // frame.
            if (view->superview().get() != this)
                addSubview(view);
            view->setFrame(rect);
        } else {
            view->removeFromSuperview();
        }
    }
    if (isClearButtonVisible()) {
        if (m_clearButton->superview().get() != this)
            addSubview(m_clearButton);
        m_clearButton->setFrame(clearButtonRectForBounds(bounds()));
    } else {
        m_clearButton->removeFromSuperview();
    }
}

void TextField::drawRect(const Rect&, GraphicsContext& context)
{
    // Subclasses can override the two rectangles separately; by default the editing one is the
    // text one.
    const Rect textRect = m_editing ? editingRectForBounds(bounds()) : textRectForBounds(bounds());
    if (m_text.empty() && m_placeholder) {
        drawPlaceholderInRect(placeholderRectForBounds(bounds()), context);
        // The caret waits at the start of the placeholder.
        if (m_editing)
            drawTextInRect(textRect, context);
    } else {
        drawTextInRect(textRect, context);
    }
}

namespace {

// A field's text is one line, clipped at the field's edges, never wrapped. Wrapped at the field's
// width only to show the first line, a long text cost the line breaker time in the square of its
// length (40 000 typed characters held the app for most of a minute); one unwrapped line costs what
// was typed.
void drawLine(GraphicsContext& context, const std::string& text, const Font& font, Color color, TextAlignment alignment, const Rect& rect)
{
    if (text.empty() || rect.isEmpty())
        return;
    TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = color;
    ParagraphStyle paragraph;
    paragraph.lineBreakMode = LineBreakMode::Clip;
    attributes.paragraphStyle = paragraph;
    TextLayout layout(AttributedString(text, attributes), { .maximumNumberOfLines = 1 });
    // The alignment places a line that fits; one that doesn't shows its start.
    double x = rect.x();
    double spare = rect.width() - layout.size().width;
    if (spare > 0 && alignment == TextAlignment::Center)
        x += spare / 2;
    else if (spare > 0 && alignment == TextAlignment::Right)
        x += spare;
    GraphicsContext::StateSaver saver(context);
    context.clipToRect(rect);
    layout.draw(context, { x, rect.y() + (rect.height() - layout.size().height) / 2 });
}

}

void TextField::drawPlaceholderInRect(const Rect& rect, GraphicsContext& context)
{
    // Needs a placeholder to be set, as the optional is dereferenced unchecked; drawRect calls
    // this only when there is one.
    drawLine(context, *m_placeholder, m_font, Color::fromWhite(0.7, 1), m_alignment, rect);
}

void TextField::drawTextInRect(const Rect& rect, GraphicsContext& context)
{
    if (!m_editing) {
        drawLine(context, m_text, m_font, m_textColor, m_alignment, rect);
        return;
    }
    if (rect.isEmpty())
        return;
    // One unwrapped line, as `drawLine` lays it out; an empty text as a space, only for the
    // caret's height.
    TextAttributes attributes;
    attributes.font = m_font;
    attributes.foregroundColor = m_textColor;
    ParagraphStyle paragraph;
    paragraph.lineBreakMode = LineBreakMode::Clip;
    attributes.paragraphStyle = paragraph;
    TextLayout layout(AttributedString(m_text.empty() ? std::string(" ") : m_text, attributes), { .maximumNumberOfLines = 1 });
    const double width = m_text.empty() ? 0 : layout.size().width;
    const Rect caret = layout.caretRect(m_insertionPoint);
    double x = rect.x();
    // The caret's own width is set aside, so it still fits when it stands after the last
    // character.
    const double spare = rect.width() - width - caretWidth;
    if (spare >= 0) {
        // A line that fits needs no shift, so deleting text until it fits brings its start back
        // into view.
        m_scrollOffset = 0;
        if (m_alignment == TextAlignment::Center)
            x += spare / 2;
        else if (m_alignment == TextAlignment::Right)
            x += spare;
    } else {
        // Moved only as far as the caret needs to stay in view, and never past the line's end.
        const double visible = std::max(0.0, rect.width() - caretWidth);
        // The first clamp keeps the caret within the visible width, the second keeps the line from
        // leaving a gap at either end. With 100 visible, a line of 250 and the caret at 180, an
        // offset of 0 becomes 80 and the caret sits at the right edge. Moving the caret to 30 then
        // lowers the offset to 30, putting it at the left edge.
        m_scrollOffset = std::clamp(m_scrollOffset, caret.x() - visible, caret.x());
        m_scrollOffset = std::clamp(m_scrollOffset, 0.0, width - visible);
        x -= m_scrollOffset;
    }
    const double top = rect.y() + (rect.height() - layout.size().height) / 2;
    GraphicsContext::StateSaver saver(context);
    context.clipToRect(rect);
    if (!m_text.empty())
        layout.draw(context, { x, top });
    // On whole pixels of the scale-2 screen, so it is as sharp as the phone's.
    const double caretX = std::round((x + caret.x()) * 2) / 2;
    context.setFillColor(tintColor());
    context.fillRect({ caretX, top + caret.y(), caretWidth, caret.height() });
}

void TextField::willMoveToWindow(const std::shared_ptr<Window>& window)
{
    if (!window && m_editing)
        resignFirstResponder();
}

void TextField::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches)
{
    // Worked out before the base class handles the touch, because that may end the tracking this
    // test relies on.
    bool inside = isTracking() && !touches.empty() && bounds().contains(touches.front()->locationInView(this));
    Control::touchesEnded(touches);
    if (!inside)
        return;
    // Growing the 19-point square by 8 on each side makes a 35-point target. It is tested before
    // editing starts, so a tap there clears the text without bringing up the keyboard.
    if (isClearButtonVisible() && clearButtonRectForBounds(bounds()).insetBy(-clearButtonSlop, -clearButtonSlop).contains(touches.front()->locationInView(this))) {
        clear();
        return;
    }
    becomeFirstResponder();
}

}
