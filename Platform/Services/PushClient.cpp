/*
 * Keeps the push client's state in memory, with a JSON file as its copy between launches. The
 * constructor loads the file; setters change a member and ask for a write, which waits on the main
 * queue so that several changes share one. Registration compares a text of switch, types and tags
 * with the previous one, and does nothing before take-off. Delivery records a payload first and
 * tells the delegate afterwards. Delegates are reached from later main-queue tasks that hold them
 * weakly.
 */
#include "Platform/Services/PushClient.h"

#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/InputLimits.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace plat {

namespace {

constexpr std::size_t MaximumRecordedDeliveries = 200;

std::mutex s_sharedMutex;
std::shared_ptr<PushClient> s_shared;

// Null members are left out. `depth` counts the arrays and objects around `value`; none once it
// passes the input limit, so a hostile payload can't take the stack (nor be recorded in a form
// the record file couldn't hold).
std::optional<PropertyList> fromJson(const nlohmann::json& value, std::size_t depth = 0)
{
    switch (value.type()) {
    case nlohmann::json::value_t::object: {
        // The outermost container is checked at depth 0, so exactly `MaximumInputNestingDepth`
        // levels pass; one more makes the entire conversion fail, not just that branch.
        if (depth >= MaximumInputNestingDepth)
            return std::nullopt;
        PropertyList::Dictionary dictionary;
        for (auto& [key, member] : value.items()) {
            if (member.is_null())
                continue;
            auto converted = fromJson(member, depth + 1);
            if (!converted)
                return std::nullopt;
            dictionary[key] = std::move(*converted);
        }
        return dictionary;
    }
    case nlohmann::json::value_t::array: {
        if (depth >= MaximumInputNestingDepth)
            return std::nullopt;
        PropertyList::Array array;
        for (auto& element : value) {
            if (element.is_null())
                continue;
            auto converted = fromJson(element, depth + 1);
            if (!converted)
                return std::nullopt;
            array.push_back(std::move(*converted));
        }
        return array;
    }
    case nlohmann::json::value_t::string:
        return value.get<std::string>();
    case nlohmann::json::value_t::boolean:
        return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
        return PropertyList(value.get<std::int64_t>());
    // The JSON parser gives non-negative integers this type, so a badge of 3 comes through here
    // and not through the signed case.
    case nlohmann::json::value_t::number_unsigned:
        return PropertyList(std::int64_t(value.get<std::uint64_t>()));
    case nlohmann::json::value_t::number_float:
        return value.get<double>();
    default:
        return PropertyList();
    }
}

nlohmann::json toJson(const PropertyList& value)
{
    if (auto* d = value.asDictionary()) {
        auto object = nlohmann::json::object();
        for (auto& [key, member] : *d)
            object[key] = toJson(member);
        return object;
    }
    if (auto* a = value.asArray()) {
        auto array = nlohmann::json::array();
        for (auto& element : *a)
            array.push_back(toJson(element));
        return array;
    }
    if (auto* s = value.asString())
        return *s;
    if (auto* b = value.asBool())
        return *b;
    if (auto* i = value.asInteger())
        return *i;
    if (auto* r = value.asReal())
        return *r;
    // Dates become plain seconds, so one that is written to the record loads again as a number.
    if (auto* date = value.asDate())
        return date->timeIntervalSince1970();
    // Kinds without a branch above are written as null, and `fromJson` leaves null members out
    // when the record is loaded.
    return nullptr;
}

// Puts what the service would see into one text that can be compared with the last. Tag order
// counts: [a, b] and [b, a] give different texts and so a new registration.
std::string registrationState(bool enabled, unsigned types, const std::vector<std::string>& tags)
{
    nlohmann::json state { { "enabled", enabled }, { "types", types }, { "tags", tags } };
    return state.dump();
}

// Spells the bits out in a fixed order for the record: 5 (1 | 4) gives badge and alert. Other bits
// are ignored.
std::vector<std::string> typeNames(unsigned types)
{
    std::vector<std::string> names;
    if (types & notificationType::Badge)
        names.push_back("badge");
    if (types & notificationType::Sound)
        names.push_back("sound");
    if (types & notificationType::Alert)
        names.push_back("alert");
    return names;
}

}

