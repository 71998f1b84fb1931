#pragma once

#include "NBKit/Forward.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// The language code in which every request asks the weather service for its texts, and under
/// which every cached answer is stored. Taken once per process from the user's first preferred
/// language, so a change of device language reaches the service at the next launch.
class NBAppPreferences {
public:
    /// The one instance, made on first use (thread-safe).
    static std::shared_ptr<NBAppPreferences> sharedPreferences();
    /// An instance for the given preferred languages (tests, tools).
    static std::shared_ptr<NBAppPreferences> createWithPreferredLanguages(const std::vector<std::string>& languages);

    /// "pt-PT" is sent as "pt", "pt" as "pt-br", "nb" as "no", "zh-Hans" as "zh-cn", "zh-Hant" as
    /// "zh-hk"; any other code unchanged.
    static std::string apiLanguageForPreferredLanguage(std::string_view language);

    /// The process-wide unit preferences, which requests and cached answers are tagged with too.
    std::shared_ptr<NBUnitPreferences> unitPreferences() const;

    const std::string& currentlanguageForAPI() const { return m_currentlanguageForAPI; }
    void setCurrentlanguageForAPI(std::string language) { m_currentlanguageForAPI = std::move(language); }

private:
    NBAppPreferences() = default;

    std::string m_currentlanguageForAPI;
};
