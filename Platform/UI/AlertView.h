#pragma once

#include "Platform/UI/View.h"

#include <optional>
#include <string>
#include <vector>

namespace plat {

class AlertView;
class TextField;

/// Hears which button of an alert was tapped. Indexes count the cancel button first (0) when
/// there is one, then the other buttons in order; −1 is a dismissal by code.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView&, long index) { (void)index; }
    virtual void willDismissWithButtonIndex(AlertView&, long index) { (void)index; }
    virtual void didDismissWithButtonIndex(AlertView&, long index) { (void)index; }
};

/// A modal alert: a title, a message, buttons and optionally one text field, shown over the key
/// window on a dimmed backdrop that takes every touch. Shown alerts are listed (`visibleAlerts`)
/// so tests and scripts can read and press them.
class AlertView : public View {
public:
    enum class Style { Default, PlainTextInput };

    static std::shared_ptr<AlertView> create(std::optional<std::string> title, std::optional<std::string> message,
        std::weak_ptr<AlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
        std::vector<std::string> otherButtonTitles = {});
    AlertView(std::optional<std::string> title, std::optional<std::string> message, std::weak_ptr<AlertViewDelegate> delegate,
        std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles);
    ~AlertView() override;

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> title) { m_title = std::move(title); }
    const std::optional<std::string>& message() const { return m_message; }
    void setMessage(std::optional<std::string> message) { m_message = std::move(message); }
    std::weak_ptr<AlertViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { m_delegate = std::move(delegate); }

    long addButtonWithTitle(std::string title);
    long numberOfButtons() const { return long(m_buttonTitles.size()); }
    std::optional<std::string> buttonTitleAtIndex(long index) const;
    std::optional<long> cancelButtonIndex() const { return m_cancelIndex; }
    long firstOtherButtonIndex() const { return m_cancelIndex ? 1 : 0; }

    Style alertViewStyle() const { return m_style; }
    void setAlertViewStyle(Style style);
    /// The text field of a text-input alert (index 0), none otherwise.
    std::shared_ptr<TextField> textFieldAtIndex(long index) const;

    /// Shows the alert over the key window. A second `show` does nothing.
    void show();
    bool isVisible() const { return m_visible; }
    /// As if the user tapped the button: the delegate hears the click, then the dismissal.
    void pressButtonAtIndex(long index);
    /// Dismisses without a click (index −1 by convention).
    void dismissWithClickedButtonIndex(long index, bool animated);

    /// The alerts on screen, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

    void layoutSubviews() override;

private:
    void build();

    std::optional<std::string> m_title;
    std::optional<std::string> m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    std::vector<std::string> m_buttonTitles;
    std::optional<long> m_cancelIndex;
    Style m_style { Style::Default };
    std::shared_ptr<TextField> m_textField;
    std::shared_ptr<View> m_box;
    bool m_visible { false };
};

}
