#pragma once

#include <optional>
#include <string>

/// The app's version as its info dictionary gives it: the menu's version row, the feedback mail's
/// subject, ad targeting. Each answers none when a key it needs is missing, never an empty text.

/// "CFBundleShortVersionString" ("1.0").
std::optional<std::string> nb_appVersion();
/// "Version: <short version> (<build>)", from "CFBundleShortVersionString" and "CFBundleVersion".
std::optional<std::string> nb_appVersionPrettyPrint();
