/*
 * Turns a name format and a number into a texture name and fetches that texture from an atlas kept
 * in a process-wide map, which the single-frame and all-frames lookups share.
 */
#include "Animations/EasterEggs/NBTextureAtlasAdditions.h"

#include "Platform/Scene/Texture.h"
#include "Platform/Scene/TextureAtlas.h"

#include <map>

namespace {

// Entries are never dropped from the map, so the returned reference stays valid for later calls;
// the map has no lock.
plat::TextureAtlas& easterEggAtlas(const std::string& name)
{
    static std::map<std::string, std::shared_ptr<plat::TextureAtlas>> atlases;
    auto& atlas = atlases[name];
    if (!atlas)
        atlas = plat::TextureAtlas::named(name);
    return *atlas;
}

}

std::string nb_atlasFrameName(const std::string& format, std::size_t index)
{
    std::string name = format;
    // Matches just these two characters, not other printf forms: "FlyingEast_%d" with 12 gives
    // "FlyingEast_12", while "%02d" stays as it is.
    if (auto at = name.find("%d"); at != std::string::npos)
        name.replace(at, 2, std::to_string(index));
    return name;
}

std::vector<std::shared_ptr<plat::Texture>> nb_framesFromAtlasNamed(const std::string& atlasName, const std::string& format)
{
    auto& atlas = easterEggAtlas(atlasName);
    std::vector<std::shared_ptr<plat::Texture>> frames;
    for (std::size_t i = 0; i < atlas.textureNames().size(); ++i)
        frames.push_back(atlas.textureNamed(nb_atlasFrameName(format, i)));
    return frames;
}

std::shared_ptr<plat::Texture> nb_frameFromAtlasNamed(std::size_t index, const std::string& atlasName, const std::string& format)
{
    return easterEggAtlas(atlasName).textureNamed(nb_atlasFrameName(format, index));
}

std::shared_ptr<plat::Texture> nb_firstFrameFromAtlasNamed(const std::string& atlasName, const std::string& format)
{
    return nb_frameFromAtlasNamed(0, atlasName, format);
}
