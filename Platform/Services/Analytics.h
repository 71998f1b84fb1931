#pragma once

#include "Platform/Foundation/Date.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class Timer;

/// One hit as the screen-and-event analytics service takes it: its fields by their protocol
/// names ("t" hit type, "cd" screen name, "ec"/"ea"/"el"/"ev" event category, action, label and
/// value, "cd<n>" custom dimensions).
using AnalyticsHit = std::map<std::string, std::string>;

/// The names of the fields the product sets.
namespace analyticsField {
inline constexpr const char* HitType = "t";
inline constexpr const char* ScreenName = "cd";
inline constexpr const char* EventCategory = "ec";
inline constexpr const char* EventAction = "ea";
inline constexpr const char* EventLabel = "el";
inline constexpr const char* EventValue = "ev";
inline constexpr const char* TrackingId = "tid";
inline constexpr const char* ClientId = "cid";
/// "cd1" … : a custom dimension by its index.
std::string customDimension(int index);
}

/// Builders of the two kinds of hit the product sends.
namespace analyticsHit {
/// A screen view of the screen named by the tracker's screen-name field.
AnalyticsHit screenView();
/// An event; no value when none is given.
AnalyticsHit event(std::string category, std::string action, std::string label, std::optional<long> value = std::nullopt);
}

/// A tracker of one property: fields set on it go with every hit it sends.
/// Main thread only.
class AnalyticsTracker {
public:
    const std::string& trackingId() const { return m_trackingId; }

    /// Sets a field for every later hit; an empty value removes it.
    void set(const std::string& field, std::string value);
    std::optional<std::string> get(const std::string& field) const;

    /// Queues the hit with the tracker's fields under it (the hit's own fields win).
    void send(const AnalyticsHit& hit);

private:
    friend class Analytics;
    AnalyticsTracker(std::string trackingId, std::weak_ptr<class Analytics> analytics)
        : m_trackingId(std::move(trackingId))
        , m_analytics(std::move(analytics))
    {
    }

    std::string m_trackingId;
    std::weak_ptr<Analytics> m_analytics;
    std::map<std::string, std::string> m_fields;
};

/// The screen-and-event analytics client: one shared instance per process, a tracker per
/// property (the first made is the default tracker), and a queue of hits that is posted in one
/// batch to the configured endpoint every `dispatchInterval` seconds and on `dispatch`.
///
/// The queue is kept in the container ("Library/Caches/Analytics/queue", one form-encoded hit a
/// line), written once for all the hits queued in one pass of the main run loop (and when the
/// instance goes), so hits not yet delivered survive the process and each executable has a queue of its
/// own. A batch is a POST of the queued lines; the lines leave the queue once the endpoint
/// answered 2xx, and stay for the next dispatch on any failure. Without an endpoint nothing is
/// sent and the hits stay queued. Every hit sent is also kept in memory (`sentHits`) for tests
/// and scripts to read.
///
/// Main thread only; the batch's answer is handed back to the main queue. Tests install a fresh
/// instance with `resetShared`.
class Analytics : public std::enable_shared_from_this<Analytics> {
public:
    static std::shared_ptr<Analytics> shared();
    /// Forgets the shared instance (its timer stops); the next `shared()` reads the current
    /// container's queue.
    static void resetShared();
    ~Analytics();

    /// The tracker of a property, made on first use; the first one made becomes the default.
    std::shared_ptr<AnalyticsTracker> trackerWithTrackingId(const std::string& trackingId);
    std::shared_ptr<AnalyticsTracker> defaultTracker() const { return m_defaultTracker; }
    void setDefaultTracker(std::shared_ptr<AnalyticsTracker> tracker) { m_defaultTracker = std::move(tracker); }

    /// Recorded only: there are no exceptions to report here.
    bool trackUncaughtExceptions() const { return m_trackUncaughtExceptions; }
    void setTrackUncaughtExceptions(bool track) { m_trackUncaughtExceptions = track; }

    /// Seconds between batches on the run-loop clock; 0 or less: only `dispatch` sends.
    TimeInterval dispatchInterval() const { return m_dispatchInterval; }
    void setDispatchInterval(TimeInterval interval);

    /// The user's choice to report usage (on unless switched off). Off, hits are neither queued
    /// nor sent, and what was waiting from earlier runs is dropped: nothing of the user's leaves
    /// once they said no. The log says so once per instance.
    bool isUsageReportingEnabled() const { return m_usageReportingEnabled; }
    void setUsageReportingEnabled(bool enabled);

    /// Where batches go ("http://host:port/batch"); none: nowhere, hits stay queued.
    const std::optional<std::string>& endpoint() const { return m_endpoint; }
    void setEndpoint(std::optional<std::string> url) { m_endpoint = std::move(url); }

    /// Posts the queued hits now (when an endpoint is set and no batch is on its way).
    void dispatch();

    /// Every hit sent since the instance was made, in order, with the tracker's fields.
    const std::vector<AnalyticsHit>& sentHits() const { return m_sentHits; }
    /// The hits waiting for delivery, oldest first.
    std::vector<AnalyticsHit> queuedHits() const;
    /// Whether a batch is on its way.
    bool isDispatching() const { return m_batchInFlight; }
    /// Batches that reached the endpoint.
    int deliveredBatches() const { return m_deliveredBatches; }

    /// One hit as a line of the batch: "key=value&…" with both percent-encoded.
    static std::string encodeHit(const AnalyticsHit& hit);
    static AnalyticsHit decodeHit(const std::string& line);

private:
    friend class AnalyticsTracker;
    Analytics();
    void enqueue(AnalyticsHit hit);
    void saveQueue() const;
    void scheduleSave();
    void flushPendingSave();
    void batchDidFinish(std::size_t lines, bool delivered);

    std::filesystem::path m_queueFile;
    std::string m_clientId;
    std::map<std::string, std::shared_ptr<AnalyticsTracker>> m_trackers;
    std::shared_ptr<AnalyticsTracker> m_defaultTracker;
    bool m_trackUncaughtExceptions { false };
    bool m_usageReportingEnabled { true };
    bool m_saveScheduled { false };
    bool m_loggedUsageReportingOff { false };
    TimeInterval m_dispatchInterval { 0 };
    std::shared_ptr<Timer> m_timer;
    std::optional<std::string> m_endpoint;
    std::vector<std::string> m_queue;
    std::vector<AnalyticsHit> m_sentHits;
    bool m_batchInFlight { false };
    int m_deliveredBatches { 0 };
};

}
