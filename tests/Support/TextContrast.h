#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace veldrin::test {

/// The contrast ratio of text against what lies right under it, measured on a picture's pixels:
/// the pixels of `area` (in points) within `tolerance` of the text colour are the letters; those
/// one to two points out from them (as far as the eye looks to tell a letter from its ground) are
/// the ground. Answers the ratio of the text colour's relative luminance to the ground's median
/// one (1 when no letters or no ground are found), as the usual 3:1 and 4.5:1 bars are reckoned.
/// A ground within `tolerance` of the text colour counts as letters: pick one further off.
inline double relativeLuminance(const plat::Color& c)
{
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

inline double contrastRatio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

inline double textContrast(const plat::Image& picture, const plat::Rect& area, const plat::Color& text, double tolerance = 0.12)
{
    const double scale = picture.scale();
    const int x0 = std::max(0, int(area.minX() * scale)), y0 = std::max(0, int(area.minY() * scale));
    const int x1 = std::min(picture.pixelWidth(), int(area.maxX() * scale)), y1 = std::min(picture.pixelHeight(), int(area.maxY() * scale));
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0)
        return 1;
    auto pixel = [&](int x, int y) { return picture.pixelColor(x0 + x, y0 + y).withAlpha(1); };
    std::vector<char> letter(std::size_t(w) * std::size_t(h), 0);
    int letters = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const plat::Color c = pixel(x, y);
            const double d = std::sqrt((c.red - text.red) * (c.red - text.red) + (c.green - text.green) * (c.green - text.green)
                + (c.blue - text.blue) * (c.blue - text.blue));
            if (d < tolerance) {
                letter[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 1;
                ++letters;
            }
        }
    }
    if (!letters)
        return 1;
    const int nearest = int(std::round(scale)), farthest = int(std::round(2 * scale));
    std::vector<double> ground;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (letter[std::size_t(y) * std::size_t(w) + std::size_t(x)])
                continue;
            int distance = farthest + 1;
            for (int dy = -farthest; dy <= farthest; ++dy) {
                for (int dx = -farthest; dx <= farthest; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx >= 0 && yy >= 0 && xx < w && yy < h && letter[std::size_t(yy) * std::size_t(w) + std::size_t(xx)])
                        distance = std::min(distance, std::max(std::abs(dx), std::abs(dy)));
                }
            }
            if (distance >= nearest && distance <= farthest)
                ground.push_back(relativeLuminance(pixel(x, y)));
        }
    }
    if (ground.empty())
        return 1;
    std::nth_element(ground.begin(), ground.begin() + std::ptrdiff_t(ground.size() / 2), ground.end());
    return contrastRatio(relativeLuminance(text), ground[ground.size() / 2]);
}

}
