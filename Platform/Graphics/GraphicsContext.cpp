/*
 * Draws paths, images, gradients and text through cairo, keeping colours, alpha, blend mode and
 * shadow in its own state and applying them at each draw. Fills, strokes, images and gradients
 * pass a callback to paint, which runs it directly or records it in a cairo group, so that the
 * result can cast a shadow and fade as one. Transform, clip and line settings live in cairo
 * itself, so a stack of frames keeps cairo's saves and groups in step with the state kept here.
 * Frames close in reverse order, and takeImage ends the context's life as a drawing target.
 */
#include "Platform/Graphics/GraphicsContext.h"

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/CairoBridge.h"
#include "Platform/Graphics/CairoSupport.h"
#include "Platform/Graphics/Gradient.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/TextLayout.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {

namespace {

// The part of the graphics state that cairo does not hold. It is copied whole into a frame on save
// or layer start and copied back at the matching end, which also brings drawing back after a
// degenerate transform.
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

// The kind decides how a frame is undone: a save needs cairo_restore, a layer needs its group
// popped and, if it had bounds, a cairo_restore after that.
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
    case BlendMode::Subtract: return CAIRO_OPERATOR_ADD;
    }
    // Reached only by a value outside the enumerators, which then draws as Normal.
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

// Replaces cairo's current path with this one. Answers false and leaves the path empty when a
// coordinate is NaN or infinite, so a half-built path can't leak into the next fill or clip.
bool addPath(cairo_t* cr, const BezierPath& path)
{
    cairo_new_path(cr);
    for (const auto& e : path.elements()) {
        // Only the points that the element type uses are checked: three for a curve, none for a
        // close, one for a move or a line.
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

// The two alphas multiply: a colour at 0.5 drawn with alpha 0.5 becomes a source at 0.25.
void setColor(cairo_t* cr, const Color& c, double alpha)
{
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
}

// The fields go in the order xx, yx, xy, yy, the same order toCairo passes to cairo_matrix_init,
// so a round trip gives back the same matrix.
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
    // Set for a cairo context that belongs to someone else. Such a context carries one extra
    // cairo_save from wrap, which the destructor has to undo.
    bool wrapped { false };
    // Set by takeImage once the surface has been given away; drawing and layer calls then do
    // nothing.
    bool finished { false };
    AffineTransform base; // user space of points → cairo device space at creation
    DrawState state;
    // Each save stands for one cairo_save; each layer stands for one pushed group, with a
    // cairo_save beneath it when it has bounds. Pushing or popping one side without the other
    // would misalign the later restores.
    std::vector<Frame> frames;

    // The gate in front of drawing. An error status in a cairo context is permanent, so once it is
    // set there is no point in going on.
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
        // The step applies first and the existing transform after it, so a translation after a
        // scale by 2 moves by scaled units.
        AffineTransform next = step.concat(ctm());
        // The determinant shows whether the matrix can be inverted. From the identity, scaling
        // both axes by 1e-7 gives 1e-14, which is below the limit, so cairo keeps its old matrix
        // and drawing stops until a restore.
        double det = next.a * next.d - next.b * next.c;
        if (!std::isfinite(det) || std::fabs(det) < 1e-12 || !std::isfinite(next.tx) || !std::isfinite(next.ty)) {
            state.degenerate = true;
            return;
        }
        cairo_matrix_t m = toCairo(next);
        cairo_set_matrix(cr, &m);
    }

    // Closes whatever is still open, innermost first, and throws away the content of unfinished
    // layers. For a layer the group goes before the restore, the reverse of how beginLayer opened
    // them.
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

    // Shadows are offset and blurred in points of the base space, whatever the current transform.
    void drawShadow(cairo_pattern_t* content, const Shadow& shadow, double alpha,
        graphics::ShadowDestination destination = graphics::ShadowDestination::Context)
    {
        graphics::drawShadow(cr, content, base, shadow, alpha, destination);
    }

    // Tells whether a draw needs a group: for a visible shadow, or for a context alpha below 1
    // that the callback can't apply itself. At alpha 0.5 a plain fill draws directly, while a
    // drawNative call is grouped.
    bool drawsThroughGroup(bool drawAppliesAlpha) const
    {
        bool shadow = state.shadow && state.shadow->color.alpha > 0 && state.alpha > 0;
        return shadow || (state.alpha < 1 && !drawAppliesAlpha);
    }
};

GraphicsContext::GraphicsContext()
    : m_private(std::make_unique<Private>())
{
    graphics::keepFrameMemory();
}

