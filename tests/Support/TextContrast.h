#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace veldrin::test {

inline double relativeLuminance(const plat::Color& c)
{
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

inline double contrastRatio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

/// A piece of a picture, `width` × `height` pixels at `scale` pixels a point, and which of its
/// pixels are a text's letters (`letter`, row by row).
struct LetterPixels {
    int width { 0 };
    int height { 0 };
    double scale { 1 };
    std::vector<char> letter;

    bool isLetter(int x, int y) const { return letter[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0; }

    /// The ground the eye reads the letters against: the pixels one to two points out from them
    /// (nearer lies the letters' own antialiased edge, further the ground of other things).
    std::vector<char> ring() const
    {
        const int nearest = int(std::round(scale)), farthest = int(std::round(2 * scale));
        std::vector<char> ground(letter.size(), 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (isLetter(x, y))
                    continue;
                int distance = farthest + 1;
                for (int dy = -farthest; dy <= farthest && distance > 1; ++dy) {
                    for (int dx = -farthest; dx <= farthest; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        if (xx >= 0 && yy >= 0 && xx < width && yy < height && isLetter(xx, yy))
                            distance = std::min(distance, std::max(std::abs(dx), std::abs(dy)));
                    }
                }
                ground[std::size_t(y) * std::size_t(width) + std::size_t(x)] = distance >= nearest && distance <= farthest;
            }
        }
        return ground;
    }
};

/// How letters read against the ring of ground round them (`LetterPixels::ring`).
struct LetterContrast {
    /// Against the median of the whole ring: what a text on one ground reads at.
    double whole { 1 };
    /// Against the worst part of the ring, for a text that lies partly on another ground (a
    /// number across a snowy branch, a word half over a bright cloud): each letter pixel is read
    /// against the median of the ring within `partReach` of it, a letter's worth of ground, and
    /// this is what the weakest `WorstShare` of the letter pixels read at, or under. A speck in
    /// the ring (a flake, a star) moves no part's median; a letter or two of a longer word on
    /// another ground, and the soft halo thinning at a word's open ends, do not decide alone; a
    /// third of a text on a bright ground does.
    double worst { 1 };

    static constexpr double WorstShare = 0.25;
    /// Half the size of the type, and no more than 8 points: large type crosses more than one
    /// ground within a letter.
    static double partReach(double typeSize) { return std::min(typeSize / 2, 8.0); }
};

/// The contrast of letters of relative luminance `letters` (their colour as they show) against
/// their `ring` of ground (`LetterPixels::ring`), whose pixels' relative luminances
/// `luminance(x, y)` gives, for type of `typeSize` points (none: against the whole ring only,
/// `worst` is `whole`); 1 and 1 where there is no ground. `read`, where given, picks the letter
/// pixels the worst part is read over (the ones a container's fading edge leaves whole): the
/// others still bound the ring.
inline LetterContrast letterContrast(const LetterPixels& pixels, const std::vector<char>& ring, double letters, std::optional<double> typeSize,
    const std::function<double(int, int)>& luminance, const std::vector<char>& read = {})
{
    const int w = pixels.width, h = pixels.height;
    // The ring's luminances, none (-1) off the ring.
    std::vector<double> ground(ring.size(), -1);
    std::vector<double> whole;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t at = std::size_t(y) * std::size_t(w) + std::size_t(x);
            if (ring[at])
                whole.push_back(ground[at] = luminance(x, y));
        }
    }
    if (whole.empty())
        return {};
    auto median = [](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    const double wholeRatio = contrastRatio(letters, median(whole));
    if (!typeSize)
        return { wholeRatio, wholeRatio };
    // Every letter pixel against the ring round it; one inside a stroke wider than the reach,
    // which no ring reaches, is read through the pixels at the stroke's edge.
    const int reach = std::max(1, int(std::round(LetterContrast::partReach(*typeSize) * pixels.scale)));
    std::vector<double> part, parts;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!pixels.isLetter(x, y) || (!read.empty() && !read[std::size_t(y) * std::size_t(w) + std::size_t(x)]))
                continue;
            part.clear();
            for (int yy = std::max(0, y - reach); yy <= std::min(h - 1, y + reach); ++yy) {
                for (int xx = std::max(0, x - reach); xx <= std::min(w - 1, x + reach); ++xx) {
                    if (const double g = ground[std::size_t(yy) * std::size_t(w) + std::size_t(xx)]; g >= 0)
                        part.push_back(g);
                }
            }
            if (!part.empty())
                parts.push_back(contrastRatio(letters, median(part)));
        }
    }
    if (parts.empty())
        return { wholeRatio, wholeRatio };
    const auto worst = parts.begin() + std::ptrdiff_t(double(parts.size() - 1) * LetterContrast::WorstShare);
    std::nth_element(parts.begin(), worst, parts.end());
    return { wholeRatio, *worst };
}

/// The contrast of text of colour `text` and `typeSize` points against what lies right under it,
/// measured on a picture's pixels: the pixels of `area` (in points) within `tolerance` of the
/// text colour are the letters; those one to two points out from them (as far as the eye looks
/// to tell a letter from its ground) are the ground (`letterContrast`; without a size, against the
/// whole of it only). A ground within `tolerance` of the text colour counts as letters: pick one
/// further off.
inline LetterContrast textContrastParts(const plat::Image& picture, const plat::Rect& area, const plat::Color& text,
    std::optional<double> typeSize, double tolerance = 0.12)
{
    const double scale = picture.scale();
    const int x0 = std::max(0, int(area.minX() * scale)), y0 = std::max(0, int(area.minY() * scale));
    const int x1 = std::min(picture.pixelWidth(), int(area.maxX() * scale)), y1 = std::min(picture.pixelHeight(), int(area.maxY() * scale));
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0)
        return {};
    auto pixel = [&](int x, int y) { return picture.pixelColor(x0 + x, y0 + y).withAlpha(1); };
    LetterPixels pixels { w, h, scale, std::vector<char>(std::size_t(w) * std::size_t(h), 0) };
    bool any = false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const plat::Color c = pixel(x, y);
            const double d = std::sqrt((c.red - text.red) * (c.red - text.red) + (c.green - text.green) * (c.green - text.green)
                + (c.blue - text.blue) * (c.blue - text.blue));
            if (d < tolerance) {
                pixels.letter[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 1;
                any = true;
            }
        }
    }
    if (!any)
        return {};
    return letterContrast(pixels, pixels.ring(), relativeLuminance(text), typeSize, [&](int x, int y) { return relativeLuminance(pixel(x, y)); });
}

/// The contrast ratio of text against the ground right round its letters, as `textContrastParts`
/// finds them, against the ground's median (1 when no letters or no ground are found), as the
/// usual 3:1 and 4.5:1 bars are reckoned.
inline double textContrast(const plat::Image& picture, const plat::Rect& area, const plat::Color& text, double tolerance = 0.12)
{
    return textContrastParts(picture, area, text, std::nullopt, tolerance).whole;
}

}
