#include "Platform/Graphics/Blur.h"

#include "Platform/Graphics/CairoBridge.h"
#include "Platform/Graphics/CairoSupport.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace plat {

namespace {

// Box widths whose three passes approximate a Gaussian of `sigma` (Kovesi's construction).
std::array<int, 3> boxesForGaussian(double sigma)
{
    double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    int upper = lower + 2;
    double m = (12 * sigma * sigma - 3.0 * lower * lower - 4.0 * 3 * lower - 3 * 3) / (-4.0 * lower - 4);
    int smallCount = static_cast<int>(std::lround(m));
    std::array<int, 3> sizes {};
    for (int i = 0; i < 3; ++i)
        sizes[i] = i < smallCount ? lower : upper;
    return sizes;
}

// Division by the window size as a multiply and shift (exact enough for bytes: sums stay below
// 2^24 / 2^8 windows of 255).
struct Divider {
    std::uint64_t factor;
    explicit Divider(int window)
        : factor(((std::uint64_t(1) << 32) + window - 1) / window)
    {
    }
    std::uint32_t operator()(std::uint32_t sum) const { return static_cast<std::uint32_t>((sum * factor + (std::uint64_t(1) << 31)) >> 32); }
};

std::uint32_t pack(const std::uint32_t sums[4], const Divider& divide)
{
    return divide(sums[3]) << 24 | divide(sums[2]) << 16 | divide(sums[1]) << 8 | divide(sums[0]);
}

void add(std::uint32_t sums[4], std::uint32_t px)
{
    sums[0] += px & 0xff;
    sums[1] += (px >> 8) & 0xff;
    sums[2] += (px >> 16) & 0xff;
    sums[3] += px >> 24;
}

void subtract(std::uint32_t sums[4], std::uint32_t px)
{
    sums[0] -= px & 0xff;
    sums[1] -= (px >> 8) & 0xff;
    sums[2] -= (px >> 16) & 0xff;
    sums[3] -= px >> 24;
}

// One box pass along each row: the row is copied with `radius` edge pixels on both sides, so the
// sliding window needs no bounds checks.
void horizontalPass(std::uint32_t* pixels, int width, int height, int stride, int radius, BlurEdges edges,
    std::vector<std::uint32_t>& line)
{
    Divider divide(2 * radius + 1);
    line.resize(static_cast<std::size_t>(width + 2 * radius));
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        std::uint32_t before = edges == BlurEdges::Extend ? row[0] : 0;
        std::uint32_t after = edges == BlurEdges::Extend ? row[width - 1] : 0;
        std::fill(line.begin(), line.begin() + radius, before);
        std::copy(row, row + width, line.begin() + radius);
        std::fill(line.begin() + radius + width, line.end(), after);
        std::uint32_t sums[4] = { 0, 0, 0, 0 };
        for (int i = 0; i < 2 * radius + 1; ++i)
            add(sums, line[i]);
        for (int x = 0; x < width; ++x) {
            row[x] = pack(sums, divide);
            if (x + 1 < width) {
                add(sums, line[x + 2 * radius + 1]);
                subtract(sums, line[x]);
            }
        }
    }
}

// One box pass down the columns, a whole row at a time (cache-friendly): running sums per column.
void verticalPass(std::uint32_t* pixels, int width, int height, int stride, int radius, BlurEdges edges,
    std::vector<std::uint32_t>& source, std::vector<std::uint32_t>& sums)
{
    Divider divide(2 * radius + 1);
    source.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy(pixels + static_cast<std::ptrdiff_t>(y) * stride, pixels + static_cast<std::ptrdiff_t>(y) * stride + width,
            source.begin() + static_cast<std::ptrdiff_t>(y) * width);
    auto row = [&](int y) -> const std::uint32_t* {
        if (y < 0 || y >= height) {
            if (edges == BlurEdges::Transparent)
                return nullptr;
            y = std::clamp(y, 0, height - 1);
        }
        return source.data() + static_cast<std::ptrdiff_t>(y) * width;
    };
    sums.assign(static_cast<std::size_t>(width) * 4, 0);
    for (int y = -radius; y <= radius; ++y)
        if (const std::uint32_t* r = row(y))
            for (int x = 0; x < width; ++x)
                add(&sums[static_cast<std::size_t>(x) * 4], r[x]);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* out = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            out[x] = pack(&sums[static_cast<std::size_t>(x) * 4], divide);
        const std::uint32_t* entering = row(y + radius + 1);
        const std::uint32_t* leaving = row(y - radius);
        for (int x = 0; x < width; ++x) {
            std::uint32_t* s = &sums[static_cast<std::size_t>(x) * 4];
            if (entering)
                add(s, entering[x]);
            if (leaving)
                subtract(s, leaving[x]);
        }
    }
}

}

