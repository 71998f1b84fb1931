#pragma once

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plat {

enum class LineCap {
    Butt,
    Round,
    Square,
};

enum class LineJoin {
    Miter,
    Round,
    Bevel,
};

enum class BlendMode {
    Normal,       // source over
    Copy,         // replaces the destination
    Clear,
    SourceIn,
    SourceAtop,
    DestinationIn,
    DestinationOut, // punches the shape's alpha out of what is there
    Multiply,
    Screen,
    Overlay,
    PlusLighter,  // additive
    Subtract,     // the source taken from the destination; the destination is treated as opaque
};

/// A shadow drawn under everything painted while it is set: the painted shape's alpha, blurred,
/// filled with `color` and moved by `offset`. Offset and blur are in points and are not affected
/// by the current transform, as on the phone; `blur` is about twice the Gaussian's standard
/// deviation. The clip applies to shape and shadow together: a shape the clip hides still casts
/// its shadow (a shadow drawn around a clipped-out outline).
struct Shadow {
    Size offset;
    double blur { 0 };
    Color color { 0, 0, 0, 1.0 / 3 };
    /// How far the shadow's shape reaches past the painted shape's before it is blurred, in
    /// points: a dense halo round thin lines such as text, which a blur alone leaves faint.
    double spread { 0 };
    bool operator==(const Shadow&) const = default;
};

/// Whether a gradient goes on past its ends with the end colours.
struct GradientExtent {
    bool beforeStart { false };
    bool afterEnd { false };
};

/// A drawing context over a bitmap, in points: the bitmap has size × scale pixels and the base
/// transform scales points to pixels. Not thread-safe; one context per thread at a time (several
/// threads may each draw their own).
///
/// Drawing state (transform, clip, colours, line style, alpha, blend mode, shadow) is saved and
/// restored as a stack, most conveniently with `StateSaver`.
class GraphicsContext {
public:
    /// A context over a new bitmap of `size` points at `scale`: transparent, or opaque black for
    /// callers that cover every pixel anyway. None when the size has no pixels (or is too large).
    static std::unique_ptr<GraphicsContext> create(Size size, double scale = 2, bool opaque = false);
    /// As `create`, drawing into the bitmap of `spare` instead when nothing else holds it and it
    /// has the size: cleared, with nothing derived from its old pixels kept. For one drawing a
    /// frame, where the last frame's bitmap is free by the next: no bitmap is made and zeroed each
    /// time. With `keepPixels` the bitmap is not cleared: drawing goes on over what it shows (a
    /// frame redrawn only where it changed).
    static std::unique_ptr<GraphicsContext> createReusing(std::shared_ptr<const Image> spare, Size size, double scale, bool keepPixels = false);
    /// Draws into an existing cairo context (cairo_t*), which the caller keeps. For the renderer;
    /// see CairoBridge.h. `scale` is what the context's current transform already scales by.
    static std::unique_ptr<GraphicsContext> wrap(void* cairoContext, Size size, double scale);

    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    Size size() const { return m_size; }
    double scale() const { return m_scale; }

    /// A snapshot of the bitmap so far; the context can go on drawing.
    std::shared_ptr<const Image> makeImage() const;
    /// The bitmap itself, without a copy; the context must not draw afterwards.
    std::shared_ptr<const Image> takeImage();

    // State.
    void saveState();
    void restoreState();
    class StateSaver {
    public:
        explicit StateSaver(GraphicsContext& context)
            : m_context(context)
        {
            m_context.saveState();
        }
        ~StateSaver() { m_context.restoreState(); }
        StateSaver(const StateSaver&) = delete;
        StateSaver& operator=(const StateSaver&) = delete;

    private:
        GraphicsContext& m_context;
    };

    // Transform (applies before the current one, in the current user space).
    void translate(double tx, double ty);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform&);
    /// Maps user space to points of the bitmap (the pixel scale left out).
    AffineTransform currentTransform() const;

    // Style.
    void setFillColor(const Color&);
    void setStrokeColor(const Color&);
    void setLineWidth(double);
    void setLineCap(LineCap);
    void setLineJoin(LineJoin);
    void setMiterLimit(double);
    /// Dash lengths in points, starting `phase` points into the pattern; empty: solid.
    void setLineDash(double phase, const std::vector<double>& lengths);
    /// Alpha applied to everything drawn (multiplies colours and images).
    void setAlpha(double);
    void setBlendMode(BlendMode);
    void setShadow(const Shadow&);
    void clearShadow();
    void setAntialias(bool);

    // Paths.
    void fill(const BezierPath&, FillRule = FillRule::NonZero);
    void stroke(const BezierPath&);
    void fillRect(const Rect&);
    void strokeRect(const Rect&);
    void fillEllipse(const Rect&);
    /// Makes the rect transparent, whatever the blend mode.
    void clearRect(const Rect&);
    /// Fills everything inside the clip with a colour.
    void fillAll(const Color&);

    // Clipping (intersects with the current clip; undone by restoreState).
    void clip(const BezierPath&, FillRule = FillRule::NonZero);
    void clipToRect(const Rect&);
    /// The clip's bounding box in user space.
    Rect clipBoundingBox() const;

    // Gradients (fill the clip; extend past the ends with the end colours when asked).
    void drawLinearGradient(const Gradient&, Point start, Point end, GradientExtent = {});
    void drawRadialGradient(const Gradient&, Point startCenter, double startRadius, Point endCenter,
        double endRadius, GradientExtent = {});

    // Images. A resizable image is drawn in nine parts; others are scaled to the rect.
    void drawImage(const Image&, const Rect&, double alpha = 1, BlendMode = BlendMode::Normal);
    void drawImage(const Image&, Point origin, double alpha = 1, BlendMode = BlendMode::Normal);
    /// Fills `rect` with copies of the image from the rect's origin.
    void drawTiledImage(const Image&, const Rect&);

    // Text, laid out in `rect` (see TextLayout for the options); answers the size used.
    Size drawText(const AttributedString&, const Rect&);

    /// Groups the drawing until `endTransparencyLayer` and composites it as one: with an alpha, a
    /// blend mode and optionally a mask image drawn into `maskRect` (a layer's mask). The shadow
    /// set when the layer begins falls from the layer's content as a whole, faded with it by the
    /// layer's alpha.
    void beginTransparencyLayer();
    /// The same, with the layer's content limited to `bounds` (user space): much less work under
    /// a large clip, most of all with a shadow.
    void beginTransparencyLayer(const Rect& bounds);
    void endTransparencyLayer(double alpha = 1, BlendMode = BlendMode::Normal);
    void endTransparencyLayer(const Image& mask, const Rect& maskRect, double alpha = 1);

    /// Puts the shadow of everything drawn so far beneath it, as though it had all been drawn as
    /// one transparency layer with `shadow` set (and the context's alpha): the same look for one
    /// bitmap less, when the drawing is a fresh context of its own. Works on the bitmap itself,
    /// whatever the clip and blend mode; a context that wraps another kind of cairo target is
    /// left as it is.
    void drawShadowBeneath(const Shadow&);
    /// Paints a kept shadow shade in `color` (with the context's alpha, clip and blend mode) where
    /// the image of `imagePixels` pixels that cast it is drawn into `imageRect`: its shadow with no
    /// blur of its own, before the image is drawn over it.
    void drawShadowShade(const ShadowShade&, const Color&, const Rect& imageRect, Size imagePixels);

    /// The cairo context (cairo_t*), for the low-level renderer only; see CairoBridge.h.
    void* nativeContext() const;
    /// Runs `draw` on the cairo context (cairo_t*) with the context's alpha, blend mode and shadow
    /// applied to what it draws, as a whole. `bounds` (user space) limits the work when known. For
    /// the Graphics code and the renderer; draw code must leave the cairo state as it found it.
    void drawNative(const std::optional<Rect>& bounds, const std::function<void(void* cairoContext)>& draw);

private:
    struct Private;
    GraphicsContext();
    /// A context drawing in points at `scale` into `cairoSurface` (an ARGB32 image surface,
    /// cairo_surface_t*), taking over the reference.
    static std::unique_ptr<GraphicsContext> over(void* cairoSurface, Size size, double scale);
    /// The shared path of every drawing call: `draw` gets the cairo context and the alpha it should
    /// apply itself (1 when the call runs inside a group that applies it).
    void paint(const std::optional<Rect>& bounds, bool drawAppliesAlpha, const std::function<void(void*, double)>& draw);
    void beginLayer(const std::optional<Rect>& bounds);

    std::unique_ptr<Private> m_private;
    Size m_size;
    double m_scale { 2 };
};

}
