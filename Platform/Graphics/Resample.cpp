#include "Platform/Graphics/Resample.h"

#include "Platform/Graphics/CairoBridge.h"
#include "Platform/Graphics/CairoSupport.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Image.h"

#include <cairo.h>
#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace plat {

namespace {

constexpr int WeightBits = 14;
constexpr std::uint32_t WeightOne = 1u << WeightBits;

// The source pixels each target pixel covers along an axis, and how much of each: target pixel o
// takes `count[o]` weights from `weights[offset[o]]` on, for source pixels from `first[o]` on.
struct Taps {
    std::vector<int> first, count, offset;
    std::vector<std::uint16_t> weights;
};

// Each weight is the step between the rounded running totals of the shares, so the weights sum
// to exactly one (a flat colour stays exactly that colour) and none goes below zero, however many
// source pixels a target pixel takes in.
Taps tapsFor(int source, const ResampleAxis& axis)
{
    Taps taps;
    auto size = static_cast<std::size_t>(axis.size);
    taps.first.reserve(size);
    taps.count.reserve(size);
    taps.offset.reserve(size);
    taps.weights.reserve(size * static_cast<std::size_t>(std::min(double(source), std::ceil(axis.step) + 1)));
    for (int o = 0; o < axis.size; ++o) {
        double from = axis.start + o * axis.step, to = from + axis.step;
        // Beyond the edges the edge pixel repeats: it takes in the area outside.
        double inFrom = std::clamp(from, 0.0, double(source)), inTo = std::clamp(to, 0.0, double(source));
        int first = std::min(static_cast<int>(inFrom), source - 1);
        int last = std::max(first, std::min(static_cast<int>(std::ceil(inTo)), source) - 1);
        double before = std::max(0.0, std::min(to, 0.0) - from), after = std::max(0.0, to - std::max(from, double(source)));
        std::size_t offset = taps.weights.size();
        double total = 0;
        std::uint32_t given = 0;
        for (int i = first; i <= last; ++i) {
            double share = std::max(0.0, std::min(inTo, i + 1.0) - std::max(inFrom, double(i)));
            if (i == first)
                share += before;
            if (i == last)
                share += after;
            total += share;
            auto upTo = i == last ? WeightOne : std::min(WeightOne, static_cast<std::uint32_t>(total / axis.step * WeightOne + 0.5));
            upTo = std::max(upTo, given);
            taps.weights.push_back(static_cast<std::uint16_t>(upTo - given));
            given = upTo;
        }
        taps.first.push_back(first);
        taps.count.push_back(last - first + 1);
        taps.offset.push_back(static_cast<int>(offset));
    }
    return taps;
}

}

namespace {

// Each byte the floor of the mean of the four pixels' bytes, all channels at once: the sum of the
// quarters plus a quarter of the sum of the remainders, neither of which carries into the next
// byte.
__m128i floorMeanOfFour(__m128i a, __m128i b, __m128i c, __m128i d)
{
    const __m128i sixBits = _mm_set1_epi8(0x3F), twoBits = _mm_set1_epi8(0x03);
    auto quarter = [&](__m128i v) { return _mm_and_si128(_mm_srli_epi32(v, 2), sixBits); };
    auto remainder = [&](__m128i v) { return _mm_and_si128(v, twoBits); };
    const __m128i quarters = _mm_add_epi8(_mm_add_epi8(quarter(a), quarter(b)), _mm_add_epi8(quarter(c), quarter(d)));
    const __m128i remainders = _mm_add_epi8(_mm_add_epi8(remainder(a), remainder(b)), _mm_add_epi8(remainder(c), remainder(d)));
    return _mm_add_epi8(quarters, _mm_and_si128(_mm_srli_epi32(remainders, 2), twoBits));
}

}

