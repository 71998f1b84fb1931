#pragma once

#include "AppShell/Refresh/NBRefreshControllerDelegate.h"
#include "AppShell/Refresh/NBRefreshable.h"
#include "NBKit/Cache/NBGenericArchiveDAO.h"
#include "NBKit/Services/NBNetworkService.h"
#include "NBKit/Services/NBNetworkServiceDelegate.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Net/HTTPTypes.h"
#include "tests/Locations/LocationsTestSupport.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veldrin::test {

/// The result store of the fake services.
class NBRefreshFakeDAO : public NBGenericArchiveDAO {
public:
    std::string generateKeyForId(const std::string& id) const override { return "com.veldrin.RefreshTest." + id; }
};

/// How a fake service answers once started.
enum class NBRefreshFakeAnswer {
    FromCache,   ///< a fresh stored record: the data layer's own cache path, reported at once
    FromNetwork, ///< a new record after `delay` on the main run loop's clock, then stored
    Failure,     ///< "not connected" after `delay`
    ServiceError, ///< the service's HTTP 500 after `delay`
    Never,       ///< no answer at all
};

/// A service of the data layer that never touches the network: it answers as told, on the manual
/// clock. Its result and stored answer are `TestWeather` records naming how they came.
class NBRefreshFakeService final : public NBNetworkService {
public:
    static std::shared_ptr<NBRefreshFakeService> create(std::string id, NBRefreshFakeAnswer answer, plat::TimeInterval delay,
        std::shared_ptr<std::atomic<int>> starts)
    {
        NBEntity::registerClass<TestWeather>();
        auto service = std::shared_ptr<NBRefreshFakeService>(new NBRefreshFakeService(std::move(id), answer, delay, std::move(starts)));
        if (answer == NBRefreshFakeAnswer::FromCache)
            service->dao()->create(NBEntity::make(TestWeather { "stored " + service->m_id }), service->m_id);
        return service;
    }

    std::string cacheId() const override { return m_id; }
    std::string requestURLString() const override { return "http://127.0.0.1:9/" + m_id; }
    bool wasCancelled() const { return m_cancelled.load(); }

    /// Runs on the service queue's serial queue, as a real start does.
    void startInServiceQueue(const std::shared_ptr<NBServiceQueue>&) override
    {
        ++*m_starts;
        switch (m_answer) {
        case NBRefreshFakeAnswer::FromCache:
            startService();
            return;
        case NBRefreshFakeAnswer::Never:
            return;
        case NBRefreshFakeAnswer::FromNetwork:
        case NBRefreshFakeAnswer::Failure:
        case NBRefreshFakeAnswer::ServiceError:
            plat::dispatchAfter(m_delay, [self = std::static_pointer_cast<NBRefreshFakeService>(shared_from_this())] { self->finish(); });
            return;
        }
    }

    void cancel() override { m_cancelled = true; }

private:
    NBRefreshFakeService(std::string id, NBRefreshFakeAnswer answer, plat::TimeInterval delay, std::shared_ptr<std::atomic<int>> starts)
        : m_id(std::move(id))
        , m_answer(answer)
        , m_delay(delay)
        , m_starts(std::move(starts))
    {
        setDao(std::make_shared<NBRefreshFakeDAO>());
    }

    void finish()
    {
        if (m_cancelled)
            return;
        if (m_answer == NBRefreshFakeAnswer::FromNetwork) {
            auto record = NBEntity::make(TestWeather { "fetched " + m_id });
            dao()->create(record, m_id);
            setResult(record);
        } else if (m_answer == NBRefreshFakeAnswer::ServiceError) {
            setError(domainSpecificErrorFromError(plat::URLError::make(plat::URLError::BadServerResponse, "Request failed: status 500")));
        } else {
            setError(plat::Error::make(ErrorDomain, NoNetworkConnection));
        }
        if (auto listener = delegate())
            listener->networkServiceDidFinish(shared_from_this());
    }

    std::string m_id;
    NBRefreshFakeAnswer m_answer;
    plat::TimeInterval m_delay;
    std::shared_ptr<std::atomic<int>> m_starts;
    std::atomic<bool> m_cancelled { false };
};

/// Makes a card's services: one per name, for a location key ("<key>/<name>"), each answering as
/// set for its name (from the network at once unless told otherwise). Counts starts per name.
class NBRefreshFakeServiceFactory {
public:
    explicit NBRefreshFakeServiceFactory(std::vector<std::string> names = { "conditions", "forecast" })
        : m_names(std::move(names))
    {
        for (auto& name : m_names)
            m_starts[name] = std::make_shared<std::atomic<int>>(0);
    }

    void setAnswer(const std::string& name, NBRefreshFakeAnswer answer, plat::TimeInterval delay = 0)
    {
        m_answers[name] = { answer, delay };
    }

    std::vector<std::shared_ptr<NBNetworkService>> servicesForLocationKey(const std::string& key)
    {
        std::vector<std::shared_ptr<NBNetworkService>> services;
        for (auto& name : m_names) {
            auto [answer, delay] = m_answers.contains(name) ? m_answers[name] : std::pair { NBRefreshFakeAnswer::FromNetwork, 0.0 };
            auto service = NBRefreshFakeService::create(key + "/" + name, answer, delay, m_starts[name]);
            m_made.push_back(service);
            services.push_back(service);
        }
        return services;
    }

