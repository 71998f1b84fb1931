/*
 * Collects hits from trackers, queues them as encoded lines, keeps that queue on disk and posts it
 * in batches. A hit goes from AnalyticsTracker::send, which merges in the tracker's fields, to
 * enqueue, which adds the client id, caps the queue and schedules a save. dispatch posts the whole
 * queue, by timer or on demand, and batchDidFinish handles the answer and saves again after a
 * delivery. Trackers, the timer and pending callbacks hold the instance weakly, so it can go while
 * they are still around.
 */
#include "Platform/Services/Analytics.h"

#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Net/HTTPTransport.h"

#include <algorithm>

namespace plat {

namespace {

// A queue that can never be delivered must not grow without bound.
constexpr std::size_t MaximumQueuedHits = 1000;

std::shared_ptr<Analytics>& sharedInstance()
{
    static std::shared_ptr<Analytics> instance;
    return instance;
}

}

std::string analyticsField::customDimension(int index)
{
    return "cd" + std::to_string(index);
}

AnalyticsHit analyticsHit::screenView()
{
    return { { analyticsField::HitType, "screenview" } };
}

AnalyticsHit analyticsHit::event(std::string category, std::string action, std::string label, std::optional<long> value)
{
    AnalyticsHit hit {
        { analyticsField::HitType, "event" },
        { analyticsField::EventCategory, std::move(category) },
        { analyticsField::EventAction, std::move(action) },
        { analyticsField::EventLabel, std::move(label) },
    };
    // Without a value the field is left out, not sent as 0; the label is present even when empty.
    if (value)
        hit[analyticsField::EventValue] = std::to_string(*value);
    return hit;
}

void AnalyticsTracker::set(const std::string& field, std::string value)
{
    if (value.empty())
        m_fields.erase(field);
    else
        m_fields[field] = std::move(value);
}

std::optional<std::string> AnalyticsTracker::get(const std::string& field) const
{
    auto found = m_fields.find(field);
    if (found == m_fields.end())
        return std::nullopt;
    return found->second;
}

void AnalyticsTracker::send(const AnalyticsHit& hit)
{
    auto analytics = m_analytics.lock();
    if (!analytics)
        return;
    AnalyticsHit full = hit;
    // emplace leaves existing keys alone, which is what lets the hit's own fields win. The
    // tracking id below is assigned instead, so a hit cannot override it.
    for (auto& [field, value] : m_fields)
        full.emplace(field, value);
    full[analyticsField::TrackingId] = m_trackingId;
    analytics->enqueue(std::move(full));
}

std::shared_ptr<Analytics> Analytics::shared()
{
    auto& instance = sharedInstance();
    if (!instance)
        instance = std::shared_ptr<Analytics>(new Analytics());
    return instance;
}

void Analytics::resetShared()
{
    auto& instance = sharedInstance();
    if (instance && instance->m_timer)
        instance->m_timer->invalidate();
    // Someone may still hold the old instance and so put off its destructor. Flushing here gets
    // pending hits into the file before a new instance reads it.
    if (instance)
        instance->flushPendingSave();
    instance.reset();
}

Analytics::Analytics()
{
    auto folder = Container::current().caches() / "Analytics";
    m_queueFile = folder / "queue";
    if (auto data = files::read(m_queueFile)) {
        std::string text(data->begin(), data->end());
        // Blank lines are skipped, and a last line without a newline still counts: lines "a", ""
        // and "b" give two hits, a and b.
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = std::min(text.find('\n', start), text.size());
            if (end > start)
                m_queue.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    // The service tells users apart by a client id that stays with the container.
    auto idFile = folder / "client-id";
    if (auto data = files::read(idFile, 64); data && !data->empty()) {
        m_clientId.assign(data->begin(), data->end());
    } else {
        m_clientId = files::uuidString();
        files::createDirectories(folder);
        files::writeAtomically(idFile, m_clientId, true);
    }
}

Analytics::~Analytics()
{
    // By now the weak pointers no longer lock, so a save still waiting on the main queue would do
    // nothing. This call writes it instead.
    flushPendingSave();
}

std::shared_ptr<AnalyticsTracker> Analytics::trackerWithTrackingId(const std::string& trackingId)
{
    auto& tracker = m_trackers[trackingId];
    // The instance owns its trackers, so they get a weak pointer back; a strong one would form a
    // cycle and keep both alive.
    if (!tracker)
        tracker = std::shared_ptr<AnalyticsTracker>(new AnalyticsTracker(trackingId, weak_from_this()));
    if (!m_defaultTracker)
        m_defaultTracker = tracker;
    return tracker;
}

void Analytics::setDispatchInterval(TimeInterval interval)
{
    m_dispatchInterval = interval;
    // The old timer is stopped first, so a new interval replaces the schedule and does not add a
    // second one.
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
    if (interval <= 0)
        return;
    m_timer = Timer::createRepeating(interval, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->dispatch();
    });
}

void Analytics::setUsageReportingEnabled(bool enabled)
{
    m_usageReportingEnabled = enabled;
    if (enabled)
        return;
    if (!m_loggedUsageReportingOff) {
        m_loggedUsageReportingOff = true;
        log::info("analytics: usage reporting is off; no hit is kept or sent");
    }
    // Written at once, not scheduled, so the dropped hits leave the file as well as memory.
    if (!m_queue.empty()) {
        m_queue.clear();
        saveQueue();
    }
}

namespace {

// What the log says of a hit: its kind and the screen or event it names, never the client id.
std::string describeHit(const AnalyticsHit& hit)
{
    auto field = [&hit](const char* name) {
        auto found = hit.find(name);
        return found == hit.end() ? std::string() : found->second;
    };
    std::string type = field(analyticsField::HitType);
    if (type == "event")
        return "event \"" + field(analyticsField::EventCategory) + "\" / \"" + field(analyticsField::EventAction) + "\"";
    if (type == "screenview")
        return "screen view \"" + field(analyticsField::ScreenName) + "\"";
    return (type.empty() ? "a hit" : type) + " hit";
}

}

void Analytics::enqueue(AnalyticsHit hit)
{
    if (!m_usageReportingEnabled)
        return;
    // emplace keeps a "v" or a client id that the hit or its tracker already set.
    hit.emplace("v", "1");
    hit.emplace(analyticsField::ClientId, m_clientId);
    log::info("analytics: queued " + describeHit(hit));
    // This record is apart from the queue: neither the cap below nor a delivery removes a hit from
    // it.
    m_sentHits.push_back(hit);
    m_queue.push_back(encodeHit(hit));
    // Past the cap the oldest go first.
    if (m_queue.size() > MaximumQueuedHits)
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(m_queue.size() - MaximumQueuedHits));
    scheduleSave();
}

