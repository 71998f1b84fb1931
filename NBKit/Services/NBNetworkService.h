#pragma once

#include "NBKit/Forward.h"
#include "NBKit/Services/NBService.h"
#include "NBKit/Services/NBServiceQueueDelegate.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace plat {
class JSONRequestOperation;
}

/// The JSON root kind an answer must have.
enum class NBJSONRootKind {
    Array,
    Dictionary,
};

/// Bits of the query builder's preference items.
enum NBPreferenceQueryParam : int {
    NBPreferenceQueryParamAPIKey = 2,
    NBPreferenceQueryParamLanguage = 4,
    NBPreferenceQueryParamMetric = 8,
};

/// The outcome of one transfer as the request manager hands it to every service that waited for
/// it: a result or an error (both empty for a service that was cancelled).
struct NBServiceOutcome {
    NBEntity result;
    std::optional<plat::Error> error;
};

/// The whole life of one call of the weather REST API: the result cache first, else one transfer
/// through the process-wide request manager (shared with every service asking for the same URL),
/// the JSON root test, parsing and the store write on the global queue, and one report to the
/// delegate and to the completion block (on the main queue).
///
/// A concrete service supplies its request URL, cache id, JSON root kind, parser and store.
/// Made by static factories; always held in a `std::shared_ptr`.
///
/// The transfer itself belongs to the request manager: a service hands it its start and its cancel,
/// each as one queued call, and hears its outcome once, from the manager's serial queue.
///
/// Threads: `startService` runs on the caller's thread (a cache hit tells the delegate there);
/// `cancel` returns at once, from any thread; the delegate hears of a transfer's outcome (or a
/// cancel's) on the request manager's serial queue. Completion blocks run on the main queue, at
/// most once per start; a cancelled service calls none.
class NBNetworkService : public NBService
    , public NBServiceQueueDelegate
    , public std::enable_shared_from_this<NBNetworkService> {
public:
    static constexpr const char* ErrorDomain = "com.nimbrix.NBNetworkServiceErrorDomain";
    enum ErrorCode : int {
        NoNetworkConnection = 0,
        TimedOut = 1,
        OtherFailure = 2,
        InvalidResponse = 3,
    };
    static constexpr const char* InvalidJSONTypeKey = "Invalid JSON type";
    static constexpr const char* NoResponseDescription = "No Error or response from network operation";

    enum Status : std::int32_t {
        NotStarted = 1,
        Running = 2,
        Finished = 3,
    };

    using CompletionHandler = std::function<void(const NBEntity& result, const std::optional<plat::Error>& error)>;

    ~NBNetworkService() override;

    bool shouldBypassCache() const { return m_shouldBypassCache.load(); }
    void setShouldBypassCache(bool bypass) { m_shouldBypassCache.store(bypass); }
    bool isResultRetreivedFromCache() const { return m_resultFromCache.load(); }
    /// Whether a URL that failed since the request manager last forgot its failures answers this
    /// service with that failure at once instead of a transfer (`NBNetworkManager`). Off unless set
    /// before the start: a search or a lookup the user asks for again must ask again.
    bool reusesRecentFailure() const { return m_reusesRecentFailure.load(); }
    void setReusesRecentFailure(bool reuses) { m_reusesRecentFailure.store(reuses); }
    std::int32_t status() const { return m_status.load(); }

    /// The stored answer whatever its age, if written under the current API language and unit
    /// system; null when none or when the service has no store.
    NBEntity cachedResult() const;

    /// The request URL string: the request manager's key for sharing one transfer. Computed on
    /// first use and kept until `cleanUp`.
    std::string networkConnectionID();

    std::shared_ptr<NBNetworkServiceDelegate> delegate() const;
    void setDelegate(std::weak_ptr<NBNetworkServiceDelegate> delegate);

    NBJSONRootKind expectedJSONResponseClass() const { return m_expectedJSONResponseClass; }
    const std::shared_ptr<NBGenericArchiveDAO>& dao() const { return m_dao; }
    const std::shared_ptr<NBAppPreferences>& appPreferences() const { return m_appPreferences; }

    /// Stored by the retrieve methods before they start the service.
    void setCompletionHandler(CompletionHandler handler);
    bool hasCompletionHandler() const;

    /// The entry id of the result store (supplied by the subclass).
    virtual std::string cacheId() const { return {}; }
    /// The full request URL (supplied by the subclass), built with `URLStringWithBaseURLString`.
    virtual std::string requestURLString() const { return {}; }
    /// `requestURLString` with whatever may not stand in a URL escaped; escapes already present
    /// stay as they are.
    std::string requestURL() const;

    /// The query builder: the base string, then "?" and the items joined by "&": "apikey" (bit
    /// 2), "language" (bit 4), "metric" (bit 8), then the custom items in order. Every value is
    /// percent-encoded, so a search text holding "&" or "=" stays one value.
    static std::string URLStringWithBaseURLString(const std::string& base, int preferenceQueryParams,
        const std::vector<std::pair<std::string, std::string>>& customQueryParams);

    /// The parsed record, or null with `error` set (code 3).
    virtual NBEntity parseJSONResponse(const nlohmann::json& root, std::optional<plat::Error>* error);
    /// The record of an answer whose HTTP status is an error but which still answers the question,
    /// as a status that says "not offered here" does; stored like any result. Null (the base): the
    /// status is a failure. Called on the global queue.
    virtual NBEntity resultForErrorStatus(int statusCode) const;

    void startService();
    void startInServiceQueue(const std::shared_ptr<NBServiceQueue>& queue) override;
    /// Calls no block from now on, and tells the request manager, which tells this service the
    /// empty outcome (and the delegate hears of it) unless its real one is already on its way.
    /// A transfer that other services still wait for goes on for them.
    void cancel() override;
    /// Makes the object reusable: a start still in progress is cancelled (its transfer slot is
    /// given back), and result, error, cancellation, completion block and connection id are
    /// cleared. Status and the cache flags stay.
    void cleanUp();

    /// Error mapping of a transfer error: -1009 and -1020 give code 0, -1001 code 1, anything
    /// else code 2; the transfer error becomes the underlying error.
    static plat::Error domainSpecificErrorFromError(const plat::Error& error);
    /// Whether an error of this domain means the service answered, but with an error status or
    /// without usable data (a body that is missing, not JSON or not the records asked for), rather
    /// than that no answer came (no connection, a time-out, a connection refused or broken off).
    /// What the user is told differs: a device that is online meets a service that is not.
    /// Errors of other domains are no answer.
    static bool isServiceAnswerError(const plat::Error& error);

protected:
    NBNetworkService();

    void setExpectedJSONResponseClass(NBJSONRootKind kind) { m_expectedJSONResponseClass = kind; }
    void setDao(std::shared_ptr<NBGenericArchiveDAO> dao) { m_dao = std::move(dao); }

    /// Installs the parser: any `NBJsonParser<Record>`; arrays parse with `parseFromArray`,
    /// dictionaries with `parseFromDictionary`.
    template<typename Parser>
    void setParser(std::shared_ptr<Parser> parser)
    {
        using Record = typename Parser::RecordType;
        NBEntity::registerClass<Record>();
        m_parse = [parser](const nlohmann::json& root, NBJSONRootKind kind) -> NBEntity {
            if (kind == NBJSONRootKind::Array)
                return NBEntity::make(parser->parseFromArray(&root));
            auto record = parser->parseFromDictionary(&root);
            return record ? NBEntity::make(std::move(*record)) : NBEntity();
        };
    }

private:
    // The request manager's side, called on its serial queue (the parsing on the global queue).
    friend class NBNetworkManager;
    /// Which start of this object a registration belongs to: each start after `cleanUp` is a new
    /// one, so a late outcome of an earlier start never reaches the later one.
    std::uint64_t generation() const { return m_generation.load(); }
    /// The transfer this service leads has started.
    void startServiceForNetworkManager();
    /// The outcome of the transfer this service leads: parsed, and stored under `cacheId` (none:
    /// not stored).
    NBServiceOutcome operationDidFinishExecution(const plat::JSONRequestOperation& operation, const std::optional<std::string>& cacheId);
    /// The outcome this service waited for since its start `generation`; ignored when the service
    /// was reset meanwhile.
    void leaderServiceDidFinish(const NBServiceOutcome& outcome, std::uint64_t generation);

    CompletionHandler takeCompletionHandler();

    std::atomic<bool> m_shouldBypassCache { false };
    std::atomic<bool> m_resultFromCache { false };
    std::atomic<bool> m_reusesRecentFailure { false };
    std::atomic<std::int32_t> m_status { NotStarted };
    std::atomic<std::uint64_t> m_generation { 1 };
    /// The start whose outcome is still to come; 0 when none.
    std::atomic<std::uint64_t> m_awaitedGeneration { 0 };

    NBJSONRootKind m_expectedJSONResponseClass { NBJSONRootKind::Dictionary };
    std::function<NBEntity(const nlohmann::json&, NBJSONRootKind)> m_parse;
    std::shared_ptr<NBAppPreferences> m_appPreferences;
    std::shared_ptr<NBGenericArchiveDAO> m_dao;
    std::weak_ptr<NBNetworkManager> m_networkManager;

    mutable std::mutex m_mutex; // guards the members below
    std::weak_ptr<NBNetworkServiceDelegate> m_delegate;
    CompletionHandler m_completionHandler;
    std::optional<std::string> m_networkConnectionID;
};
