#include "Platform/Graphics/GraphicsContext.h"

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/CairoBridge.h"
#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Resample.h"
#include "Platform/Graphics/TextLayout.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {

namespace {

struct DrawState {
    Color fill { Color::black() };
    Color stroke { Color::black() };
    double alpha { 1 };
    BlendMode blend { BlendMode::Normal };
    std::optional<Shadow> shadow;
    // A transform that flattens everything (scale 0) makes drawing invisible until restored;
    // handing it to cairo would put the context in a permanent error state.
    bool degenerate { false };
};

enum class FrameKind {
    Save,
    Layer,
};

// One entry of the state stack: a save, or an open transparency layer (with the clip that
// bounds it, when it has bounds).
struct Frame {
    FrameKind kind;
    DrawState state;
    std::optional<Rect> bounds;
};

cairo_operator_t cairoOperator(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
    case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::SourceIn: return CAIRO_OPERATOR_IN;
    case BlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
    case BlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::PlusLighter: return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

bool isFinite(Point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool isFinite(const Rect& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

bool addPath(cairo_t* cr, const BezierPath& path)
{
    cairo_new_path(cr);
    for (const auto& e : path.elements()) {
        int count = e.type == BezierPath::ElementType::CurveTo ? 3 : e.type == BezierPath::ElementType::Close ? 0 : 1;
        for (int i = 0; i < count; ++i)
            if (!isFinite(e.points[i])) {
                cairo_new_path(cr);
                return false;
            }
        switch (e.type) {
        case BezierPath::ElementType::MoveTo: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
        case BezierPath::ElementType::LineTo: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
        case BezierPath::ElementType::CurveTo:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            break;
        case BezierPath::ElementType::Close: cairo_close_path(cr); break;
        }
    }
    return true;
}

void setColor(cairo_t* cr, const Color& c, double alpha)
{
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
}

cairo_pattern_t* gradientPattern(cairo_pattern_t* pattern, const Gradient& gradient)
{
    for (const auto& stop : gradient.stops())
        cairo_pattern_add_color_stop_rgba(pattern, stop.location, stop.color.red, stop.color.green, stop.color.blue,
            stop.color.alpha);
    return pattern;
}

AffineTransform fromCairo(const cairo_matrix_t& m)
{
    return { m.xx, m.yx, m.xy, m.yy, m.x0, m.y0 };
}

cairo_matrix_t toCairo(const AffineTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

}

struct GraphicsContext::Private {
    cairo_t* cr { nullptr };
    cairo_surface_t* surface { nullptr }; // owned when we made it
    bool wrapped { false };
    bool finished { false };
    AffineTransform base; // user space of points → cairo device space at creation
    DrawState state;
    std::vector<Frame> frames;

    bool usable() const { return cr && !finished && !state.degenerate && cairo_status(cr) == CAIRO_STATUS_SUCCESS; }

    AffineTransform ctm() const
    {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        return fromCairo(m);
    }

    // Changes the transform unless the result can't be inverted.
    void transform(const AffineTransform& step)
    {
        if (!cr || finished || state.degenerate)
            return;
        AffineTransform next = step.concat(ctm());
        double det = next.a * next.d - next.b * next.c;
        if (!std::isfinite(det) || std::fabs(det) < 1e-12 || !std::isfinite(next.tx) || !std::isfinite(next.ty)) {
            state.degenerate = true;
            return;
        }
        cairo_matrix_t m = toCairo(next);
        cairo_set_matrix(cr, &m);
    }

    void unwind()
    {
        while (!frames.empty()) {
            if (frames.back().kind == FrameKind::Layer) {
                cairo_pattern_destroy(cairo_pop_group(cr));
                if (frames.back().bounds)
                    cairo_restore(cr);
            } else {
                cairo_restore(cr);
            }
            frames.pop_back();
        }
    }

    /// Paints the shadow of `content` (a group's pattern). `beneathInPlace`: the content is this
    /// context's own target, and its shadow goes beneath it, written straight into its pixels.
    void drawShadow(cairo_pattern_t* content, const Shadow& shadow, double alpha, bool beneathInPlace = false);

    bool drawsThroughGroup(bool drawAppliesAlpha) const
    {
        bool shadow = state.shadow && state.shadow->color.alpha > 0 && state.alpha > 0;
        return shadow || (state.alpha < 1 && !drawAppliesAlpha);
    }
};

GraphicsContext::GraphicsContext()
    : m_private(std::make_unique<Private>())
{
}

GraphicsContext::~GraphicsContext()
{
    auto& p = *m_private;
    if (!p.cr)
        return;
    p.unwind();
    if (p.wrapped)
        cairo_restore(p.cr);
    cairo_destroy(p.cr);
    if (p.surface)
        cairo_surface_destroy(p.surface);
}

std::unique_ptr<GraphicsContext> GraphicsContext::create(Size size, double scale, bool opaque)
{
    if (!(scale > 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return nullptr;
    double w = std::ceil(size.width * scale - 1e-9), h = std::ceil(size.height * scale - 1e-9);
    if (w < 1 || h < 1 || w > 32767 || h > 32767)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_set_device_scale(surface, scale, scale);
    std::unique_ptr<GraphicsContext> context(new GraphicsContext);
    context->m_size = size;
    context->m_scale = scale;
    context->m_private->surface = surface;
    context->m_private->cr = cairo_create(surface);
    if (opaque) {
        cairo_set_source_rgb(context->m_private->cr, 0, 0, 0);
        cairo_paint(context->m_private->cr);
    }
    return context;
}

std::unique_ptr<GraphicsContext> GraphicsContext::wrap(void* cairoContext, Size size, double scale)
{
    auto* cr = static_cast<cairo_t*>(cairoContext);
    if (!cr)
        return nullptr;
    std::unique_ptr<GraphicsContext> context(new GraphicsContext);
    context->m_size = size;
    context->m_scale = scale;
    context->m_private->cr = cairo_reference(cr);
    context->m_private->wrapped = true;
    cairo_save(cr);
    context->m_private->base = context->m_private->ctm();
    return context;
}

void* GraphicsContext::nativeContext() const
{
    return m_private->cr;
}

std::shared_ptr<const Image> GraphicsContext::makeImage() const
{
    auto& p = *m_private;
    cairo_surface_t* target = cairo_get_target(p.cr);
    if (p.finished || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    cairo_surface_flush(target);
    int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    cairo_surface_t* copy = cairo_image_surface_create(cairo_image_surface_get_format(target), w, h);
    cairo_surface_flush(copy);
    int stride = cairo_image_surface_get_stride(target);
    if (stride == cairo_image_surface_get_stride(copy))
        std::memcpy(cairo_image_surface_get_data(copy), cairo_image_surface_get_data(target), static_cast<std::size_t>(stride) * h);
    cairo_surface_mark_dirty(copy);
    return cairo::adopt(copy, m_scale);
}

std::shared_ptr<const Image> GraphicsContext::takeImage()
{
    auto& p = *m_private;
    if (p.wrapped || p.finished || !p.surface)
        return makeImage();
    p.unwind();
    p.finished = true;
    cairo_surface_t* surface = p.surface;
    p.surface = nullptr;
    cairo_destroy(p.cr);
    p.cr = nullptr;
    return cairo::adopt(surface, m_scale);
}

void GraphicsContext::saveState()
{
    auto& p = *m_private;
    if (!p.cr)
        return;
    cairo_save(p.cr);
    p.frames.push_back({ FrameKind::Save, p.state, std::nullopt });
}

void GraphicsContext::restoreState()
{
    auto& p = *m_private;
    // An unmatched restore is ignored: in cairo it would break the context for good.
    if (!p.cr || p.frames.empty() || p.frames.back().kind != FrameKind::Save)
        return;
    cairo_restore(p.cr);
    p.state = p.frames.back().state;
    p.frames.pop_back();
}

void GraphicsContext::translate(double tx, double ty)
{
    m_private->transform(AffineTransform::makeTranslation(tx, ty));
}

void GraphicsContext::scaleBy(double sx, double sy)
{
    m_private->transform(AffineTransform::makeScale(sx, sy));
}

void GraphicsContext::rotate(double radians)
{
    m_private->transform(AffineTransform::makeRotation(radians));
}

void GraphicsContext::concat(const AffineTransform& t)
{
    m_private->transform(t);
}

AffineTransform GraphicsContext::currentTransform() const
{
    auto& p = *m_private;
    if (!p.cr)
        return {};
    return p.ctm().concat(p.base.inverted());
}

void GraphicsContext::setFillColor(const Color& c)
{
    m_private->state.fill = c;
}

void GraphicsContext::setStrokeColor(const Color& c)
{
    m_private->state.stroke = c;
}

void GraphicsContext::setLineWidth(double width)
{
    if (m_private->cr && std::isfinite(width))
        cairo_set_line_width(m_private->cr, std::max(0.0, width));
}

void GraphicsContext::setLineCap(LineCap cap)
{
    if (!m_private->cr)
        return;
    cairo_set_line_cap(m_private->cr, cap == LineCap::Round ? CAIRO_LINE_CAP_ROUND
            : cap == LineCap::Square                       ? CAIRO_LINE_CAP_SQUARE
                                                           : CAIRO_LINE_CAP_BUTT);
}

void GraphicsContext::setLineJoin(LineJoin join)
{
    if (!m_private->cr)
        return;
    cairo_set_line_join(m_private->cr, join == LineJoin::Round ? CAIRO_LINE_JOIN_ROUND
            : join == LineJoin::Bevel                          ? CAIRO_LINE_JOIN_BEVEL
                                                               : CAIRO_LINE_JOIN_MITER);
}

void GraphicsContext::setMiterLimit(double limit)
{
    if (m_private->cr && std::isfinite(limit) && limit >= 1)
        cairo_set_miter_limit(m_private->cr, limit);
}

void GraphicsContext::setLineDash(double phase, const std::vector<double>& lengths)
{
    if (!m_private->cr)
        return;
    // cairo refuses (and breaks the context on) negative lengths or an all-zero pattern: draw solid.
    bool valid = !lengths.empty() && std::isfinite(phase)
        && std::all_of(lengths.begin(), lengths.end(), [](double v) { return std::isfinite(v) && v >= 0; })
        && std::any_of(lengths.begin(), lengths.end(), [](double v) { return v > 0; });
    if (valid)
        cairo_set_dash(m_private->cr, lengths.data(), static_cast<int>(lengths.size()), phase);
    else
        cairo_set_dash(m_private->cr, nullptr, 0, 0);
}

void GraphicsContext::setAlpha(double alpha)
{
    m_private->state.alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
}

void GraphicsContext::setBlendMode(BlendMode mode)
{
    m_private->state.blend = mode;
}

void GraphicsContext::setShadow(const Shadow& shadow)
{
    m_private->state.shadow = shadow;
}

void GraphicsContext::clearShadow()
{
    m_private->state.shadow.reset();
}

void GraphicsContext::setAntialias(bool on)
{
    if (m_private->cr)
        cairo_set_antialias(m_private->cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void GraphicsContext::Private::drawShadow(cairo_pattern_t* content, const Shadow& shadow, double alpha, bool beneathInPlace)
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
    int pad = static_cast<int>(std::ceil(3 * sigma)) + 1;
    double shiftX = (base.a * shadow.offset.width + base.c * shadow.offset.height) * gsx;
    double shiftY = (base.b * shadow.offset.width + base.d * shadow.offset.height) * gsy;

    // Only the inked part of the group casts a shadow: a layer's group may span the whole clip.
    const auto* in = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(group));
    int inStride = cairo_image_surface_get_stride(group) / 4;
    int x0 = gw, x1 = -1, y0 = gh, y1 = -1;
    for (int y = 0; y < gh; ++y) {
        const std::uint32_t* row = in + static_cast<std::ptrdiff_t>(y) * inStride;
        int first = 0;
        while (first < gw && !(row[first] >> 24))
            ++first;
        if (first == gw)
            continue;
        int last = gw - 1;
        while (!(row[last] >> 24))
            --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y;
    }
    if (x1 < 0)
        return;
    in += static_cast<std::ptrdiff_t>(y0) * inStride + x0;
    gw = x1 - x0 + 1;
    gh = y1 - y0 + 1;

    // A soft shadow is blurred at half or quarter resolution (a quarter or a sixteenth of the
    // work) and smoothly scaled back up; the eye can't tell.
    int f = sigma >= 12 ? 4 : sigma >= 4 ? 2 : 1;
    double fsigma = sigma / f;
    pad = static_cast<int>(std::ceil(3 * fsigma)) + 1;
    int cw = (gw + f - 1) / f, ch = (gh + f - 1) / f;
    int sw = cw + 2 * pad, sh = ch + 2 * pad;
    // Blur the coverage alone, each cell the average of its f × f pixels.
    // Rows as long as an A8 surface wants them, so the plane can serve as one as it is.
    const int planeStride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, sw);
    if (planeStride <= 0)
        return;
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(planeStride) * sh, 0);
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(cw));
    int whole = gw / f; // cells with all f pixels inside
    for (int cy = 0; cy < ch; ++cy) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = cy * f; y < std::min(gh, cy * f + f); ++y) {
            const std::uint32_t* source = in + static_cast<std::ptrdiff_t>(y) * inStride;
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
        std::uint8_t* target = coverage.data() + static_cast<std::ptrdiff_t>(cy + pad) * planeStride + pad;
        // f · f is 1, 4 or 16: the mean is a shift.
        const int cellBits = f == 4 ? 4 : f == 2 ? 2 : 0;
        const std::uint32_t half = (1u << cellBits) >> 1;
        for (int cx = 0; cx < cw; ++cx)
            target[cx] = static_cast<std::uint8_t>((sums[static_cast<std::size_t>(cx)] + half) >> cellBits);
    }
    boxBlurAlpha(coverage.data(), sw, sh, planeStride, fsigma);

    // Back at the group's resolution and on its pixel grid, moved by the offset: plane cell c
    // covers group pixels from x0 + shift + (c − pad) · f on. The result masks the shadow colour.
    double left = x0 + shiftX - pad * f, top = y0 + shiftY - pad * f;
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
    if (beneathInPlace) {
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

void GraphicsContext::paint(const std::optional<Rect>& bounds, bool drawAppliesAlpha, const std::function<void(void*, double)>& draw)
{
    auto& p = *m_private;
    if (!p.usable())
        return;
    cairo_t* cr = p.cr;
    const DrawState& s = p.state;
    bool shadow = s.shadow && s.shadow->color.alpha > 0 && s.alpha > 0;
    bool group = p.drawsThroughGroup(drawAppliesAlpha);
    cairo_set_operator(cr, cairoOperator(s.blend));
    if (!group) {
        draw(cr, s.alpha);
        return;
    }
    if (s.alpha <= 0)
        return;

    bool bounded = bounds && isFinite(*bounds);
    AffineTransform toBase = p.ctm().concat(p.base.inverted());
    cairo_matrix_t baseMatrix = toCairo(p.base);
    cairo_matrix_t current = toCairo(toBase.concat(p.base));
    Rect area, reach;
    if (bounded) {
        // Group only the area the drawing (and its shadow) can reach: the whole clip is often the
        // whole screen.
        area = toBase.apply(bounds->standardized()).insetBy(-2, -2);
        reach = area;
        if (shadow) {
            double spread = std::max(0.0, s.shadow->blur) * 2 + 2;
            reach = area.unionWith(area.offsetBy(s.shadow->offset.width, s.shadow->offset.height).insetBy(-spread, -spread));
        }
    }

    // A shape casts its whole shadow even where the clip hides the shape itself (a shadow drawn
    // around a clipped-out outline): the shape is drawn without the clip, and the clip applies to
    // shape and shadow together. Drawing that fills the clip (no bounds) keeps the clip as its shape.
    cairo_save(cr);
    if (bounded) {
        cairo_set_matrix(cr, &baseMatrix);
        if (shadow)
            cairo_reset_clip(cr);
        cairo_rectangle(cr, area.x(), area.y(), area.width(), area.height());
        cairo_clip(cr);
        cairo_set_matrix(cr, &current);
    }
    cairo_push_group(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    draw(cr, 1.0);
    cairo_pattern_t* content = cairo_pop_group(cr);
    cairo_restore(cr);

    cairo_save(cr);
    if (bounded) {
        cairo_set_matrix(cr, &baseMatrix);
        cairo_rectangle(cr, reach.x(), reach.y(), reach.width(), reach.height());
        cairo_clip(cr);
        cairo_set_matrix(cr, &current);
    }
    if (shadow)
        p.drawShadow(content, *s.shadow, s.alpha);
    cairo_set_source(cr, content);
    cairo_paint_with_alpha(cr, s.alpha);
    cairo_pattern_destroy(content);
    cairo_restore(cr);
}

void GraphicsContext::drawNative(const std::optional<Rect>& bounds, const std::function<void(void*)>& draw)
{
    paint(bounds, false, [&](void* cr, double) { draw(cr); });
}

void GraphicsContext::fill(const BezierPath& path, FillRule rule)
{
    if (path.isEmpty())
        return;
    // The bounds only matter when the drawing goes through a group; flattening costs.
    std::optional<Rect> bounds;
    if (m_private->drawsThroughGroup(true))
        bounds = path.bounds();
    paint(bounds, true, [&](void* context, double alpha) {
        auto* cr = static_cast<cairo_t*>(context);
        if (!addPath(cr, path))
            return;
        cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        setColor(cr, m_private->state.fill, alpha);
        cairo_fill(cr);
    });
}

void GraphicsContext::stroke(const BezierPath& path)
{
    if (path.isEmpty() || !m_private->cr)
        return;
    std::optional<Rect> bounds;
    if (m_private->drawsThroughGroup(true)) {
        double reach = cairo_get_line_width(m_private->cr) * std::max(1.0, cairo_get_miter_limit(m_private->cr));
        bounds = path.bounds().insetBy(-reach, -reach);
    }
    paint(bounds, true, [&](void* context, double alpha) {
        auto* cr = static_cast<cairo_t*>(context);
        if (!addPath(cr, path))
            return;
        setColor(cr, m_private->state.stroke, alpha);
        cairo_stroke(cr);
    });
}

void GraphicsContext::fillRect(const Rect& rect)
{
    fill(BezierPath::rect(rect));
}

void GraphicsContext::strokeRect(const Rect& rect)
{
    stroke(BezierPath::rect(rect));
}

void GraphicsContext::fillEllipse(const Rect& rect)
{
    fill(BezierPath::oval(rect));
}

void GraphicsContext::clearRect(const Rect& rect)
{
    auto& p = *m_private;
    if (!p.usable() || !isFinite(rect))
        return;
    cairo_save(p.cr);
    cairo_set_operator(p.cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(p.cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_fill(p.cr);
    cairo_restore(p.cr);
}

void GraphicsContext::fillAll(const Color& color)
{
    paint(std::nullopt, true, [&](void* context, double alpha) {
        auto* cr = static_cast<cairo_t*>(context);
        setColor(cr, color, alpha);
        cairo_paint(cr);
    });
}

void GraphicsContext::clip(const BezierPath& path, FillRule rule)
{
    auto& p = *m_private;
    if (!p.usable())
        return;
    if (!addPath(p.cr, path) || path.isEmpty()) {
        // Clipping to nothing hides everything after it.
        cairo_new_path(p.cr);
        cairo_rectangle(p.cr, 0, 0, 0, 0);
    }
    cairo_set_fill_rule(p.cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(p.cr);
}

void GraphicsContext::clipToRect(const Rect& rect)
{
    clip(BezierPath::rect(rect));
}

Rect GraphicsContext::clipBoundingBox() const
{
    auto& p = *m_private;
    if (!p.cr || p.finished)
        return Rect::null();
    if (p.state.degenerate)
        return Rect::null();
    double x0, y0, x1, y1;
    cairo_clip_extents(p.cr, &x0, &y0, &x1, &y1);
    return { x0, y0, x1 - x0, y1 - y0 };
}

namespace {

// Clips to the half-plane on the side of `through` that `direction` points to.
void clipHalfPlane(cairo_t* cr, Point through, Point direction)
{
    double len = std::hypot(direction.x, direction.y);
    if (len == 0)
        return;
    constexpr double far = 1e6;
    double dx = direction.x / len * far, dy = direction.y / len * far;
    double nx = -dy, ny = dx;
    cairo_move_to(cr, through.x + nx, through.y + ny);
    cairo_line_to(cr, through.x + nx + dx, through.y + ny + dy);
    cairo_line_to(cr, through.x - nx + dx, through.y - ny + dy);
    cairo_line_to(cr, through.x - nx, through.y - ny);
    cairo_close_path(cr);
    cairo_clip(cr);
}

}

void GraphicsContext::drawLinearGradient(const Gradient& gradient, Point start, Point end, GradientExtent extent)
{
    if (gradient.stops().empty() || !isFinite(start) || !isFinite(end))
        return;
    paint(std::nullopt, true, [&](void* context, double alpha) {
        auto* cr = static_cast<cairo_t*>(context);
        cairo_save(cr);
        cairo_pattern_t* pattern = gradientPattern(cairo_pattern_create_linear(start.x, start.y, end.x, end.y), gradient);
        bool any = extent.beforeStart || extent.afterEnd;
        cairo_pattern_set_extend(pattern, any ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        if (any && !extent.beforeStart)
            clipHalfPlane(cr, start, end - start);
        if (any && !extent.afterEnd)
            clipHalfPlane(cr, end, start - end);
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha);
        cairo_pattern_destroy(pattern);
        cairo_restore(cr);
    });
}

void GraphicsContext::drawRadialGradient(const Gradient& gradient, Point startCenter, double startRadius, Point endCenter,
    double endRadius, GradientExtent extent)
{
    if (gradient.stops().empty() || !isFinite(startCenter) || !isFinite(endCenter) || !std::isfinite(startRadius)
        || !std::isfinite(endRadius))
        return;
    paint(std::nullopt, true, [&](void* context, double alpha) {
        auto* cr = static_cast<cairo_t*>(context);
        cairo_save(cr);
        cairo_pattern_t* pattern = gradientPattern(
            cairo_pattern_create_radial(startCenter.x, startCenter.y, std::max(0.0, startRadius), endCenter.x, endCenter.y,
                std::max(0.0, endRadius)),
            gradient);
        bool any = extent.beforeStart || extent.afterEnd;
        cairo_pattern_set_extend(pattern, any ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        if (any && !extent.afterEnd) {
            cairo_new_path(cr);
            cairo_arc(cr, endCenter.x, endCenter.y, std::max(0.0, endRadius), 0, 2 * M_PI);
            cairo_clip(cr);
        }
        if (any && !extent.beforeStart && startRadius > 0) {
            cairo_new_path(cr);
            cairo_rectangle(cr, -1e6, -1e6, 2e6, 2e6);
            cairo_new_sub_path(cr);
            cairo_arc(cr, startCenter.x, startCenter.y, startRadius, 0, 2 * M_PI);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(cr);
        }
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha);
        cairo_pattern_destroy(pattern);
        cairo_restore(cr);
    });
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
    result.surface = cairo_image_surface_create(format, across.size, down.size);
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
    cairo_matrix_init(&result.matrix, patternXX, 0, 0, patternYY, patternX0, patternY0);
    return result;
}

}

void GraphicsContext::drawImagePart(const Image& image, const Rect& source, const Rect& destination, double alpha)
{
    auto* cr = m_private->cr;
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

void GraphicsContext::drawImage(const Image& image, const Rect& rectIn, double alpha, BlendMode mode)
{
    if (!isFinite(rectIn) || !std::isfinite(alpha))
        return;
    Rect rect = rectIn.standardized();
    if (rect.isEmpty())
        return;
    auto& p = *m_private;
    BlendMode previous = p.state.blend;
    p.state.blend = mode;
    double imageAlpha = std::clamp(alpha, 0.0, 1.0);
    paint(rect, true, [&](void*, double contextAlpha) {
        double a = imageAlpha * contextAlpha;
        double W = image.pixelWidth(), H = image.pixelHeight(), s = image.scale();
        if (!image.isResizable()) {
            drawImagePart(image, Rect(0, 0, W, H), rect, a);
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
                drawImagePart(image, Rect(srcX[column], srcY[row], srcX[column + 1] - srcX[column], srcY[row + 1] - srcY[row]),
                    Rect(dstX[column], dstY[row], dstX[column + 1] - dstX[column], dstY[row + 1] - dstY[row]), a);
    });
    p.state.blend = previous;
}

void GraphicsContext::drawImage(const Image& image, Point origin, double alpha, BlendMode mode)
{
    drawImage(image, Rect(origin, image.size()), alpha, mode);
}

void GraphicsContext::drawTiledImage(const Image& image, const Rect& rect)
{
    if (!isFinite(rect) || rect.isEmpty())
        return;
    paint(rect, true, [&](void* context, double alpha) {
        auto* cr = static_cast<cairo_t*>(context);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cairo::surface(image));
        cairo_matrix_t m;
        cairo_matrix_init(&m, image.scale(), 0, 0, image.scale(), -rect.x() * image.scale(), -rect.y() * image.scale());
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_save(cr);
        cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
        cairo_clip(cr);
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
        cairo_pattern_destroy(pattern);
    });
}

Size GraphicsContext::drawText(const AttributedString& text, const Rect& rect)
{
    TextLayout layout(text, TextLayout::Options { .width = rect.width(), .maximumNumberOfLines = 0, .height = rect.height() });
    layout.draw(*this, rect.origin);
    return layout.size();
}

void GraphicsContext::beginTransparencyLayer()
{
    beginLayer(std::nullopt);
}

void GraphicsContext::beginTransparencyLayer(const Rect& bounds)
{
    if (isFinite(bounds))
        beginLayer(bounds.standardized());
    else
        beginLayer(std::nullopt);
}

void GraphicsContext::beginLayer(const std::optional<Rect>& bounds)
{
    auto& p = *m_private;
    if (!p.cr || p.finished)
        return;
    p.frames.push_back({ FrameKind::Layer, p.state, bounds });
    if (bounds) {
        cairo_save(p.cr);
        cairo_rectangle(p.cr, bounds->x(), bounds->y(), bounds->width(), bounds->height());
        cairo_clip(p.cr);
    }
    cairo_push_group(p.cr);
    // Inside the layer drawing starts plain; the layer's alpha, blend and shadow apply at the end.
    p.state.alpha = 1;
    p.state.blend = BlendMode::Normal;
    p.state.shadow.reset();
}

namespace {

// Pops saves back to the innermost layer and closes it; answers its content (to destroy) and
// bounds, or none when there is no layer open.
std::optional<std::pair<cairo_pattern_t*, std::optional<Rect>>> closeLayer(cairo_t* cr, std::vector<Frame>& frames, DrawState& state)
{
    auto it = std::find_if(frames.rbegin(), frames.rend(), [](const Frame& f) { return f.kind == FrameKind::Layer; });
    if (it == frames.rend())
        return std::nullopt;
    while (frames.back().kind == FrameKind::Save) {
        cairo_restore(cr);
        frames.pop_back();
    }
    state = frames.back().state;
    std::optional<Rect> bounds = frames.back().bounds;
    frames.pop_back();
    cairo_pattern_t* content = cairo_pop_group(cr);
    if (bounds)
        cairo_restore(cr);
    return std::make_pair(content, bounds);
}

}

void GraphicsContext::endTransparencyLayer(double alpha, BlendMode mode)
{
    auto& p = *m_private;
    if (!p.cr || p.finished)
        return;
    auto layer = closeLayer(p.cr, p.frames, p.state);
    if (!layer)
        return;
    auto [content, bounds] = *layer;
    // The layer's content is already one surface: its shadow is cast from it directly rather
    // than through another group.
    if (p.usable() && p.state.alpha > 0) {
        double layerAlpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
        cairo_save(p.cr);
        cairo_set_operator(p.cr, cairoOperator(mode));
        if (p.state.shadow && p.state.shadow->color.alpha > 0)
            p.drawShadow(content, *p.state.shadow, p.state.alpha * layerAlpha);
        cairo_set_source(p.cr, content);
        cairo_paint_with_alpha(p.cr, layerAlpha * p.state.alpha);
        cairo_restore(p.cr);
    }
    cairo_pattern_destroy(content);
}

void GraphicsContext::drawShadowBeneath(const Shadow& shadow)
{
    auto& p = *m_private;
    if (!p.usable() || p.state.alpha <= 0 || shadow.color.alpha <= 0)
        return;
    cairo_surface_t* target = cairo_get_group_target(p.cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    // The drawing so far as a pattern, placed as a popped group would be; the shadow is read from
    // it in full before anything is painted, then goes under what is there.
    cairo_pattern_t* drawn = cairo_pattern_create_for_surface(target);
    cairo_matrix_t m;
    cairo_get_matrix(p.cr, &m);
    cairo_pattern_set_matrix(drawn, &m);
    cairo_surface_flush(target);
    p.drawShadow(drawn, shadow, p.state.alpha, true);
    cairo_pattern_destroy(drawn);
}

void GraphicsContext::endTransparencyLayer(const Image& mask, const Rect& maskRect, double alpha)
{
    auto& p = *m_private;
    if (!p.cr || p.finished)
        return;
    auto layer = closeLayer(p.cr, p.frames, p.state);
    if (!layer)
        return;
    cairo_pattern_t* content = layer->first;
    double layerAlpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    if (isFinite(maskRect) && !maskRect.standardized().isEmpty()) {
        // Nothing shows outside the mask, so the mask's rect bounds the work.
        Rect r = maskRect.standardized();
        paint(r, false, [&](void* context, double) {
            auto* cr = static_cast<cairo_t*>(context);
            cairo_pattern_t* maskPattern = cairo_pattern_create_for_surface(cairo::surface(mask));
            double sx = mask.pixelWidth() / r.width(), sy = mask.pixelHeight() / r.height();
            cairo_matrix_t m;
            cairo_matrix_init(&m, sx, 0, 0, sy, -sx * r.x(), -sy * r.y());
            cairo_pattern_set_matrix(maskPattern, &m);
            cairo_save(cr);
            cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
            cairo_clip(cr);
            if (layerAlpha < 1)
                cairo_push_group(cr);
            cairo_set_source(cr, content);
            cairo_mask(cr, maskPattern);
            if (layerAlpha < 1) {
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, layerAlpha);
            }
            cairo_restore(cr);
            cairo_pattern_destroy(maskPattern);
        });
    }
    cairo_pattern_destroy(content);
}

}
