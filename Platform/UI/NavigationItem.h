#pragma once

#include <memory>
#include <optional>
#include <string>

namespace plat {

class BarButtonItem;

/// What a controller shows in the bar of the navigation controller it is the top of: a title
/// (else the controller's own title) and a button on the right.
class NavigationItem {
public:
    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> title) { m_title = std::move(title); }
    const std::shared_ptr<BarButtonItem>& rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) { m_right = std::move(item); }

    /// Whether there is anything for a bar to show.
    bool isEmpty() const { return !m_title && !m_right; }

private:
    std::optional<std::string> m_title;
    std::shared_ptr<BarButtonItem> m_right;
};

}
