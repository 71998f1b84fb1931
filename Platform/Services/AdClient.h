#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat {

/// What a banner gives the client: the ad-space it asks for, and where an outcome goes.
class AdReceiver {
public:
    virtual ~AdReceiver() = default;
    virtual const std::string& adSpaceId() const = 0;
    /// The PNG bytes of an ad, or none for a failed request.
    virtual void adDidArrive(const std::optional<std::vector<std::uint8_t>>& png) = 0;
};

/// The banner-ad network's client: one shared manager per process, configured once by the app,
/// asked for each ad by the app (its own refresh interval is 0, so it never asks on its own).
///
/// A request is an HTTP GET of the request URL with the partner id, the test flag, the postal
/// code and the targeting pairs (in the order they were first set) as query fields. A 2xx answer
/// whose body is a PNG is the ad: it is drawn in every banner view alive and each banner's
/// delegate hears "did load"; a 204, a body that is not a PNG or any transfer failure is "did
/// fail". Outcomes reach the banners on the main queue. Each request is logged in one line that
/// carries no targeting values (no place, no postal code).
///
/// When requests are switched off (the user does not let the app report usage) `requestAd` sends
/// nothing and the banners stay as they are. Main thread only.
class AdClient : public std::enable_shared_from_this<AdClient> {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    static std::shared_ptr<AdClient> sharedManager();
    /// Forgets the shared manager (tests).
    static void resetShared();

    bool debugLogging() const { return m_debugLogging; }
    void setDebugLogging(bool enabled) { m_debugLogging = enabled; }
    const std::string& requestURL() const { return m_requestURL; }
    void setRequestURL(std::string url) { m_requestURL = std::move(url); }
    double refreshInterval() const { return m_refreshInterval; }
    void setRefreshInterval(double seconds) { m_refreshInterval = seconds; }
    const std::string& partnerId() const { return m_partnerId; }
    void setPartnerId(std::string id) { m_partnerId = std::move(id); }
    bool isTestMode() const { return m_testMode; }
    void setTestMode(bool testMode) { m_testMode = testMode; }
    bool isUserGestureRequired() const { return m_userGestureRequired; }
    void setUserGestureRequired(bool required) { m_userGestureRequired = required; }
    const std::optional<std::string>& postalCode() const { return m_postalCode; }
    void setPostalCode(std::optional<std::string> code) { m_postalCode = std::move(code); }

    /// Sets a targeting pair; a key set again keeps its place and takes the new value.
    void setTargeting(const std::string& key, std::string value);
    const Pairs& targeting() const { return m_targeting; }
    std::optional<std::string> targetingValue(const std::string& key) const;

    bool areRequestsEnabled() const { return m_requestsEnabled; }
    void setRequestsEnabled(bool enabled) { m_requestsEnabled = enabled; }

    /// The URL the next request fetches: the request URL with every field in the query.
    std::string adRequestURL() const;
    /// Sends a request now (see above). Without a request URL, or switched off, nothing goes out.
    void requestAd();
    /// Requests sent since the manager was made.
    std::size_t sentRequestCount() const { return m_sentRequests; }

    /// Banner views join when they are made; the manager holds them weakly.
    void addBannerView(const std::shared_ptr<AdReceiver>& banner);

private:
    AdClient() = default;
    void deliver(const std::optional<std::vector<std::uint8_t>>& png);

    bool m_debugLogging { false };
    std::string m_requestURL;
    double m_refreshInterval { 0 };
    std::string m_partnerId;
    bool m_testMode { false };
    bool m_userGestureRequired { false };
    std::optional<std::string> m_postalCode;
    Pairs m_targeting;
    bool m_requestsEnabled { true };
    std::size_t m_sentRequests { 0 };
    std::vector<std::weak_ptr<AdReceiver>> m_banners;
};

}
