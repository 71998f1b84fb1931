#pragma once

#include "Platform/UI/TargetAction.h"

#include <functional>
#include <memory>
#include <string>

namespace plat {

/// A titled button for a navigation bar. The done style draws its title bold, for the button that
/// ends a screen.
class BarButtonItem {
public:
    enum class Style { Plain, Done };

    /// The action keeps `target` weakly: once the target is gone a tap does nothing.
    template<typename Owner, detail::OwnerAction<Owner, BarButtonItem> Function>
    static std::shared_ptr<BarButtonItem> create(std::string title, Style style, std::weak_ptr<Owner> target, Function action)
    {
        auto item = std::shared_ptr<BarButtonItem>(new BarButtonItem(std::move(title), style));
        item->m_action = detail::whileOwnerLives<BarButtonItem>(std::move(target), std::move(action));
        return item;
    }

    const std::string& title() const { return m_title; }
    Style style() const { return m_style; }
    /// Runs the action, as a tap on the button in the bar does.
    void sendAction()
    {
        if (m_action)
            m_action(*this);
    }

private:
    BarButtonItem(std::string title, Style style)
        : m_title(std::move(title))
        , m_style(style)
    {
    }

    std::string m_title;
    Style m_style;
    std::function<void(BarButtonItem&)> m_action;
};

}
