/*
 * Runs a modal alert from construction to dismissal. The constructor and addButtonWithTitle
 * collect button titles in index order, and build turns them into views when show is called, so
 * titles or text changed while the alert is up do not reach its views. A process-wide list owns
 * the alert while it is visible; visibleAlerts reads that list. A tap goes through
 * pressButtonAtIndex, which tells the delegate and then dismisses, while dismissal by code skips
 * the click. m_visible guards both paths and is cleared on dismissal, after which the alert can be
 * shown again.
 */
#include "Platform/UI/AlertView.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"

#include <algorithm>

namespace plat {

namespace {

// The list holds strong references, so an alert stays alive while shown even if its creator drops
// the pointer.
std::vector<std::shared_ptr<AlertView>>& shown()
{
    // Never destroyed: an alert may be dismissed while the static objects are torn down at exit.
    static auto* alerts = new std::vector<std::shared_ptr<AlertView>>;
    return *alerts;
}

constexpr double boxWidth = 270;
constexpr double buttonHeight = 44;

}

std::shared_ptr<AlertView> AlertView::create(std::optional<std::string> title, std::optional<std::string> message,
    std::weak_ptr<AlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
{
    return std::make_shared<AlertView>(std::move(title), std::move(message), std::move(delegate), std::move(cancelButtonTitle),
        std::move(otherButtonTitles));
}

AlertView::AlertView(std::optional<std::string> title, std::optional<std::string> message, std::weak_ptr<AlertViewDelegate> delegate,
    std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : m_title(std::move(title))
    , m_message(std::move(message))
    , m_delegate(std::move(delegate))
{
    // The cancel title goes in first, so it has index 0. With "Cancel" and two others the indexes
    // are 0, 1 and 2; without a cancel title the others start at 0.
    if (cancelButtonTitle) {
        m_cancelIndex = 0;
        m_buttonTitles.push_back(*cancelButtonTitle);
    }
    for (auto& other : otherButtonTitles)
        m_buttonTitles.push_back(other);
}

AlertView::~AlertView() = default;

long AlertView::addButtonWithTitle(std::string title)
{
    m_buttonTitles.push_back(std::move(title));
    return long(m_buttonTitles.size()) - 1;
}

std::optional<std::string> AlertView::buttonTitleAtIndex(long index) const
{
    // The negative check matters because −1 is a legal dismissal index, and the cast below would
    // turn it into a huge offset.
    if (index < 0 || index >= long(m_buttonTitles.size()))
        return std::nullopt;
    return m_buttonTitles[std::size_t(index)];
}

void AlertView::setAlertViewStyle(Style style)
{
    m_style = style;
    // A repeated call keeps the existing field, along with any text already typed into it.
    if (style == Style::PlainTextInput && !m_textField)
        m_textField = std::make_shared<TextField>();
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(long index) const { return index == 0 ? m_textField : nullptr; }

void AlertView::build()
{
    // Views left from an earlier show are cleared first. The loop walks a copy because removing a
    // subview changes the list being walked.
    for (auto& subview : std::vector(subviews()))
        subview->removeFromSuperview();
    setBackgroundColor(Color::fromWhite(0, 0.4));
    m_box = View::create();
    m_box->setBackgroundColor(Color::fromWhite(0.97, 1));
    m_box->layer()->setCornerRadius(7);
    m_box->setClipsToBounds(true);
    addSubview(m_box);
    double y = 20;
    // Adds a centred, wrapping label at y and moves y below it. The text is measured at 238 points
    // wide (270 less 16 on either side) to find its height, so y grows by that height plus 4.
    auto addLabel = [&](const std::string& text, Font font) {
        auto label = Label::create({ 16, y, boxWidth - 32, 0 });
        label->setText(text);
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        Size size = label->sizeThatFits({ boxWidth - 32, 0 });
        label->setFrame({ 16, y, boxWidth - 32, size.height });
        m_box->addSubview(label);
        y += size.height + 4;
    };
    if (m_title)
        addLabel(*m_title, Font::boldSystem(17));
    if (m_message)
        addLabel(*m_message, Font::system(13));
    if (m_textField) {
        m_textField->setFrame({ 16, y + 8, boxWidth - 32, 24 });
        m_textField->setBackgroundColor(Color::white());
        m_box->addSubview(m_textField);
        // 40 covers the gap of 8 above the field, its height of 24 and 8 below.
        y += 40;
    }
    y += 16;
    // Two buttons share a row (cancel on the left); otherwise one per row, cancel last.
    std::vector<long> order;
    // Collects title indexes in display order. With cancel 0 and others 1 and 2 the order becomes
    // 1, 2, 0; with two buttons it is 0, 1. Without a cancel button the comparison with the empty
    // optional is true for every index, so all are kept.
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i != m_cancelIndex)
            order.push_back(i);
    }
    if (m_cancelIndex)
        order.insert(numberOfButtons() == 2 ? order.begin() : order.end(), *m_cancelIndex);
    // The buttons belong to the alert through m_box, so their target is a weak reference; a strong
    // one would form a cycle that keeps the alert alive.
    std::weak_ptr<AlertView> self = std::static_pointer_cast<AlertView>(weak_from_this().lock());
    bool sideBySide = numberOfButtons() == 2;
    for (std::size_t slot = 0; slot < order.size(); ++slot) {
        long index = order[slot];
        auto button = Button::create(Button::Type::System);
        button->setTitle(m_buttonTitles[std::size_t(index)]);
        if (index == m_cancelIndex)
            button->titleLabel()->setFont(Font::boldSystem(17));
        else
            button->titleLabel()->setFont(Font::system(17));
        // Side by side, slot 1 starts at x 135. Stacked, slot 2 sits 88 below y.
        Rect frame = sideBySide ? Rect(slot * boxWidth / 2, y, boxWidth / 2, buttonHeight) : Rect(0, y + slot * buttonHeight, boxWidth, buttonHeight);
        button->setFrame(frame);
        button->setAccessibilityLabel(m_buttonTitles[std::size_t(index)]);
        // Captures the title index, not the slot, so the delegate hears 0 for cancel even when
        // that button is drawn last.
        button->addTarget(self, [index](AlertView& alert) { alert.pressButtonAtIndex(index); }, ControlEventTouchUpInside);
        m_box->addSubview(button);
    }
    y += sideBySide ? buttonHeight : buttonHeight * double(order.size());
    // Only the size is set here; layoutSubviews places the box by its centre.
    m_box->setBounds({ 0, 0, boxWidth, y });
    setNeedsLayout();
}

void AlertView::layoutSubviews()
{
    // There is no box until the first build, and a layout pass may come before that.
    if (m_box)
        m_box->setCenter({ bounds().midX(), bounds().midY() });
}

void AlertView::show()
{
    if (m_visible)
        return;
    auto window = Window::keyWindow();
    build();
    m_visible = true;
    shown().push_back(std::static_pointer_cast<AlertView>(shared_from_this()));
    // Without a key window the alert still counts as visible and is listed, so it can be pressed
    // and dismissed, but it is attached to nothing.
    if (window) {
        setFrame(window->bounds());
        setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        window->addSubview(shared_from_this());
        layoutIfNeeded();
    }
}

void AlertView::pressButtonAtIndex(long index)
{
    if (!m_visible)
        return;
    // Holds the alert for the whole call: the delegate may dismiss it from the click, which drops
    // the list's reference. The dismissal below then finds m_visible false and does nothing.
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

// The animated flag is ignored; the view is removed at once.
void AlertView::dismissWithClickedButtonIndex(long index, bool)
{
    if (!m_visible)
        return;
    auto keep = std::static_pointer_cast<AlertView>(shared_from_this());
    // Locked once, so the delegate lives through both calls and the same object hears them, even
    // if setDelegate is called in between.
    auto delegate = m_delegate.lock();
    if (delegate)
        delegate->willDismissWithButtonIndex(*this, index);
    // State, list and view are all settled before didDismissWithButtonIndex, so the delegate may
    // show this alert again from there.
    m_visible = false;
    auto& list = shown();
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    removeFromSuperview();
    if (delegate)
        delegate->didDismissWithButtonIndex(*this, index);
}

// Returns a copy, so a caller can dismiss alerts while walking the result.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return shown(); }

}