GraphicsContext::~GraphicsContext()
{
    auto& p = *m_private;
    if (!p.cr)
        return;
    // Open frames sit above the save made by wrap. They have to go first, or the restore below
    // would undo one of them and leave the owner's context changed.
    p.unwind();
    if (p.wrapped)
        cairo_restore(p.cr);
    cairo_destroy(p.cr);
    if (p.surface)
        cairo_surface_destroy(p.surface);
}

std::unique_ptr<GraphicsContext> GraphicsContext::create(Size size, double scale, bool opaque)
{
    // Written as a negated comparison so that a NaN scale is refused along with zero and negative
    // ones.
    if (!(scale > 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return nullptr;
    // Partial pixels round up: 100.3 points at scale 2 is 200.6, so 201 pixels. The small
    // subtraction keeps floating-point noise, such as 201.0000000001, from adding a whole pixel.
    double w = std::ceil(size.width * scale - 1e-9), h = std::ceil(size.height * scale - 1e-9);
    if (w < 1 || h < 1 || w > 32767 || h > 32767)
        return nullptr;
    cairo_surface_t* surface = graphics::createImageSurface(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
    // cairo reports a failed creation through the status of the surface it returns, and that
    // surface still has to be released.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto context = over(surface, size, scale);
    if (opaque) {
        cairo_set_source_rgb(context->m_private->cr, 0, 0, 0);
        cairo_paint(context->m_private->cr);
    }
    return context;
}

// Takes over the caller's reference to the surface, which the destructor or takeImage later passes
// on or releases. cairo_create adds a reference of its own, so the two are dropped separately.
std::unique_ptr<GraphicsContext> GraphicsContext::over(void* cairoSurface, Size size, double scale)
{
    auto* surface = static_cast<cairo_surface_t*>(cairoSurface);
    // An image addresses its surface in pixels; drawing addresses it in points.
    cairo_surface_set_device_scale(surface, scale, scale);
    std::unique_ptr<GraphicsContext> context(new GraphicsContext);
    context->m_size = size;
    context->m_scale = scale;
    context->m_private->surface = surface;
    context->m_private->cr = cairo_create(surface);
    return context;
}

std::unique_ptr<GraphicsContext> GraphicsContext::createReusing(std::shared_ptr<const Image> spare, Size size, double scale, bool keepPixels)
{
    double w = std::ceil(size.width * scale - 1e-9), h = std::ceil(size.height * scale - 1e-9);
    // Pixels can be reused only when nobody else holds the image, since drawing would change them
    // under the other holder. The pointer comes by value, so a caller must move it in for the
    // count to be 1. Scale and pixel size must match exactly; anything else gets a new surface.
    if (!spare || spare.use_count() != 1 || spare->scale() != scale || spare->pixelWidth() != w || spare->pixelHeight() != h)
        return create(size, scale);
    // The extra reference keeps the surface alive when the image is let go on the next line, and
    // becomes the one that the new context owns.
    cairo_surface_t* surface = cairo_surface_reference(cairo::surface(*spare));
    spare.reset();
    // The old surface may lack an alpha channel, while a new context uses ARGB32, so another
    // format is released and replaced.
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        cairo_surface_destroy(surface);
        return create(size, scale);
    }
    graphics::forgetShrunkCopies(surface);
    auto context = over(surface, size, scale);
    if (keepPixels)
        return context;
    // CLEAR makes the old pixels transparent; painting a transparent colour with OVER would leave
    // them as they were.
    cairo_set_operator(context->m_private->cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(context->m_private->cr);
    cairo_set_operator(context->m_private->cr, CAIRO_OPERATOR_OVER);
    return context;
}

// Draws into an existing cairo context without owning its surface. It holds a reference to the
// context and saves its state, which the destructor restores.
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
    // Whatever transform the context already has becomes the origin for currentTransform and for
    // shadow geometry, so both are measured from this moment on.
    context->m_private->base = context->m_private->ctm();
    return context;
}

void* GraphicsContext::nativeContext() const
{
    return m_private->cr;
}

// Copies the pixels, so later drawing doesn't alter the image. The target is the context's
// original surface and not an open group, so layers still open are not in the picture. A target
// that is not an image surface gives null.
std::shared_ptr<const Image> GraphicsContext::makeImage() const
{
    auto& p = *m_private;
    cairo_surface_t* target = cairo_get_target(p.cr);
    if (p.finished || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    // Drawing that cairo still holds back has to reach memory before the bytes are read.
    cairo_surface_flush(target);
    int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    cairo_surface_t* copy = graphics::createImageSurface(cairo_image_surface_get_format(target), w, h);
    cairo_surface_flush(copy);
    int stride = cairo_image_surface_get_stride(target);
    if (stride == cairo_image_surface_get_stride(copy))
        std::memcpy(cairo_image_surface_get_data(copy), cairo_image_surface_get_data(target), static_cast<std::size_t>(stride) * h);
    // cairo must be told that the memory was written behind its back.
    cairo_surface_mark_dirty(copy);
    return cairo::adopt(copy, m_scale);
}

// Gives the surface itself to the image without copying. A wrapped context has no surface to give,
// so it falls back to a copy. Layers still open are dropped with their content.
std::shared_ptr<const Image> GraphicsContext::takeImage()
{
    auto& p = *m_private;
    if (p.wrapped || p.finished || !p.surface)
        return makeImage();
    p.unwind();
    p.finished = true;
    cairo_surface_t* surface = p.surface;
    // Cleared so that the surface has a single owner from here; the null cairo context also makes
    // the destructor return early.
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
    // cairo saves the transform, clip and line settings while the frame keeps the rest. Both have
    // to be pushed, as restoreState pops both.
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
    // Removes the transform the context started with. Wrapped at scale 2 and then translated by
    // 10, cairo holds an offset of 20, and the answer is scale 1 with offset 10.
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
    // A negative width becomes 0; NaN and infinity leave the previous width in place.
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
    // A limit below 1 is ignored and the earlier one stays.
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
    // NaN would pass through clamp unchanged, so finiteness is tested first. A value of 1.7
    // becomes 1, and a non-finite one counts as opaque.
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

// The common route for drawing with the context's alpha, blend mode and shadow. The callback
// receives the alpha it has to apply; drawAppliesAlpha says whether it does so. When it doesn't,
// or when there is a shadow, the drawing is recorded in a group and the alpha is applied to the
// whole. The bounds are in user space and must cover the drawing, as the group is clipped to them;
// no bounds means the whole clip.
void GraphicsContext::paint(const std::optional<Rect>& bounds, bool drawAppliesAlpha, const std::function<void(void*, double)>& draw)
{
    auto& p = *m_private;
    if (!p.usable())
        return;
    cairo_t* cr = p.cr;
    if (p.state.blend == BlendMode::Subtract) {
        // cairo has no subtraction: below − source = 1 − ((1 − below) + source), so the area is
        // inverted, the source added, and the area inverted back (exact where below is opaque).
        auto invert = [cr] {
            cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
        };
        cairo_save(cr);
        if (bounds && isFinite(*bounds)) {
            cairo_rectangle(cr, bounds->x(), bounds->y(), bounds->width(), bounds->height());
            cairo_clip(cr);
        }
        // With 0.8 below and a source of 0.3: inverted 0.2, added 0.5, inverted back 0.5. If the
        // source exceeds what is below, the sum stops at 1 and the result is 0. Pixels the source
        // doesn't touch are inverted twice and come back.
        invert();
        // The inner call must see another mode, or it would enter this branch again. cairo_restore
        // doesn't cover this field, so it is set back by hand.
        p.state.blend = BlendMode::PlusLighter;
        paint(bounds, drawAppliesAlpha, draw);
        p.state.blend = BlendMode::Subtract;
        invert();
        cairo_restore(cr);
        return;
    }
    const DrawState& s = p.state;
    bool shadow = s.shadow && s.shadow->color.alpha > 0 && s.alpha > 0;
    bool group = p.drawsThroughGroup(drawAppliesAlpha);
    // Set before the saves below, so each restore returns to this operator and the finished group
    // is painted with it.
    cairo_set_operator(cr, cairoOperator(s.blend));
    if (!group) {
        draw(cr, s.alpha);
        return;
    }
    if (s.alpha <= 0)
        return;

    bool bounded = bounds && isFinite(*bounds);
    // Base space is where shadow offset and blur are measured, so the bounds are taken there
    // before they are enlarged.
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
            // For bounds of 100 by 50 at the origin, in an untransformed context, with blur 10, no
            // spread and offset (0, 4): area is (-2, -2, 104, 54), the margin is 22, and reach is
            // (-24, -20, 148, 98).
            double spread = std::max(0.0, s.shadow->blur) * 2 + std::max(0.0, s.shadow->spread) + 2;
            reach = area.unionWith(area.offsetBy(s.shadow->offset.width, s.shadow->offset.height).insetBy(-spread, -spread));
        }
    }

    // A shape casts its whole shadow even where the clip hides the shape itself (a shadow drawn
    // around a clipped-out outline): the shape is drawn without the clip, and the clip applies to
    // shape and shadow together. Drawing that fills the clip (no bounds) keeps the clip as its shape.
    cairo_save(cr);
    if (bounded) {
        // The area is in base coordinates, so the clip rectangle is added under the base matrix;
        // the callback then needs the user's matrix back.
        cairo_set_matrix(cr, &baseMatrix);
        if (shadow)
            cairo_reset_clip(cr);
        cairo_rectangle(cr, area.x(), area.y(), area.width(), area.height());
        cairo_clip(cr);
        cairo_set_matrix(cr, &current);
    }
    cairo_push_group(cr);
    // The blend mode belongs to the final paint. Inside the empty group the parts of the drawing
    // simply lie over each other.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // Drawn at full strength, as the alpha is applied once to the finished group. Applying it here
    // too would fade the drawing twice.
    draw(cr, 1.0);
    cairo_pattern_t* content = cairo_pop_group(cr);
    cairo_restore(cr);

    cairo_save(cr);
    // The second pass has the caller's clip again. It is narrowed to the reach of shape and
    // shadow, and the user's matrix is put back because the popped pattern is positioned against
    // it.
    if (bounded) {
        cairo_set_matrix(cr, &baseMatrix);
        cairo_rectangle(cr, reach.x(), reach.y(), reach.width(), reach.height());
        cairo_clip(cr);
        cairo_set_matrix(cr, &current);
    }
    // The shadow goes down first so that the shape covers it.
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
    // Asks with the same argument that is passed to paint below, so the two agree on whether a
    // group is used.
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
        // A mitred corner can stick out by half the line width times the miter limit. The full
        // width is used here, so width 2 at limit 10 leaves 20 where 10 would be reached.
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

// Bypasses paint: alpha, blend mode and shadow have no say, while the clip and the transform still
// hold. The save keeps the CLEAR operator from outliving the call.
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

// Narrows the clip further; cairo can only intersect clips, so widening it again takes a
// restoreState.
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
    // cairo answers in the current user space, so the same clip gives different numbers after a
    // transform.
    double x0, y0, x1, y1;
    cairo_clip_extents(p.cr, &x0, &y0, &x1, &y1);
    return { x0, y0, x1 - x0, y1 - y0 };
}

void GraphicsContext::drawLinearGradient(const Gradient& gradient, Point start, Point end, GradientExtent extent)
{
    if (gradient.stops().empty() || !isFinite(start) || !isFinite(end))
        return;
    paint(std::nullopt, true, [&](void* context, double alpha) {
        graphics::drawLinearGradient(static_cast<cairo_t*>(context), gradient, start, end, extent, alpha);
    });
}

void GraphicsContext::drawRadialGradient(const Gradient& gradient, Point startCenter, double startRadius, Point endCenter,
    double endRadius, GradientExtent extent)
{
    if (gradient.stops().empty() || !isFinite(startCenter) || !isFinite(endCenter) || !std::isfinite(startRadius)
        || !std::isfinite(endRadius))
        return;
    paint(std::nullopt, true, [&](void* context, double alpha) {
        graphics::drawRadialGradient(static_cast<cairo_t*>(context), gradient, startCenter, startRadius, endCenter, endRadius,
            extent, alpha);
    });
}

void GraphicsContext::drawImage(const Image& image, const Rect& rectIn, double alpha, BlendMode mode)
{
    if (!isFinite(rectIn) || !std::isfinite(alpha))
        return;
    Rect rect = rectIn.standardized();
    if (rect.isEmpty())
        return;
    auto& p = *m_private;
    // The mode given for the image stands in for the context's own during this one call. The early
    // returns come before the swap, so they can't leave it changed.
    BlendMode previous = p.state.blend;
    p.state.blend = mode;
    double imageAlpha = std::clamp(alpha, 0.0, 1.0);
    paint(rect, true, [&](void* context, double contextAlpha) {
        // Image alpha 0.5 under context alpha 0.5 draws at 0.25. When paint uses a group, it
        // passes 1 here and applies the context's share afterwards.
        graphics::drawImage(static_cast<cairo_t*>(context), image, rect, imageAlpha * contextAlpha);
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
        // A pattern matrix goes from user space to image pixels. For scale 2 and a rect starting
        // at x 10, user x 10 maps to pixel 0 and x 15 to pixel 10, so tiling starts at the rect's
        // corner.
        cairo_matrix_init(&m, image.scale(), 0, 0, image.scale(), -rect.x() * image.scale(), -rect.y() * image.scale());
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        // Without a group this is the context itself, so the tile clip has to be undone here.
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

// Opens a group that collects drawing until an endTransparencyLayer call. The frame is pushed
// before the state is reset, so it keeps the outer alpha, blend mode and shadow for the end of the
// layer.
void GraphicsContext::beginLayer(const std::optional<Rect>& bounds)
{
    auto& p = *m_private;
    if (!p.cr || p.finished)
        return;
    p.frames.push_back({ FrameKind::Layer, p.state, bounds });
    // The clip lies outside the group, which limits the group to the bounds. Its save is made only
    // in this case, so the closing code checks the bounds before restoring.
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
    // Looked for before anything is popped, so an end without a layer leaves the saves untouched.
    auto it = std::find_if(frames.rbegin(), frames.rend(), [](const Frame& f) { return f.kind == FrameKind::Layer; });
    if (it == frames.rend())
        return std::nullopt;
    // Saves left open inside the layer sit above the group and must be undone before cairo can pop
    // it.
    while (frames.back().kind == FrameKind::Save) {
        cairo_restore(cr);
        frames.pop_back();
    }
    state = frames.back().state;
    std::optional<Rect> bounds = frames.back().bounds;
    frames.pop_back();
    cairo_pattern_t* content = cairo_pop_group(cr);
    // Dropping the clip to the bounds before the content is painted lets a shadow fall outside
    // them.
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
        // Layer alpha and context alpha multiply, so 0.5 and 0.5 paint the content at 0.25. The
        // shadow above gets the same product.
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
    // Inside a layer this is the layer's own surface, so only what was drawn in that layer casts
    // the shadow.
    cairo_surface_t* target = cairo_get_group_target(p.cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    // The drawing so far as a pattern, placed as a popped group would be; the shadow is read from
    // it in full before anything is painted, then goes under what is there.
    cairo_pattern_t* drawn = cairo_pattern_create_for_surface(target);
    cairo_matrix_t m;
    cairo_get_matrix(p.cr, &m);
    // A pattern matrix equal to the current transform makes each user point look up the very pixel
    // it would be drawn to.
    cairo_pattern_set_matrix(drawn, &m);
    cairo_surface_flush(target);
    p.drawShadow(drawn, shadow, p.state.alpha, graphics::ShadowDestination::BeneathContent);
    cairo_pattern_destroy(drawn);
}

void GraphicsContext::drawShadowShade(const ShadowShade& shade, const Color& color, const Rect& imageRect, Size imagePixels)
{
    auto& p = *m_private;
    if (!p.usable() || p.state.alpha <= 0 || !isFinite(imageRect))
        return;
    cairo_save(p.cr);
    // Doesn't go through paint, so the blend mode is set here and the context's shadow plays no
    // part. The alpha is handed on with the colour.
    cairo_set_operator(p.cr, cairoOperator(p.state.blend));
    graphics::paintShade(p.cr, shade, color, p.state.alpha, imageRect.standardized(), static_cast<int>(imagePixels.width),
        static_cast<int>(imagePixels.height));
    cairo_restore(p.cr);
}

// Closes the layer and shows its content through the mask's alpha. There is no mode argument, so
// paint applies the context's blend mode along with its alpha and shadow. An empty or non-finite
// mask rect still closes the layer but paints nothing.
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
            // Stretches the mask over the rect: 200 pixels across a rect at x 50 with width 100
            // gives sx 2, so x 50 maps to pixel 0 and x 150 to pixel 200.
            double sx = mask.pixelWidth() / r.width(), sy = mask.pixelHeight() / r.height();
            cairo_matrix_t m;
            cairo_matrix_init(&m, sx, 0, 0, sy, -sx * r.x(), -sy * r.y());
            cairo_pattern_set_matrix(maskPattern, &m);
            cairo_save(cr);
            cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
            cairo_clip(cr);
            // cairo_mask takes no alpha of its own, so a faded layer is masked into a group first
            // and that group is painted with the alpha.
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
    // The pattern from closeLayer belongs to this method, whether or not it was painted.
    cairo_pattern_destroy(content);
}

}
