#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/Geometry.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class GraphicsContext;
class Image;

/// The pictures of a video, described rather than recorded: a JSON file of segments on a frame
/// count, each drawing named images that move, scale and fade over the segment, and a finger mark
/// where the recording shows a touch.
///
///     { "framesPerSecond": 30, "size": { "width": 320, "height": 568 }, "background": "#131333",
///       "segments": [ { "from": 0, "to": 70,
///           "pictures": [ { "image": "Tour_Main", "x": [0, -40], "y": 0, "alpha": [1, 0], "scale": 1 } ],
///           "finger": { "x": 160, "y": [300, 120], "alpha": 1, "pressed": true } } ] }
///
/// A number stays as it is over the segment; a pair runs from the first to the second value with
/// an ease in and out. Segments are laid end to end in frames; a frame outside every segment shows
/// the background. Every image is looked up when the description is read, so a missing picture
/// fails the read instead of leaving a hole in the video.
class FrameDescription {
public:
    static constexpr const char* ErrorDomain = "plat.media";
    enum ErrorCode { Unreadable = 1, Malformed = 2, MissingImage = 3 };

    static std::shared_ptr<const FrameDescription> readFile(const std::filesystem::path& file, Error* error = nullptr);
    static std::shared_ptr<const FrameDescription> parse(std::string_view text, Error* error = nullptr);

    int framesPerSecond() const { return m_framesPerSecond; }
    /// The video's own size in points.
    Size size() const { return m_size; }
    /// The end of the last segment, in frames.
    std::int64_t frameCount() const { return m_frameCount; }

    /// Draws the picture at `seconds` into `rect` (the video's own size scaled to it). Pictures are
    /// shrunk to the drawn size once and kept, so a frame only places them.
    void draw(GraphicsContext& context, double seconds, const Rect& rect) const;

private:
    /// A value over a segment: from `start` to `end` (equal for a constant).
    struct Ramp {
        double start { 0 };
        double end { 0 };
        double at(double fraction) const { return start + (end - start) * fraction; }
    };
    struct Picture {
        std::shared_ptr<const Image> image;
        Ramp x, y, alpha { 1, 1 }, scale { 1, 1 };
    };
    struct Finger {
        Ramp x, y, alpha { 1, 1 };
        bool pressed { true };
    };
    struct Segment {
        std::int64_t from { 0 };
        std::int64_t to { 0 };
        std::vector<Picture> pictures;
        std::optional<Finger> finger;
    };

    /// `image` at `pixelsPerPoint` device pixels per point of the video (itself when that is its
    /// own size).
    std::shared_ptr<const Image> shrunk(const std::shared_ptr<const Image>& image, double pixelsPerPoint, double contextScale) const;

    int m_framesPerSecond { 30 };
    Size m_size;
    std::optional<std::uint32_t> m_background;
    std::vector<Segment> m_segments;
    std::int64_t m_frameCount { 0 };
    mutable std::mutex m_shrunkLock;
    mutable std::map<std::tuple<const Image*, int, int>, std::shared_ptr<const Image>> m_shrunk;
};

}
