/*
 * Chooses between the caller's own English wording and the resource table, so an English user
 * never reaches the table and an empty preference list counts as English.
 */
#include "UIToolkit/NBLocalizationUtilities.h"

#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/Resources.h"

bool NBLocalizationUtilities::isCurrentLanguageEnglish()
{
    auto languages = plat::Locale::preferredLanguages();
    return languages.empty() || languages.front().starts_with("en");
}

std::string NBLocalizationUtilities::localizedStringForKey(std::string_view key, std::string_view english)
{
    if (isCurrentLanguageEnglish())
        return std::string(english);
    return plat::resources::localizedString(key);
}
