/*
 * Supplies the app-wide preferences object and works out the language code sent to the weather
 * service. The code is derived from the first preferred language when an object is created.
 */
#include "NBKit/Model/NBAppPreferences.h"

#include "NBKit/Model/NBUnitPreferences.h"
#include "Platform/Foundation/Locale.h"

std::shared_ptr<NBAppPreferences> NBAppPreferences::sharedPreferences()
{
    // Initialised once, on the first call; later changes to the system's preferred languages do
    // not reach this object.
    static std::shared_ptr<NBAppPreferences> shared = createWithPreferredLanguages(plat::Locale::preferredLanguages());
    return shared;
}

std::shared_ptr<NBAppPreferences> NBAppPreferences::createWithPreferredLanguages(const std::vector<std::string>& languages)
{
    std::shared_ptr<NBAppPreferences> preferences(new NBAppPreferences);
    // With no preferred language at all, English is what the service would answer in.
    preferences->m_currentlanguageForAPI = apiLanguageForPreferredLanguage(languages.empty() ? "en" : languages.front());
    return preferences;
}

// Matches the whole text, case-sensitively, and maps at most once: "pt-PT" gives "pt", which is
// not mapped on to "pt-br". Unlisted languages such as "fr" pass through unchanged.
std::string NBAppPreferences::apiLanguageForPreferredLanguage(std::string_view language)
{
    static constexpr std::pair<std::string_view, std::string_view> Mapping[] = {
        { "pt-PT", "pt" },
        { "pt", "pt-br" },
        { "nb", "no" },
        { "zh-Hans", "zh-cn" },
        { "zh-Hant", "zh-hk" },
    };
    for (const auto& [preferred, sent] : Mapping) {
        if (language == preferred)
            return std::string(sent);
    }
    return std::string(language);
}

std::shared_ptr<NBUnitPreferences> NBAppPreferences::unitPreferences() const
{
    return NBUnitPreferences::sharedPreferences();
}
