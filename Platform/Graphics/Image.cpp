/*
 * Makes, loads, derives and measures bitmaps held in cairo image surfaces. Whatever the source
 * (PNG bytes, a file, raw pixels, a colour or another image), the surface ends up in
 * `adoptSurface`, which checks it, brings it to ARGB32 at one unit per pixel and wraps it in an
 * `Image`. Derived images either share the surface through one more cairo reference or paint into
 * a new one, leaving the original as it was. Images loaded by name go through a cache shared by
 * the process and guarded by a mutex. Visible bounds and reach are worked out on first request and
 * kept in atomics.
 */
#include "Platform/Graphics/Image.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Memory.h"
#include "Platform/Graphics/CairoBridge.h"
#include "Platform/Graphics/CairoSupport.h"
#include "Platform/Graphics/FileWriting.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <atomic>
#include <mutex>

namespace plat {

namespace {

// Serials start at 1, so 0 never names an image.
std::atomic<std::uint64_t> nextImageSerial { 1 };

cairo_surface_t* asSurface(void* s)
{
    return static_cast<cairo_surface_t*>(s);
}

Error imageError(Image::ErrorCode code, std::string description)
{
    return Error::make(Image::ErrorDomain, code, std::move(description));
}

// Callers that don't want the reason for a failure pass a null `error`; the null or false result
// alone tells them then.
void report(Error* error, Error value)
{
    if (error)
        *error = std::move(value);
}

// A new ARGB32 surface holding `source` (of any image format) painted as it is.
cairo_surface_t* argbCopy(cairo_surface_t* source, int width, int height)
{
    cairo_surface_t* copy = graphics::createImageSurface(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(copy);
    // SOURCE replaces the pixels, alpha included, instead of blending the source over what the new
    // surface holds.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Pixels are later read straight from memory, so cairo has to finish its drawing first.
    cairo_surface_flush(copy);
    return copy;
}

// The decoder's place in the bytes. `offset` never passes `bytes.size()`, which keeps the
// subtraction in `readFromSpan` from wrapping below zero.
struct ReadCursor {
    std::span<const std::uint8_t> bytes;
    std::size_t offset { 0 };
};

// Cairo calls this for each piece of the PNG it needs. A request is met in full or refused:
// truncated data turns into a read error, which `fromPNGData` finds as the surface's status.
cairo_status_t readFromSpan(void* closure, unsigned char* data, unsigned int length)
{
    auto* cursor = static_cast<ReadCursor*>(closure);
    // Compares with what is left rather than adding `length` to the offset, so the sum can't
    // overflow.
    if (cursor->bytes.size() - cursor->offset < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, cursor->bytes.data() + cursor->offset, length);
    cursor->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

// The writing counterpart: cairo hands over the encoded PNG in pieces and they are joined in
// order.
cairo_status_t appendToVector(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// `mutex` guards both other fields. An empty `directory` stands for the default one, and
// `std::less<>` lets the cache be searched with a `string_view` without building a string.
struct NamedImages {
    std::mutex mutex;
    std::filesystem::path directory;
    std::map<std::string, std::shared_ptr<const Image>, std::less<>> cache;
};

// The first caller creates the store and registers the releaser, once even when threads race, as
// function-local statics are. The releaser comes back into this function, so it must not run while
// `releasing` is still being initialised.
NamedImages& namedImages()
{
    static NamedImages instance;
    // A named image is kept while something draws with it, and while nothing does until a screen
    // is let go of: the images of a closed screen (the scene textures of a page's sky, an
    // overlay's icons) are decoded again if it comes back, not kept for a return that may not come.
    static const bool releasing = [] {
        memory::addReleaser([] { Image::forgetUnusedNamedImages(); });
        return true;
    }();
    (void)releasing;
    return instance;
}

std::filesystem::path defaultNamedImagesDirectory()
{
#ifdef VELDRIN_GENERATED_RESOURCES_DIR
    return std::filesystem::path(VELDRIN_GENERATED_RESOURCES_DIR) / "Images";
#else
    return "Images";
#endif
}

}

// Takes over the caller's reference to a surface that `adoptSurface` has already checked. A scale
// of zero or less becomes 1, so `m_scale` is positive afterwards.
Image::Image(void* surface, double scale)
    : m_surface(surface)
    , m_serial(nextImageSerial.fetch_add(1, std::memory_order_relaxed))
    , m_pixelWidth(cairo_image_surface_get_width(asSurface(surface)))
    , m_pixelHeight(cairo_image_surface_get_height(asSurface(surface)))
    , m_scale(scale > 0 ? scale : 1)
{
}

// Gives back this object's reference; the pixels live on while another image sharing the surface
// still holds one.
Image::~Image()
{
    cairo_surface_destroy(asSurface(m_surface));
}

// Takes over the reference whether it succeeds or not, so callers must not destroy the surface
// after the call, even when the answer is null. Null, failed and non-image surfaces are turned
// away.
std::shared_ptr<const Image> Image::adoptSurface(void* surface, double scale)
{
    auto* s = asSurface(surface);
    if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // Direct reads of the pixels follow, so pending drawing is completed first.
    cairo_surface_flush(s);
    // Images address pixels directly: draw code scales by the image's own scale, not the
    // surface's, so the surface is reset to one unit per pixel.
    cairo_surface_set_device_scale(s, 1, 1);
    cairo_surface_set_device_offset(s, 0, 0);
    // The pixel readers below take each pixel as 32 bits with alpha in the top byte. Other formats
    // are repainted, for instance the RGB24 that cairo makes of a PNG without alpha.
    if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
        cairo_surface_t* copy = argbCopy(s, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
        cairo_surface_destroy(s);
        s = copy;
    }
    return std::shared_ptr<const Image>(new Image(s, scale));
}

std::shared_ptr<const Image> cairo::adopt(cairo_surface_t* surface, double scale)
{
    return Image::adoptSurface(surface, scale);
}

// Checks go from cheap to costly: signature, size in the header, then the decode itself. Data of 8
// to 23 bytes skips the size check, but it is too short for a whole header and fails in the
// decoder.
std::shared_ptr<const Image> Image::fromPNGData(std::span<const std::uint8_t> bytes, double scale, Error* error)
{
    static constexpr std::uint8_t signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0) {
        report(error, imageError(DecodeFailed, "not PNG data"));
        return nullptr;
    }
    // The header says how much memory decoding takes; outside data (remote images) could ask
    // for gigabytes, so look before decoding.
    if (bytes.size() >= 24) {
        // PNG stores numbers big-endian. Width is at byte 16 and height at byte 20, after the
        // 8-byte signature and the length and type of the header chunk.
        auto be32 = [&](std::size_t at) {
            return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8
                | std::uint32_t(bytes[at + 3]);
        };
        // Multiplied in 64 bits: a header claiming 65536 × 65536 gives 4294967296, which would
        // wrap to 0 in 32 bits and pass the limit.
        std::uint64_t pixels = std::uint64_t(be32(16)) * be32(20);
        if (pixels > MaximumDecodedPixels) {
            report(error, imageError(InvalidSize, "PNG too large to decode"));
            return nullptr;
        }
    }
    ReadCursor cursor { bytes };
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readFromSpan, &cursor);
    // On failure cairo returns a surface in an error state, not null, so the status has to be
    // asked. The message is built before the surface is destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        report(error, imageError(DecodeFailed, std::string("PNG decode failed: ") + cairo_status_to_string(cairo_surface_status(surface))));
        cairo_surface_destroy(surface);
        return nullptr;
    }
    if (cairo_image_surface_get_width(surface) <= 0 || cairo_image_surface_get_height(surface) <= 0) {
        report(error, imageError(InvalidSize, "PNG has no pixels"));
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return adoptSurface(surface, scale);
}

std::shared_ptr<const Image> Image::fromPNGFile(const std::filesystem::path& path, double scale, Error* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report(error, imageError(NotFound, "no image file at " + path.string()));
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fromPNGData(bytes, scale, error);
}

// The cache is emptied because its names stood for files in the previous folder. Images already
// handed out stay valid through their holders' pointers.
void Image::setNamedImagesDirectory(std::filesystem::path directory)
{
    auto& named = namedImages();
    std::lock_guard lock(named.mutex);
    named.directory = std::move(directory);
    named.cache.clear();
}

std::filesystem::path Image::namedImagesDirectory()
{
    auto& named = namedImages();
    std::lock_guard lock(named.mutex);
    return named.directory.empty() ? defaultNamedImagesDirectory() : named.directory;
}

std::shared_ptr<const Image> Image::named(std::string_view name, Error* error)
{
    auto& named = namedImages();
    std::filesystem::path directory;
    {
        std::lock_guard lock(named.mutex);
        if (auto it = named.cache.find(name); it != named.cache.end())
            return it->second;
        directory = named.directory.empty() ? defaultNamedImagesDirectory() : named.directory;
    }
    // Names come from product code, sometimes built from service data: keep them inside the folder.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos
        || name == "." || name == "..") {
        report(error, imageError(NotFound, "no image named \"" + std::string(name) + "\""));
        return nullptr;
    }
    Error loadError;
    auto image = fromPNGFile(directory / (std::string(name) + "@2x.png"), 2, &loadError);
    if (!image) {
        report(error, imageError(NotFound, "no image named \"" + std::string(name) + "\"").withUnderlying(loadError));
        return nullptr;
    }
    std::lock_guard lock(named.mutex);
    // Another thread may have loaded the same name meanwhile. `emplace` then leaves the earlier
    // entry in place, and returning the entry rather than `image` gives both callers the same
    // object.
    auto [it, inserted] = named.cache.emplace(std::string(name), image);
    return it->second;
}

// A use count of 1 means that the cache is the sole owner. The lock keeps `named` from handing out
// another pointer between the test and the removal. Answers how many were dropped.
std::size_t Image::forgetUnusedNamedImages()
{
    auto& named = namedImages();
    std::lock_guard lock(named.mutex);
    return std::erase_if(named.cache, [](const auto& entry) { return entry.second.use_count() == 1; });
}

std::size_t Image::namedImagesKept()
{
    auto& named = namedImages();
    std::lock_guard lock(named.mutex);
    return named.cache.size();
}

std::shared_ptr<const Image> Image::solidColor(const Color& color, Size size, double scale)
{
    // Rounds up so that a part of a pixel is still covered: 10.25 points at scale 2 make 20.5, so
    // 21 pixels. The small subtraction keeps floating-point noise from adding one: 20.0000000001
    // stays 20.
    int w = static_cast<int>(std::ceil(size.width * scale - 1e-9));
    int h = static_cast<int>(std::ceil(size.height * scale - 1e-9));
    if (w <= 0 || h <= 0)
        return nullptr;
    cairo_surface_t* surface = graphics::createImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    return adoptSurface(surface, scale);
}

// `pixels` holds rows of exactly `width` values, top row first, already in cairo's ARGB32 form
// (native-endian, premultiplied), as they are copied unchanged. Too few give null; extra ones are
// ignored.
std::shared_ptr<const Image> Image::fromPixels(int width, int height, std::span<const std::uint32_t> pixels, double scale)
{
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height)
        return nullptr;
    cairo_surface_t* surface = graphics::createImageSurface(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Copied row by row because the surface's stride, in bytes, may be larger than `width` × 4.
    for (int y = 0; y < height; ++y)
        std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride, pixels.data() + static_cast<std::size_t>(y) * width, width * 4u);
    // Tells cairo that the pixels were changed without it.
    cairo_surface_mark_dirty(surface);
    return adoptSurface(surface, scale);
}

