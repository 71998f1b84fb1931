#pragma once

#include "Platform/Graphics/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace plat {

/// Premultiplied ARGB32 pixels in native byte order, rows `stride` pixels apart.
struct SpritePixels {
    std::uint32_t* pixels { nullptr };
    int width { 0 };
    int height { 0 };
    std::ptrdiff_t stride { 0 };
    /// Of a picture: how far from its centre the pixels that aren't clear reach, in pixels (to a
    /// pixel's farthest corner). A turned picture is painted only where it may reach.
    double reach { std::numeric_limits<double>::infinity() };
};

/// Where an upright picture (scaled, flipped or moved, never turned) falls on a frame: the frame
/// pixel (x, y) takes the picture's colour at (x · scaleX + offsetX, y · scaleY + offsetY), pixel
/// centres at half-integers on both sides.
struct UprightPlacement {
    double scaleX { 1 };
    double offsetX { 0 };
    double scaleY { 1 };
    double offsetY { 0 };
};

/// A colour the picture's pixels move towards, keeping their alpha: each colour channel becomes
/// (1 − mix) · its own + mix · the tint's (premultiplied by the pixel's alpha).
struct SpriteTint {
    double red { 0 };
    double green { 0 };
    double blue { 0 };
    double mix { 0 };
};

/// How the picture's pixels join the frame's: laid over them, or added to them (each channel held
/// at its most).
enum class SpriteCompositing { Over, Add };

/// The instructions the painter uses: the widest the processor has, or the baseline every x86-64
/// processor has (tests check both give the same pixels).
enum class SpriteInstructions { Widest, Baseline };

/// Paints `picture` over (or onto) the frame's pixels from (x0, y0) up to (x1, y1), which must lie inside the
/// frame: filtered bilinearly, the picture's edge pixels repeated past its edges, its alpha times
/// `alpha`, tinted by `tint` when given. What a scene's sprites mostly are, painted many times over in every frame of a cloudy
/// sky: each frame row blends its two picture rows once, then each pixel weighs two neighbours.
void compositeUpright(const SpritePixels& picture, const UprightPlacement&, const SpritePixels& frame,
    int x0, int y0, int x1, int y1, double alpha, SpriteCompositing = SpriteCompositing::Over, const SpriteTint* tint = nullptr,
    SpriteInstructions = SpriteInstructions::Widest);

/// Paints a turned `picture` over (or onto) the frame's pixels from (x0, y0) up to (x1, y1), which
/// must lie inside the frame: filtered bilinearly, clear past its edges, its alpha times `alpha`.
/// `frameToPicture` is the inverse of the picture's placement: the frame pixel (x, y) takes the
/// picture's colour at `frameToPicture` of (x + ½, y + ½), pixel centres at half-integers on both
/// sides.
/// A sun's slowly turning rays: the general painter reads such a picture several times slower.
/// Each pixel is found from its own place alone, so painting a frame in parts gives the same pixels.
void compositeTurned(const SpritePixels& picture, const AffineTransform& frameToPicture, const SpritePixels& frame, int x0, int y0, int x1, int y1,
    double alpha, SpriteCompositing = SpriteCompositing::Over, SpriteInstructions = SpriteInstructions::Widest);

/// The part of a frame a turned `width` × `height` picture whose visible pixels reach `reach` from
/// its centre (as `SpritePixels::reach`), placed on the frame by `pictureToFrame`, may paint: around
/// its centre as far as its reach and its filter take it, in frame pixels. Everywhere when the reach
/// is not known.
Rect turnedPictureExtent(int width, int height, double reach, const AffineTransform& pictureToFrame);

}
