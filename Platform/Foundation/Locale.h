#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// A locale identifier ("en_US", "fr_FR", "en_US_POSIX") handed to the formatters. A value.
///
/// The current locale and the preferred-languages list are configuration: they default from the
/// LANG environment variable ("de_DE.UTF-8" gives the locale "de_DE" and the languages ["de-DE"];
/// an unset, "C" or "POSIX" LANG means "en_US") and tests or the composition root may set them.
class Locale {
public:
    Locale() = default; // "en_US_POSIX"

    static Locale named(std::string identifier);
    static Locale current();
    static void setCurrent(Locale);
    /// The fixed locale for machine-readable dates and numbers, whatever the user's settings.
    static Locale posix();

    /// BCP-47-like codes, most preferred first ("en-US", "pt-PT", "zh-Hans").
    static std::vector<std::string> preferredLanguages();
    static void setPreferredLanguages(std::vector<std::string>);
    /// Forgets values set with setCurrent()/setPreferredLanguages(), so the environment rules again.
    static void resetConfiguration();

    const std::string& identifier() const { return m_identifier; }
    /// The language code alone: "pt" for "pt_PT".
    std::string languageCode() const;

    /// True when the language ("ar", "he-IL", "fa_IR", "ur") is written right to left.
    static bool isRightToLeft(std::string_view language);

    bool operator==(const Locale&) const = default;

private:
    explicit Locale(std::string identifier)
        : m_identifier(std::move(identifier))
    {
    }

    std::string m_identifier { "en_US_POSIX" };
};

}