namespace {

// A new image over the same surface, with no pixels copied. The added reference is the one
// `adoptSurface` takes over. Rendering mode and cap insets don't come along; callers that keep
// them copy them over.
std::shared_ptr<const Image> sharingPixels(const Image& image, double scale)
{
    cairo_surface_t* s = asSurface(image.nativeSurface());
    return Image::adoptSurface(cairo_surface_reference(s), scale);
}

}

std::shared_ptr<const Image> Image::withRenderingMode(ImageRenderingMode mode) const
{
    // Casting const away is allowed here: the object was created non-const and nobody else has
    // seen it yet.
    auto copy = std::const_pointer_cast<Image>(sharingPixels(*this, m_scale));
    copy->m_renderingMode = mode;
    copy->m_capInsets = m_capInsets;
    return copy;
}

std::shared_ptr<const Image> Image::resizable(const EdgeInsets& capInsets) const
{
    auto copy = std::const_pointer_cast<Image>(sharingPixels(*this, m_scale));
    copy->m_renderingMode = m_renderingMode;
    copy->m_capInsets = capInsets;
    return copy;
}

// Changes how many points the same pixels cover: 60 pixels are 30 points at scale 2 and 20 at
// scale 3. The rendering mode is kept, the cap insets are not. Unlike the constructor, it refuses
// a scale of zero or less.
std::shared_ptr<const Image> Image::withScale(double scale) const
{
    if (scale <= 0)
        return nullptr;
    auto copy = std::const_pointer_cast<Image>(sharingPixels(*this, scale));
    copy->m_renderingMode = m_renderingMode;
    return copy;
}

