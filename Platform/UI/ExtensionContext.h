#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

/// What an app extension (a Today widget) may ask of the system that hosts it: here, to open a
/// URL in its containing app. There is no containing app in a widget process: the URL is recorded
/// (`openedURLs`) and printed as "open-url <URL>" on standard output, where a script or a test
/// running the widget reads it. Main thread only.
class ExtensionContext {
public:
    static std::shared_ptr<ExtensionContext> create();

    /// Records and prints the URL and returns; `completion` (when given) hears true on the next
    /// pass of the main run loop, as the system answers asynchronously.
    void openURL(const std::string& url, std::function<void(bool success)> completion = {});
    const std::vector<std::string>& openedURLs() const { return m_openedURLs; }

    /// Hears each URL as it is opened (the host hands it on; tests watch the order of events).
    void setOnOpenURL(std::function<void(const std::string&)> listener) { m_onOpenURL = std::move(listener); }

private:
    ExtensionContext() = default;
    std::vector<std::string> m_openedURLs;
    std::function<void(const std::string&)> m_onOpenURL;
};

}
