#pragma once

#include "Platform/Graphics/Geometry.h"

#include <functional>
#include <memory>

namespace plat {

class ExtensionContext;

/// What a widget tells the system after an update request.
enum class WidgetUpdateResult { NewData, NoData, Failed };

/// The protocol of a Today widget's principal view controller (mixed into a `ViewController`).
///
/// The update request is optional: a widget that does not answer it says so through
/// `respondsToWidgetPerformUpdate` (false by default), and the host then never asks. A widget that
/// answers calls the completion once with its result.
///
/// The host gives the widget its `extensionContext` before the view loads, and sizes the widget
/// by `preferredContentSize` (its height; the width is the screen's), which the widget's layout
/// sets. Main thread only.
class WidgetProviding {
public:
    using UpdateCompletion = std::function<void(WidgetUpdateResult)>;

    virtual ~WidgetProviding() = default;

    virtual bool respondsToWidgetPerformUpdate() const { return false; }
    virtual void widgetPerformUpdate(UpdateCompletion completion) { (void)completion; }

    const std::shared_ptr<ExtensionContext>& extensionContext() const { return m_extensionContext; }
    void setExtensionContext(std::shared_ptr<ExtensionContext> context) { m_extensionContext = std::move(context); }

    Size preferredContentSize() const { return m_preferredContentSize; }
    /// Tells the host (through `onPreferredContentSizeChange`) when the size changes.
    void setPreferredContentSize(Size size)
    {
        if (size == m_preferredContentSize)
            return;
        m_preferredContentSize = size;
        if (m_onPreferredContentSizeChange)
            m_onPreferredContentSizeChange();
    }
    /// The host's listener; holds nothing of the widget.
    void setOnPreferredContentSizeChange(std::function<void()> listener) { m_onPreferredContentSizeChange = std::move(listener); }

private:
    std::shared_ptr<ExtensionContext> m_extensionContext;
    Size m_preferredContentSize;
    std::function<void()> m_onPreferredContentSizeChange;
};

}
