#include "Platform/Scene/TextureAtlas.h"

#include "Platform/Scene/Texture.h"

#include <algorithm>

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

std::shared_ptr<Texture> TextureAtlas::textureNamed(std::string_view name)
{
    if (auto it = m_textures.find(name); it != m_textures.end())
        return it->second;
    std::string key(name);
    std::shared_ptr<Texture> texture;
    if (std::ranges::find(m_textureNames, key) != m_textureNames.end())
        texture = Texture::named(key);
    else
        texture = Texture::fromImage(nullptr);
    m_textures.emplace(key, texture);
    return texture;
}

}
