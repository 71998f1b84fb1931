/*
 * Holds the process-wide locale and language settings and answers language questions through ICU.
 * The getters prefer a value set by code and otherwise read the environment afresh at each call;
 * setters and reset change the shared state under one mutex. A Locale itself carries just an
 * identifier, which becomes an ICU locale when it is needed.
 */
#include "Platform/Foundation/Locale.h"

#include "Platform/Foundation/ICUSupport.h"

#include <cstdlib>
#include <mutex>
#include <optional>

namespace plat {

namespace {

struct Configuration {
    std::mutex mutex;
    // Empty means that LANG decides. The languages below work the same way, and setting one does
    // not change the other.
    std::optional<Locale> current;
    std::optional<std::vector<std::string>> languages;
};

// Created at first use and never deleted, so it remains usable while other statics are destroyed
// at exit.
Configuration& configuration()
{
    static Configuration* state = new Configuration;
    return *state;
}

// "de_DE.UTF-8@euro" gives "de_DE"; unset, "C" and "POSIX" give "en_US".
std::string localeFromEnvironment()
{
    const char* lang = std::getenv("LANG");
    std::string value = lang ? lang : "";
    // Without a dot or an at sign the search gives npos, and substr then keeps the whole text.
    value = value.substr(0, value.find_first_of(".@"));
    if (value.empty() || value == "C" || value == "POSIX")
        return "en_US";
    return value;
}

}

Locale Locale::named(std::string identifier)
{
    return Locale(std::move(identifier));
}

Locale Locale::posix()
{
    return Locale("en_US_POSIX");
}

Locale Locale::current()
{
    auto& state = configuration();
    std::lock_guard lock(state.mutex);
    if (state.current)
        return *state.current;
    return Locale(localeFromEnvironment());
}

void Locale::setCurrent(Locale locale)
{
    auto& state = configuration();
    std::lock_guard lock(state.mutex);
    state.current = std::move(locale);
}

std::vector<std::string> Locale::preferredLanguages()
{
    auto& state = configuration();
    std::lock_guard lock(state.mutex);
    if (state.languages)
        return *state.languages;
    std::string tag = localeFromEnvironment();
    for (char& c : tag)
        if (c == '_')
            c = '-';
    return { tag };
}

void Locale::setPreferredLanguages(std::vector<std::string> languages)
{
    auto& state = configuration();
    std::lock_guard lock(state.mutex);
    state.languages = std::move(languages);
}

void Locale::resetConfiguration()
{
    auto& state = configuration();
    std::lock_guard lock(state.mutex);
    state.current.reset();
    state.languages.reset();
}

std::string Locale::languageCode() const
{
    return icu_support::locale(*this).getLanguage();
}

// Language tags use hyphens, so "he_IL" is turned into "he-IL" before ICU parses it. A tag that
// ICU cannot parse counts as left to right.
bool Locale::isRightToLeft(std::string_view language)
{
    std::string tag(language);
    for (char& c : tag)
        if (c == '_')
            c = '-';
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    return U_SUCCESS(status) && !locale.isBogus() && locale.isRightToLeft();
}

icu::Locale icu_support::locale(const Locale& locale)
{
    return icu::Locale::createCanonical(locale.identifier().c_str());
}

}
