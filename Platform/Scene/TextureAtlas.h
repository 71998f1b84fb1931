#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Texture;

/// A named set of textures ("FlyingEast"): the named images "<atlas>_<frame>", listed by the
/// caller or found among the app's named images. Main thread only.
class TextureAtlas {
public:
    static std::shared_ptr<TextureAtlas> create(std::string name, std::vector<std::string> textureNames);
    /// The atlas the app ships under `name`: the named images "<name>_0", "<name>_1", … up to the
    /// first number that has none (no names when "<name>_0" is missing, or when the name holds a
    /// path separator or "..").
    static std::shared_ptr<TextureAtlas> named(std::string name);

    const std::string& name() const { return m_name; }
    /// In the order given.
    const std::vector<std::string>& textureNames() const { return m_textureNames; }
    /// The texture of one of the names (made once); a name not in the atlas gives an empty texture.
    std::shared_ptr<Texture> textureNamed(std::string_view name);

private:
    TextureAtlas(std::string name, std::vector<std::string> textureNames);

    std::string m_name;
    std::vector<std::string> m_textureNames;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> m_textures;
};

}
