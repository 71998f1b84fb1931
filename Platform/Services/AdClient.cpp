/*
 * Builds ad requests from the shared client's settings, sends them and hands the outcome to the
 * registered banners. requestAd takes its URL from adRequestURL, the transport's answer is reduced
 * to PNG bytes or nothing, and deliver passes that on. The banners and the client itself are held
 * weakly across the request, so one that goes away in the meantime is skipped.
 */
#include "Platform/Services/AdClient.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Net/HTTPTransport.h"

#include <algorithm>

namespace plat {

namespace {
std::shared_ptr<AdClient>& sharedAdClient()
{
    static std::shared_ptr<AdClient> client;
    return client;
}
}

std::shared_ptr<AdClient> AdClient::sharedManager()
{
    auto& client = sharedAdClient();
    if (!client)
        client = std::shared_ptr<AdClient>(new AdClient());
    return client;
}

void AdClient::resetShared()
{
    sharedAdClient().reset();
}

void AdClient::setTargeting(const std::string& key, std::string value)
{
    // A linear search over a vector, not a map, because the order of first setting is also the
    // order in the query.
    auto found = std::find_if(m_targeting.begin(), m_targeting.end(), [&](const auto& pair) { return pair.first == key; });
    if (found != m_targeting.end())
        found->second = std::move(value);
    else
        m_targeting.emplace_back(key, std::move(value));
}

std::optional<std::string> AdClient::targetingValue(const std::string& key) const
{
    for (const auto& [name, value] : m_targeting) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

std::string AdClient::adRequestURL() const
{
    std::string query;
    auto add = [&](std::string_view field, std::string_view value) {
        query += query.empty() ? "" : "&";
        query += URL::percentEncodeQueryValue(field) + "=" + URL::percentEncodeQueryValue(value);
    };
    add("partnerid", m_partnerId);
    add("testmode", m_testMode ? "1" : "0");
    // A request names one ad space, that of the first banner still alive in order of joining. With
    // none alive the field is left out.
    for (const auto& banner : m_banners) {
        if (auto alive = banner.lock()) {
            add("adspace", alive->adSpaceId());
            break;
        }
    }
    if (m_postalCode)
        add("postalcode", *m_postalCode);
    for (const auto& [key, value] : m_targeting)
        add(key, value);
    // A request URL that already has a query is extended with "&"; otherwise "?" starts one.
    return m_requestURL + (m_requestURL.find('?') == std::string::npos ? "?" : "&") + query;
}

void AdClient::addBannerView(const std::shared_ptr<AdReceiver>& banner)
{
    std::erase_if(m_banners, [](const auto& weak) { return weak.expired(); });
    m_banners.push_back(banner);
}

void AdClient::requestAd()
{
    if (!m_requestsEnabled) {
        if (m_debugLogging)
            log::debug("ads: request not sent, usage reporting is off");
        return;
    }
    if (m_requestURL.empty()) {
        log::info("ads: no request address is set; no ad requested");
        return;
    }
    // Counted before the transport starts, so requests that later fail are included.
    ++m_sentRequests;
    // One line per request, and never the targeting values: they say where the user is.
    log::info("ads: requesting an ad with " + std::to_string(m_targeting.size()) + " targeting pairs");
    HTTPRequest request;
    request.url = adRequestURL();
    HTTPTransport::shared()->start(std::move(request), [weak = weak_from_this()](HTTPResponse response) {
        static constexpr std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        std::optional<std::vector<std::uint8_t>> png;
        // The size test comes first so that std::equal never reads past the end of a short body. A
        // body of just the 8 signature bytes is refused as well.
        bool isPNG = response.body.size() > sizeof signature && std::equal(std::begin(signature), std::end(signature), response.body.begin());
        if (!response.error && response.statusCode >= 200 && response.statusCode < 300 && isPNG)
            png = std::move(response.body);
        DispatchQueue::main()->async([weak, png = std::move(png)] {
            if (auto self = weak.lock())
                self->deliver(png);
        });
    });
}

void AdClient::deliver(const std::optional<std::vector<std::uint8_t>>& png)
{
    std::erase_if(m_banners, [](const auto& weak) { return weak.expired(); });
    // The banners are told from a copy: a delegate may make or drop banners while it hears.
    auto banners = m_banners;
    for (const auto& weak : banners) {
        // Locked just before each call: a banner dropped by an earlier delegate is skipped, and
        // the lock keeps this one alive while it hears.
        if (auto banner = weak.lock())
            banner->adDidArrive(png);
    }
}

}
