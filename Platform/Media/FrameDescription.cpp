/*
 * Turns a JSON description of timed pictures into an object that paints the moment asked for.
 * Parsing checks the values first and yields either a complete description or null with an error,
 * so drawing can rely on ranges already checked. Drawing maps the description's own points onto
 * the target rect, picks the segments that contain the moment and moves their ramps by one eased
 * fraction. Pictures go through a mutex-guarded cache of reduced copies, the one part that changes
 * after parsing.
 */
#include "Platform/Media/FrameDescription.h"

#include "Platform/Foundation/Json.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace plat {

namespace {

// Far beyond any tour, small enough that a hostile file cannot ask for hours of frames.
constexpr std::int64_t MaximumFrames = 30 * 60 * 10;
// Upper limit for width and for height, in points; 4096 itself is accepted.
constexpr double MaximumSide = 4096;
// 1,048,576 bytes; a file of exactly this size is still read.
constexpr std::uintmax_t MaximumFileBytes = 1 << 20;

Error frameDescriptionError(FrameDescription::ErrorCode code, const std::string& message)
{
    return Error::make(FrameDescription::ErrorDomain, code, message);
}

double easedFraction(double fraction)
{
    // Clamping first keeps the result within 0 to 1. The curve is flat at both ends: 0.25 gives
    // 0.0625 * 2.5 = 0.15625, while 0.5 stays 0.5.
    fraction = std::clamp(fraction, 0.0, 1.0);
    return fraction * fraction * (3 - 2 * fraction);
}

std::optional<std::uint32_t> hexColor(const nlohmann::json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    // Exactly six digits after the '#', so the short form "#FFF" is refused.
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    std::uint32_t rgb = 0;
    for (char c : text.substr(1)) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        // Each digit moves the earlier ones up four bits: "13" gives 1 * 16 + 3 = 19. Six digits
        // fill 24 bits, with red highest.
        rgb = rgb * 16 + std::uint32_t(digit);
    }
    return rgb;
}

}

