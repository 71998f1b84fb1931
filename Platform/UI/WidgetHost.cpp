/*
 * Runs one widget in a window of its own and takes it through its life from the application's
 * delegate callbacks. Launch loads the widget from its storyboard, wraps it in a container
 * controller that draws the backdrop and the name, and makes that container the window's root.
 * Foreground and background then lead to `appear` and `disappear`, and termination to `tearDown`.
 * The widget's height comes back through a size listener, and both that listener and the
 * container's layout place the widget by the same `widgetFrame`.
 */
#include "Platform/UI/WidgetHost.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/ExtensionContext.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

namespace plat {

namespace {

// The widget centre pulled down over a home screen: a dim wallpaper under a dark translucent
// sheet, as the phone blurs and darkens what lies beneath.
class TodayBackdropView final : public View {
public:
    using View::View;
    void drawRect(const Rect& rect, GraphicsContext& context) override
    {
        Rect b = bounds();
        Gradient wallpaper({ Color::fromRGB(0.18, 0.26, 0.38), Color::fromRGB(0.30, 0.22, 0.34), Color::fromRGB(0.12, 0.16, 0.22) });
        context.drawLinearGradient(wallpaper, { 0, 0 }, { 0, b.size.height });
        // Filled after the gradient, the sheet lets 22% of it through: the top's blue of 0.38 ends
        // near 0.06 * 0.78 + 0.38 * 0.22 = 0.13.
        context.setFillColor(Color::fromWhite(0.06, 0.78));
        context.fillRect(b);
    }
};

// The Today view's own controller: the backdrop, the display name and the widget's view. It
// forwards no appearance by itself: the host drives the widget's life cycle.
class TodayViewController final : public ViewController {
public:
    TodayViewController(std::string displayName, std::shared_ptr<ViewController> widget)
        : m_displayName(std::move(displayName))
        , m_widget(std::move(widget))
    {
    }

    // With forwarding on, the transitions the window gives its root would reach the widget as
    // well, on top of those from `WidgetHost::appear`.
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }

    void loadView() override
    {
        auto backdrop = std::make_shared<TodayBackdropView>(Screen::mainBounds());
        backdrop->setBackgroundColor(Color::black());
        setView(backdrop);
    }

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        double width = view()->bounds().size.width;
        // On a width of 320 the name spans x 15 to 305, while the rule starts at the same 15 and
        // runs on to the right edge.
        m_header = Label::create({ 15, WidgetHost::HeaderTop, width - 30, WidgetHost::HeaderHeight });
        m_header->setText(m_displayName);
        m_header->setFont(Font::system(17, Font::Weight::Medium));
        m_header->setTextColor(Color::fromWhite(1, 0.9));
        view()->addSubview(m_header);
        // A hairline under the name, as the phone separates a widget's title from its body.
        m_rule = View::create({ 15, WidgetHost::HeaderTop + WidgetHost::HeaderHeight - 1, width - 15, 0.5 });
        m_rule->setBackgroundColor(Color::fromWhite(1, 0.2));
        view()->addSubview(m_rule);
    }

    void viewWillLayoutSubviews() override
    {
        // Asking for `view()` would load it, so a layout pass that comes before the widget's first
        // appearance leaves the widget out.
        if (!m_widget || !m_widget->isViewLoaded())
            return;
        auto widgetView = m_widget->view();
        // The first pass after loading attaches the view; later ones only refresh its frame.
        if (widgetView->superview() != view())
            view()->addSubview(widgetView);
        widgetView->setFrame(widgetFrame());
    }

    // With a header of 28 + 32 points, a preferred height of 110 on a screen 320 wide gives { 0,
    // 60, 320, 110 }. The height stays 0 while the widget has no preferred height and no loaded
    // view.
    Rect widgetFrame() const
    {
        Rect screen = Screen::mainBounds();
        double height = 0;
        if (auto* provider = dynamic_cast<WidgetProviding*>(m_widget.get()))
            height = provider->preferredContentSize().height;
        if (height <= 0 && m_widget && m_widget->isViewLoaded())
            height = m_widget->view()->frame().size.height;
        return { 0, WidgetHost::HeaderTop + WidgetHost::HeaderHeight, screen.size.width, height };
    }

private:
    std::string m_displayName;
    std::shared_ptr<ViewController> m_widget;
    std::shared_ptr<Label> m_header;
    std::shared_ptr<View> m_rule;
};

}

// The constructor is private, out of reach of `make_shared`. The host must be owned by a
// `shared_ptr`, since its callbacks rely on `weak_from_this`.
std::shared_ptr<WidgetHost> WidgetHost::create(Configuration configuration)
{
    return std::shared_ptr<WidgetHost>(new WidgetHost(std::move(configuration)));
}

WidgetHost::WidgetHost(Configuration configuration)
    : m_configuration(std::move(configuration))
    , m_extensionContext(ExtensionContext::create())
{
}

WidgetHost::~WidgetHost() = default;

