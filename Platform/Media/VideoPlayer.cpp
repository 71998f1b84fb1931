/*
 * Plays a video without stepping a position: the current time is computed from a known position,
 * the clock time it was taken at, and the rate. Changes to rate, position or observers end in a
 * reschedule, which replaces the one-shot timers for the nearest boundary and for the end, and
 * starts or stops the repeating redraw timer. Timer callbacks and queued blocks hold the player
 * weakly, so none of them keeps it alive.
 */
#include "Platform/Media/VideoPlayer.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Media/FrameDescription.h"
#include "Platform/UI/Layer.h"

#include <algorithm>
#include <cmath>

namespace plat {

// Rounds to the nearest tick, so 1.02 seconds on a timescale of 30 is 30.6 and becomes 31; reading
// the current time rounds down instead.
MediaTime MediaTime::fromSeconds(double seconds, std::int32_t timescale)
{
    return { std::int64_t(std::llround(seconds * timescale)), timescale };
}

namespace {

double mediaNow() { return RunLoop::main().clock().mediaTime(); }

}

std::shared_ptr<VideoPlayer> VideoPlayer::create() { return std::shared_ptr<VideoPlayer>(new VideoPlayer()); }

std::shared_ptr<VideoPlayer> VideoPlayer::createWithResource(std::string_view name, std::string_view)
{
    auto player = create();
    auto path = resources::pathForResource(name, "json");
    if (!path) {
        player->m_status = Status::Failed;
        player->m_error = Error::make(FrameDescription::ErrorDomain, FrameDescription::Unreadable,
            "no frame description for the video " + std::string(name));
        log::warning("video player: " + player->m_error->localizedDescription());
        return player;
    }
    player->load(*path);
    return player;
}

std::shared_ptr<VideoPlayer> VideoPlayer::createWithFile(const std::filesystem::path& file)
{
    auto player = create();
    player->load(file);
    return player;
}

VideoPlayer::~VideoPlayer()
{
    cancelScheduled();
    if (m_frameTimer)
        m_frameTimer->invalidate();
}

void VideoPlayer::load(const std::filesystem::path& file)
{
    Error error;
    m_frames = FrameDescription::readFile(file, &error);
    if (!m_frames) {
        m_status = Status::Failed;
        m_error = error;
        log::warning("video player: " + error.localizedDescription());
        return;
    }
    m_status = Status::ReadyToPlay;
}

Size VideoPlayer::presentationSize() const { return m_frames ? m_frames->size() : Size {}; }

// The cast keeps the fraction: 45 frames at 30 per second last 1.5 seconds, where whole-number
// division would give 1.
double VideoPlayer::durationSeconds() const { return m_frames ? double(m_frames->frameCount()) / m_frames->framesPerSecond() : 0; }

MediaTime VideoPlayer::duration() const { return m_frames ? MediaTime { m_frames->frameCount(), m_frames->framesPerSecond() } : MediaTime {}; }

double VideoPlayer::currentSeconds() const
{
    if (m_rate <= 0)
        return m_position;
    // With position 2, anchor 10 and rate 1.5, a clock at 12 gives 2 + 2 * 1.5 = 5 seconds. The
    // cap holds the time at the end if the clock passes it before the end timer has run.
    return std::min(durationSeconds(), m_position + (mediaNow() - m_anchor) * m_rate);
}

MediaTime VideoPlayer::currentTime() const
{
    // A hair of slack, so a frame reached exactly by the clock is not rounded to the one before.
    return { std::int64_t(std::floor(currentSeconds() * MediaTime::DefaultTimescale + 1e-6)), MediaTime::DefaultTimescale };
}

// Moves the base of the time calculation to the present. It must run while the old rate is still
// set, since the time elapsed so far passed at that rate.
void VideoPlayer::reanchor()
{
    double now = currentSeconds();
    // A paused player returns its stored position unchanged, so pausing and playing again without
    // movement keeps a boundary at that position due.
    if (now != m_position)
        m_includesPosition = false;
    m_position = now;
    m_anchor = mediaNow();
}

void VideoPlayer::setRate(double rate)
{
    // Written as a negated comparison so that NaN, like zero and negative rates, counts as paused.
    if (!(rate > 0) || m_status != Status::ReadyToPlay)
        rate = 0;
    reanchor();
    m_rate = rate;
    reschedule();
}

void VideoPlayer::seekToTime(MediaTime time, std::function<void(bool finished)> completion)
{
    if (m_status == Status::ReadyToPlay) {
        // Times outside the video land on its start or end. The rate is left alone, so a playing
        // video goes on from the new position.
        m_position = std::clamp(time.seconds(), 0.0, durationSeconds());
        m_anchor = mediaNow();
        m_includesPosition = true;
        reschedule();
        redrawLayers();
    }
    // The replaced completion is queued rather than called here, so its code can't re-enter the
    // player in the middle of this seek.
    if (auto replaced = std::exchange(m_pendingSeekCompletion, nullptr))
        dispatchAsyncMain([replaced] { replaced(false); });
    m_pendingSeekCompletion = std::move(completion);
    // Ties the queued block to this seek. With two seeks in a row, the first completion gets
    // false, the first block sees a newer generation and leaves, and the second block reports
    // true.
    const auto generation = ++m_seekGeneration;
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    dispatchAsyncMain([weak, generation] {
        auto self = weak.lock();
        if (!self || self->m_seekGeneration != generation)
            return;
        if (auto done = std::exchange(self->m_pendingSeekCompletion, nullptr))
            done(true);
    });
}

ObserverToken VideoPlayer::addBoundaryTimeObserverForTimes(std::vector<MediaTime> times, std::function<void()> block)
{
    Observer observer { m_nextObserverId++, {}, std::move(block) };
    for (const auto& time : times) {
        // A repeated time is stored once. The values are kept exactly as converted, because a
        // reached boundary is matched by plain equality.
        if (std::find(observer.seconds.begin(), observer.seconds.end(), time.seconds()) == observer.seconds.end())
            observer.seconds.push_back(time.seconds());
    }
    const auto id = observer.id;
    m_observers.push_back(std::move(observer));
    reschedule();
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    // Removal goes by id, as positions in the list shift when other observers leave. The token may
    // outlive the player, in which case it does nothing.
    return ObserverToken([weak, id] {
        auto self = weak.lock();
        if (!self)
            return;
        std::erase_if(self->m_observers, [id](const Observer& observer) { return observer.id == id; });
        self->reschedule();
    });
}

void VideoPlayer::cancelScheduled()
{
    if (m_boundaryTimer)
        RunLoop::main().cancel(*std::exchange(m_boundaryTimer, std::nullopt));
    if (m_endTimer)
        RunLoop::main().cancel(*std::exchange(m_endTimer, std::nullopt));
}

void VideoPlayer::reschedule()
{
    // Lets a boundary in progress notice that one of its blocks has already rescheduled.
    ++m_scheduleGeneration;
    cancelScheduled();
    // Comes before the early return below, so that pausing also stops the redraw timer.
    updateFrameTimer();
    if (m_rate <= 0)
        return;
    const double position = currentSeconds();
    const double end = durationSeconds();
    std::optional<double> next;
    for (const auto& observer : m_observers) {
        for (double seconds : observer.seconds) {
            // Picks the smallest time still ahead. At position 2 with times 1, 2 and 5 the next is
            // 5, or 2 if the position itself still counts, as after a seek. Times past the end are
            // not scheduled.
            bool ahead = seconds > position || (seconds == position && m_includesPosition);
            if (ahead && seconds <= end && (!next || seconds < *next))
                next = seconds;
        }
    }
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    if (next) {
        // Counted from the anchor, not from now, so rescheduling in mid-play doesn't shift the
        // boundary. With anchor 10, position 2 and rate 2, a boundary at 5 is due at 10 + 3 / 2 =
        // 11.5.
        m_boundaryTimer = RunLoop::main().schedule(m_anchor + (*next - m_position) / m_rate, [weak, seconds = *next] {
            if (auto self = weak.lock()) {
                // This timer has fired, so its id is dropped before rescheduling could try to
                // cancel it.
                self->m_boundaryTimer.reset();
                self->reachBoundary(seconds);
            }
        });
    }
    m_endTimer = RunLoop::main().schedule(m_anchor + (end - m_position) / m_rate, [weak] {
        if (auto self = weak.lock()) {
            self->m_endTimer.reset();
            self->reachEnd();
        }
    });
}

void VideoPlayer::reachBoundary(double seconds)
{
    auto protector = shared_from_this();
    // Takes the boundary's exact value rather than the clock's. With the flag cleared, the search
    // for the next boundary then skips this one, so it doesn't fire again.
    m_position = seconds;
    m_anchor = mediaNow();
    m_includesPosition = false;
    const auto generation = m_scheduleGeneration;
    // Copied: a block may add or remove observers; one removed meanwhile is skipped.
    std::vector<std::uint64_t> due;
    for (const auto& observer : m_observers) {
        if (std::find(observer.seconds.begin(), observer.seconds.end(), seconds) != observer.seconds.end())
            due.push_back(observer.id);
    }
    for (auto id : due) {
        auto it = std::find_if(m_observers.begin(), m_observers.end(), [id](const Observer& observer) { return observer.id == id; });
        if (it == m_observers.end())
            continue;
        // Copied because a block may remove its own observer, which would destroy the function
        // while it runs.
        auto block = it->block;
        if (block)
            block();
    }
    // A block that paused, played or sought has scheduled what comes next already.
    if (generation == m_scheduleGeneration)
        reschedule();
}

void VideoPlayer::reachEnd()
{
    m_position = durationSeconds();
    m_anchor = mediaNow();
    // Cleared before rescheduling, which then only cancels what is pending and stops the redraw
    // timer. The explicit redraw afterwards puts the last position on display.
    m_rate = 0;
    reschedule();
    redrawLayers();
}

void VideoPlayer::addDisplayLayer(const std::shared_ptr<Layer>& layer)
{
    // Kept as a weak reference, since a player layer owns its player and a strong one would form a
    // cycle. Expired entries are removed at the next redraw.
    m_layers.push_back(layer);
    layer->setNeedsDisplay();
}

void VideoPlayer::redrawLayers()
{
    std::erase_if(m_layers, [](const std::weak_ptr<Layer>& layer) { return layer.expired(); });
    for (const auto& weak : m_layers) {
        if (auto layer = weak.lock())
            layer->setNeedsDisplay();
    }
}

void VideoPlayer::updateFrameTimer()
{
    const bool playing = m_rate > 0;
    // Acts only when playing and having a timer disagree, so a reschedule during playback leaves
    // the running timer and its rhythm undisturbed.
    if (playing == bool(m_frameTimer))
        return;
    if (!playing) {
        std::exchange(m_frameTimer, nullptr)->invalidate();
        return;
    }
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    m_frameTimer = Timer::createRepeating(1.0 / MediaTime::DefaultTimescale, [weak] {
        if (auto self = weak.lock())
            self->redrawLayers();
    });
}

void VideoPlayer::drawCurrentFrame(GraphicsContext& context, const Rect& rect) const
{
    if (m_frames)
        m_frames->draw(context, currentSeconds(), rect);
}

}