namespace {

// Each coverage cell becomes the largest within `radius` cells of it (a square), rows then
// columns: a shadow's spread, its shape grown before it is blurred.
void dilateAlpha(std::uint8_t* alpha, int width, int height, int stride, int radius)
{
    if (radius <= 0 || width <= 0 || height <= 0)
        return;
    // Whole rows at a time, one offset after another: loops the compiler runs on vectors.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(width + 2 * radius), 0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = alpha + static_cast<std::ptrdiff_t>(y) * stride;
        std::copy(row, row + width, line.begin() + radius);
        for (int k = 0; k <= 2 * radius; ++k) {
            const std::uint8_t* shifted = line.data() + k;
            for (int x = 0; x < width; ++x)
                row[x] = std::max(row[x], shifted[x]);
        }
    }
    std::vector<std::uint8_t> source(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::copy(alpha + static_cast<std::ptrdiff_t>(y) * stride, alpha + static_cast<std::ptrdiff_t>(y) * stride + width,
            source.begin() + static_cast<std::ptrdiff_t>(y) * width);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = alpha + static_cast<std::ptrdiff_t>(y) * stride;
        for (int near = std::max(0, y - radius); near <= std::min(height - 1, y + radius); ++near) {
            const std::uint8_t* other = source.data() + static_cast<std::ptrdiff_t>(near) * width;
            for (int x = 0; x < width; ++x)
                row[x] = std::max(row[x], other[x]);
        }
    }
}

}

