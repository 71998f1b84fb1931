#include "AppShell/Navigation/NBLocationLookupViewController.h"

#include "Locations/NBUserLocationsController.h"
#include "NBKit/Services/NBNetworkService.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Net/HTTPTypes.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayerRenderer.h"
#include "UIToolkit/NBColor.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/Support/TextContrast.h"

using namespace veldrin::test;

// What the screen without a location says of the lookup of the device's position.
class NBLocationLookupViewControllerTest : public AppShellTest { };

TEST_F(NBLocationLookupViewControllerTest, TheMessageSaysWhatIsMissingAndWhy)
{
    using plat::resources::localizedString;
    using Phase = NBGeoLocationLookup::Phase;
    auto failure = [](int code) { return plat::Error::make(NBNetworkService::ErrorDomain, code); };
    struct Case {
        const char* name;
        NBGeoLocationLookup lookup;
        const char* shows; // a key of the string table; none: nothing is shown
    };
    const Case cases[] = {
        { "nothing asked for", { Phase::Idle, std::nullopt }, nullptr },
        { "looking up", { Phase::LookingUp, std::nullopt }, "FindingYourLocation_ellipsis" },
        { "offline", { Phase::Failed, failure(NBNetworkService::NoNetworkConnection) }, "DeviceAppearsOffline_phrase" },
        { "timed out", { Phase::Failed, failure(NBNetworkService::TimedOut) }, "CannontDetermineYourCurrentLocation" },
        { "HTTP 500 or a reset", { Phase::Failed, failure(NBNetworkService::OtherFailure) }, "CannontDetermineYourCurrentLocation" },
        { "wrong types", { Phase::Failed, failure(NBNetworkService::InvalidResponse) }, "CannontDetermineYourCurrentLocation" },
        { "a platform error", { Phase::Failed, plat::Error::make(plat::URLError::Domain, plat::URLError::NotConnectedToInternet) },
            "CannontDetermineYourCurrentLocation" },
    };
    auto contains = [](const std::string& message, const char* key) {
        auto text = localizedString(key);
        EXPECT_NE(text, key) << key << " is in the string table";
        return message.find(text) != std::string::npos;
    };
    using Retry = NBLocationLookupViewController::Retry;
    for (const auto& c : cases) {
        for (const Retry retry : { Retry::ByPull, Retry::ByItself }) {
            SCOPED_TRACE(std::string(c.name) + (retry == Retry::ByPull ? ", a pull retries" : ", retried by itself"));
            auto message = NBLocationLookupViewController::messageForLookup(c.lookup, retry);
            if (!c.shows) {
                EXPECT_EQ(message, "");
                continue;
            }
            EXPECT_TRUE(contains(message, c.shows)) << message;
            bool failed = c.lookup.hasFailed();
            // One reason, never both: a working connection is not blamed.
            for (const char* reason : { "DeviceAppearsOffline_phrase", "CannontDetermineYourCurrentLocation" })
                EXPECT_EQ(contains(message, reason), std::string_view(reason) == c.shows) << reason;
            EXPECT_EQ(contains(message, "GPSError"), failed) << "what is missing";
            // A pull is asked for only where one reaches the message.
            EXPECT_EQ(contains(message, "PullDownToRetry_phrase"), failed && retry == Retry::ByPull) << "what to do";
        }
    }
}

