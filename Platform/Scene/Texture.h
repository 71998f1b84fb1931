#pragma once

#include "Platform/Graphics/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

class Image;

/// An image a sprite shows. Made from a named image of the app ("cloud1.png" or "cloud1") or from
/// an image; the bitmap is decoded once and shared by every sprite that shows the texture.
///
/// A name with no image makes a texture of size zero that draws nothing; the miss is logged once
/// per name. Main thread only.
class Texture {
public:
    static std::shared_ptr<Texture> named(std::string_view name);
    static std::shared_ptr<Texture> fromImage(std::shared_ptr<const Image> image);

    /// Size in points (zero when the image is missing).
    Size size() const;
    const std::string& name() const { return m_name; }
    const std::shared_ptr<const Image>& image() const { return m_image; }
    bool isLoaded() const { return m_image != nullptr; }

    /// The image is decoded when the texture is made, so the completion runs at once; it is a
    /// call so that callers written for lazy loading keep their shape.
    void preload(const std::function<void()>& completion) const;

private:
    Texture(std::string name, std::shared_ptr<const Image> image);

    std::string m_name;
    std::shared_ptr<const Image> m_image;
};

}