void boxBlurAlpha(std::uint8_t* alpha, int width, int height, int stride, double sigma)
{
    if (!(sigma > 0) || width <= 0 || height <= 0)
        return;
    // A window's sum of bytes is at most 255 · window, so dividing by the window as a 16-bit
    // fixed-point multiply stays within 32 bits, which vector code handles well.
    struct ByteDivider {
        std::uint32_t factor;
        explicit ByteDivider(int window)
            : factor(((1u << 16) + static_cast<std::uint32_t>(window) - 1) / static_cast<std::uint32_t>(window))
        {
        }
        std::uint8_t operator()(std::uint32_t sum) const { return static_cast<std::uint8_t>(std::min(255u, (sum * factor + (1u << 15)) >> 16)); }
    };
    constexpr int rowsAtOnce = 4; // as written out below
    std::vector<std::uint8_t> lines, source, discarded(static_cast<std::size_t>(width));
    std::vector<std::uint32_t> sums;
    for (int box : boxesForGaussian(sigma)) {
        int radius = (box - 1) / 2;
        if (radius <= 0 || box >= (1 << 16))
            continue;
        ByteDivider divide(box);
        // Along the rows, outside is clear. A running sum is one long chain of additions, so a
        // few rows run side by side.
        const std::size_t lineLength = static_cast<std::size_t>(width + 2 * radius + 1);
        lines.assign(lineLength * rowsAtOnce, 0);
        for (int y = 0; y < height; y += rowsAtOnce) {
            int count = std::min(rowsAtOnce, height - y);
            // Rows past the end repeat the last one, into a spare line, and are not written.
            std::uint8_t* out[rowsAtOnce];
            const std::uint8_t* line[rowsAtOnce];
            std::uint32_t start[rowsAtOnce] = {};
            for (int k = 0; k < rowsAtOnce; ++k) {
                std::uint8_t* row = alpha + static_cast<std::ptrdiff_t>(y + std::min(k, count - 1)) * stride;
                std::uint8_t* copy = lines.data() + lineLength * static_cast<std::size_t>(k);
                std::copy(row, row + width, copy + radius);
                line[k] = copy;
                out[k] = k < count ? row : discarded.data();
                for (int i = 0; i < 2 * radius + 1; ++i)
                    start[k] += copy[i];
            }
            const std::uint8_t *l0 = line[0], *l1 = line[1], *l2 = line[2], *l3 = line[3];
            std::uint8_t *o0 = out[0], *o1 = out[1], *o2 = out[2], *o3 = out[3];
            std::uint32_t s0 = start[0], s1 = start[1], s2 = start[2], s3 = start[3];
            const int ahead = 2 * radius + 1;
            for (int x = 0; x < width; ++x) {
                o0[x] = divide(s0);
                o1[x] = divide(s1);
                o2[x] = divide(s2);
                o3[x] = divide(s3);
                s0 += l0[x + ahead] - l0[x];
                s1 += l1[x + ahead] - l1[x];
                s2 += l2[x + ahead] - l2[x];
                s3 += l3[x + ahead] - l3[x];
            }
        }
        // Down the columns, a row at a time.
        source.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            std::copy(alpha + static_cast<std::ptrdiff_t>(y) * stride, alpha + static_cast<std::ptrdiff_t>(y) * stride + width,
                source.begin() + static_cast<std::ptrdiff_t>(y) * width);
        auto row = [&](int y) -> const std::uint8_t* {
            return y < 0 || y >= height ? nullptr : source.data() + static_cast<std::ptrdiff_t>(y) * width;
        };
        sums.assign(static_cast<std::size_t>(width), 0);
        for (int y = 0; y <= radius; ++y)
            if (const std::uint8_t* r = row(y))
                for (int x = 0; x < width; ++x)
                    sums[x] += r[x];
        for (int y = 0; y < height; ++y) {
            std::uint8_t* out = alpha + static_cast<std::ptrdiff_t>(y) * stride;
            for (int x = 0; x < width; ++x)
                out[x] = divide(sums[x]);
            if (const std::uint8_t* entering = row(y + radius + 1))
                for (int x = 0; x < width; ++x)
                    sums[x] += entering[x];
            if (const std::uint8_t* leaving = row(y - radius))
                for (int x = 0; x < width; ++x)
                    sums[x] -= leaving[x];
        }
    }
}

void boxBlurPixels(std::uint32_t* pixels, int width, int height, int stride, double sigma, BlurEdges edges)
{
    if (!(sigma > 0) || width <= 0 || height <= 0)
        return;
    auto boxes = boxesForGaussian(sigma);
    std::vector<std::uint32_t> line, source, sums;
    for (int box : boxes) {
        int radius = (box - 1) / 2;
        if (radius <= 0)
            continue;
        horizontalPass(pixels, width, height, stride, radius, edges, line);
        verticalPass(pixels, width, height, stride, radius, edges, source, sums);
    }
}

