#pragma once

// The pictures a scene's sprites draw from, as the scene renderer keeps them between frames:
// copies tinted towards a colour, copies at half size for sprites drawn smaller, and what the
// sprites drawing one picture look up about it. Internal to the scene renderer.

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Scene/SpriteCompositing.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace plat {

// A texture tinted towards a colour, kept while it is drawn. Tints that animate are rounded to
// steps of 1/64, so a cycling tint reuses a few dozen copies instead of making one a frame.
struct SceneTintKey {
    const Image* image;
    int red, green, blue, mix;
    bool operator==(const SceneTintKey&) const = default;
};

struct SceneTintedCopy {
    SceneTintKey key;
    std::shared_ptr<const Image> source; // keeps `key.image` alive
    std::shared_ptr<const Image> tinted;
    std::uint64_t lastUsed { 0 };
};

// A picture at half its size, each pixel the average of four, kept while sprites are drawn
// shrunk from it.
struct SceneHalfSizeCopy {
    std::weak_ptr<const Image> source;
    std::shared_ptr<const Image> half;
    std::uint64_t lastUsed { 0 };
};

std::shared_ptr<const Image> sceneHalveImage(const Image& image);

// The picture sprites drew from last, with what each of them would look up again otherwise: the
// pictures drawn from (it, then its half-size copies, as sprites drawn smaller ask for them), their
// visible pixels and bitmaps. Sprites drawn one after another mostly share a picture (an emitter's
// particles, the clouds of a bank), so this is worked out once for a run of them. Kept for one
// frame: the half-size copies it holds are asked for once in each, so unused ones can be let go of.
struct ScenePictureSource {
    struct Level {
        // The copy, kept while it is drawn from (none for the picture itself).
        std::shared_ptr<const Image> copy;
        const Image* drawn { nullptr };
        Rect visible;
        // The bitmap as the sprite compositor reads it; none until first painted.
        SpritePixels pixels;
    };
    const Image* image { nullptr };
    std::uint64_t serial { 0 };
    std::uint64_t frame { 0 };
    std::vector<Level> levels;
};

// The copies a renderer keeps of the pictures its sprites draw, and the picture they drew last.
// What is asked for at every sprite stays in this header, where the renderer's drawing inlines it.
class ScenePictureCache {
public:
    // Starts frame `frame` (the renderer counts them): copies of pictures that have gone, or that
    // no sprite drew from for a while, are let go of.
    void beginFrame(std::uint64_t frame);

    // What sprites drawing `image` in this frame share (see `ScenePictureSource`).
    ScenePictureSource& pictureSource(const Image& image)
    {
        if (m_source.image != &image || m_source.serial != image.serial() || m_source.frame != m_frame) {
            m_source.image = &image;
            m_source.serial = image.serial();
            m_source.frame = m_frame;
            m_source.levels.clear();
            m_source.levels.push_back({ nullptr, &image, image.visiblePixelBounds(), {} });
        }
        return m_source;
    }

    // Whether the copy at half the size of level `level` of the picture asked for last is known,
    // or made now; false when it could not be made.
    bool nextLevel(std::size_t level) { return level + 1 < m_source.levels.size() || addHalfLevel(level); }

    // A level of the picture asked for last: its bitmap as the compositor reads it, with the reach
    // of its visible pixels.
    const SpritePixels& levelPixels(std::size_t level)
    {
        auto& known = m_source.levels[level];
        if (!known.pixels.pixels)
            readPixels(known);
        return known.pixels;
    }

    // `image` tinted towards `tint` by `mix`, its alpha kept.
    std::shared_ptr<const Image> tintedImage(const std::shared_ptr<const Image>& image, const Color& tint, double mix);

private:
    bool addHalfLevel(std::size_t level);
    static void readPixels(ScenePictureSource::Level&);
    // The copy, or none when it could not be made (the picture itself is drawn then).
    const std::shared_ptr<const Image>& halfSizeImage(const Image& image);

    std::vector<SceneTintedCopy> m_tintedCopies;
    std::unordered_map<const Image*, SceneHalfSizeCopy> m_halfSizeCopies;
    std::uint64_t m_frame { 0 };
    ScenePictureSource m_source;
};

}
