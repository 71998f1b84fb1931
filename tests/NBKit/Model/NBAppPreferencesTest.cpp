/*
 * Checks how the user's preferred language becomes the code sent to the service: some are mapped,
 * others pass unchanged, and an empty list gives "en".
 */
#include "NBKit/Model/NBAppPreferences.h"

#include <gtest/gtest.h>

namespace {

TEST(NBAppPreferences, LanguageSentToTheService)
{
    const std::pair<const char*, const char*> cases[] = {
        { "pt", "pt-br" }, { "pt-PT", "pt" }, { "nb", "no" }, { "zh-Hans", "zh-cn" },
        { "zh-Hant", "zh-hk" }, { "de", "de" }, { "en-GB", "en-GB" },
    };
    for (const auto& [preferred, sent] : cases) {
        SCOPED_TRACE(preferred);
        // "fr" stands second each time and must never win over the first language.
        auto preferences = NBAppPreferences::createWithPreferredLanguages({ preferred, "fr" });
        EXPECT_EQ(preferences->currentlanguageForAPI(), sent);
    }
    EXPECT_EQ(NBAppPreferences::createWithPreferredLanguages({})->currentlanguageForAPI(), "en");
    EXPECT_EQ(NBAppPreferences::sharedPreferences(), NBAppPreferences::sharedPreferences());
}

}