// Uses the image as a mask, so its own colours are lost and its alpha counts: a half-transparent
// pixel under a tint of alpha 0.5 comes out at 0.25. The result is `AlwaysOriginal` whatever the
// mode was before.
std::shared_ptr<const Image> Image::tinted(const Color& tint) const
{
    cairo_surface_t* surface = graphics::createImageSurface(CAIRO_FORMAT_ARGB32, m_pixelWidth, m_pixelHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, tint.red, tint.green, tint.blue, tint.alpha);
    cairo_mask_surface(cr, asSurface(m_surface), 0, 0);
    cairo_destroy(cr);
    auto copy = std::const_pointer_cast<Image>(adoptSurface(surface, m_scale));
    if (copy) {
        copy->m_capInsets = m_capInsets;
        copy->m_renderingMode = ImageRenderingMode::AlwaysOriginal;
    }
    return copy;
}

// The part of the area outside the bitmap is dropped, so the result can be smaller than asked:
// (90, 90, 20, 20) of a 100 × 100 bitmap gives 10 × 10 pixels. Nothing left gives null.
std::shared_ptr<const Image> Image::croppedToPixels(const Rect& pixels) const
{
    Rect area = pixels.integral().intersection(Rect(0, 0, m_pixelWidth, m_pixelHeight));
    if (area.isEmpty())
        return nullptr;
    int w = static_cast<int>(area.width()), h = static_cast<int>(area.height());
    cairo_surface_t* surface = graphics::createImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The negative offset puts the area's corner on the new bitmap's origin.
    cairo_set_source_surface(cr, asSurface(m_surface), -area.x(), -area.y());
    cairo_paint(cr);
    cairo_destroy(cr);
    return adoptSurface(surface, m_scale);
}

