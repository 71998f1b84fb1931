#pragma once

#include "Platform/Foundation/Error.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class Button;
class Image;

/// Loads an image from an http(s) address into a button, with no placeholder: the button keeps
/// what it shows until the image has arrived. A copy loaded before is always revalidated with
/// the server (If-None-Match / If-Modified-Since); a 304 answer uses the copy. Any other scheme
/// is refused without a request. The completion runs on the main queue, once, with the image or
/// the error; the button is held weakly. Main thread only.
class RemoteImageLoader : public std::enable_shared_from_this<RemoteImageLoader> {
public:
    using Completion = std::function<void(std::shared_ptr<const Image> image, std::optional<Error> error)>;

    static std::shared_ptr<RemoteImageLoader> shared();
    /// Forgets the shared loader and its copies (tests).
    static void resetShared();

    void setImageForButton(const std::shared_ptr<Button>& button, unsigned state, const std::string& url, Completion completion);

    /// Whether the address may be fetched: "http" or "https" with a host.
    static bool isFetchableURL(const std::string& url);

private:
    RemoteImageLoader() = default;

    struct Copy {
        std::vector<std::uint8_t> png;
        std::optional<std::string> etag;
        std::optional<std::string> lastModified;
    };
    std::map<std::string, Copy> m_copies;
};

}