namespace {

// Saturation by a colour matrix around Rec. 709 luma; linear in the channels, so premultiplied
// values work as they are.
void saturate(std::uint32_t* pixels, int width, int height, int stride, double factor)
{
    const double lr = 0.2126, lg = 0.7152, lb = 0.0722;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t px = row[x];
            double a = px >> 24, r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
            double luma = lr * r + lg * g + lb * b;
            auto channel = [&](double v) {
                return static_cast<std::uint32_t>(std::lround(std::clamp(luma + (v - luma) * factor, 0.0, a)));
            };
            row[x] = static_cast<std::uint32_t>(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    }
}

// `source` drawn into a new w × h surface, scaled to fill it; edges repeat rather than fade.
cairo_surface_t* resampled(cairo_surface_t* source, int sourceWidth, int sourceHeight, int width, int height, cairo_filter_t filter)
{
    cairo_surface_t* surface = graphics::createImageSurface(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_scale(cr, double(width) / sourceWidth, double(height) / sourceHeight);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

}

std::shared_ptr<const Image> blurredImage(const Image& image, const BlurOptions& options)
{
    const int w = image.pixelWidth(), h = image.pixelHeight();
    double sigma = std::isfinite(options.radius) ? std::max(0.0, options.radius) * image.scale() : 0;
    // A wide blur loses nothing when done at half or quarter resolution and scaled back up, and
    // costs a quarter or a sixteenth: the whole-scene blur runs every frame while it is on.
    int factor = sigma >= 12 ? 4 : sigma >= 6 ? 2 : 1;
    factor = std::min({ factor, std::max(1, w / 8), std::max(1, h / 8) });
    int sw = (w + factor - 1) / factor, sh = (h + factor - 1) / factor;

    cairo_surface_t* work = resampled(cairo::surface(image), w, h, sw, sh, factor > 1 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(work));
    int stride = cairo_image_surface_get_stride(work) / 4;
    if (sigma > 0)
        boxBlurPixels(pixels, sw, sh, stride, sigma / factor, BlurEdges::Extend);
    if (options.saturationDeltaFactor != 1 && std::isfinite(options.saturationDeltaFactor))
        saturate(pixels, sw, sh, stride, options.saturationDeltaFactor);
    cairo_surface_mark_dirty(work);

    cairo_surface_t* surface = work;
    if (factor > 1) {
        surface = resampled(work, sw, sh, w, h, CAIRO_FILTER_BILINEAR);
        cairo_surface_destroy(work);
    }
    if (options.tintColor && options.tintColor->alpha > 0) {
        const Color& t = *options.tintColor;
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgba(cr, t.red, t.green, t.blue, t.alpha);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    return cairo::adopt(surface, image.scale());
}

CoverageSampler::CoverageSampler(const std::uint8_t* plane, int planeWidth, int planeHeight, int planeStride, int targetWidth,
    int targetHeight, const CoverageSampling& sampling)
    : m_planeHeight(std::max(0, planeHeight))
    , m_width(static_cast<std::size_t>(std::max(0, targetWidth)))
{
    // Each target position between two plane pixel centres: the left (upper) one, and the weight
    // out of 256 of the right (lower) one. Positions are clamped a pixel beyond the plane, where
    // it is clear anyway.
    auto taps = [](int count, double start, double step, int size, std::vector<int>& index, std::vector<std::uint32_t>& weight) {
        for (int i = 0; i < count; ++i) {
            double at = std::clamp(start + (i + 0.5) * step - 0.5, -1.0, double(size));
            double below = std::floor(at);
            index.push_back(static_cast<int>(below));
            weight.push_back(static_cast<std::uint32_t>(std::lround((at - below) * 256)));
        }
    };
    std::vector<int> columnIndex;
    std::vector<std::uint32_t> columnWeight;
    taps(targetWidth, sampling.startX, sampling.stepX, planeWidth, columnIndex, columnWeight);
    taps(targetHeight, sampling.startY, sampling.stepY, planeHeight, m_rowIndex, m_rowWeight);

    // Across, for every plane row and a clear row above and below: values times 256.
    m_across.reset(new std::uint16_t[m_width * static_cast<std::size_t>(m_planeHeight + 2)]);
    std::fill_n(m_across.get(), m_width, 0);
    std::fill_n(m_across.get() + m_width * static_cast<std::size_t>(m_planeHeight + 1), m_width, 0);
    for (int j = 0; j < m_planeHeight; ++j) {
        const std::uint8_t* in = plane + static_cast<std::ptrdiff_t>(j) * planeStride;
        std::uint16_t* out = m_across.get() + static_cast<std::size_t>(j + 1) * m_width;
        for (std::size_t x = 0; x < m_width; ++x) {
            int i = columnIndex[x];
            std::uint32_t left = i >= 0 && i < planeWidth ? in[i] : 0, right = i + 1 >= 0 && i + 1 < planeWidth ? in[i + 1] : 0;
            out[x] = static_cast<std::uint16_t>(left * (256 - columnWeight[x]) + right * columnWeight[x]);
        }
    }
}

CoverageSampler::~CoverageSampler() = default;

CoverageSampler::Row CoverageSampler::row(int y) const
{
    // Down: two rows of the plane blend into each target row.
    int index = m_rowIndex[static_cast<std::size_t>(y)];
    std::uint32_t weight = m_rowWeight[static_cast<std::size_t>(y)];
    const std::uint16_t* upper = m_across.get() + static_cast<std::size_t>(index + 1) * m_width;
    const std::uint16_t* lower = index + 1 < m_planeHeight ? upper + m_width : m_across.get();
    return { upper, lower, 256 - weight, weight };
}

void sampleCoverageBilinear(const std::uint8_t* plane, int planeWidth, int planeHeight, int planeStride, std::uint8_t* target,
    int targetWidth, int targetHeight, int targetStride, const CoverageSampling& sampling)
{
    if (planeWidth <= 0 || planeHeight <= 0 || targetWidth <= 0 || targetHeight <= 0)
        return;
    CoverageSampler sampler(plane, planeWidth, planeHeight, planeStride, targetWidth, targetHeight, sampling);
    for (int y = 0; y < targetHeight; ++y) {
        auto row = sampler.row(y);
        std::uint8_t* out = target + static_cast<std::ptrdiff_t>(y) * targetStride;
        for (int x = 0; x < targetWidth; ++x)
            out[x] = row.at(x);
    }
}

std::optional<ShadowShade> castShadowShade(const Image& image, const Shadow& shadow, double pixelsPerPoint)
{
    cairo_surface_t* surface = cairo::surface(image);
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return std::nullopt;
    cairo_surface_flush(surface);
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
    if (!pixels)
        return std::nullopt;
    auto plane = graphics::castShade(pixels, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
        cairo_image_surface_get_stride(surface) / 4, std::max(0.0, shadow.blur) * pixelsPerPoint / 2,
        std::max(0.0, shadow.spread) * pixelsPerPoint, shadow.offset.width * pixelsPerPoint, shadow.offset.height * pixelsPerPoint);
    if (!plane)
        return std::nullopt;
    const int f = plane->cellPixels;
    const int qx = static_cast<int>(std::floor(plane->left)), qy = static_cast<int>(std::floor(plane->top));
    if (f == 1 && plane->left == qx && plane->top == qy)
        return plane;
    // Kept at the image's own resolution and on its pixel grid: painted as it stands at every
    // frame, where a scaled, filtered mask would cost as much as the blur, frame after frame.
    ShadowShade shade;
    shade.width = static_cast<int>(std::ceil(plane->left + plane->width * f)) - qx;
    shade.height = static_cast<int>(std::ceil(plane->top + plane->height * f)) - qy;
    shade.stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, shade.width);
    if (shade.width <= 0 || shade.height <= 0 || shade.stride <= 0)
        return std::nullopt;
    shade.left = qx;
    shade.top = qy;
    shade.cells.resize(static_cast<std::size_t>(shade.stride) * static_cast<std::size_t>(shade.height));
    sampleCoverageBilinear(plane->cells.data(), plane->width, plane->height, plane->stride, shade.cells.data(), shade.width, shade.height,
        shade.stride, CoverageSampling { .startX = (qx - plane->left) / f, .startY = (qy - plane->top) / f, .stepX = 1.0 / f, .stepY = 1.0 / f });
    return shade;
}

namespace graphics {

std::optional<ShadowShade> castShade(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride, double sigma,
    double spreadPixels, double shiftX, double shiftY)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // Only the inked part casts a shadow: a layer's group may span the whole clip.
    Rect inked = visiblePixelBounds(pixels, width, height, stride);
    if (inked.isEmpty())
        return std::nullopt;
    const int x0 = static_cast<int>(inked.minX()), y0 = static_cast<int>(inked.minY());
    const std::uint32_t* in = pixels + static_cast<std::ptrdiff_t>(y0) * stride + x0;
    const int gw = static_cast<int>(inked.width()), gh = static_cast<int>(inked.height());

    // A soft shadow is blurred at half or quarter resolution (a quarter or a sixteenth of the
    // work) and smoothly scaled back up; the eye can't tell. So is a spread halo round text of a
    // blur of a point or more: its dense core is the spread, not the blur's edge.
    const int f = sigma >= 12 ? 4 : sigma >= 4 || (sigma >= 2 && spreadPixels > 0) ? 2 : 1;
    const double fsigma = sigma / f;
    // The spread grows the shape by whole cells before the blur.
    const int spreadCells = static_cast<int>(std::lround(std::max(0.0, spreadPixels) / f));
    const int pad = static_cast<int>(std::ceil(3 * fsigma)) + spreadCells + 1;
    const int cw = (gw + f - 1) / f, ch = (gh + f - 1) / f;
    ShadowShade shade;
    shade.width = cw + 2 * pad;
    shade.height = ch + 2 * pad;
    shade.cellPixels = f;
    shade.left = x0 + shiftX - pad * f;
    shade.top = y0 + shiftY - pad * f;
    // Rows as long as an A8 surface wants them, so the plane can serve as one as it is.
    shade.stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, shade.width);
    if (shade.stride <= 0)
        return std::nullopt;
    const int sw = shade.width, sh = shade.height, planeStride = shade.stride;
    shade.cells.assign(static_cast<std::size_t>(planeStride) * static_cast<std::size_t>(sh), 0);
    // The coverage alone, each cell the average of its f × f pixels.
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(cw));
    int whole = gw / f; // cells with all f pixels inside
    for (int cy = 0; cy < ch; ++cy) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = cy * f; y < std::min(gh, cy * f + f); ++y) {
            const std::uint32_t* source = in + static_cast<std::ptrdiff_t>(y) * stride;
            if (f == 2) {
                for (int cx = 0; cx < whole; ++cx)
                    sums[static_cast<std::size_t>(cx)] += (source[2 * cx] >> 24) + (source[2 * cx + 1] >> 24);
            } else {
                for (int cx = 0; cx < whole; ++cx)
                    for (int k = 0; k < f; ++k)
                        sums[static_cast<std::size_t>(cx)] += source[cx * f + k] >> 24;
            }
            for (int x = whole * f; x < gw; ++x)
                sums[static_cast<std::size_t>(whole)] += source[x] >> 24;
        }
        std::uint8_t* target = shade.cells.data() + static_cast<std::ptrdiff_t>(cy + pad) * planeStride + pad;
        // f · f is 1, 4 or 16: the mean is a shift.
        const int cellBits = f == 4 ? 4 : f == 2 ? 2 : 0;
        const std::uint32_t half = (1u << cellBits) >> 1;
        for (int cx = 0; cx < cw; ++cx)
            target[cx] = static_cast<std::uint8_t>((sums[static_cast<std::size_t>(cx)] + half) >> cellBits);
    }
    dilateAlpha(shade.cells.data(), sw, sh, planeStride, spreadCells);
    boxBlurAlpha(shade.cells.data(), sw, sh, planeStride, fsigma);
    return shade;
}