    int starts(const std::string& name) const { return m_starts.at(name)->load(); }
    int totalStarts() const
    {
        int total = 0;
        for (auto& [name, count] : m_starts)
            total += count->load();
        return total;
    }
    const std::vector<std::shared_ptr<NBRefreshFakeService>>& made() const { return m_made; }

private:
    std::vector<std::string> m_names;
    std::map<std::string, std::pair<NBRefreshFakeAnswer, plat::TimeInterval>> m_answers;
    std::map<std::string, std::shared_ptr<std::atomic<int>>> m_starts;
    std::vector<std::shared_ptr<NBRefreshFakeService>> m_made;
};

/// A refresh delegate that records every answer, in order.
class NBRefreshRecordingDelegate final : public NBRefreshDelegate {
public:
    struct Answer {
        const NBRefreshable* refreshable;
        int status;
    };
    void refreshableDidFinishRefreshing(NBRefreshable& refreshable, int resultStatus) override
    {
        answers.push_back({ &refreshable, resultStatus });
    }
    void refreshableDidFailRefreshing(NBRefreshable& refreshable, NBRefreshFailure failure) override
    {
        failures.push_back(failure);
        refreshableDidFinishRefreshing(refreshable, 0);
    }
    std::vector<int> statuses() const
    {
        std::vector<int> result;
        for (auto& answer : answers)
            result.push_back(answer.status);
        return result;
    }
    std::vector<Answer> answers;
    /// What each failure said made it fail.
    std::vector<NBRefreshFailure> failures;
};

/// The refresh coordinator's delegate as a recorder: it offers `refreshables` and writes each call
/// into `events` ("initiate K", "finish K ok" / "finish K failed", "reveal K").
class NBRefreshRecordingControllerDelegate final : public NBRefreshControllerDelegate {
public:
    NBRefreshableList refreshablesForRefreshController(NBRefreshController&) override
    {
        ++collections;
        return refreshables;
    }
    void refreshControllerDidInitiateRefreshForRefreshKey(NBRefreshController&, const std::string& key) override
    {
        events.push_back("initiate " + key);
    }
    void refreshControllerDidFinishRefreshForRefreshKey(NBRefreshController& controller, const std::string& key, bool success) override
    {
        events.push_back("finish " + key + (success ? " ok" : " failed"));
        if (onFinish)
            onFinish(controller, key);
    }
    bool refreshControllerDidRequestRevealingRefreshControlWithRefreshKey(NBRefreshController&, const std::optional<std::string>& key) override
    {
        events.push_back("reveal " + key.value_or("<none>"));
        return revealAnswer;
    }

    std::vector<std::string> takeEvents() { return std::exchange(events, {}); }

    NBRefreshableList refreshables;
    std::vector<std::string> events;
    int collections { 0 };
    bool revealAnswer { false };
    std::function<void(NBRefreshController&, const std::string&)> onFinish;
};

/// A refreshable the test drives: it counts the coordinator's requests and answers when the test
/// says, or at once from inside `refreshImmediately` when `immediateStatus` is set.
class NBRefreshTestRefreshable final : public NBRefreshable {
public:
    enum class KeyKind { None, Key, KeyAnsweringNone };

    static std::shared_ptr<NBRefreshTestRefreshable> withKey(std::string key)
    {
        auto refreshable = std::make_shared<NBRefreshTestRefreshable>();
        refreshable->keyKind = KeyKind::Key;
        refreshable->key = std::move(key);
        return refreshable;
    }
    static std::shared_ptr<NBRefreshTestRefreshable> locationIndependent() { return std::make_shared<NBRefreshTestRefreshable>(); }
    static std::shared_ptr<NBRefreshTestRefreshable> answeringNoKey()
    {
        auto refreshable = std::make_shared<NBRefreshTestRefreshable>();
        refreshable->keyKind = KeyKind::KeyAnsweringNone;
        return refreshable;
    }

    void refreshImmediately() override
    {
        ++requests;
        if (immediateStatus)
            answer(*immediateStatus);
    }
    std::shared_ptr<NBRefreshDelegate> refreshDelegate() const override { return m_refreshDelegate.lock(); }
    void setRefreshDelegate(const std::weak_ptr<NBRefreshDelegate>& delegate) override { m_refreshDelegate = delegate; }
    bool hasRefreshKey() const override { return keyKind != KeyKind::None; }
    std::optional<std::string> refreshKey() const override
    {
        return keyKind == KeyKind::Key ? std::optional(key) : std::nullopt;
    }

    void answer(int status)
    {
        if (auto delegate = refreshDelegate())
            delegate->refreshableDidFinishRefreshing(*this, status);
    }
    /// Status 0, saying what failed.
    void fail(NBRefreshFailure failure)
    {
        if (auto delegate = refreshDelegate())
            delegate->refreshableDidFailRefreshing(*this, failure);
    }

    KeyKind keyKind { KeyKind::None };
    std::string key;
    int requests { 0 };
    std::optional<int> immediateStatus;

private:
    std::weak_ptr<NBRefreshDelegate> m_refreshDelegate;
};

}
