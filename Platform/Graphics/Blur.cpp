#include "Platform/Graphics/Blur.h"

#include "Platform/Graphics/CairoBridge.h"
#include "Platform/Graphics/Image.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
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

// One running-sum box pass, each byte channel on its own, from a contiguous line to `out` (every
// `outStep` pixels).
void boxLine(const std::uint32_t* in, std::uint32_t* out, int count, int outStep, int radius, BlurEdges edges)
{
    int window = 2 * radius + 1;
    std::uint32_t sums[4] = { 0, 0, 0, 0 };
    auto sample = [&](int i) -> std::uint32_t {
        if (i < 0 || i >= count) {
            if (edges == BlurEdges::Transparent)
                return 0;
            i = std::clamp(i, 0, count - 1);
        }
        return in[i];
    };
    auto add = [&](std::uint32_t px, int sign) {
        for (int c = 0; c < 4; ++c)
            sums[c] += sign * static_cast<int>((px >> (8 * c)) & 0xff);
    };
    for (int i = -radius; i <= radius; ++i)
        add(sample(i), 1);
    for (int i = 0; i < count; ++i) {
        std::uint32_t px = 0;
        for (int c = 0; c < 4; ++c)
            px |= static_cast<std::uint32_t>((sums[c] + window / 2) / window) << (8 * c);
        out[static_cast<std::ptrdiff_t>(i) * outStep] = px;
        add(sample(i + radius + 1), 1);
        add(sample(i - radius), -1);
    }
}

}

void boxBlurPixels(std::uint32_t* pixels, int width, int height, int stride, double sigma, BlurEdges edges)
{
    if (sigma <= 0 || width <= 0 || height <= 0)
        return;
    auto boxes = boxesForGaussian(sigma);
    std::vector<std::uint32_t> line(static_cast<std::size_t>(std::max(width, height)));
    for (int box : boxes) {
        int radius = (box - 1) / 2;
        if (radius <= 0)
            continue;
        for (int y = 0; y < height; ++y) {
            std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
            std::copy(row, row + width, line.begin());
            boxLine(line.data(), row, width, 1, radius, edges);
        }
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y)
                line[y] = pixels[static_cast<std::ptrdiff_t>(y) * stride + x];
            boxLine(line.data(), pixels + x, height, stride, radius, edges);
        }
    }
}

std::shared_ptr<const Image> blurredImage(const Image& image, const BlurOptions& options)
{
    int w = image.pixelWidth(), h = image.pixelHeight();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, cairo::surface(image), 0, 0);
    cairo_paint(cr);
    cairo_surface_flush(surface);

    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    int stride = cairo_image_surface_get_stride(surface) / 4;
    if (options.radius > 0)
        boxBlurPixels(pixels, w, h, stride, options.radius * image.scale(), BlurEdges::Extend);

    double s = options.saturationDeltaFactor;
    if (s != 1) {
        // Rec. 709 luma weights; linear in the channels, so premultiplied values work as they are.
        const double lr = 0.2126, lg = 0.7152, lb = 0.0722;
        for (int y = 0; y < h; ++y) {
            std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
            for (int x = 0; x < w; ++x) {
                std::uint32_t px = row[x];
                double a = px >> 24, r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
                double luma = lr * r + lg * g + lb * b;
                auto channel = [&](double v) {
                    return static_cast<std::uint32_t>(std::lround(std::clamp(luma + (v - luma) * s, 0.0, a)));
                };
                row[x] = static_cast<std::uint32_t>(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
            }
        }
    }
    cairo_surface_mark_dirty(surface);

    if (options.tintColor && options.tintColor->alpha > 0) {
        const Color& t = *options.tintColor;
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgba(cr, t.red, t.green, t.blue, t.alpha);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    auto result = cairo::adopt(surface, image.scale());
    return result;
}

}