// Takes the area in points, crops it and then turns the crop, so `points` refers to the image
// before turning. Codes 2 and 3 swap the sides: a 30 × 10 pixel crop becomes 10 × 30. An unknown
// code gives null.
std::shared_ptr<const Image> Image::cropped(const Rect& points, int orientation) const
{
    Rect pixels(points.x() * m_scale, points.y() * m_scale, points.width() * m_scale, points.height() * m_scale);
    auto crop = croppedToPixels(pixels);
    if (!crop)
        return nullptr;
    switch (orientation) {
    case 0: return crop;
    case 1: return crop->rotated(180);
    case 2: return crop->rotated(-90);
    case 3: return crop->rotated(90);
    default: return nullptr;
    }
}

std::shared_ptr<const Image> Image::rotated(int degrees) const
{
    // Brings negative and large angles into 0 to 359, since `%` keeps the sign: -90 becomes 270
    // (three turns) and 450 becomes 90 (one). Positive angles turn clockwise, as y points down.
    int turns = ((degrees % 360) + 360) % 360;
    if (turns % 90 != 0)
        return nullptr;
    turns /= 90;
    if (turns == 0)
        return sharingPixels(*this, m_scale);
    bool swap = turns % 2 == 1;
    int w = swap ? m_pixelHeight : m_pixelWidth;
    int h = swap ? m_pixelWidth : m_pixelHeight;
    cairo_surface_t* surface = graphics::createImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Rotate about the new bitmap's centre; quarter turns keep pixels on the grid.
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_rotate(cr, turns * M_PI / 2);
    // The transforms act on the image in reverse order: its centre goes to the origin, is turned,
    // then moves to the new centre. With a 3 × 2 image and one turn, the corner (0, 0) becomes
    // (-1.5, -1), then (1, -1.5), then (2, 0): top left lands at top right.
    cairo_translate(cr, -m_pixelWidth / 2.0, -m_pixelHeight / 2.0);
    cairo_set_source_surface(cr, asSurface(m_surface), 0, 0);
    // Takes pixels as they are; smoothing could mix neighbours when the sine and cosine are
    // slightly off.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    return adoptSurface(surface, m_scale);
}

