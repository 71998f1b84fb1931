#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace plat {

/// How a view draws an image: as it is, or as a template whose alpha is filled with the view's
/// tint colour.
enum class ImageRenderingMode {
    Automatic,
    AlwaysOriginal,
    AlwaysTemplate,
};

/// An immutable bitmap: 32-bit premultiplied ARGB pixels, a size in points and a scale (pixels per
/// point). Shared as `std::shared_ptr<const Image>`; every "modifying" call answers a new image.
/// Safe to read from any thread.
///
/// Errors: loading answers nullptr and fills the optional `Error*` (domain "plat.image"); a
/// missing named image is never replaced by a blank.
class Image : public std::enable_shared_from_this<Image> {
public:
    static constexpr const char* ErrorDomain = "plat.image";
    enum ErrorCode {
        NotFound = 1,
        DecodeFailed = 2,
        WriteFailed = 3,
        InvalidSize = 4,
    };

    /// Larger PNGs are refused rather than decoded (64 megapixels, 256 MB of pixels).
    static constexpr std::uint64_t MaximumDecodedPixels = 64ull * 1024 * 1024;

    /// PNG bytes. The image's point size is its pixel size divided by `scale`.
    static std::shared_ptr<const Image> fromPNGData(std::span<const std::uint8_t>, double scale = 2, Error* = nullptr);
    static std::shared_ptr<const Image> fromPNGFile(const std::filesystem::path&, double scale = 2, Error* = nullptr);
    /// A named image of the app: "<dir>/Images/<name>@2x.png" under the generated resources, at
    /// scale 2. Loaded images are kept, so repeated lookups share one bitmap, until a screen is let
    /// go of (`memory::returnFreedPagesSoon`): then those nobody else holds are read again when
    /// next asked for.
    static std::shared_ptr<const Image> named(std::string_view name, Error* = nullptr);
    /// Lets go of the named images nobody else holds; answers how many. Any thread.
    static std::size_t forgetUnusedNamedImages();
    /// Named images kept now (tests).
    static std::size_t namedImagesKept();
    /// Where `named` looks; tests point it at a folder of their own. Empty path restores the default.
    static void setNamedImagesDirectory(std::filesystem::path);
    static std::filesystem::path namedImagesDirectory();
    /// A size × scale image filled with `color`.
    static std::shared_ptr<const Image> solidColor(const Color&, Size size, double scale = 2);
    /// Copies pixels: premultiplied ARGB32 in native byte order, rows of `pixelWidth` pixels.
    static std::shared_ptr<const Image> fromPixels(int pixelWidth, int pixelHeight, std::span<const std::uint32_t> pixels, double scale = 2);

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    Size size() const { return { m_pixelWidth / m_scale, m_pixelHeight / m_scale }; }
    double scale() const { return m_scale; }
    int pixelWidth() const { return m_pixelWidth; }
    int pixelHeight() const { return m_pixelHeight; }

    ImageRenderingMode renderingMode() const { return m_renderingMode; }
    std::shared_ptr<const Image> withRenderingMode(ImageRenderingMode) const;
    /// Cap insets in points: drawn into a larger rect, the corners keep their size, the edges
    /// stretch along one axis and the middle along both.
    const EdgeInsets& capInsets() const { return m_capInsets; }
    bool isResizable() const { return m_capInsets != EdgeInsets {}; }
    std::shared_ptr<const Image> resizable(const EdgeInsets& capInsets) const;

    /// The image's alpha filled with `tint` (the template look).
    std::shared_ptr<const Image> tinted(const Color& tint) const;
    /// A crop by a rect in points (times the scale), keeping the scale; `orientation` 0 keeps it
    /// upright, 1 turns it 180°, 2 a quarter turn anticlockwise, 3 a quarter turn clockwise (the
    /// phone's up/down/left/right). A rect outside the image answers nullptr.
    std::shared_ptr<const Image> cropped(const Rect& points, int orientation = 0) const;
    /// A crop by a rect in pixels, keeping the scale; clipped to the image; nullptr when empty.
    std::shared_ptr<const Image> croppedToPixels(const Rect& pixels) const;
    /// Rotated by a multiple of 90 degrees (positive is clockwise on screen); other angles answer
    /// nullptr.
    std::shared_ptr<const Image> rotated(int degrees) const;
    /// The same pixels with another scale (the point size changes).
    std::shared_ptr<const Image> withScale(double scale) const;

    /// Colour at a point (straight alpha, components rounded from bytes); clear outside.
    Color colorAt(Point points) const;
    /// Colour of one pixel; clear outside.
    Color pixelColor(int x, int y) const;
    /// The raw premultiplied ARGB32 pixel; 0 outside.
    std::uint32_t pixel(int x, int y) const;
    /// True when every pixel in the rect (points) has alpha 0.
    bool isTransparentIn(const Rect& points) const;
    /// The smallest rect of pixels that holds every pixel whose alpha isn't 0; empty when there is
    /// none. Found at the first ask and kept (the pixels never change).
    Rect visiblePixelBounds() const;
    /// How far from the image's centre its visible pixels reach, in pixels: the distance to the
    /// farthest corner of a pixel whose alpha isn't 0; 0 when there is none. Found at the first ask
    /// and kept. A round picture (a glow) reaches half its width, where its rectangle's corners
    /// reach farther.
    double visiblePixelReach() const;

    std::optional<std::vector<std::uint8_t>> pngData() const;
    /// Written to a temporary file beside `path` and renamed over it, so readers never see half a
    /// file.
    bool writePNG(const std::filesystem::path&, Error* = nullptr) const;

    /// A number no other image of this process has, nor will have: unlike the image's address,
    /// never given again once the image has gone. Drawing code that keeps what it drew compares it.
    std::uint64_t serial() const { return m_serial; }

    /// Opaque handle to the bitmap for the drawing code (cairo_surface_t*); see CairoBridge.h.
    void* nativeSurface() const { return m_surface; }

    /// Adopts a cairo image surface (a reference is taken over). For the drawing code only.
    static std::shared_ptr<const Image> adoptSurface(void* cairoSurface, double scale);

private:
    struct Private;
    Image(void* surface, double scale);

    void* m_surface { nullptr };
    std::uint64_t m_serial { 0 };
    int m_pixelWidth { 0 };
    int m_pixelHeight { 0 };
    double m_scale { 2 };
    ImageRenderingMode m_renderingMode { ImageRenderingMode::Automatic };
    EdgeInsets m_capInsets;
    // visiblePixelBounds, packed four 16-bit edges to a word so any thread may fill it in.
    mutable std::atomic<std::uint64_t> m_visiblePixelBounds { UnknownBounds };
    static constexpr std::uint64_t UnknownBounds = ~std::uint64_t(0);
    mutable std::atomic<double> m_visiblePixelReach { -1 }; // −1 until asked
};

}
