#pragma once

#include <string>
#include <string_view>

/// The English-language test and the string lookup that lets a caller carry an English wording of
/// its own. Built into the app and both widgets.
class NBLocalizationUtilities {
public:
    /// True when the first preferred language begins with "en" ("en", "en-GB"), and when there is
    /// no preferred language at all.
    static bool isCurrentLanguageEnglish();
    /// `english` itself for an English user; otherwise the string table's text for `key` (the key
    /// itself when the table lacks it).
    static std::string localizedStringForKey(std::string_view key, std::string_view english);
};
