#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Media/MediaTime.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace plat {

class FrameDescription;
class GraphicsContext;
class Layer;
class Timer;

/// Plays a video on the main run loop's clock: the frames come from a frame description
/// (`FrameDescription`), read when the player is made. A missing or unreadable description leaves
/// the player failed (one log line); a failed player never plays and its time stays at zero.
///
/// Time: `currentTime` moves with the clock at `rate` (0 paused, 1 normal; negative rates are
/// taken as 0) and stops at the end, where the rate drops to 0. Everything is on a 30-frame
/// timescale.
///
/// Boundary observers: a block runs on the main queue each time playback reaches one of its
/// times. A boundary crossed during a step of the clock fires once, in time order with every
/// other boundary (a block that pauses or seeks stops the later ones), and a boundary that a seek
/// lands on fires when playback starts from it. None fire while the rate is 0. The returned token
/// removes the observer when destroyed, so an owner that keeps it stops observing when it goes.
///
/// Seeks are exact (no keyframes to snap to): the time changes at once and the completion runs
/// later on the main queue, with false when a newer seek replaced it.
///
/// Main thread only.
class VideoPlayer : public std::enable_shared_from_this<VideoPlayer> {
public:
    enum class Status { Unknown, ReadyToPlay, Failed };

    /// The app resource "<name>.json" holds the frame description of the video called `name`
    /// (any `type`, such as "mp4", names the same video).
    static std::shared_ptr<VideoPlayer> createWithResource(std::string_view name, std::string_view type);
    static std::shared_ptr<VideoPlayer> createWithFile(const std::filesystem::path& file);
    /// A player with no video: status unknown, nothing plays.
    static std::shared_ptr<VideoPlayer> create();
    ~VideoPlayer();

    Status status() const { return m_status; }
    /// Why the player failed.
    const std::optional<Error>& error() const { return m_error; }
    /// The video's own size in points; zero without a video.
    Size presentationSize() const;
    MediaTime duration() const;

    bool allowsExternalPlayback() const { return m_allowsExternalPlayback; }
    void setAllowsExternalPlayback(bool allows) { m_allowsExternalPlayback = allows; }

    double rate() const { return m_rate; }
    void setRate(double rate);
    void play() { setRate(1); }
    void pause() { setRate(0); }

    /// The frame on display (rounded down to a whole frame).
    MediaTime currentTime() const;
    void seekToTime(MediaTime time, std::function<void(bool finished)> completion = {});

    ObserverToken addBoundaryTimeObserverForTimes(std::vector<MediaTime> times, std::function<void()> block);

    /// Draws the frame at the current time into `rect` (the video stretched to it); nothing
    /// without a video.
    void drawCurrentFrame(GraphicsContext& context, const Rect& rect) const;

    /// Layers that show this player redraw at every frame while it plays (`PlayerLayer` joins).
    void addDisplayLayer(const std::shared_ptr<Layer>& layer);

private:
    struct Observer {
        std::uint64_t id;
        std::vector<double> seconds;
        std::function<void()> block;
    };

    VideoPlayer() = default;
    void load(const std::filesystem::path& file);
    double currentSeconds() const;
    double durationSeconds() const;
    void reanchor();
    void reschedule();
    void cancelScheduled();
    void reachBoundary(double seconds);
    void reachEnd();
    void redrawLayers();
    void updateFrameTimer();

    Status m_status { Status::Unknown };
    std::optional<Error> m_error;
    std::shared_ptr<const FrameDescription> m_frames;
    bool m_allowsExternalPlayback { true };

    // Where the video stood (`m_position`, seconds) at media time `m_anchor`; it has moved on at
    // `m_rate` since. `m_includesPosition`: a boundary right at the position still fires (after a
    // seek, and at the start).
    double m_position { 0 };
    double m_anchor { 0 };
    double m_rate { 0 };
    bool m_includesPosition { true };

    std::vector<Observer> m_observers;
    std::uint64_t m_nextObserverId { 1 };
    std::optional<RunLoop::TimerId> m_boundaryTimer;
    std::optional<RunLoop::TimerId> m_endTimer;
    std::shared_ptr<Timer> m_frameTimer;
    std::uint64_t m_scheduleGeneration { 0 };
    std::uint64_t m_seekGeneration { 0 };
    std::function<void(bool)> m_pendingSeekCompletion;
    std::vector<std::weak_ptr<Layer>> m_layers;
};

}
