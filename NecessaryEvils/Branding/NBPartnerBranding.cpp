/*
 * Turns the two branding resources into maps keyed by market id. Both readers check the type at
 * each level before going deeper, and skip a single bad entry instead of giving up the whole
 * document.
 */
#include "NecessaryEvils/Branding/NBPartnerBranding.h"

#include "Platform/Foundation/PropertyList.h"

#include <nlohmann/json.hpp>

std::optional<std::map<std::string, NBPartnerBranding>> NBPartnerBranding::partnersFromJSON(const std::string& text)
{
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // leaves by the same return as a wrong structure.
    auto root = nlohmann::json::parse(text, nullptr, false);
    if (!root.is_object() || !root.contains("DmaCache") || !root["DmaCache"].is_object())
        return std::nullopt;
    const auto& cache = root["DmaCache"];
    if (!cache.contains("DmaMarkets") || !cache["DmaMarkets"].is_object())
        return std::nullopt;
    const auto& markets = cache["DmaMarkets"];
    if (!markets.contains("DmaEntry") || !markets["DmaEntry"].is_array())
        return std::nullopt;
    std::map<std::string, NBPartnerBranding> partners;
    for (const auto& entry : markets["DmaEntry"]) {
        if (!entry.is_object())
            continue;
        // A missing key and a value that is not a string both give an empty string, so an entry
        // whose MarketID is a number is dropped below.
        auto text = [&](const char* key) {
            auto found = entry.find(key);
            return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
        };
        NBPartnerBranding partner { text("EntryTitle"), text("PartnerID"), text("MarketID"), text("WebLogo"), text("WebUrl"),
            text("MobileLogo"), text("MobileUrl"), text("RssUrl"), text("RssBlogId") };
        if (partner.marketId.empty())
            continue;
        // `std::move` is only a cast; the fields move in the assignment, after the id has served
        // as the key.
        partners[partner.marketId] = std::move(partner);
    }
    // May be empty: a well-formed document without usable entries is not the same result as
    // `nullopt`.
    return partners;
}

std::map<std::string, std::vector<std::string>> NBPartnerBranding::exclusionsFromPropertyList(const std::string& path)
{
    std::map<std::string, std::vector<std::string>> exclusions;
    auto list = plat::PropertyList::readFile(path);
    const auto* root = list ? list->asDictionary() : nullptr;
    const plat::PropertyList* member = root ? list->find("exclusions") : nullptr;
    const auto* markets = member ? member->asDictionary() : nullptr;
    if (!markets)
        return exclusions;
    for (const auto& [market, codes] : *markets) {
        const auto* array = codes.asArray();
        if (!array)
            continue;
        // Made before the codes are read, so a market with an empty array still gets an entry,
        // with no codes.
        auto& list = exclusions[market];
        for (const auto& code : *array) {
            if (const auto* text = code.asString())
                list.push_back(*text);
        }
    }
    return exclusions;
}