// The raw premultiplied value. Outside the bitmap it is 0, which callers can't tell from a
// transparent pixel.
std::uint32_t Image::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_pixelWidth || y >= m_pixelHeight)
        return 0;
    auto* s = asSurface(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    std::uint32_t value;
    std::memcpy(&value, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, 4);
    return value;
}

Color Image::pixelColor(int x, int y) const
{
    std::uint32_t px = pixel(x, y);
    double a = (px >> 24) & 0xff;
    if (a == 0)
        return Color::clear();
    // Undoes the premultiplication: 0x80400000 has alpha 128 and red 64, so red is 0.5. The limit
    // of 1 covers pixels whose colour exceeds their alpha, and the return above keeps the division
    // from meeting zero.
    auto channel = [&](int shift) { return std::min(1.0, ((px >> shift) & 0xff) / a); };
    return { channel(16), channel(8), channel(0), a / 255 };
}

Color Image::colorAt(Point p) const
{
    // Floor, not a plain cast: at scale 2, x = -0.25 gives -0.5 and so pixel -1, which is outside.
    // A cast would cut it to 0 and answer the edge pixel.
    return pixelColor(static_cast<int>(std::floor(p.x * m_scale)), static_cast<int>(std::floor(p.y * m_scale)));
}

Rect Image::visiblePixelBounds() const
{
    // Edges past 16 bits don't pack: such images answer their whole rect.
    if (m_pixelWidth > 0xFFFF || m_pixelHeight > 0xFFFF)
        return Rect(0, 0, m_pixelWidth, m_pixelHeight);
    // The four edges share one atomic word, so a thread sees either a whole result or none. Two
    // threads may both do the scan, but they store the same value.
    std::uint64_t packed = m_visiblePixelBounds.load(std::memory_order_relaxed);
    if (packed == UnknownBounds) {
        auto* s = asSurface(m_surface);
        cairo_surface_flush(s);
        // The scan counts its stride in pixels, cairo in bytes, hence the division by 4.
        Rect visible = graphics::visiblePixelBounds(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s)), m_pixelWidth,
            m_pixelHeight, cairo_image_surface_get_stride(s) / 4);
        auto minX = static_cast<std::uint64_t>(visible.minX()), minY = static_cast<std::uint64_t>(visible.minY());
        auto maxX = static_cast<std::uint64_t>(visible.maxX()), maxY = static_cast<std::uint64_t>(visible.maxY());
        // Sixteen bits an edge: pixels 2 to 9 across and 3 to 6 down are stored as 2, 3, 10 and 7,
        // the far edges being exclusive. Unpacking gives a width of 10 - 2 = 8 and a height of 7 -
        // 3 = 4.
        packed = minX | minY << 16 | maxX << 32 | maxY << 48;
        m_visiblePixelBounds.store(packed, std::memory_order_relaxed);
    }
    auto edge = [packed](int shift) { return static_cast<double>((packed >> shift) & 0xFFFF); };
    return Rect(edge(0), edge(16), edge(32) - edge(0), edge(48) - edge(16));
}