std::shared_ptr<const FrameDescription> FrameDescription::readFile(const std::filesystem::path& file, Error* error)
{
    std::error_code sizeError;
    // This overload reports failure through `sizeError` instead of throwing. The size is known
    // before any content is loaded, so an oversized file is turned away without being held in
    // memory.
    auto size = std::filesystem::file_size(file, sizeError);
    std::ifstream stream(file, std::ios::binary);
    if (sizeError || !stream || size > MaximumFileBytes) {
        if (error)
            *error = frameDescriptionError(Unreadable, "cannot read the frame description " + file.filename().string());
        return nullptr;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    return parse(text.str(), error);
}

std::shared_ptr<const FrameDescription> FrameDescription::parse(std::string_view text, Error* error)
{
    auto fail = [&](ErrorCode code, const std::string& message) -> std::shared_ptr<const FrameDescription> {
        // Callers may pass no error object; the null result alone then tells of the failure.
        if (error)
            *error = frameDescriptionError(code, message);
        return nullptr;
    };
    auto root = json::parse(text);
    if (!root || !root->is_object())
        return fail(Malformed, "the frame description is not a JSON object");

    auto description = std::shared_ptr<FrameDescription>(new FrameDescription());
    const auto& fps = (*root)["framesPerSecond"];
    if (!fps.is_number_integer() || fps.get<int>() <= 0 || fps.get<int>() > 120)
        return fail(Malformed, "framesPerSecond must be a whole number from 1 to 120");
    description->m_framesPerSecond = fps.get<int>();
    const auto& size = (*root)["size"];
    if (!size.is_object() || !size["width"].is_number() || !size["height"].is_number())
        return fail(Malformed, "size needs a width and a height");
    description->m_size = { size["width"].get<double>(), size["height"].get<double>() };
    if (!(description->m_size.width > 0 && description->m_size.width <= MaximumSide && description->m_size.height > 0
            && description->m_size.height <= MaximumSide))
        return fail(Malformed, "the size is out of range");
    // A missing background is allowed and leaves the area unpainted; one that is present but
    // unreadable fails the parse.
    if (root->contains("background")) {
        description->m_background = hexColor((*root)["background"]);
        if (!description->m_background)
            return fail(Malformed, "background must read #RRGGBB");
    }

    // A ramp is a number or a pair of numbers.
    auto ramp = [](const nlohmann::json& object, const char* key, Ramp fallback) -> std::optional<Ramp> {
        // Three outcomes: a missing key gives the fallback, a usable value gives its ramp, and
        // anything else gives none, which the callers turn into an error. A single number becomes
        // a ramp with equal ends.
        if (!object.contains(key))
            return fallback;
        const auto& value = object[key];
        if (value.is_number())
            return Ramp { value.get<double>(), value.get<double>() };
        if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number())
            return Ramp { value[0].get<double>(), value[1].get<double>() };
        return std::nullopt;
    };

    const auto& segments = (*root)["segments"];
    if (!segments.is_array() || segments.empty())
        return fail(Malformed, "segments must be a non-empty list");
    for (const auto& item : segments) {
        if (!item.is_object() || !item["from"].is_number_integer() || !item["to"].is_number_integer())
            return fail(Malformed, "a segment needs whole frame numbers from and to");
        Segment segment { item["from"].get<std::int64_t>(), item["to"].get<std::int64_t>(), {}, {} };
        // Requiring `to` to exceed `from` also keeps the segment length that `draw` divides by
        // above zero. An end of exactly 18000 is accepted.
        if (segment.from < 0 || segment.to <= segment.from || segment.to > MaximumFrames)
            return fail(Malformed, "a segment must run forward, within " + std::to_string(MaximumFrames) + " frames");
        if (item.contains("pictures")) {
            if (!item["pictures"].is_array())
                return fail(Malformed, "pictures must be a list");
            for (const auto& entry : item["pictures"]) {
                if (!entry.is_object() || !entry["image"].is_string())
                    return fail(Malformed, "a picture needs an image name");
                Picture picture;
                const auto& name = entry["image"].get_ref<const std::string&>();
                // Looked up now and kept by the picture, so drawing needs no lookup and has an
                // image for each picture.
                picture.image = Image::named(name);
                if (!picture.image)
                    return fail(MissingImage, "the frame description draws \"" + name + "\", which is no image of the app");
                auto x = ramp(entry, "x", {}), y = ramp(entry, "y", {}), alpha = ramp(entry, "alpha", { 1, 1 }),
                     scale = ramp(entry, "scale", { 1, 1 });
                if (!x || !y || !alpha || !scale)
                    return fail(Malformed, "x, y, alpha and scale are numbers or pairs of numbers");
                picture.x = *x, picture.y = *y, picture.alpha = *alpha, picture.scale = *scale;
                segment.pictures.push_back(std::move(picture));
            }
        }
        if (item.contains("finger")) {
            const auto& entry = item["finger"];
            if (!entry.is_object())
                return fail(Malformed, "finger must be an object");
            auto x = ramp(entry, "x", {}), y = ramp(entry, "y", {}), alpha = ramp(entry, "alpha", { 1, 1 });
            if (!x || !y || !alpha)
                return fail(Malformed, "x, y and alpha are numbers or pairs of numbers");
            segment.finger = Finger { *x, *y, *alpha, entry.value("pressed", true) };
        }
        // The list need not be in time order, so the count is the largest end seen, not the last
        // one.
        description->m_frameCount = std::max(description->m_frameCount, segment.to);
        description->m_segments.push_back(std::move(segment));
    }
    return description;
}

std::shared_ptr<const Image> FrameDescription::shrunk(const std::shared_ptr<const Image>& image, double pixelsPerPoint, double contextScale) const
{
    // An image 320 points wide at 1.5 pixels per point needs 480 pixels.
    const int width = int(std::lround(image->size().width * pixelsPerPoint));
    const int height = int(std::lround(image->size().height * pixelsPerPoint));
    // Copies are only made smaller. A target within one pixel of the original's width, or larger,
    // uses the original, as does a size that rounds to nothing.
    if (width <= 0 || height <= 0 || width >= image->pixelWidth() - 1 || contextScale <= 0)
        return image;
    // Held while the copy is drawn too, so two threads wanting the same size do not both make it.
    std::lock_guard lock(m_shrunkLock);
    // The raw pointer can serve as a key because the segments own the images for as long as this
    // object lives, so an address cannot pass to another image.
    const auto key = std::make_tuple(image.get(), width, height);
    if (auto it = m_shrunk.find(key); it != m_shrunk.end())
        return it->second;
    // A window resized again and again would otherwise keep every size it passed through.
    if (m_shrunk.size() >= 64)
        m_shrunk.clear();
    // Dividing by the context's scale makes the bitmap come out at the wanted pixels: 480 pixels
    // at scale 2 are 240 points.
    const Size points { width / contextScale, height / contextScale };
    auto target = GraphicsContext::create(points, contextScale);
    // On failure the original is drawn instead and nothing is cached, so the next frame tries
    // again.
    if (!target)
        return image;
    target->drawImage(*image, { {}, points });
    auto result = target->takeImage();
    if (!result)
        return image;
    m_shrunk.emplace(key, result);
    return result;
}

