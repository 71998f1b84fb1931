#pragma once

// LOW-LEVEL: the one Graphics header that names cairo types. Only the renderer of the layer tree
// (and the Graphics sources) include it; everything else draws through GraphicsContext and Image.
// The cairo types are only declared here, so including it doesn't pull in cairo.h.

#include <memory>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace plat {

class GraphicsContext;
class Image;

namespace cairo {

/// The image's surface (an ARGB32 image surface); the image keeps ownership. Never draw into it:
/// images are shared and immutable.
inline cairo_surface_t* surface(const Image& image);
/// The context's cairo context; the GraphicsContext keeps ownership.
inline cairo_t* context(const GraphicsContext& context);
/// An image taking over one reference to an ARGB32 (or RGB24) image surface.
std::shared_ptr<const Image> adopt(cairo_surface_t* surface, double scale);
/// A new, cleared ARGB32 image surface to draw into; a big one comes with all its memory in place
/// (a fresh bitmap is otherwise brought in page by page as it is first drawn on).
cairo_surface_t* createImageSurface(int width, int height);

}
}

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

namespace plat::cairo {

inline cairo_surface_t* surface(const Image& image) { return static_cast<cairo_surface_t*>(image.nativeSurface()); }
inline cairo_t* context(const GraphicsContext& context) { return static_cast<cairo_t*>(context.nativeContext()); }

}
