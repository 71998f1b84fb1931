/*
 * Runs one request from start to outcome. A start is answered from the store when it can be, else
 * handed to the network manager, which has one service parse and store the answer and then gives
 * the outcome to each service waiting for that URL. A generation number, raised by every reset,
 * ties outcomes and queued blocks to the start they belong to. The mutex guards the delegate, the
 * completion handler and the remembered URL. Callers reset first, then set the handler, then
 * start.
 */
#include "NBKit/Services/NBNetworkService.h"

#include "NBKit/Cache/NBGenericArchiveDAO.h"
#include "NBKit/Model/NBAppPreferences.h"
#include "NBKit/Model/NBDateFormatterAdditions.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Services/NBNetworkManager.h"
#include "NBKit/Services/NBNetworkServiceDelegate.h"
#include "NBKit/Services/NBServiceSettings.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Net/HTTPTypes.h"
#include "Platform/Net/JSONRequestOperation.h"

#include <nlohmann/json.hpp>

NBNetworkService::NBNetworkService()
    : m_appPreferences(NBAppPreferences::sharedPreferences())
    , m_networkManager(NBNetworkManager::sharedInstance())
{
}

NBNetworkService::~NBNetworkService() = default;

NBEntity NBNetworkService::cachedResult() const
{
    if (!m_dao)
        return {};
    return m_dao->findById(cacheId(), true);
}

std::string NBNetworkService::networkConnectionID()
{
    // The URL is built once and kept until the next reset. The manager finds a start by this
    // string, so a cancel must name the same URL even if the language or units changed meanwhile.
    // requestURLString runs with the mutex held.
    std::lock_guard lock(m_mutex);
    if (!m_networkConnectionID)
        m_networkConnectionID = requestURLString();
    return *m_networkConnectionID;
}

std::shared_ptr<NBNetworkServiceDelegate> NBNetworkService::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void NBNetworkService::setDelegate(std::weak_ptr<NBNetworkServiceDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

void NBNetworkService::setCompletionHandler(CompletionHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_completionHandler = std::move(handler);
}

bool NBNetworkService::hasCompletionHandler() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<bool>(m_completionHandler);
}

NBNetworkService::CompletionHandler NBNetworkService::takeCompletionHandler()
{
    std::lock_guard lock(m_mutex);
    // Taking the handler out under the lock means that it runs at most once, and that a cancel and
    // a finish cannot both get it.
    return std::exchange(m_completionHandler, nullptr);
}

std::string NBNetworkService::requestURL() const
{
    return plat::URL::escapingWholeURLString(requestURLString());
}

std::string NBNetworkService::URLStringWithBaseURLString(const std::string& base, int preferenceQueryParams,
    const std::vector<std::pair<std::string, std::string>>& customQueryParams)
{
    // The order is fixed, preferences first and custom values after, because equal requests must
    // give equal strings to share a transfer. With only the metric bit, a nonzero unit system and
    // details=true, the result is the base plus "?metric=true&details=true". The base must not
    // carry a query of its own.
    std::vector<std::pair<std::string, std::string>> items;
    if (preferenceQueryParams & NBPreferenceQueryParamAPIKey)
        items.emplace_back("apikey", NBServiceSettings::apiKey());
    if (preferenceQueryParams & NBPreferenceQueryParamLanguage)
        items.emplace_back("language", NBAppPreferences::sharedPreferences()->currentlanguageForAPI());
    if (preferenceQueryParams & NBPreferenceQueryParamMetric)
        items.emplace_back("metric", NBUnitPreferences::sharedPreferences()->unitSystem() != 0 ? "true" : "false");
    items.insert(items.end(), customQueryParams.begin(), customQueryParams.end());

    std::string url = base;
    for (std::size_t i = 0; i < items.size(); ++i) {
        url += i == 0 ? '?' : '&';
        url += items[i].first;
        url += '=';
        url += plat::URL::percentEncodeQueryValue(items[i].second);
    }
    return url;
}