void FrameDescription::draw(GraphicsContext& context, double seconds, const Rect& rect) const
{
    GraphicsContext::StateSaver saver(context);
    context.clipToRect(rect);
    // Filled before the transform changes, because `rect` is in the caller's coordinates.
    if (m_background) {
        context.setFillColor(Color::fromHex(*m_background));
        context.fillRect(rect);
    }
    context.translate(rect.origin.x, rect.origin.y);
    // From here on, coordinates are the video's own points. Parsing has refused sides of zero, so
    // both divisions are defined.
    context.scaleBy(rect.size.width / m_size.width, rect.size.height / m_size.height);
    const AffineTransform toBitmap = context.currentTransform();
    // Must be read after the scaling above, so that it includes the stretch to `rect`. The
    // hypotenuse is the length of a transformed horizontal unit, which holds under rotation too.
    const double pixelsPerPoint = std::hypot(toBitmap.a, toBitmap.b) * context.scale();

    // Not rounded, so movement stays smooth when drawing happens between whole frames.
    const double frame = seconds * m_framesPerSecond;
    for (const auto& segment : m_segments) {
        // The start is included and the end is not, so adjoining segments do not both draw at the
        // boundary. If segments overlap, each draws, later ones on top.
        if (frame < double(segment.from) || frame >= double(segment.to))
            continue;
        // For a segment from 0 to 70, frame 35 gives 0.5, which puts an x ramp of 0 to -40 at -20.
        const double fraction = easedFraction((frame - double(segment.from)) / double(segment.to - segment.from));
        for (const auto& picture : segment.pictures) {
            const double scale = picture.scale.at(fraction);
            const double alpha = std::clamp(picture.alpha.at(fraction), 0.0, 1.0);
            if (alpha <= 0 || scale <= 0)
                continue;
            // The video's size cancels out of the position below, leaving x + width * (1 - scale)
            // / 2, so the picture keeps its own centre. With x 0, width 320 and scale 0.5 it
            // starts at 80, is 160 wide and stays centred on 160.
            Size size = picture.image->size();
            // Scaled about the middle of the video, as a zoom of the screen looks.
            Rect placed {
                { picture.x.at(fraction) + (m_size.width - size.width * scale) / 2 - (m_size.width - size.width) / 2,
                    picture.y.at(fraction) + (m_size.height - size.height * scale) / 2 - (m_size.height - size.height) / 2 },
                { size.width * scale, size.height * scale },
            };
            // The picture's own scale is left out of the cached size; otherwise a zoom would need
            // a new copy for each frame.
            context.drawImage(*shrunk(picture.image, pixelsPerPoint, context.scale()), placed, alpha);
        }
        if (segment.finger) {
            const double alpha = std::clamp(segment.finger->alpha.at(fraction), 0.0, 1.0);
            const Point at { segment.finger->x.at(fraction), segment.finger->y.at(fraction) };
            // A pressed finger is drawn slightly smaller, in points of the video.
            const double radius = segment.finger->pressed ? 17 : 20;
            GraphicsContext::StateSaver fingerState(context);
            context.setFillColor(Color::white().withAlpha(0.45 * alpha));
            // A faint disc with a stronger ring around it; both fade with the finger's alpha.
            context.fillEllipse({ { at.x - radius, at.y - radius }, { radius * 2, radius * 2 } });
            context.setStrokeColor(Color::white().withAlpha(0.9 * alpha));
            context.setLineWidth(2);
            context.stroke(BezierPath::oval({ { at.x - radius, at.y - radius }, { radius * 2, radius * 2 } }));
        }
    }
}

}