std::shared_ptr<PushClient> PushClient::shared()
{
    std::lock_guard lock(s_sharedMutex);
    // The record's path is fixed here from the container current at first use; a later change of
    // container has no effect until `resetShared`. The constructor is private, which rules out
    // `make_shared`.
    if (!s_shared)
        s_shared = std::shared_ptr<PushClient>(new PushClient(Container::current().home() / "Push" / "PushClient.json"));
    return s_shared;
}

void PushClient::resetShared()
{
    // Declared before the lock and so destroyed after it: if this was the last owner, the
    // destructor may write a file, and that happens with the mutex released.
    std::shared_ptr<PushClient> dropped;
    std::lock_guard lock(s_sharedMutex);
    dropped = std::move(s_shared);
}

PushClient::PushClient(std::filesystem::path recordFile)
    : m_recordFile(std::move(recordFile))
{
    loadRecord();
}

PushClient::~PushClient()
{
    // The queued task can no longer lock its weak pointer to this client, so a write still pending
    // has to happen here.
    if (m_recordWriteScheduled)
        writeRecordNow();
}

void PushClient::takeOff(const PushConfig& config)
{
    if (m_takenOff) {
        log::warning("push client: take-off called again; ignored");
        return;
    }
    m_takenOff = true;
    m_inProduction = config.inProduction;
    const auto& key = config.inProduction ? config.productionAppKey : config.developmentAppKey;
    const auto& secret = config.inProduction ? config.productionAppSecret : config.developmentAppSecret;
    // This only feeds the warning and the record; take-off goes on without keys.
    m_hasAppKey = !key.empty() && !secret.empty();
    if (!m_hasAppKey)
        log::warning("push client: taking off without an app key and secret");
    writeRecord();
    // Must run after `m_takenOff` is set, or it returns at once, and before the waiting
    // notifications, since `deliver` drops payloads while `m_registeredState` is empty.
    registerIfNeeded();

    // A notification that arrived before take-off is the one the app was launched from.
    auto pending = std::exchange(m_launchNotifications, {});
    for (auto& payload : pending)
        deliver(Delivery::Launched, std::move(payload));
}

void PushClient::setUserNotificationTypes(unsigned types)
{
    // Does not register by itself: new types count at the next take-off, switch change or
    // `updateRegistration`. The same holds for tags.
    m_types = types;
    writeRecord();
}

void PushClient::setUserPushNotificationsEnabled(bool enabled)
{
    m_userEnabled = enabled;
    writeRecord();
    registerIfNeeded();
}

void PushClient::setUserPushNotificationsEnabledByDefault(bool enabled)
{
    // Decides whether push is on only while the user switch has no value. It is written to the
    // record but not loaded from it, so the app has to set it on each launch.
    m_enabledByDefault = enabled;
    writeRecord();
    registerIfNeeded();
}

void PushClient::setTags(std::vector<std::string> tags)
{
    std::vector<std::string> unique;
    for (auto& tag : tags) {
        // The first occurrence keeps its place: [a, b, a] becomes [a, b].
        if (std::find(unique.begin(), unique.end(), tag) == unique.end())
            unique.push_back(std::move(tag));
    }
    m_tags = std::move(unique);
    writeRecord();
}

void PushClient::updateRegistration()
{
    registerIfNeeded();
}