// A recording of several screens queues several hits at once: one write of the queue (a synced
// file) serves them all.
void Analytics::scheduleSave()
{
    // The first hit of a pass posts the write and later ones find the flag set, so three hits in a
    // row cost one write.
    if (m_saveScheduled)
        return;
    m_saveScheduled = true;
    DispatchQueue::main()->async([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->flushPendingSave();
    });
}

void Analytics::flushPendingSave()
{
    // When resetShared has flushed already, a callback still waiting on the main queue finds the
    // flag down and returns without writing again.
    if (!m_saveScheduled)
        return;
    m_saveScheduled = false;
    saveQueue();
}

void Analytics::saveQueue() const
{
    std::string text;
    for (auto& line : m_queue)
        text += line + "\n";
    files::createDirectories(m_queueFile.parent_path());
    if (!files::writeAtomically(m_queueFile, text, true))
        log::warning("analytics: the hit queue could not be written");
}

std::vector<AnalyticsHit> Analytics::queuedHits() const
{
    std::vector<AnalyticsHit> hits;
    for (auto& line : m_queue)
        hits.push_back(decodeHit(line));
    return hits;
}

void Analytics::dispatch()
{
    // Lines stay in the queue until the answer comes, so the in-flight test is what stops a second
    // batch from posting them again.
    if (!m_usageReportingEnabled || !m_endpoint || m_queue.empty() || m_batchInFlight)
        return;
    HTTPRequest request;
    request.url = *m_endpoint;
    request.headers.emplace_back("Content-Type", "text/plain");
    std::string body;
    for (auto& line : m_queue)
        body += line + "\n";
    request.body = std::move(body);
    m_batchInFlight = true;
    const std::size_t lines = m_queue.size();
    HTTPTransport::shared()->start(std::move(request), [weak = weak_from_this(), lines](HTTPResponse response) {
        bool delivered = !response.error && response.statusCode >= 200 && response.statusCode < 300;
        DispatchQueue::main()->async([weak, lines, delivered] {
            if (auto self = weak.lock())
                self->batchDidFinish(lines, delivered);
        });
    });
}

void Analytics::batchDidFinish(std::size_t lines, bool delivered)
{
    // Cleared on failure too, or no later dispatch would get past its in-flight test.
    m_batchInFlight = false;
    if (!delivered) {
        log::info("analytics: a batch was not delivered; its hits stay queued");
        return;
    }
    ++m_deliveredBatches;
    log::info("analytics: delivered a batch of " + std::to_string(lines) + (lines == 1 ? " hit" : " hits"));
    // Hits queued while the batch was on its way stay for the next one.
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(std::min(lines, m_queue.size())));
    saveQueue();
}

std::string Analytics::encodeHit(const AnalyticsHit& hit)
{
    std::string line;
    // The map yields fields sorted by name, so a hit with t "event" and ec "x" becomes
    // "ec=x&t=event".
    for (auto& [field, value] : hit) {
        if (!line.empty())
            line += "&";
        line += URL::percentEncodeQueryValue(field) + "=" + URL::percentEncodeQueryValue(value);
    }
    return line;
}

AnalyticsHit Analytics::decodeHit(const std::string& line)
{
    AnalyticsHit hit;
    for (std::size_t start = 0; start <= line.size();) {
        // The raw text is split before decoding, so an encoded "&" or "=" inside a value does not
        // break its pair.
        std::size_t end = std::min(line.find('&', start), line.size());
        std::string_view pair(line.data() + start, end - start);
        // A piece with no "=", or one that percentDecode rejects, is dropped and the rest of the
        // line is still read. An empty line gives an empty hit.
        if (auto equals = pair.find('='); equals != std::string_view::npos) {
            auto field = URL::percentDecode(pair.substr(0, equals));
            auto value = URL::percentDecode(pair.substr(equals + 1));
            if (field && value)
                hit[*field] = *value;
        }
        start = end + 1;
    }
    return hit;
}

}