// Gives an empty rectangle before launch, after a failed load and after `tearDown`, when there is
// no container to ask.
Rect WidgetHost::widgetFrame() const
{
    auto* today = dynamic_cast<TodayViewController*>(m_todayView.get());
    return today ? today->widgetFrame() : Rect {};
}

// A repeated call makes nothing new and only lets the widget appear if it is not showing. A failed
// load is remembered in `m_loadError` and not tried again.
void WidgetHost::launchWidget()
{
    if (!m_widget && !m_loadError) {
        Error error;
        auto storyboard = Storyboard::named(m_configuration.storyboardName, &error);
        // Both steps report into the same `error`, so it describes whichever of them failed.
        auto widget = storyboard ? storyboard->instantiateInitialViewController(&error) : nullptr;
        auto* provider = dynamic_cast<WidgetProviding*>(widget.get());
        // The cast of a null widget is null too, so this one test covers a missing storyboard, a
        // missing scene and a scene of the wrong kind. Only the last leaves `error` unfilled and
        // needs one made here.
        if (!provider) {
            m_loadError = widget ? Error::make(Storyboard::ErrorDomain, Storyboard::NoInitialViewController, "the initial scene is no widget") : error;
            log::error("widget host: no widget in storyboard \"" + m_configuration.storyboardName + "\": " + m_loadError->localizedDescription());
            return;
        }
        m_widget = widget;
        // Context and listener go in before anything loads the widget's view, so its `viewDidLoad`
        // can already use the context.
        provider->setExtensionContext(m_extensionContext);
        // The host owns the widget and the widget owns the listener: a strong capture would be a
        // cycle that keeps both alive.
        std::weak_ptr<WidgetHost> weak = weak_from_this();
        // The size changes inside the widget's own layout pass: its frame follows at once, so
        // the frame drawn next already has the new height.
        provider->setOnPreferredContentSizeChange([weak] {
            auto self = weak.lock();
            if (!self || !self->m_widget || !self->m_widget->isViewLoaded() || !self->m_todayView)
                return;
            self->m_widget->view()->setFrame(self->widgetFrame());
        });
        m_todayView = std::make_shared<TodayViewController>(m_configuration.displayName, m_widget);
        m_todayView->addChildViewController(m_widget);
        m_widget->didMoveToParentViewController(m_todayView);
        m_window = Window::create(Screen::mainBounds());
        // The window is still hidden here, so the container's own appearance starts only in
        // `makeKeyAndVisible`.
        m_window->setRootViewController(m_todayView);
        m_window->makeKeyAndVisible();
    }
    appear();
}

void WidgetHost::appear()
{
    // Launch and foreground may both ask; the check keeps it to one count and one update request
    // per real appearance.
    if (!m_widget || m_widget->appearance() == ViewController::Appearance::Appeared)
        return;
    ++m_appearances;
    m_widget->beginAppearanceTransition(true, false);
    // The pass is forced now instead of waiting for the run loop, so the widget's view is attached
    // and sized before its transition ends. Marking the view first makes sure that there is a pass
    // to run.
    m_todayView->view()->setNeedsLayout();
    m_todayView->view()->layoutIfNeeded();
    m_widget->endAppearanceTransition();
    requestUpdate();
}

void WidgetHost::disappear()
{
    if (!m_widget || m_widget->appearance() == ViewController::Appearance::Disappeared)
        return;
    m_widget->beginAppearanceTransition(false, false);
    m_widget->endAppearanceTransition();
}

// The widget disappears while it still has its container and window, then the links are cut, and
// the references go last. The update requests and the appearance count remain readable.
void WidgetHost::tearDown()
{
    disappear();
    if (m_window)
        m_window->setRootViewController(nullptr);
    if (m_widget) {
        m_widget->willMoveToParentViewController(nullptr);
        m_widget->removeFromParentViewController();
    }
    m_widget.reset();
    m_todayView.reset();
    m_window.reset();
}

void WidgetHost::requestUpdate()
{
    auto* provider = dynamic_cast<WidgetProviding*>(m_widget.get());
    // The completion keeps an index because a later `push_back` may move the entries. A late
    // answer to the first request still lands in entry 0 after a second one was made.
    std::size_t index = m_updateRequests.size();
    m_updateRequests.push_back({});
    if (!provider || !provider->respondsToWidgetPerformUpdate())
        return;
    // Set before the call, as the widget may answer from within it.
    m_updateRequests.back().asked = true;
    std::weak_ptr<WidgetHost> weak = weak_from_this();
    provider->widgetPerformUpdate([weak, index](WidgetUpdateResult result) {
        auto self = weak.lock();
        // The first answer stands; a second call of the same completion is ignored.
        if (!self || index >= self->m_updateRequests.size() || self->m_updateRequests[index].result)
            return;
        self->m_updateRequests[index].result = result;
    });
}

bool WidgetHost::didFinishLaunching(Application&)
{
    launchWidget();
    // False tells the application that no widget could be made.
    return m_widget != nullptr;
}

void WidgetHost::didEnterBackground(Application&)
{
    disappear();
}

void WidgetHost::willEnterForeground(Application&)
{
    appear();
}

void WidgetHost::willTerminate(Application&)
{
    tearDown();
}

}