void PushClient::registerIfNeeded()
{
    if (!m_takenOff)
        return;
    bool enabled = userPushNotificationsEnabled();
    auto state = registrationState(enabled, m_types, m_tags);
    if (state == m_registeredState)
        return;
    // True once any state, on or off, was seen in this run. `m_registeredState` is not loaded from
    // the record, so each launch with push on registers anew.
    bool wasRegistered = m_registeredState.has_value();
    // Stored before the delegate's callback is queued, so a callback that calls
    // `updateRegistration` with nothing changed finds equal texts and stops.
    m_registeredState = state;
    if (!enabled) {
        // Opting out: the service keeps the channel but sends nothing.
        if (wasRegistered)
            writeRecord();
        return;
    }
    // Made once and then reloaded from the record, so the channel stays the same across restarts
    // and when push is turned off and on.
    if (!m_channelId)
        m_channelId = files::uuidString();
    ++m_registrationCount;
    writeRecord();
    // The token is the channel id without dashes and in lower case: `AB12-CD` would give `ab12cd`.
    // The cast is needed because `tolower` is undefined for negative `char` values.
    std::string token;
    for (char c : *m_channelId) {
        if (c != '-')
            token += char(std::tolower(static_cast<unsigned char>(c)));
    }
    // Captures the delegate set at this moment; one set after this call is not told of this
    // registration.
    dispatchAsyncMain([weak = m_registrationDelegate, channel = *m_channelId, token] {
        if (auto delegate = weak.lock())
            delegate->registrationSucceeded(channel, token);
    });
}

void PushClient::setBadgeNumber(std::int64_t badge)
{
    m_badge = std::max<std::int64_t>(0, badge);
    writeRecord();
}

void PushClient::receiveNotification(PushPayload payload)
{
    // The state provider is not asked before take-off: the payload waits in arrival order, in the
    // list `openNotification` shares.
    if (!m_takenOff) {
        m_launchNotifications.push_back(std::move(payload));
        return;
    }
    auto state = m_stateProvider ? m_stateProvider() : ApplicationState::Active;
    switch (state) {
    case ApplicationState::Active:
        deliver(Delivery::Foreground, std::move(payload));
        break;
    case ApplicationState::Inactive:
        deliver(Delivery::Launched, std::move(payload));
        break;
    case ApplicationState::Background:
        deliver(Delivery::Background, std::move(payload));
        break;
    }
}

std::optional<PushPayload> PushClient::payloadFromJSON(std::string_view text, std::string* errorMessage)
{
    auto parsed = json::parse(text);
    if (!parsed || !parsed->is_object()) {
        if (errorMessage)
            *errorMessage = "a push payload is a JSON object";
        return std::nullopt;
    }
    auto payload = fromJson(*parsed);
    if (!payload) {
        if (errorMessage)
            *errorMessage = "a push payload nests deeper than " + std::to_string(MaximumInputNestingDepth) + " levels";
        return std::nullopt;
    }
    // `fromJson` turns an object into a dictionary, and the text was checked to be an object, so
    // `asDictionary` is not null here.
    return std::move(*payload->asDictionary());
}

// True means the text was accepted, not that a delegate will hear of it: with push off the payload
// is still dropped. On false nothing is queued or recorded.
bool PushClient::receiveNotificationJSON(std::string_view text, std::string* errorMessage)
{
    auto payload = payloadFromJSON(text, errorMessage);
    if (!payload)
        return false;
    receiveNotification(std::move(*payload));
    return true;
}

void PushClient::openNotification(PushPayload payload)
{
    if (!m_takenOff) {
        m_launchNotifications.push_back(std::move(payload));
        return;
    }
    // Skips the state provider: opening counts as a launch even while the app is active.
    deliver(Delivery::Launched, std::move(payload));
}

void PushClient::deliver(Delivery kind, PushPayload payload)
{
    // Indexed by `Delivery`, so the order must match that enum: `Launched` is 2 and gives
    // "launch".
    static const char* names[] = { "foreground", "background", "launch" };
    // A dropped payload leaves the badge alone, as the return comes before the badge is read.
    if (!userPushNotificationsEnabled() || !m_registeredState) {
        m_deliveries.push_back({ "dropped", payload });
        writeRecord();
        log::info("push client: notification dropped, push is off");
        return;
    }
    if (auto aps = payload.find("aps"); aps != payload.end()) {
        // A negative number becomes 0, and a badge given as text, such as "3", is ignored.
        if (auto* badge = aps->second.find("badge"); badge && badge->isNumber())
            m_badge = std::max<std::int64_t>(0, badge->integerValue());
    }
    m_deliveries.push_back({ names[int(kind)], payload });
    if (m_deliveries.size() > MaximumRecordedDeliveries)
        m_deliveries.erase(m_deliveries.begin());
    writeRecord();
    // The badge is already updated when the delegate runs. If the delegate is gone by then, the
    // delivery stays in the record but nobody is told.
    dispatchAsyncMain([weak = m_notificationDelegate, kind, payload = std::move(payload)] {
        auto delegate = weak.lock();
        if (!delegate)
            return;
        switch (kind) {
        case Delivery::Foreground:
            delegate->receivedForegroundNotification(payload);
            break;
        case Delivery::Background:
            delegate->receivedBackgroundNotification(payload);
            break;
        case Delivery::Launched:
            delegate->launchedFromNotification(payload);
            break;
        }
    });
}

