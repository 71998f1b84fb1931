#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/WidgetProviding.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class ExtensionContext;
class ViewController;
class Window;

/// Stands in for the phone's Today view around one widget: it makes the widget's principal
/// controller from its storyboard (the storyboard registry's initial scene), gives it an
/// extension context, and drives its life cycle: `viewDidLoad` and `viewWillAppear`, a layout
/// pass, `viewDidAppear`, then the update request (when the widget answers it). The widget
/// appears at launch and again each time the app comes back to the foreground; it disappears when
/// the app goes to the background.
///
/// What the widget centre would show is drawn by the host in the key window: a dark translucent
/// backdrop the size of the screen, the widget's display name, and below it the widget at the
/// screen's width and the height of its `preferredContentSize` (its view's own height while that
/// is 0). The host is the application's delegate in a widget process.
///
/// Main thread only.
class WidgetHost : public ApplicationDelegate
    , public std::enable_shared_from_this<WidgetHost> {
public:
    struct Configuration {
        /// The widget's storyboard; its initial scene must be a `ViewController` that is also
        /// `WidgetProviding`.
        std::string storyboardName;
        /// Shown above the widget.
        std::string displayName;
    };

    /// Top of the display name's row, below the status bar.
    static constexpr double HeaderTop = 28;
    static constexpr double HeaderHeight = 32;

    static std::shared_ptr<WidgetHost> create(Configuration configuration);
    ~WidgetHost() override;

    /// One appearance's update request and what came back: `asked` is false for a widget that
    /// does not answer update requests; `result` is none until the widget answered, if ever.
    struct UpdateRequest {
        bool asked { false };
        std::optional<WidgetUpdateResult> result;
    };

    const Configuration& configuration() const { return m_configuration; }
    /// The widget's controller; null before launch, or when the storyboard could not make it
    /// (`loadError` says why).
    const std::shared_ptr<ViewController>& widgetViewController() const { return m_widget; }
    const std::optional<Error>& loadError() const { return m_loadError; }
    const std::shared_ptr<ExtensionContext>& extensionContext() const { return m_extensionContext; }
    const std::shared_ptr<Window>& window() const { return m_window; }
    /// One entry per appearance, oldest first.
    const std::vector<UpdateRequest>& updateRequests() const { return m_updateRequests; }
    /// How often the widget appeared.
    int appearances() const { return m_appearances; }
    /// Where the widget sits on the screen, in points.
    Rect widgetFrame() const;

    /// Makes the widget and its window (once) and lets it appear; what launch does.
    void launchWidget();
    void appear();
    void disappear();
    /// Lets the widget disappear and releases it and its window.
    void tearDown();

    // ApplicationDelegate.
    bool didFinishLaunching(Application&) override;
    void didEnterBackground(Application&) override;
    void willEnterForeground(Application&) override;
    void willTerminate(Application&) override;

private:
    explicit WidgetHost(Configuration configuration);
    void requestUpdate();

    Configuration m_configuration;
    std::shared_ptr<ViewController> m_widget;
    std::shared_ptr<ViewController> m_todayView;
    std::shared_ptr<Window> m_window;
    std::shared_ptr<ExtensionContext> m_extensionContext;
    std::optional<Error> m_loadError;
    std::vector<UpdateRequest> m_updateRequests;
    int m_appearances { 0 };
};

}
