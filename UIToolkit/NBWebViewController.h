#pragma once

#include "Platform/Services/UI/WebView.h"
#include "Platform/UI/ViewController.h"

#include <memory>
#include <string>

namespace plat {
class AlertView;
class NavigationController;
}

/// A web page in the app (terms, privacy, partner links), presented modally inside a navigation
/// controller of its own with the page's title and a "Close" button. A page that cannot be loaded
/// shows the offline alert — one alert per failure, never two at once — keeps its bar and Close
/// button, and is not retried. Main thread only.
class NBWebViewController : public plat::ViewController, public plat::WebViewDelegate {
public:
    /// Makes the page, puts it at the root of a new navigation controller and presents that from
    /// `presenting`, animated. Answers the navigation controller.
    static std::shared_ptr<plat::NavigationController> presentWebViewControllerOnViewController(const std::shared_ptr<plat::ViewController>& presenting,
        std::string title, std::string startingURL);
    static std::shared_ptr<NBWebViewController> create(std::string title, std::string startingURL);

    NBWebViewController(std::string title, std::string startingURL);

    const std::string& startingURL() const { return m_startingURL; }
    std::shared_ptr<plat::WebView> webView() const { return m_webView.lock(); }
    /// The offline alert, made at the first failure and kept.
    const std::shared_ptr<plat::AlertView>& alertView() const { return m_alertView; }

    void closeTapped();
    /// Escape closes the page as its Close button does.
    bool accessibilityPerformEscape() override
    {
        closeTapped();
        return true;
    }

    void loadView() override;
    void viewDidLoad() override;
    void webViewDidFailLoadWithError(plat::WebView&, const plat::Error& error) override;

private:
    std::string m_startingURL;
    std::weak_ptr<plat::WebView> m_webView;
    std::shared_ptr<plat::AlertView> m_alertView;
};
