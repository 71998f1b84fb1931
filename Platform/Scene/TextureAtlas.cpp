/*
 * Keeps an atlas as a list of names and makes a texture only when textureNamed first asks for it.
 * The names come from the caller through create, or from named, which probes the image directory
 * for numbered files. Textures then stay in a map as long as the atlas lives.
 */
#include "Platform/Scene/TextureAtlas.h"

#include "Platform/Graphics/Image.h"
#include "Platform/Scene/Texture.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace plat {

TextureAtlas::TextureAtlas(std::string name, std::vector<std::string> textureNames)
    : m_name(std::move(name))
    , m_textureNames(std::move(textureNames))
{
}

std::shared_ptr<TextureAtlas> TextureAtlas::create(std::string name, std::vector<std::string> textureNames)
{
    return std::shared_ptr<TextureAtlas>(new TextureAtlas(std::move(name), std::move(textureNames)));
}

std::shared_ptr<TextureAtlas> TextureAtlas::named(std::string name)
{
    std::vector<std::string> names;
    if (!name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos) {
        const auto directory = Image::namedImagesDirectory();
        for (int frame = 0;; ++frame) {
            std::string textureName = name + "_" + std::to_string(frame);
            std::error_code error;
            // With frames 0, 1 and 3 on disk the list ends at 1. The error_code overload lets a
            // failed lookup end the scan instead of throwing.
            if (!std::filesystem::is_regular_file(directory / (textureName + "@2x.png"), error))
                break;
            names.push_back(std::move(textureName));
        }
    }
    return create(std::move(name), std::move(names));
}

std::shared_ptr<Texture> TextureAtlas::textureNamed(std::string_view name)
{
    if (auto it = m_textures.find(name); it != m_textures.end())
        return it->second;
    std::string key(name);
    std::shared_ptr<Texture> texture;
    // The match is exact. An unknown name is cached too, so asking again returns the same empty
    // texture.
    if (std::ranges::find(m_textureNames, key) != m_textureNames.end())
        texture = Texture::named(key);
    else
        texture = Texture::fromImage(nullptr);
    m_textures.emplace(key, texture);
    return texture;
}

}
