/*
 * Shows one web page modally with a Close button. The static functions build the page and its
 * navigation controller; `loadView` then makes the web view and `viewDidLoad` starts the load. A
 * failure comes back through the web view's delegate and shows an alert that is made once and
 * shown again for later failures.
 */
#include "UIToolkit/NBWebViewController.h"

#include "Platform/Foundation/Resources.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Screen.h"

std::shared_ptr<plat::NavigationController> NBWebViewController::presentWebViewControllerOnViewController(
    const std::shared_ptr<plat::ViewController>& presenting, std::string title, std::string startingURL)
{
    auto page = create(std::move(title), std::move(startingURL));
    auto navigation = plat::NavigationController::create(page);
    // With no presenter the navigation controller is still made and answered, only not presented.
    if (presenting)
        presenting->presentViewController(navigation, true);
    return navigation;
}

std::shared_ptr<NBWebViewController> NBWebViewController::create(std::string title, std::string startingURL)
{
    auto page = std::make_shared<NBWebViewController>(std::move(title), std::move(startingURL));
    // The button is added here and not in the constructor, because its weak target needs a page
    // that a shared pointer already owns.
    page->navigationItem().setRightBarButtonItem(plat::BarButtonItem::create(plat::resources::localizedString("Close"),
        plat::BarButtonItem::Style::Done, std::weak_ptr<NBWebViewController>(page), &NBWebViewController::closeTapped));
    return page;
}

NBWebViewController::NBWebViewController(std::string title, std::string startingURL)
    : m_startingURL(std::move(startingURL))
{
    // This call must come first: the next line moves the string away.
    navigationItem().setTitle(title);
    setTitle(std::move(title));
}

void NBWebViewController::loadView()
{
    // The page is one full-screen web view.
    auto webView = plat::WebView::create(plat::Screen::mainBounds());
    webView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    // The member only observes the web view, so the local pointer has to keep it alive until
    // `setView` takes it.
    m_webView = webView;
    setView(webView);
}

void NBWebViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto webView = m_webView.lock();
    if (!webView)
        return;
    // The delegate is set before the load begins, so that even an immediate failure is reported.
    webView->setDelegate(std::static_pointer_cast<NBWebViewController>(shared_from_this()));
    webView->loadRequest(m_startingURL);
}

void NBWebViewController::closeTapped() { dismissViewController(true); }

void NBWebViewController::webViewDidFailLoadWithError(plat::WebView&, const plat::Error&)
{
    using plat::resources::localizedString;
    if (!m_alertView)
        m_alertView = plat::AlertView::create(localizedString("ConnectionError"), localizedString("DeviceAppearsOffline_phrase"), {}, localizedString("OK"));
    // A failure that arrives while the alert is still up adds nothing to it.
    if (!m_alertView->isVisible())
        m_alertView->show();
}