// The phone's page lies on the scene's bare day field, there being no location: a plain panel, it
// lays the veil below the bar, on which its white letters read at 4.5:1 with no outline, and the
// bar's strip of sky stays bright for the bar's own colours.
TEST_F(NBLocationLookupViewControllerTest, ThePhonesPageReadsOnTheVeilOverTheDayField)
{
    auto locations = NBUserLocationsController::create();
    locations->geoLocationLookupProperty().set({ NBGeoLocationLookup::Phase::Failed, plat::Error::make(NBNetworkService::ErrorDomain, NBNetworkService::TimedOut) });
    auto screen = NBLocationLookupViewController::create(locations);
    auto sky = plat::View::create({ 0, 0, 320, 568 });
    sky->setBackgroundColor(NBColor::daySkyColor());
    screen->view()->setFrame(sky->bounds());
    sky->addSubview(screen->view());
    sky->layoutIfNeeded();
    ASSERT_FALSE(screen->view()->isHidden()) << "a failed lookup shows";
    auto label = screen->messageLabel();
    EXPECT_EQ(label->layer()->shadowOpacity(), 0) << "no outline round the letters";
    auto picture = plat::LayerRenderer(sky->bounds().size, 2).render(*sky->layer());
    ASSERT_TRUE(picture);
    EXPECT_GE(textContrast(*picture, label->convertRectTo(label->bounds(), sky.get()), plat::Color::white()), 4.5);
    EXPECT_EQ(picture->pixelColor(320, 40).withAlpha(1), NBColor::daySkyColor()) << "the bar's strip";
}

// What is missing leads the message as its heading, larger and heavier than the lines under it: on
// the phone and on a tablet screen alike, after a failed lookup and, on a tablet screen, with no
// position to look up at all, where the message says how to add a place. While the position is
// looked up there is nothing missing yet, and the phone's screen says nothing without a position:
// its city search stands in.
TEST_F(NBLocationLookupViewControllerTest, WhatIsMissingLeadsTheMessageAsItsHeading)
{
    using plat::resources::localizedString;
    using Phase = NBGeoLocationLookup::Phase;
    using Setting = NBLocationLookupViewController::Setting;
    struct Case {
        const char* name;
        Setting setting;
        Phase phase;
        const char* heading; // none: no heading
        const char* shows;   // a key of the string table under the heading; none: nothing shows
    };
    const Case cases[] = {
        { "phone, failed", Setting::PhonePages, Phase::Failed, "GPSError", "CannontDetermineYourCurrentLocation" },
        { "tablet, failed", Setting::TabletScreen, Phase::Failed, "GPSError", "CannontDetermineYourCurrentLocation" },
        { "tablet, no position", Setting::TabletScreen, Phase::Idle, "NoLocation", "AddLocationWithPlusButton_phrase" },
        { "tablet, looking up", Setting::TabletScreen, Phase::LookingUp, nullptr, "FindingYourLocation_ellipsis" },
        { "phone, no position", Setting::PhonePages, Phase::Idle, nullptr, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto locations = NBUserLocationsController::create();
        std::optional<plat::Error> error;
        if (c.phase == Phase::Failed)
            error = plat::Error::make(NBNetworkService::ErrorDomain, NBNetworkService::OtherFailure);
        locations->geoLocationLookupProperty().set({ c.phase, error });
        auto screen = NBLocationLookupViewController::create(locations, c.setting);
        screen->view();
        EXPECT_EQ(screen->isShowingLookup(), c.shows != nullptr);
        EXPECT_EQ(screen->view()->isHidden(), c.shows == nullptr);
        if (!c.shows)
            continue;
        const auto& text = screen->messageLabel()->attributedText();
        ASSERT_TRUE(text);
        EXPECT_NE(text->string().find(localizedString(c.shows)), std::string::npos) << text->string();
        const auto& runs = text->runs();
        ASSERT_FALSE(runs.empty());
        const plat::Font lines = *runs.back().attributes.font;
        if (!c.heading) {
            for (const auto& run : runs)
                EXPECT_EQ(*run.attributes.font, lines) << "one style throughout";
            continue;
        }
        EXPECT_NE(localizedString(c.heading), c.heading) << "in the string table";
        const auto& first = runs.front();
        EXPECT_EQ(text->string().substr(first.range.location, first.range.length), localizedString(c.heading));
        const plat::Font heading = *first.attributes.font;
        EXPECT_GT(heading.pointSize(), lines.pointSize()) << "larger";
        EXPECT_GT(static_cast<int>(heading.weight()), static_cast<int>(lines.weight())) << "heavier";
    }
}
