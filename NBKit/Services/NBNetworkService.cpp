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

std::shared_ptr<plat::JSONRequestOperation> NBNetworkService::JSONRequestOperation() const
{
    std::lock_guard lock(m_mutex);
    return m_operation;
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
    return std::exchange(m_completionHandler, nullptr);
}

std::string NBNetworkService::requestURL() const
{
    return plat::URL::escapingWholeURLString(requestURLString());
}

std::string NBNetworkService::URLStringWithBaseURLString(const std::string& base, int preferenceQueryParams,
    const std::vector<std::pair<std::string, std::string>>& customQueryParams)
{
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
    return "NSNumber";
}
}

NBEntity NBNetworkService::parseJSONResponse(const nlohmann::json& root, std::optional<plat::Error>* error)
{
    bool expectsArray = m_expectedJSONResponseClass == NBJSONRootKind::Array;
    if (expectsArray ? root.is_array() : root.is_object()) {
        NBEntity entity = m_parse ? m_parse(root, m_expectedJSONResponseClass) : NBEntity();
        if (!entity && error)
            *error = plat::Error::make(ErrorDomain, InvalidResponse);
        return entity;
    }
    if (error) {
        auto failure = plat::Error::make(ErrorDomain, InvalidResponse);
        failure.userInfo[InvalidJSONTypeKey] = std::string("expected: ") + (expectsArray ? "NSArray" : "NSDictionary") + ", is: " + kindName(root);
        *error = std::move(failure);
    }
    return {};
}

plat::Error NBNetworkService::domainSpecificErrorFromError(const plat::Error& error)
{
    int code = OtherFailure;
    if (error.code == plat::URLError::NotConnectedToInternet || error.code == plat::URLError::DataNotAllowed)
        code = NoNetworkConnection;
    else if (error.code == plat::URLError::TimedOut)
        code = TimedOut;
    return plat::Error::make(ErrorDomain, code).withUnderlying(error);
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
        plat::dispatchAsyncMain([self, found, generation = m_generation.load()] {
            if (self->generation() != generation)
                return;
            if (auto handler = self->takeCompletionHandler())
                handler(found, std::nullopt);
        });
        return;
    }
    m_awaitingOutcome = true;
    if (auto manager = m_networkManager.lock())
        manager->scheduleService(self);
}

void NBNetworkService::startInServiceQueue(const std::shared_ptr<NBServiceQueue>&)
{
    startService();
}

void NBNetworkService::startServiceForNetworkManager(NBNetworkManager&)
{
    m_status = Running;
    m_resultFromCache = false;
    auto url = requestURL();
    auto operation = plat::JSONRequestOperation::create({ .url = url, .timeout = 30.0 });
    operation->setCompletionQueue(plat::DispatchQueue::global());
    auto generation = m_generation.load();
    // The blocks hold the service until its transfer has reported, as every transfer does (also a
    // cancelled one), and then let go of it: a service its owner drops mid-transfer still frees
    // its slot and still answers the services that share its URL.
    auto self = shared_from_this();
    auto finished = [self, generation, cacheId = cacheId(), connectionID = networkConnectionID()](
                        const std::shared_ptr<plat::JSONRequestOperation>& op) {
        self->operationDidFinishExecution(op, generation, cacheId, connectionID);
    };
    operation->setCompletionBlocks(finished, finished);
    // The slot is handed on the moment the answer is in; parsing and the store write of this
    // answer then overlap the next transfer.
    operation->setTransferEndedBlock([self, weakManager = m_networkManager, generation] {
        if (auto manager = weakManager.lock())
            manager->transferDidEnd(self, generation);
    });
    {
        std::lock_guard lock(m_mutex);
        m_operation = operation;
    }
    operation->start();
}

void NBNetworkService::operationDidFinishExecution(const std::shared_ptr<plat::JSONRequestOperation>& operation,
    std::uint64_t generation, const std::string& cacheId, const std::string& connectionID)
{
    if (operation->isCancelled())
        return;

    NBServiceOutcome outcome;
    if (operation->error()) {
        // Every failed answer is a failure, also one with status 400: its body describes the
        // error, it is no record to show or to store.
        outcome.error = domainSpecificErrorFromError(*operation->error());
    } else if (auto* root = operation->responseJSON()) {
        std::optional<plat::Error> error;
        outcome.result = parseJSONResponse(*root, &error);
        if (!outcome.result)
            outcome.error = error ? std::move(error) : plat::Error::make(ErrorDomain, InvalidResponse);
    } else {
        outcome.error = plat::Error::make(ErrorDomain, OtherFailure, NoResponseDescription);
    }

    if (operation->error())
        plat::log::warning("Request failed: " + operation->request().url + ": " + operation->error()->localizedDescription());

    if (generation == m_generation.load()) {
        setResult(outcome.result);
        setError(outcome.error);
    }
    if (outcome.result && m_dao) {
        std::optional<plat::Date> expires;
        if (auto header = operation->responseHeaders().value("Expires"))
            expires = nb_dateFromHTTPHeader(*header);
        m_dao->create(outcome.result, cacheId, expires);
    }
    if (auto manager = m_networkManager.lock())
        manager->serviceDidFinish(shared_from_this(), generation, connectionID, outcome);
}

void NBNetworkService::leaderServiceDidFinish(const NBServiceOutcome& outcome, std::uint64_t generation)
{
    if (generation != m_generation.load())
        return;
    setResult(outcome.result);
    setError(outcome.error);
    m_awaitingOutcome = false;
    m_status = Finished;
    reportOutcome(outcome.result, outcome.error, generation);
}

void NBNetworkService::reportOutcome(const NBEntity& result, const std::optional<plat::Error>& error, std::uint64_t generation)
{
    auto self = shared_from_this();
    if (auto listener = delegate())
        listener->networkServiceDidFinish(self);
    // The block is bound to this start: after a restart the completion block is the next start's.
    plat::dispatchAsyncMain([self, result, error, generation] {
        if (self->generation() != generation)
            return;
        if (auto handler = self->takeCompletionHandler())
            handler(result, error);
    });
}

void NBNetworkService::cancel()
{
    if (!markCancelled())
        return;
    NBService::cancel();
    takeCompletionHandler();

    auto self = shared_from_this();
    auto manager = m_networkManager.lock();
    if (manager && manager->isLeaderService(self))
        return;

    std::shared_ptr<plat::JSONRequestOperation> operation;
    {
        std::lock_guard lock(m_mutex);
        operation = std::exchange(m_operation, nullptr);
    }
    if (operation)
        operation->cancel();
    if (manager)
        manager->serviceWasCancelled(self, m_generation.load(), networkConnectionID());
    if (auto listener = delegate())
        listener->networkServiceDidFinish(self);
}

void NBNetworkService::cleanUp()
{
    // A start still waiting for its outcome is cancelled first, so its transfer slot is handed back
    // and its late outcome cannot reach the next start.
    // A transfer that other services still wait for goes on for them; it is only dropped here.
    if (m_awaitingOutcome.exchange(false) && !isCancelled())
        cancel();
    {
        std::lock_guard lock(m_mutex);
        m_operation = nullptr;
        m_completionHandler = nullptr;
        m_networkConnectionID.reset();
    }
    m_generation.fetch_add(1);
    setResult({});
    setError(std::nullopt);
    setCancelled(false);
}