namespace {
const char* kindName(const nlohmann::json& value)
{
    if (value.is_array())
        return "NSArray";
    if (value.is_object())
        return "NSDictionary";
    if (value.is_string())
        return "NSString";
    if (value.is_null())
        return "NSNull";
    // Numbers and booleans both end here.
    return "NSNumber";
}
}

NBEntity NBNetworkService::parseJSONResponse(const nlohmann::json& root, std::optional<plat::Error>* error)
{
    bool expectsArray = m_expectedJSONResponseClass == NBJSONRootKind::Array;
    if (expectsArray ? root.is_array() : root.is_object()) {
        // An empty entity counts as an invalid response, whether the parser found nothing usable
        // or no parser is set.
        NBEntity entity = m_parse ? m_parse(root, m_expectedJSONResponseClass) : NBEntity();
        if (!entity && error)
            *error = plat::Error::make(ErrorDomain, InvalidResponse);
        return entity;
    }
    if (error) {
        auto failure = plat::Error::make(ErrorDomain, InvalidResponse);
        // A service that expects an object and gets an array reports "expected: NSDictionary, is:
        // NSArray".
        failure.userInfo[InvalidJSONTypeKey] = std::string("expected: ") + (expectsArray ? "NSArray" : "NSDictionary") + ", is: " + kindName(root);
        *error = std::move(failure);
    }
    return {};
}

NBEntity NBNetworkService::resultForErrorStatus(int) const
{
    // By default no error status counts as an answer, so the failure stands. An override that
    // returns an entity turns that status into a success, which is also stored.
    return {};
}

plat::Error NBNetworkService::domainSpecificErrorFromError(const plat::Error& error)
{
    int code = OtherFailure;
    if (error.code == plat::URLError::NotConnectedToInternet || error.code == plat::URLError::DataNotAllowed)
        code = NoNetworkConnection;
    else if (error.code == plat::URLError::TimedOut)
        code = TimedOut;
    // The original error stays attached because isServiceAnswerError reads it to tell failures
    // with the same general code apart.
    return plat::Error::make(ErrorDomain, code).withUnderlying(error);
}

// Tells failures of the answer itself from failures to reach the service. Missing connection and
// timeout have codes of their own and give false; the general code is decided by the transfer
// error beneath it.
bool NBNetworkService::isServiceAnswerError(const plat::Error& error)
{
    if (error.domain != ErrorDomain)
        return false;
    if (error.code == InvalidResponse)
        return true;
    if (error.code != OtherFailure)
        return false;
    // Code 2 without a transfer error: the answer brought neither an error nor a body.
    const auto& transfer = error.underlyingError;
    if (!transfer)
        return true;
    if (transfer->domain == plat::JSONRequestOperation::JSONErrorDomain)
        return true;
    return transfer->domain == plat::URLError::Domain
        && (transfer->code == plat::URLError::BadServerResponse || transfer->code == plat::URLError::CannotDecodeContentData
            || transfer->code == plat::URLError::DataLengthExceedsMaximum);
}

void NBNetworkService::startService()
{
    auto self = shared_from_this();
    NBEntity found;
    if (m_dao)
        found = m_dao->findById(cacheId());
    if (!shouldBypassCache() && found) {
        setResult(found);
        setError(std::nullopt);
        m_resultFromCache = true;
        m_status = Finished;
        if (auto listener = delegate())
            listener->networkServiceDidFinish(self);
        // The delegate has been told by now, on the calling thread, while the handler runs later
        // on the main queue. A reset in between raises the generation, and the block then leaves
        // the next start's handler alone.
        plat::dispatchAsyncMain([self, found, generation = m_generation.load()] {
            if (self->generation() != generation)
                return;
            if (auto handler = self->takeCompletionHandler())
                handler(found, std::nullopt);
        });
        return;
    }
    // Marked before scheduling, because the outcome arrives on the manager's queue and clears the
    // mark. Set afterwards, it could outlive a quick outcome and make the next reset cancel a
    // finished start.
    m_awaitedGeneration = m_generation.load();
    if (auto manager = m_networkManager.lock())
        manager->scheduleService(self);
}

void NBNetworkService::startInServiceQueue(const std::shared_ptr<NBServiceQueue>&)
{
    startService();
}

