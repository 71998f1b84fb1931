/*
 * Serves each URL request in a fixed order: record, print, listener, and last a queued success
 * answer.
 */
#include "Platform/UI/ExtensionContext.h"

#include "Platform/Foundation/DispatchQueue.h"

#include <cstdio>

namespace plat {

std::shared_ptr<ExtensionContext> ExtensionContext::create()
{
    return std::shared_ptr<ExtensionContext>(new ExtensionContext());
}

void ExtensionContext::openURL(const std::string& url, std::function<void(bool)> completion)
{
    m_openedURLs.push_back(url);
    std::printf("open-url %s\n", url.c_str());
    // Piped standard output is usually fully buffered; flushing lets the reader see the line now.
    std::fflush(stdout);
    if (m_onOpenURL)
        m_onOpenURL(url);
    if (completion)
        DispatchQueue::main()->async([completion = std::move(completion)] { completion(true); });
}

}