double Image::visiblePixelReach() const
{
    double reach = m_visiblePixelReach.load(std::memory_order_relaxed);
    // A negative value means not measured yet. A real reach is 0 or more, so the 0 of a fully
    // transparent image is kept too.
    if (reach < 0) {
        auto* s = asSurface(m_surface);
        cairo_surface_flush(s);
        reach = graphics::visiblePixelReach(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s)), m_pixelWidth, m_pixelHeight,
            cairo_image_surface_get_stride(s) / 4);
        m_visiblePixelReach.store(reach, std::memory_order_relaxed);
    }
    return reach;
}

namespace graphics {

namespace {

// The first and the last pixel of a row whose alpha isn't 0; none when every one's is.
std::optional<std::pair<int, int>> visiblePixelsOfRow(const std::uint32_t* row, int width)
{
    int first = 0;
    while (first < width && !(row[first] >> 24))
        ++first;
    if (first == width)
        return std::nullopt;
    int last = width - 1;
    // Needs no lower bound: the row has a visible pixel, so the search stops at `first` at the
    // latest.
    while (!(row[last] >> 24))
        --last;
    return std::pair { first, last };
}

}

// The distance from the bitmap's centre to the farthest corner of a visible pixel, 0 when there is
// none. With just pixel (0, 1) visible in a 4 × 4 bitmap, `across` is 2 and `down` is 1, so the
// reach is the root of 5, about 2.24.
double visiblePixelReach(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride)
{
    // A row's farthest corner is that of its first visible pixel or of its last.
    double farthest = 0;
    for (int y = 0; y < height; ++y) {
        const auto visible = visiblePixelsOfRow(pixels + y * stride, width);
        if (!visible)
            continue;
        const auto [first, last] = *visible;
        // One of the two may be negative when the row's pixels lie on one side of the centre, but
        // they add up to at least 1, so the larger is positive and can be squared.
        const double across = std::max(width / 2.0 - first, last + 1 - width / 2.0);
        const double down = std::max(std::abs(y - height / 2.0), std::abs(y + 1 - height / 2.0));
        // Squares are compared, which leaves a single root to take at the end.
        farthest = std::max(farthest, across * across + down * down);
    }
    return std::sqrt(farthest);
}

Rect visiblePixelBounds(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride)
{
    // Starts inside out, so the first visible row sets the edges. If no row does, `minY` stays at
    // or above `maxY` and the answer is the zero rect.
    int minX = width, minY = height, maxX = 0, maxY = 0;
    for (int y = 0; y < height; ++y) {
        const auto visible = visiblePixelsOfRow(pixels + y * stride, width);
        if (!visible)
            continue;
        const auto [first, last] = *visible;
        minX = std::min(minX, first);
        maxX = std::max(maxX, last + 1);
        minY = std::min(minY, y);
        // Rows come top to bottom, so the latest visible one is the lowest and needs no `max`.
        maxY = y + 1;
    }
    if (minY >= maxY)
        return Rect(0, 0, 0, 0);
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}

// Anything outside the bitmap counts as transparent, so a rect that misses it altogether answers
// true. The scan stops at the first pixel with alpha.
bool Image::isTransparentIn(const Rect& points) const
{
    Rect area = Rect(points.x() * m_scale, points.y() * m_scale, points.width() * m_scale, points.height() * m_scale)
                    .integral()
                    .intersection(Rect(0, 0, m_pixelWidth, m_pixelHeight));
    if (area.isNull())
        return true;
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
        for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x)
            if (pixel(x, y) >> 24)
                return false;
    return true;
}

// Encodes the pixels alone: scale, cap insets and rendering mode are not written, so whoever reads
// the data back has to give the scale again.
std::optional<std::vector<std::uint8_t>> Image::pngData() const
{
    std::vector<std::uint8_t> out;
    if (cairo_surface_write_to_png_stream(asSurface(m_surface), appendToVector, &out) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    return out;
}

// Encoding is finished in memory before the disk is touched, so a failed encode leaves a file
// already at `path` as it was.
bool Image::writePNG(const std::filesystem::path& path, Error* error) const
{
    auto data = pngData();
    if (!data) {
        report(error, imageError(WriteFailed, "PNG encoding failed"));
        return false;
    }
    if (!graphics::writeFileAtomically(path, *data)) {
        report(error, imageError(WriteFailed, "cannot write " + path.string()));
        return false;
    }
    return true;
}

}
