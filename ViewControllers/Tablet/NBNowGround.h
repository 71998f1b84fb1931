#pragma once

#include "Platform/Graphics/Geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plat {
class Image;
}

/// The ground the now screen's temperatures stand on: the picture of what lies behind the screen
/// (with the screen's shade over it), as sharp as the texts see it, at a pixel a point: enough to
/// tell a branch of snow from the sky. The picture's work is done once, when it is taken: its copy
/// at a pixel a point is kept as a table of the points' colours, each of whose brightness (relative
/// luminance) is three look-ups. A frame then only looks up the points under a text, and only
/// where the text stands somewhere new: the last answers are kept.
///
/// Main thread only (it keeps its last answers).
class NBNowGround {
public:
    /// `picture`, a picture of the window at any scale, copied at a pixel a point.
    static std::shared_ptr<const NBNowGround> fromPicture(const plat::Image& picture);

    /// The brightness of the brightest tenth of the ground under `rect` (window points): a few
    /// flakes do not make it bright, a branch of snow does. None where the rect lies off the
    /// picture.
    std::optional<double> brightestTenthUnder(const plat::Rect& rect) const;

    /// `ground`'s brightest tenth under a rect, as a function; none without a ground.
    static std::function<std::optional<double>(const plat::Rect&)> measure(std::shared_ptr<const NBNowGround> ground);

    /// The table's size, a point a pixel.
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    struct CreationKey { };

public:
    NBNowGround(CreationKey, const plat::Image& picture);

private:
    struct Answer {
        int x0 { 0 }, y0 { 0 }, x1 { 0 }, y1 { 0 };
        double brightest { 0 };
    };
    /// Enough for every text of both temperatures.
    static constexpr std::size_t KeptAnswers = 8;

    int m_width { 0 };
    int m_height { 0 };
    /// Row by row, each point's colour: premultiplied ARGB32, as the picture's pixels.
    std::vector<std::uint32_t> m_points;
    mutable std::array<Answer, KeptAnswers> m_answers {};
    mutable std::size_t m_answersKept { 0 };
    mutable std::size_t m_nextAnswer { 0 };
    /// The brightness of the points under the rect asked last; its room serves the next ask.
    mutable std::vector<double> m_under;
};