void NBNetworkService::startServiceForNetworkManager()
{
    m_status = Running;
    m_resultFromCache = false;
}

// Called on the connection's leader on behalf of all the services waiting. It only builds the
// outcome and leaves the leader's own result and status alone, since the leader may have been
// reset meanwhile. For the same reason the store id is passed in, not asked for here; without one,
// nothing is stored.
NBServiceOutcome NBNetworkService::operationDidFinishExecution(const plat::JSONRequestOperation& operation, const std::optional<std::string>& cacheId)
{
    NBServiceOutcome outcome;
    if (operation.error()) {
        // A status that says "not offered here" still answers the question. Every other failed
        // answer is a failure, also one with status 400: its body describes the error, it is no
        // record to show or to store.
        if (operation.error()->code == plat::URLError::BadServerResponse)
            outcome.result = resultForErrorStatus(operation.statusCode());
        if (!outcome.result) {
            outcome.error = domainSpecificErrorFromError(*operation.error());
            plat::log::warning("Request failed: " + operation.request().url + ": " + operation.error()->localizedDescription());
        }
    } else if (auto* root = operation.responseJSON()) {
        std::optional<plat::Error> error;
        outcome.result = parseJSONResponse(*root, &error);
        // A parse that gives neither a result nor an error still becomes an invalid response, so
        // an outcome built here always has one of the two.
        if (!outcome.result)
            outcome.error = error ? std::move(error) : plat::Error::make(ErrorDomain, InvalidResponse);
    } else {
        outcome.error = plat::Error::make(ErrorDomain, OtherFailure, NoResponseDescription);
    }

    if (outcome.result && m_dao && cacheId) {
        // Stays empty when the answer has no Expires header.
        std::optional<plat::Date> expires;
        if (auto header = operation.responseHeaders().value("Expires"))
            expires = nb_dateFromHTTPHeader(*header);
        m_dao->create(outcome.result, *cacheId, expires);
    }
    return outcome;
}

void NBNetworkService::leaderServiceDidFinish(const NBServiceOutcome& outcome, std::uint64_t generation)
{
    // An outcome of generation 5 that arrives after a reset to 6 is dropped here.
    if (generation != m_generation.load())
        return;
    setResult(outcome.result);
    setError(outcome.error);
    // The mark is cleared only if it still names this start, and before the delegate hears, so a
    // delegate that resets and restarts the service does not cancel a start already finished. The
    // exchange overwrites its first argument when it fails, hence the copy.
    auto awaited = generation;
    m_awaitedGeneration.compare_exchange_strong(awaited, 0);
    m_status = Finished;
    auto self = shared_from_this();
    if (auto listener = delegate())
        listener->networkServiceDidFinish(self);
    // The block is bound to this start: after a reset the completion block is the next start's.
    plat::dispatchAsyncMain([self, outcome, generation] {
        if (self->generation() != generation)
            return;
        if (auto handler = self->takeCompletionHandler())
            handler(outcome.result, outcome.error);
    });
}

void NBNetworkService::cancel()
{
    if (!markCancelled())
        return;
    NBService::cancel();
    // Dropped before the manager is told: the manager sends back an empty outcome, which still
    // reaches the delegate but then finds no handler to call.
    takeCompletionHandler();
    if (auto manager = m_networkManager.lock())
        manager->serviceWasCancelled(shared_from_this());
}

void NBNetworkService::cleanUp()
{
    // A start still waiting for its outcome is cancelled first, so its transfer slot is handed back
    // (unless other services still wait for that transfer) and its late outcome cannot reach the
    // next start.
    if (m_awaitedGeneration.exchange(0) != 0 && !isCancelled())
        cancel();
    {
        // Only after the cancel above, which needs the old URL to find its connection in the
        // manager.
        std::lock_guard lock(m_mutex);
        m_completionHandler = nullptr;
        m_networkConnectionID.reset();
    }
    // From here on, outcomes and main queue blocks that carry the old number are ignored, so they
    // cannot refill the fields cleared below.
    m_generation.fetch_add(1);
    setResult({});
    setError(std::nullopt);
    setCancelled(false);
}