// Restores the user switch, channel, badge, tags and deliveries, each only if its type fits, so
// one bad member does not cost the others. `m_writtenRecord` stays empty, which makes the first
// write go to disk even if nothing changed.
void PushClient::loadRecord()
{
    auto record = json::parseFile(m_recordFile);
    if (!record || !record->is_object())
        return;
    auto& r = *record;
    if (auto it = r.find("userPushNotificationsEnabled"); it != r.end() && it->is_boolean())
        m_userEnabled = it->get<bool>();
    if (auto it = r.find("channelId"); it != r.end() && it->is_string())
        m_channelId = it->get<std::string>();
    if (auto it = r.find("badge"); it != r.end() && it->is_number_integer())
        m_badge = std::max<std::int64_t>(0, it->get<std::int64_t>());
    if (auto it = r.find("tags"); it != r.end() && it->is_array()) {
        for (auto& tag : *it) {
            if (tag.is_string())
                m_tags.push_back(tag.get<std::string>());
        }
    }
    if (auto it = r.find("deliveries"); it != r.end() && it->is_array()) {
        for (auto& entry : *it) {
            // On an entry that is not an object `find` gives `end()`, so such entries are skipped
            // like incomplete ones.
            auto kind = entry.find("kind");
            auto payload = entry.find("payload");
            if (kind == entry.end() || !kind->is_string() || payload == entry.end() || !payload->is_object())
                continue;
            if (auto converted = fromJson(*payload))
                m_deliveries.push_back({ kind->get<std::string>(), std::move(*converted->asDictionary()) });
        }
    }
}

void PushClient::writeRecord()
{
    // The flag's earlier value tells whether a task is already queued; that task will write the
    // members as they are when it runs.
    if (std::exchange(m_recordWriteScheduled, true))
        return;
    // `weak_from_this` is empty until a `shared_ptr` owns the client, so calling this from the
    // constructor would queue a task that does nothing.
    dispatchAsyncMain([weak = weak_from_this()] {
        if (auto client = weak.lock())
            client->writeRecordNow();
    });
}

void PushClient::writeRecordNow()
{
    // Cleared first, so a change made after this write schedules another.
    m_recordWriteScheduled = false;
    nlohmann::json record {
        { "takenOff", m_takenOff },
        { "inProduction", m_inProduction },
        { "hasAppKey", m_hasAppKey },
        { "notificationTypes", typeNames(m_types) },
        { "userPushNotificationsEnabledByDefault", m_enabledByDefault },
        { "pushEnabled", userPushNotificationsEnabled() },
        { "tags", m_tags },
        { "badge", m_badge },
        { "registrations", m_registrationCount },
    };
    // Left out while the user has not chosen: a stored false would load as a choice and override
    // the default.
    if (m_userEnabled)
        record["userPushNotificationsEnabled"] = *m_userEnabled;
    if (m_channelId)
        record["channelId"] = *m_channelId;
    auto deliveries = nlohmann::json::array();
    for (auto& d : m_deliveries)
        deliveries.push_back({ { "kind", d.kind }, { "payload", toJson(PropertyList(d.payload)) } });
    record["deliveries"] = std::move(deliveries);
    std::string text = record.dump(2);
    if (text == m_writtenRecord)
        return;
    // On failure `m_writtenRecord` keeps the old text, so the next requested write tries again;
    // nothing retries by itself.
    if (!files::createDirectories(m_recordFile.parent_path()) || !files::writeAtomically(m_recordFile, text)) {
        log::warning("push client: cannot write its record");
        return;
    }
    m_writtenRecord = std::move(text);
}

}