void paintShade(cairo_t* cr, const ShadowShade& shade, const Color& color, double alpha, const Rect& imageRect, int imagePixelWidth,
    int imagePixelHeight)
{
    if (imageRect.isEmpty() || imagePixelWidth <= 0 || imagePixelHeight <= 0 || shade.cells.empty())
        return;
    const double ca = std::clamp(color.alpha * alpha, 0.0, 1.0);
    if (ca <= 0)
        return;
    // Image pixel p lies at point rect.origin + p · (rect size / pixel size); cell c spans the
    // image pixels from left + c · f on.
    const double px = imageRect.width() / imagePixelWidth, py = imageRect.height() / imagePixelHeight;
    const Rect covered { imageRect.minX() + shade.left * px, imageRect.minY() + shade.top * py, shade.width * shade.cellPixels * px,
        shade.height * shade.cellPixels * py };
    // The cells are only read while cairo paints: no copy is made of them.
    cairo_surface_t* cells = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(shade.cells.data()), CAIRO_FORMAT_A8, shade.width,
        shade.height, shade.stride);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cells);
    cairo_matrix_t m;
    cairo_matrix_init(&m, 1 / (px * shade.cellPixels), 0, 0, 1 / (py * shade.cellPixels), -covered.minX() / (px * shade.cellPixels),
        -covered.minY() / (py * shade.cellPixels));
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, shade.cellPixels > 1 ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, covered.minX(), covered.minY(), covered.width(), covered.height());
    cairo_clip(cr);
    cairo_set_source_rgba(cr, std::clamp(color.red, 0.0, 1.0), std::clamp(color.green, 0.0, 1.0), std::clamp(color.blue, 0.0, 1.0), ca);
    cairo_mask(cr, pattern);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_finish(cells);
    cairo_surface_destroy(cells);
}