void shrinkRowByTwo(const std::uint32_t* upper, const std::uint32_t* lower, int width, std::uint32_t* out)
{
    int x = 0;
    // Four at a time: the even and the odd pixels of eight, from each row.
    for (; x + 4 <= width; x += 4) {
        auto load = [](const std::uint32_t* at) { return _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))); };
        const __m128 upperFirst = load(upper + 2 * x), upperSecond = load(upper + 2 * x + 4);
        const __m128 lowerFirst = load(lower + 2 * x), lowerSecond = load(lower + 2 * x + 4);
        const __m128i upperEven = _mm_castps_si128(_mm_shuffle_ps(upperFirst, upperSecond, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i upperOdd = _mm_castps_si128(_mm_shuffle_ps(upperFirst, upperSecond, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128i lowerEven = _mm_castps_si128(_mm_shuffle_ps(lowerFirst, lowerSecond, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i lowerOdd = _mm_castps_si128(_mm_shuffle_ps(lowerFirst, lowerSecond, _MM_SHUFFLE(3, 1, 3, 1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), floorMeanOfFour(upperEven, upperOdd, lowerEven, lowerOdd));
    }
    for (; x < width; ++x) {
        const __m128i mean = floorMeanOfFour(_mm_cvtsi32_si128(static_cast<int>(upper[2 * x])), _mm_cvtsi32_si128(static_cast<int>(upper[2 * x + 1])),
            _mm_cvtsi32_si128(static_cast<int>(lower[2 * x])), _mm_cvtsi32_si128(static_cast<int>(lower[2 * x + 1])));
        out[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(mean));
    }
}

void shrinkByWholeFactor(const std::uint32_t* source, int sourceStride, int factor, std::uint32_t* target, int targetStride, int width,
    int height)
{
    if (factor < 1 || width <= 0 || height <= 0)
        return;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* upper = source + std::ptrdiff_t(y) * factor * sourceStride;
        std::uint32_t* out = target + std::ptrdiff_t(y) * targetStride;
        if (factor == 2) {
            shrinkRowByTwo(upper, upper + sourceStride, width, out);
            continue;
        }
        const std::uint32_t area = std::uint32_t(factor) * std::uint32_t(factor);
        for (int x = 0; x < width; ++x) {
            std::uint32_t sums[4] = {};
            for (int dy = 0; dy < factor; ++dy) {
                const std::uint32_t* row = upper + std::ptrdiff_t(dy) * sourceStride + std::ptrdiff_t(x) * factor;
                for (int dx = 0; dx < factor; ++dx)
                    for (int c = 0; c < 4; ++c)
                        sums[c] += (row[dx] >> (c * 8)) & 0xFF;
            }
            out[x] = sums[0] / area | (sums[1] / area) << 8 | (sums[2] / area) << 16 | (sums[3] / area) << 24;
        }
    }
}

void resampleByArea(const std::uint32_t* source, int sourceWidth, int sourceHeight, int sourceStride, bool opaqueSource,
    std::uint32_t* target, int targetStride, ResampleAxis across, ResampleAxis down)
{
    int targetWidth = across.size, targetHeight = down.size;
    if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0 || !(across.step > 0) || !(down.step > 0)
        || !std::isfinite(across.start) || !std::isfinite(down.start))
        return;
    auto columns = tapsFor(sourceWidth, across);
    auto rows = tapsFor(sourceHeight, down);
    // Both passes run along whole lines of channel values, which the compiler turns into vector
    // code; in between, the half-done picture is turned on its side.
    constexpr std::size_t alphaByte = std::endian::native == std::endian::little ? 3 : 0;
    const std::size_t sourceValues = static_cast<std::size_t>(sourceWidth) * 4;
    std::vector<std::uint32_t> sums(std::max(sourceValues, static_cast<std::size_t>(targetHeight) * 4));

    // Down: source rows combine into target rows; the channels keep 8 extra bits.
    // Scratch space every value of which is written before it is read.
    std::unique_ptr<std::uint16_t[]> shrunkRows(new std::uint16_t[sourceValues * static_cast<std::size_t>(targetHeight)]);
    const auto* sourceBytes = reinterpret_cast<const std::uint8_t*>(source);
    for (int y = 0; y < targetHeight; ++y) {
        auto o = static_cast<std::size_t>(y);
        std::fill_n(sums.begin(), sourceValues, 0u);
        for (int k = 0; k < rows.count[o]; ++k) {
            std::uint32_t weight = rows.weights[static_cast<std::size_t>(rows.offset[o] + k)];
            const std::uint8_t* in = sourceBytes + static_cast<std::ptrdiff_t>(rows.first[o] + k) * sourceStride * 4;
            for (std::size_t i = 0; i < sourceValues; ++i)
                sums[i] += in[i] * weight;
        }
        std::uint16_t* out = shrunkRows.get() + static_cast<std::size_t>(y) * sourceValues;
        for (std::size_t i = 0; i < sourceValues; ++i)
            out[i] = static_cast<std::uint16_t>((sums[i] + 32) >> 6);
        if (opaqueSource)
            for (std::size_t i = alphaByte; i < sourceValues; i += 4)
                out[i] = 255 << 8;
    }

    // On its side: column x of the shrunk rows becomes line x.
    const std::size_t lineValues = static_cast<std::size_t>(targetHeight) * 4;
    std::unique_ptr<std::uint16_t[]> lines(new std::uint16_t[lineValues * static_cast<std::size_t>(sourceWidth)]);
    for (int y = 0; y < targetHeight; ++y)
        for (int x = 0; x < sourceWidth; ++x)
            std::copy_n(shrunkRows.get() + static_cast<std::size_t>(y) * sourceValues + static_cast<std::size_t>(x) * 4, 4,
                lines.get() + static_cast<std::size_t>(x) * lineValues + static_cast<std::size_t>(y) * 4);

    // Across: the lines combine into target columns, written back upright.
    auto* targetBytes = reinterpret_cast<std::uint8_t*>(target);
    constexpr std::uint32_t half = 1u << 21;
    for (int x = 0; x < targetWidth; ++x) {
        auto o = static_cast<std::size_t>(x);
        std::fill_n(sums.begin(), lineValues, 0u);
        for (int k = 0; k < columns.count[o]; ++k) {
            std::uint32_t weight = columns.weights[static_cast<std::size_t>(columns.offset[o] + k)];
            const std::uint16_t* in = lines.get() + static_cast<std::size_t>(columns.first[o] + k) * lineValues;
            for (std::size_t i = 0; i < lineValues; ++i)
                sums[i] += in[i] * weight;
        }
        for (int y = 0; y < targetHeight; ++y) {
            std::uint8_t* out = targetBytes + (static_cast<std::ptrdiff_t>(y) * targetStride + x) * 4;
            const std::uint32_t* value = sums.data() + static_cast<std::size_t>(y) * 4;
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<std::uint8_t>((value[c] + half) >> 22);
        }
    }
}

namespace {

// cairo's good filter turns into a general convolution once an image shrinks by more than a
// third, which costs tens of microseconds for a small icon. Shrinking by area averaging first,
// straight onto the target's pixel grid, gives the same look for a fraction of that; cairo then
// only copies the result into place. An axis that doesn't shrink that much is left to cairo.
struct Shrunk {
    cairo_surface_t* surface { nullptr };
    cairo_matrix_t matrix; // user space to the shrunk surface's pixels
};

// The last few shrunk copies of an image, kept with its pixels (which never change): the same
// icon is drawn at the same size in every row of a list and again in every new card, and each
// shrink reads the whole source.
struct KeptShrink {
    ResampleAxis across, down;
    cairo_surface_t* surface;
};
struct KeptShrinks {
    std::vector<KeptShrink> kept;
    ~KeptShrinks()
    {
        for (auto& shrink : kept)
            cairo_surface_destroy(shrink.surface);
    }
};
constexpr std::size_t KeptShrinksPerImage = 4;
const cairo_user_data_key_t keptShrinksKey {};
// Images are shared between threads (the map's tiles are drawn off the main thread).
std::mutex keptShrinksMutex;

bool operator==(const ResampleAxis& a, const ResampleAxis& b) { return a.size == b.size && a.start == b.start && a.step == b.step; }

// A new reference to a kept copy shrunk along these axes, or null.
cairo_surface_t* keptShrink(cairo_surface_t* image, const ResampleAxis& across, const ResampleAxis& down)
{
    std::lock_guard lock(keptShrinksMutex);
    auto* shrinks = static_cast<KeptShrinks*>(cairo_surface_get_user_data(image, &keptShrinksKey));
    if (!shrinks)
        return nullptr;
    for (auto& shrink : shrinks->kept) {
        if (shrink.across == across && shrink.down == down)
            return cairo_surface_reference(shrink.surface);
    }
    return nullptr;
}

void keepShrink(cairo_surface_t* image, const ResampleAxis& across, const ResampleAxis& down, cairo_surface_t* surface)
{
    std::lock_guard lock(keptShrinksMutex);
    auto* shrinks = static_cast<KeptShrinks*>(cairo_surface_get_user_data(image, &keptShrinksKey));
    if (!shrinks) {
        auto made = std::make_unique<KeptShrinks>();
        if (cairo_surface_set_user_data(image, &keptShrinksKey, made.get(), [](void* data) { delete static_cast<KeptShrinks*>(data); })
            != CAIRO_STATUS_SUCCESS)
            return;
        shrinks = made.release();
    }
    if (shrinks->kept.size() == KeptShrinksPerImage) {
        cairo_surface_destroy(shrinks->kept.front().surface);
        shrinks->kept.erase(shrinks->kept.begin());
    }
    shrinks->kept.push_back({ across, down, cairo_surface_reference(surface) });
}

}

namespace graphics {

void forgetShrunkCopies(cairo_surface_t* image)
{
    std::lock_guard lock(keptShrinksMutex);
    cairo_surface_set_user_data(image, &keptShrinksKey, nullptr, nullptr);
}

}

namespace {

std::optional<Shrunk> shrunkForDrawing(cairo_t* cr, cairo_surface_t* image, const Rect& destination)
{
    cairo_format_t format = cairo_image_surface_get_format(image);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return std::nullopt;
    // Target pixels per user unit along each axis, and where the destination's corner lands.
    double ax = 1, ay = 0, bx = 0, by = 1;
    cairo_user_to_device_distance(cr, &ax, &ay);
    cairo_user_to_device_distance(cr, &bx, &by);
    if (std::fabs(ay) > 1e-9 || std::fabs(bx) > 1e-9 || !(ax > 0) || !(by > 0))
        return std::nullopt;
    double x0 = destination.x(), y0 = destination.y();
    cairo_user_to_device(cr, &x0, &y0);
    // Device space leaves out the target's own pixel scale and offset.
    cairo_surface_t* target = cairo_get_group_target(cr);
    double pixelsX = 1, pixelsY = 1, offsetX = 0, offsetY = 0;
    cairo_surface_get_device_scale(target, &pixelsX, &pixelsY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    ax *= pixelsX;
    by *= pixelsY;
    x0 = x0 * pixelsX + offsetX;
    y0 = y0 * pixelsY + offsetY;

    int sw = cairo_image_surface_get_width(image), sh = cairo_image_surface_get_height(image);
    double dw = destination.width() * ax, dh = destination.height() * by;
    constexpr double goodFilterLimit = 4.0 / 3;
    bool acrossShrinks = sw > dw * goodFilterLimit, downShrinks = sh > dh * goodFilterLimit;
    if (!acrossShrinks && !downShrinks)
        return std::nullopt;
    if (!std::isfinite(x0) || !std::isfinite(y0) || std::fabs(x0) > 1e6 || std::fabs(y0) > 1e6 || dw > 32767 || dh > 32767)
        return std::nullopt;

    // Only what the clip lets through is worth shrinking: a large image may show a small part.
    double clipX0, clipY0, clipX1, clipY1;
    cairo_clip_extents(cr, &clipX0, &clipY0, &clipX1, &clipY1);
    cairo_user_to_device(cr, &clipX0, &clipY0);
    cairo_user_to_device(cr, &clipX1, &clipY1);
    clipX0 = clipX0 * pixelsX + offsetX;
    clipX1 = clipX1 * pixelsX + offsetX;
    clipY0 = clipY0 * pixelsY + offsetY;
    clipY1 = clipY1 * pixelsY + offsetY;
    if (!std::isfinite(clipX0) || !std::isfinite(clipX1) || !std::isfinite(clipY0) || !std::isfinite(clipY1))
        return std::nullopt;

    // A shrinking axis gets one pixel per target pixel the destination touches (inside the clip);
    // the other keeps the image's pixels and its placement as cairo would do it.
    Shrunk result;
    ResampleAxis across { sw, 0, 1 }, down { sh, 0, 1 };
    double patternXX = sw / destination.width(), patternX0 = -patternXX * destination.x();
    double patternYY = sh / destination.height(), patternY0 = -patternYY * destination.y();
    if (acrossShrinks) {
        double first = std::floor(std::max(x0, std::min(clipX0, clipX1)));
        double end = std::ceil(std::min(x0 + dw, std::max(clipX0, clipX1)));
        if (end <= first)
            return std::nullopt;
        across = { static_cast<int>(end - first), (first - x0) * sw / dw, sw / dw };
        // pattern x = target pixel − first, with target pixel = x0 + (user x − destination x) · ax.
        patternXX = ax;
        patternX0 = x0 - first - ax * destination.x();
    }
    if (downShrinks) {
        double first = std::floor(std::max(y0, std::min(clipY0, clipY1)));
        double end = std::ceil(std::min(y0 + dh, std::max(clipY0, clipY1)));
        if (end <= first)
            return std::nullopt;
        down = { static_cast<int>(end - first), (first - y0) * sh / dh, sh / dh };
        patternYY = by;
        patternY0 = y0 - first - by * destination.y();
    }
    result.surface = keptShrink(image, across, down);
    if (!result.surface) {
        result.surface = graphics::createImageSurface(format, across.size, down.size);
        if (cairo_surface_status(result.surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(result.surface);
            return std::nullopt;
        }
        cairo_surface_flush(image);
        cairo_surface_flush(result.surface);
        resampleByArea(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image)), sw, sh,
            cairo_image_surface_get_stride(image) / 4, format == CAIRO_FORMAT_RGB24,
            reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(result.surface)), cairo_image_surface_get_stride(result.surface) / 4,
            across, down);
        cairo_surface_mark_dirty(result.surface);
        keepShrink(image, across, down, result.surface);
    }
    cairo_matrix_init(&result.matrix, patternXX, 0, 0, patternYY, patternX0, patternY0);
    return result;
}

// Draws a part of the image (all of it, or one of a resizable image's nine) scaled into `destination`.
void drawImagePart(cairo_t* cr, const Image& image, const Rect& source, const Rect& destination, double alpha)
{
    if (destination.isEmpty() || source.isEmpty())
        return;
    // A part of the image is its own surface, so sampling at its edges never reads the neighbours.
    bool whole = source == Rect(0, 0, image.pixelWidth(), image.pixelHeight());
    cairo_surface_t* surface = whole ? cairo_surface_reference(cairo::surface(image))
                                     : cairo_surface_create_for_rectangle(cairo::surface(image), source.x(), source.y(),
                                         source.width(), source.height());
    double sx = source.width() / destination.width(), sy = source.height() / destination.height();
    cairo_matrix_t m;
    cairo_matrix_init(&m, sx, 0, 0, sy, -sx * destination.x(), -sy * destination.y());
    if (auto shrunk = whole ? shrunkForDrawing(cr, surface, destination) : std::nullopt) {
        cairo_surface_destroy(surface);
        surface = shrunk->surface;
        m = shrunk->matrix;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    cairo_pattern_set_matrix(pattern, &m);
    // Sampling past the part's edge repeats its border pixels, so scaled edges stay crisp.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, destination.x(), destination.y(), destination.width(), destination.height());
    cairo_clip(cr);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

}

namespace graphics {

void drawImage(cairo_t* cr, const Image& image, const Rect& rect, double alpha)
{
    double W = image.pixelWidth(), H = image.pixelHeight(), s = image.scale();
    if (!image.isResizable()) {
        drawImagePart(cr, image, Rect(0, 0, W, H), rect, alpha);
        return;
    }
    // Nine parts: the caps keep their size (shrunk in proportion when the rect is smaller).
    const EdgeInsets& caps = image.capInsets();
    double l = std::clamp(caps.left, 0.0, W / s), r = std::clamp(caps.right, 0.0, W / s - l);
    double t = std::clamp(caps.top, 0.0, H / s), b = std::clamp(caps.bottom, 0.0, H / s - t);
    double fx = (l + r) > rect.width() ? rect.width() / (l + r) : 1;
    double fy = (t + b) > rect.height() ? rect.height() / (t + b) : 1;
    double srcX[4] = { 0, l * s, W - r * s, W };
    double srcY[4] = { 0, t * s, H - b * s, H };
    double dstX[4] = { rect.minX(), rect.minX() + l * fx, rect.maxX() - r * fx, rect.maxX() };
    double dstY[4] = { rect.minY(), rect.minY() + t * fy, rect.maxY() - b * fy, rect.maxY() };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            drawImagePart(cr, image, Rect(srcX[column], srcY[row], srcX[column + 1] - srcX[column], srcY[row + 1] - srcY[row]),
                Rect(dstX[column], dstY[row], dstX[column + 1] - dstX[column], dstY[row + 1] - dstY[row]), alpha);
}

}

}
