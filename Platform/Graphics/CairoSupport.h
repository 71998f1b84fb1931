#pragma once

// Private to Platform/Graphics: the painters GraphicsContext hands its heavier drawing to, each
// beside what it builds on: shadows beside the blur (Blur.cpp), images beside the resampler that
// shrinks them (Resample.cpp), gradients beside Gradient (Gradient.cpp). The context keeps the
// drawing state, the state stack and the groups; a painter draws on the cairo context it is given
// with the alpha it is given, and leaves the cairo state as it found it.

#include "Platform/Graphics/Blur.h"

#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace plat {

struct AffineTransform;
struct GradientExtent;
struct Point;
struct Rect;
struct Shadow;
class Gradient;
class Image;

namespace graphics {

/// A new image surface, cleared, like cairo_image_surface_create. A fresh bitmap is otherwise
/// brought in by one page fault per 4 KiB as it is first drawn on, and on a virtual machine those
/// faults cost more than the drawing: a big one (a layer's bitmap, a screen) gets a mapping of its
/// own with all its pages put in place in one call, in huge pages from 2 MiB on. Its memory goes
/// back to the system when the surface is destroyed.
cairo_surface_t* createImageSurface(cairo_format_t format, int width, int height);

/// The smallest rect of pixels that holds every pixel whose alpha isn't 0, in premultiplied ARGB32
/// rows `stride` pixels apart; empty when there is none.
Rect visiblePixelBounds(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride);
/// The distance from the centre of such pixels to the farthest corner of one whose alpha isn't 0;
/// 0 when there is none.
double visiblePixelReach(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride);

/// Lets go of the shrunk copies `drawImage` keeps of an image surface, before new pixels are drawn
/// into it.
void forgetShrunkCopies(cairo_surface_t* image);

/// Keeps the memory of a frame's temporaries (groups, shadows, blended copies of images, a few MiB
/// each) with the process for the next frame. The allocator's own policy hands the heap's top back
/// to the system after each frame, to be faulted in again page by page on the next: on a virtual
/// machine most of a frame's time. Called by every context as it is made; only the first call
/// does anything.
void keepFrameMemory();

/// Grows the heap now by `bytes` more than it holds, and has a thread of the dispatch pool put all
/// of it in place at once, in huge pages where they fit: the launch of a window draws its first
/// frame after some 10 MiB of heap, and page by page its first writes cost the main thread tens of
/// milliseconds on a virtual machine. What the launch leaves unused goes back with the heap's next
/// trim.
void prefaultHeap(std::size_t bytes);

/// Once the launch is over, the heap `prefaultHeap` put in huge pages takes small ones again: a
/// trim gives back the pages the launch freed, and a later write to one of them brings back one
/// page, where in a huge stretch it would bring back 2 MiB (and the kernel's collector would make
/// a stretch with any page in use huge again).
void endLaunchHeap();

/// Has a thread of the dispatch pool map and put in place `count` bitmaps of `width` x `height`
/// ARGB32 pixels now, for `createImageSurface` to hand out: a window's first frame draws into a few
/// screen-sized ones, each of whose pages costs the main thread as it is put in place. A request
/// takes a prepared bitmap that holds it with little to spare; what is not taken goes with
/// `releasePreparedSurfaces`.
void prepareSurfaces(int width, int height, int count);

/// Gives back the prepared bitmaps no surface has taken; answers how many.
std::size_t releasePreparedSurfaces();

/// Where a shadow goes.
enum class ShadowDestination {
    /// Painted on `cr` with its current operator and clip, before the content is painted over it.
    Context,
    /// Written straight into the content's own pixels, beneath what is there: the content is the
    /// target of `cr` itself.
    BeneathContent,
};

/// The shade cast by premultiplied ARGB `pixels` (only their inked part casts one): blurred by
/// `sigma` pixels after the shape has grown by `spreadPixels`, moved by the shift in pixels.
/// None when nothing is inked.
std::optional<ShadowShade> castShade(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride, double sigma,
    double spreadPixels, double shiftX, double shiftY);

/// Paints `shade` in `color` faded by `alpha` onto `cr` (its operator and clip), smoothly scaled
/// back up, where the image of `imagePixelWidth` × `imagePixelHeight` pixels that cast it is drawn
/// into `imageRect` (user space).
void paintShade(cairo_t* cr, const ShadowShade& shade, const Color& color, double alpha, const Rect& imageRect, int imagePixelWidth,
    int imagePixelHeight);

/// Paints the shadow of `content` (a popped group's pattern, or the target's own pixels as a
/// pattern) in `shadow`'s colour faded by `alpha`. `base` maps points to the device space the
/// context started with: offset and blur are measured there, whatever the current transform.
/// Content that is not an image surface casts no shadow.
void drawShadow(cairo_t* cr, cairo_pattern_t* content, const AffineTransform& base, const Shadow& shadow, double alpha,
    ShadowDestination destination);

/// Paints `image` scaled into `rect` (user space), a resizable image in nine parts whose caps keep
/// their size. The border pixels repeat past each part's edge, so scaled edges stay crisp; an image
/// that shrinks by more than a third is first shrunk by area averaging onto the target's pixel grid.
void drawImage(cairo_t* cr, const Image& image, const Rect& rect, double alpha);

/// Paints the gradient over the clip; past its ends it goes on with the end colours only where
/// `extent` says so.
void drawLinearGradient(cairo_t* cr, const Gradient& gradient, Point start, Point end, GradientExtent extent, double alpha);
void drawRadialGradient(cairo_t* cr, const Gradient& gradient, Point startCenter, double startRadius, Point endCenter,
    double endRadius, GradientExtent extent, double alpha);

}
}