void drawShadow(cairo_t* cr, cairo_pattern_t* content, const AffineTransform& base, const Shadow& shadow, double alpha,
    ShadowDestination destination)
{
    cairo_surface_t* group = nullptr;
    if (cairo_pattern_get_surface(content, &group) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(group) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    cairo_surface_flush(group);
    const int groupWidth = cairo_image_surface_get_width(group), groupHeight = cairo_image_surface_get_height(group);
    int gw = groupWidth, gh = groupHeight;
    if (gw <= 0 || gh <= 0)
        return;
    double gdx, gdy, gsx, gsy;
    cairo_surface_get_device_offset(group, &gdx, &gdy);
    cairo_surface_get_device_scale(group, &gsx, &gsy);

    // Offset and blur are in points of the base space, whatever the current transform.
    double baseScale = std::sqrt(std::fabs(base.a * base.d - base.b * base.c));
    double sigma = std::max(0.0, shadow.blur) * baseScale * gsx / 2;
    double shiftX = (base.a * shadow.offset.width + base.c * shadow.offset.height) * gsx;
    double shiftY = (base.b * shadow.offset.width + base.d * shadow.offset.height) * gsy;
    const auto* in = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(group));
    auto plane = castShade(in, gw, gh, cairo_image_surface_get_stride(group) / 4, sigma, std::max(0.0, shadow.spread) * baseScale * gsx,
        shiftX, shiftY);
    if (!plane)
        return;
    const int f = plane->cellPixels, sw = plane->width, sh = plane->height, planeStride = plane->stride;
    std::vector<std::uint8_t>& coverage = plane->cells;

    // Back at the group's resolution and on its pixel grid, moved by the offset: plane cell c
    // covers group pixels from left + c · f on. The result masks the shadow colour.
    double left = plane->left, top = plane->top;
    int qx = static_cast<int>(std::floor(left)), qy = static_cast<int>(std::floor(top));
    int qw = static_cast<int>(std::ceil(left + sw * f)) - qx, qh = static_cast<int>(std::ceil(top + sh * f)) - qy;
    if (qw <= 0 || qh <= 0)
        return;
    // Worked at full resolution and moved by whole pixels, the plane already is the shade;
    // otherwise it is sampled onto the pixel grid.
    const bool planeIsShade = f == 1 && left == qx && top == qy;
    std::optional<CoverageSampler> sampler;
    if (!planeIsShade)
        sampler.emplace(coverage.data(), sw, sh, planeStride, qw, qh,
            CoverageSampling { .startX = (qx - left) / f, .startY = (qy - top) / f, .stepX = 1.0 / f, .stepY = 1.0 / f });
    double ca = std::clamp(shadow.color.alpha * alpha, 0.0, 1.0);
    double cr_ = std::clamp(shadow.color.red, 0.0, 1.0), cg = std::clamp(shadow.color.green, 0.0, 1.0),
           cb = std::clamp(shadow.color.blue, 0.0, 1.0);
    if (destination == ShadowDestination::BeneathContent) {
        // The shade at each coverage, premultiplied, goes under each pixel as much as the pixel
        // lets through: what lies beneath an opaque pixel is not even sampled.
        std::uint32_t shade[256];
        for (int c = 0; c < 256; ++c) {
            double a = c / 255.0 * ca;
            auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
            shade[c] = byte(a) << 24 | byte(cr_ * a) << 16 | byte(cg * a) << 8 | byte(cb * a);
        }
        auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(group));
        int stride = cairo_image_surface_get_stride(group) / 4;
        int xFrom = std::max(0, qx), xTo = std::min(groupWidth, qx + qw);
        int yFrom = std::max(0, qy), yTo = std::min(groupHeight, qy + qh);
        // `coverAt(x)`: the shade's coverage at pixel x of the row.
        auto blendRow = [&](std::uint32_t* row, auto coverAt) {
            for (int x = xFrom; x < xTo; ++x) {
                std::uint32_t d = row[x], through = 255 - (d >> 24);
                if (!through)
                    continue;
                std::uint8_t cover = coverAt(x);
                if (!cover)
                    continue;
                // d + s · (255 − αd) / 255 per channel, rounded as cairo does.
                std::uint32_t s = shade[cover];
                std::uint32_t rb = (s & 0xFF00FF) * through + 0x800080;
                rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
                std::uint32_t ag = ((s >> 8) & 0xFF00FF) * through + 0x800080;
                ag = ((ag + ((ag >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
                row[x] = d + (rb | ag << 8);
            }
        };
        for (int y = yFrom; y < yTo; ++y) {
            std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
            if (planeIsShade) {
                const std::uint8_t* plane = coverage.data() + static_cast<std::ptrdiff_t>(y - qy) * planeStride - qx;
                blendRow(row, [plane](int x) { return plane[x]; });
            } else {
                auto sampled = sampler->row(y - qy);
                blendRow(row, [&sampled, qx](int x) { return sampled.at(x - qx); });
            }
        }
        cairo_surface_mark_dirty(group);
        return;
    }
    std::vector<std::uint8_t> sampledPlane;
    std::uint8_t* shadePixels = coverage.data();
    int shadeStride = planeStride;
    if (!planeIsShade) {
        shadeStride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, qw);
        if (shadeStride <= 0)
            return;
        sampledPlane.resize(static_cast<std::size_t>(shadeStride) * qh);
        for (int y = 0; y < qh; ++y) {
            auto sampled = sampler->row(y);
            std::uint8_t* out = sampledPlane.data() + static_cast<std::ptrdiff_t>(y) * shadeStride;
            for (int x = 0; x < qw; ++x)
                out[x] = sampled.at(x);
        }
        shadePixels = sampledPlane.data();
    }
    cairo_surface_t* shade = cairo_image_surface_create_for_data(shadePixels, CAIRO_FORMAT_A8, qw, qh, shadeStride);
    if (cairo_surface_status(shade) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(shade);
        return;
    }
    // Group pixel = scale · d + offset for a point d of the pattern's space; the shade starts at
    // group pixel (qx, qy).
    double ox = gdx - qx, oy = gdy - qy;
    cairo_surface_set_device_scale(shade, gsx, gsy);
    cairo_surface_set_device_offset(shade, ox, oy);

    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(shade);
    cairo_matrix_t m;
    cairo_pattern_get_matrix(content, &m);
    cairo_pattern_set_matrix(pattern, &m);
    // Paint only where the shadow is: in the pattern's own coordinates its pixels span this rect.
    cairo_save(cr);
    cairo_matrix_t toUser = m;
    if (cairo_matrix_invert(&toUser) == CAIRO_STATUS_SUCCESS) {
        cairo_transform(cr, &toUser);
        cairo_rectangle(cr, -ox / gsx, -oy / gsy, qw / gsx, qh / gsy);
        cairo_clip(cr);
        cairo_transform(cr, &m);
    }
    cairo_set_source_rgba(cr, cr_, cg, cb, ca);
    cairo_mask(cr, pattern);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
    // The pattern may outlive this call inside cairo; the surface must not point at freed pixels.
    cairo_surface_finish(shade);
    cairo_surface_destroy(shade);
}

}

}
