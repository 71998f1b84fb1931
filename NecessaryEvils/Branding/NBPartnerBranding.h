#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

/// One market partner of the branding file: a local station whose logo and page the partner
/// button shows for locations of its market. Only the market id, the mobile logo and the mobile
/// page are used; the rest is kept as the file gives it.
struct NBPartnerBranding {
    std::string entryTitle, partnerId, marketId, webLogo, webUrl, mobileLogo, mobileUrl, rssUrl, rssBlogId;

    /// The market partners of a "CustomBranding" document, by market id (a later entry of one
    /// market replaces an earlier one); none when the text is not such a document.
    static std::optional<std::map<std::string, NBPartnerBranding>> partnersFromJSON(const std::string& text);
    /// The "exclusions" of a "DmaExclusions" property list: market id to postal codes.
    static std::map<std::string, std::vector<std::string>> exclusionsFromPropertyList(const std::string& path);
};
