#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <optional>
#include <vector>

namespace veldrin::test {

/// An sRGB component (0…1) in linear light.
inline double linearComponent(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

inline double relativeLuminance(const plat::Color& c)
{
    return 0.2126 * linearComponent(c.red) + 0.7152 * linearComponent(c.green) + 0.0722 * linearComponent(c.blue);
}

/// The relative luminance of a picture's pixel, as `relativeLuminance(picture.pixelColor(x, y))`
/// reckons it: an opaque pixel's components are whole 255ths, each linearised once for all in a
/// table; a translucent one is reckoned in full.
inline double pixelLuminance(const plat::Image& picture, int x, int y)
{
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> table {};
        for (int i = 0; i < 256; ++i)
            table[std::size_t(i)] = linearComponent(std::min(1.0, i / 255.0));
        return table;
    }();
    const std::uint32_t px = picture.pixel(x, y);
    if ((px >> 24) != 0xff)
        return relativeLuminance(picture.pixelColor(x, y));
    return 0.2126 * linear[(px >> 16) & 0xff] + 0.7152 * linear[(px >> 8) & 0xff] + 0.0722 * linear[px & 0xff];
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
    /// (nearer lies the letters' own antialiased edge, further the ground of other things), the
    /// distance counted as the larger of the two axes'.
    std::vector<char> ring() const
    {
        const int nearest = int(std::round(scale)), farthest = ringReach();
        const std::vector<char> within = near(farthest), tooNear = near(nearest - 1);
        std::vector<char> ground(letter.size(), 0);
        for (std::size_t at = 0; at < ground.size(); ++at)
            ground[at] = within[at] && !tooNear[at] && !letter[at];
        return ground;
    }

    /// How far the ring reaches out from the letters, in pixels: nothing further off a letter
    /// counts.
    int ringReach() const { return int(std::round(2 * scale)); }

    /// The pixels at most `reach` pixels from a letter along both axes (the letters themselves
    /// with a reach of 0): a square spread row by row, then column by column, each a running
    /// count of letters in the span.
    std::vector<char> near(int reach) const
    {
        if (reach <= 0)
            return letter;
        const std::size_t w = std::size_t(width);
        std::vector<char> across(letter.size(), 0), result(letter.size(), 0);
        for (int y = 0; y < height; ++y) {
            const char* row = letter.data() + std::size_t(y) * w;
            char* out = across.data() + std::size_t(y) * w;
            int count = 0;
            for (int x = 0; x < std::min(width, reach); ++x)
                count += row[x] != 0;
            for (int x = 0; x < width; ++x) {
                if (x + reach < width)
                    count += row[x + reach] != 0;
                if (x - reach - 1 >= 0)
                    count -= row[x - reach - 1] != 0;
                out[x] = count > 0;
            }
        }
        for (int x = 0; x < width; ++x) {
            const char* column = across.data() + std::size_t(x);
            char* out = result.data() + std::size_t(x);
            int count = 0;
            for (int y = 0; y < std::min(height, reach); ++y)
                count += column[std::size_t(y) * w] != 0;
            for (int y = 0; y < height; ++y) {
                if (y + reach < height)
                    count += column[std::size_t(y + reach) * w] != 0;
                if (y - reach - 1 >= 0)
                    count -= column[std::size_t(y - reach - 1) * w] != 0;
                out[std::size_t(y) * w] = count > 0;
            }
        }
        return result;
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
    const std::size_t stride = std::size_t(w);
    // The ring's luminances, and each ring pixel's rank among them: a median is the luminance of
    // the middle rank. The ring pixels are listed column by column, from the top down.
    std::vector<std::size_t> columnStart(stride + 1, 0);
    std::vector<int> rows;
    std::vector<double> whole;
    for (int x = 0; x < w; ++x) {
        columnStart[std::size_t(x)] = whole.size();
        for (int y = 0; y < h; ++y) {
            if (ring[std::size_t(y) * stride + std::size_t(x)]) {
                rows.push_back(y);
                whole.push_back(luminance(x, y));
            }
        }
    }
    columnStart[stride] = whole.size();
    if (whole.empty())
        return {};
    std::vector<std::uint32_t> order(whole.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return whole[a] < whole[b]; });
    std::vector<double> sorted(whole.size());
    std::vector<std::uint32_t> rank(whole.size());
    for (std::size_t r = 0; r < order.size(); ++r) {
        sorted[r] = whole[order[r]];
        rank[order[r]] = std::uint32_t(r);
    }
    const double wholeRatio = contrastRatio(letters, sorted[sorted.size() / 2]);
    if (!typeSize)
        return { wholeRatio, wholeRatio };
    // Every letter pixel against the ring round it; one inside a stroke wider than the reach,
    // which no ring reaches, is read through the pixels at the stroke's edge. The square round a
    // letter pixel slides along its row: a step adds the ring pixels of the column entering it
    // and drops those of the column leaving it, and the middle rank is found by counting the ranks
    // it holds a block of ranks at a time, then one at a time.
    const int reach = std::max(1, int(std::round(LetterContrast::partReach(*typeSize) * pixels.scale)));
    const std::size_t blockSize = std::max<std::size_t>(16, std::size_t(std::sqrt(double(sorted.size()))));
    std::vector<std::uint32_t> countOfRank(sorted.size(), 0), countOfBlock(sorted.size() / blockSize + 1, 0);
    std::uint32_t* const counts = countOfRank.data();
    std::uint32_t* const blocks = countOfBlock.data();
    const std::uint32_t* const ranks = rank.data();
    const int* const rowOf = rows.data();
    // Where each column's ring pixels in the rows of the square begin: the square only moves down.
    std::vector<std::size_t> firstInSquare(columnStart.begin(), columnStart.end() - 1);
    const char* const letter = pixels.letter.data();
    const char* const readOnly = read.empty() ? nullptr : read.data();
    std::vector<double> parts;
    for (int y = 0; y < h; ++y) {
        const std::size_t row = std::size_t(y) * stride;
        int first = 0, last = w - 1;
        while (first < w && !(letter[row + std::size_t(first)] && (!readOnly || readOnly[row + std::size_t(first)])))
            ++first;
        if (first == w)
            continue;
        while (!(letter[row + std::size_t(last)] && (!readOnly || readOnly[row + std::size_t(last)])))
            --last;
        const int top = std::max(0, y - reach), bottom = std::min(h - 1, y + reach);
        std::size_t total = 0;
        // Adds (+1) or drops (-1) the ring pixels of column x within the square's rows.
        auto column = [&](int x, std::uint32_t change) {
            std::size_t at = firstInSquare[std::size_t(x)];
            const std::size_t end = columnStart[std::size_t(x) + 1];
            while (at < end && rowOf[at] < top)
                ++at;
            firstInSquare[std::size_t(x)] = at;
            for (; at < end && rowOf[at] <= bottom; ++at) {
                counts[ranks[at]] += change;
                blocks[ranks[at] / blockSize] += change;
                total += change == 1 ? 1 : std::size_t(-1);
            }
        };
        int left = std::max(0, first - reach), right = left - 1;
        for (int x = first; x <= last; ++x) {
            while (right < std::min(w - 1, x + reach))
                column(++right, 1);
            while (left < std::max(0, x - reach))
                column(left++, std::uint32_t(-1));
            if (!letter[row + std::size_t(x)] || (readOnly && !readOnly[row + std::size_t(x)]) || total == 0)
                continue;
            std::size_t k = total / 2, block = 0;
            while (k >= blocks[block])
                k -= blocks[block++];
            std::size_t middle = block * blockSize;
            while (k >= counts[middle])
                k -= counts[middle++];
            parts.push_back(contrastRatio(letters, sorted[middle]));
        }
        while (left <= right)
            column(left++, std::uint32_t(-1));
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
