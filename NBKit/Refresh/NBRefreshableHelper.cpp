/*
 * Drives the fetch cycle of a screen: the delegate makes the services, a new queue runs them, and
 * the queue's completion hands them back to the delegate before the status goes to the refresh
 * delegate. A generation number ties each completion to its fetch: starting and cancelling both
 * move it on, so a late completion finds a different number and is dropped. The delegate is locked
 * anew in each step, and a step that finds it gone has nobody to tell.
 */
#include "NBKit/Refresh/NBRefreshableHelper.h"

#include "NBKit/Services/NBNetworkService.h"
#include "NBKit/Services/NBServiceQueue.h"

#include <utility>

std::shared_ptr<NBRefreshableHelper> NBRefreshableHelper::create(std::weak_ptr<NBRefreshableHelperDelegate> delegate)
{
    return std::shared_ptr<NBRefreshableHelper>(new NBRefreshableHelper(std::move(delegate)));
}

NBRefreshableHelper::NBRefreshableHelper(std::weak_ptr<NBRefreshableHelperDelegate> delegate)
    : m_delegate(std::move(delegate))
{
}

void NBRefreshableHelper::contentWillBecomeVisible()
{
    if (m_hasRetrievedData)
        return;
    // Stored results are handed over before the queue starts, so they cannot replace what the
    // fetch brings.
    pullCachedData();
    retrieveDataBypassingCache(false);
}

void NBRefreshableHelper::pullCachedData()
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    auto services = delegate->servicesForRetrievingDataForRefreshableHelper(*this);
    delegate->refreshableHelperServicesDidComplete(*this, services, std::nullopt);
}

void NBRefreshableHelper::retrieveDataBypassingCache(bool bypassCache)
{
    // Set at the start and not at the end, so that a screen becoming visible again during the
    // fetch does not start a second one. A failed fetch leaves it set too.
    m_hasRetrievedData = true;
    if (m_serviceQueue)
        m_serviceQueue->cancelAllServices();
    auto generation = ++m_fetchGeneration;
    m_serviceQueue = NBServiceQueue::create();
    // The local reference keeps this call on its own queue, even if something called from here
    // replaces or clears the member.
    auto queue = m_serviceQueue;

    if (auto delegate = m_delegate.lock()) {
        for (auto& service : delegate->servicesForRetrievingDataForRefreshableHelper(*this)) {
            if (!service)
                continue;
            service->setShouldBypassCache(bypassCache);
            // The screens of one refresh ask for the same URLs one after the other: a failure is
            // asked for once per refresh, the next refresh asks again (`NBNetworkManager`).
            service->setReusesRecentFailure(!bypassCache);
            queue->addService(service);
        }
    }
    // The helper owns the queue and the queue keeps this handler, so a strong reference to the
    // helper would form a cycle.
    queue->setCompletionHandler([weakSelf = weak_from_this(), generation](const NBServiceList& services, const std::optional<plat::Error>& error) {
        auto self = weakSelf.lock();
        // A fetch started as generation 3 finds 4 here once another has started or it was
        // cancelled, and then neither the screen nor the coordinator hears of it.
        if (!self || self->m_fetchGeneration != generation)
            return;
        self->serviceQueueDidComplete(services, error);
    });
    queue->start();
}

bool NBRefreshableHelper::cancelDataRetrieval()
{
    if (!m_serviceQueue)
        return false;
    // The report calls out to code that may let go of the last owner of this helper.
    auto protector = shared_from_this();
    // Moved on before the cancel, so a completion delivered while the services are being cancelled
    // is already out of date.
    ++m_fetchGeneration;
    // The member is null before the cancel runs, so a nested call finds no fetch and does not
    // report a second time.
    std::exchange(m_serviceQueue, nullptr)->cancelAllServices();
    report(NBRefreshStatus::NothingNew);
    return true;
}

void NBRefreshableHelper::refreshImmediately()
{
    retrieveDataBypassingCache(false);
}

std::shared_ptr<NBRefreshDelegate> NBRefreshableHelper::refreshDelegate() const
{
    auto delegate = m_delegate.lock();
    return delegate ? delegate->refreshDelegate() : nullptr;
}

void NBRefreshableHelper::setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>& refreshDelegate)
{
    if (auto delegate = m_delegate.lock())
        delegate->setRefreshDelegate(refreshDelegate);
}

// A failure outranks everything else. One cached and one network result give 1, a cached result
// beside a service with an error gives 0, and an empty list without an error leaves `allFromCache`
// true and gives 2.
NBRefreshStatus NBRefreshableHelper::statusForServices(const NBServiceList& services, const std::optional<plat::Error>& error)
{
    bool failed = error.has_value();
    bool allFromCache = true;
    for (auto& service : services) {
        if (!service)
            continue;
        if (service->error())
            failed = true;
        if (!service->isResultRetreivedFromCache())
            allFromCache = false;
    }
    if (failed)
        return NBRefreshStatus::Failed;
    return allFromCache ? NBRefreshStatus::NothingNew : NBRefreshStatus::NewData;
}

NBRefreshFailure NBRefreshableHelper::failureForServices(const NBServiceList& services, const std::optional<plat::Error>& error)
{
    bool answered = false;
    // Answers whether the failure was an answer of the service, and remembers that there was one.
    // The first failure of the other kind ends the search, so a mix of both counts as no answer.
    auto note = [&](const plat::Error& failure) {
        if (!NBNetworkService::isServiceAnswerError(failure))
            return false;
        answered = true;
        return true;
    };
    if (error && !note(*error))
        return NBRefreshFailure::NoAnswer;
    for (auto& service : services) {
        if (service && service->error() && !note(*service->error()))
            return NBRefreshFailure::NoAnswer;
    }
    return answered ? NBRefreshFailure::ServiceAnswer : NBRefreshFailure::NoAnswer;
}

void NBRefreshableHelper::serviceQueueDidComplete(const NBServiceList& services, const std::optional<plat::Error>& error)
{
    auto protector = shared_from_this();
    auto status = statusForServices(services, error);
    // Cleared before the delegate is called: the screen sees no running fetch, and a fetch it
    // starts from its callback keeps its queue.
    m_serviceQueue = nullptr;
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    auto failure = status == NBRefreshStatus::Failed ? failureForServices(services, error) : NBRefreshFailure::NoAnswer;
    delegate->refreshableHelperServicesDidComplete(*this, services, error);
    report(status, failure);
}

void NBRefreshableHelper::report(NBRefreshStatus status, NBRefreshFailure failure)
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    auto refreshDelegate = delegate->refreshDelegate();
    if (!refreshDelegate)
        return;
    if (status == NBRefreshStatus::Failed)
        refreshDelegate->refreshableDidFailRefreshing(*delegate, failure);
    else
        refreshDelegate->refreshableDidFinishRefreshing(*delegate, static_cast<int>(status));
}
