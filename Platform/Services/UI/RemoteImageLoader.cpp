/*
 * Puts images fetched over HTTP into buttons and keeps the bytes and validators of decoded answers
 * by URL, so that a later request can be conditional. A request goes from setImageForButton to the
 * shared transport, whose callback moves to the main queue, where the answer is checked, decoded,
 * stored and handed on. Each outcome ends in one closure that sets the button's image and then
 * calls the completion. Loader and button are held weakly during a transfer, so either may go away
 * first.
 */
#include "Platform/Services/UI/RemoteImageLoader.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Net/HTTPTransport.h"
#include "Platform/Net/HTTPTypes.h"
#include "Platform/UI/Button.h"

#include <algorithm>
#include <cctype>

namespace plat {

namespace {
std::shared_ptr<RemoteImageLoader>& sharedRemoteImageLoader()
{
    static std::shared_ptr<RemoteImageLoader> loader;
    return loader;
}
}

std::shared_ptr<RemoteImageLoader> RemoteImageLoader::shared()
{
    auto& loader = sharedRemoteImageLoader();
    // After resetShared the pointer is empty, so the next call builds a new loader with no copies.
    if (!loader)
        loader = std::shared_ptr<RemoteImageLoader>(new RemoteImageLoader());
    return loader;
}

void RemoteImageLoader::resetShared()
{
    sharedRemoteImageLoader().reset();
}

bool RemoteImageLoader::isFetchableURL(const std::string& url)
{
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t hostStart = lower.starts_with("https://") ? 8 : lower.starts_with("http://") ? 7 : 0;
    if (!hostStart || url.size() <= hostStart)
        return false;
    char first = url[hostStart];
    return first != '/' && first != '?' && first != '#';
}

void RemoteImageLoader::setImageForButton(const std::shared_ptr<Button>& button, unsigned state, const std::string& url, Completion completion)
{
    auto finish = [weakButton = std::weak_ptr(button), state, completion = std::move(completion)](std::shared_ptr<const Image> image, std::optional<Error> error) {
        if (auto alive = weakButton.lock(); alive && image)
            alive->setImage(image, state);
        if (completion)
            completion(std::move(image), std::move(error));
    };
    if (!isFetchableURL(url)) {
        // Queued rather than called directly, so the completion does not run before this call has
        // returned.
        DispatchQueue::main()->async([finish] { finish(nullptr, URLError::make(URLError::UnsupportedURL, "only http and https images are loaded")); });
        return;
    }
    HTTPRequest request;
    request.url = url;
    if (auto copy = m_copies.find(url); copy != m_copies.end()) {
        if (copy->second.etag)
            request.headers.emplace_back("If-None-Match", *copy->second.etag);
        if (copy->second.lastModified)
            request.headers.emplace_back("If-Modified-Since", *copy->second.lastModified);
    }
    HTTPTransport::shared()->start(std::move(request), [weak = weak_from_this(), url, finish](HTTPResponse response) {
        DispatchQueue::main()->async([weak, url, finish, response = std::move(response)]() mutable {
            auto self = weak.lock();
            if (response.error)
                return finish(nullptr, response.error);
            // If the loader or its copy is gone, a 304 falls through to the status check and is
            // reported as a bad server response.
            if (response.statusCode == 304 && self) {
                if (auto copy = self->m_copies.find(url); copy != self->m_copies.end())
                    return finish(Image::fromPNGData(copy->second.png), std::nullopt);
            }
            if (response.statusCode < 200 || response.statusCode >= 300)
                return finish(nullptr, URLError::make(URLError::BadServerResponse, "image answer " + std::to_string(response.statusCode)));
            Error decodeError;
            auto image = Image::fromPNGData(response.body, 2, &decodeError);
            if (!image)
                return finish(nullptr, URLError::make(URLError::CannotDecodeContentData, "not an image"));
            // Stored after decoding, so a body that is no image does not replace a good copy; the
            // move also empties the body.
            if (self)
                self->m_copies[url] = Copy { std::move(response.body), response.headers.value("ETag"), response.headers.value("Last-Modified") };
            finish(std::move(image), std::nullopt);
        });
    });
}

}
