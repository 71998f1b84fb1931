/*
 * Wraps a shared image for sprites, found by name or passed in; a failed lookup still yields a
 * texture object, whose null image reads as size zero.
 */
#include "Platform/Scene/Texture.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/Image.h"

#include <set>

namespace plat {

namespace {

std::string_view sceneTextureBaseName(std::string_view name)
{
    // "cloud1.png" becomes "cloud1"; a bare ".png" is kept, since stripping it would leave an
    // empty name.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".png")
        name.remove_suffix(4);
    return name;
}

}

Texture::Texture(std::string name, std::shared_ptr<const Image> image)
    : m_name(std::move(name))
    , m_image(std::move(image))
{
}

std::shared_ptr<Texture> Texture::named(std::string_view name)
{
    auto image = Image::named(sceneTextureBaseName(name));
    if (!image) {
        // Keyed by the name as given, so "cloud1" and "cloud1.png" are reported separately.
        static std::set<std::string, std::less<>> reported;
        if (reported.insert(std::string(name)).second)
            log::error("no image for the texture \"" + std::string(name) + "\"");
    }
    return std::shared_ptr<Texture>(new Texture(std::string(name), std::move(image)));
}

std::shared_ptr<Texture> Texture::fromImage(std::shared_ptr<const Image> image)
{
    return std::shared_ptr<Texture>(new Texture({}, std::move(image)));
}

Size Texture::size() const
{
    return m_image ? m_image->size() : Size {};
}

void Texture::preload(const std::function<void()>& completion) const
{
    if (completion)
        completion();
}

}
