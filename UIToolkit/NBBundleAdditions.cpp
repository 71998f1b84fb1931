/*
 * Reads the version fields from the info dictionary on each call. The pretty text needs both:
 * "1.0" and "42" give "Version: 1.0 (42)" where the format is untranslated.
 */
#include "UIToolkit/NBBundleAdditions.h"

#include "Platform/Foundation/LocalizedFormat.h"
#include "Platform/Foundation/Resources.h"

std::optional<std::string> nb_appVersion()
{
    return plat::resources::infoString("CFBundleShortVersionString");
}

std::optional<std::string> nb_appVersionPrettyPrint()
{
    auto version = plat::resources::infoString("CFBundleShortVersionString");
    auto build = plat::resources::infoString("CFBundleVersion");
    if (!version || !build)
        return std::nullopt;
    return plat::localizedFormat("Version: %@ (%@)", { *version, *build });
}
