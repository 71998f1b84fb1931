#include "AppShell/Navigation/NBLocationLookupViewController.h"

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

// The message lies on the sky: over the light clear day sky it keeps 3:1 against what lies right
// round its letters.
TEST_F(NBLocationLookupViewControllerTest, TheMessageReadsOverTheClearDaySky)
{
    auto screen = NBLocationLookupViewController::create(nullptr);
    auto sky = plat::View::create({ 0, 0, 320, 480 });
    sky->setBackgroundColor(NBColor::daySkyColor());
    screen->view()->setFrame(sky->bounds());
    sky->addSubview(screen->view());
    screen->messageLabel()->setText(NBLocationLookupViewController::messageForLookup(
        { NBGeoLocationLookup::Phase::Failed, plat::Error::make(NBNetworkService::ErrorDomain, NBNetworkService::TimedOut) }));
    screen->messageLabel()->setFrame({ 20, 160, 280, 145 });
    // Without a lookup to show the screen hides itself: shown here as a failed lookup shows it.
    screen->view()->setHidden(false);
    auto picture = plat::LayerRenderer(sky->bounds().size, 2).render(*sky->layer());
    ASSERT_TRUE(picture);
    EXPECT_GE(textContrast(*picture, screen->messageLabel()->convertRectTo(screen->messageLabel()->bounds(), sky.get()), plat::Color::white()), 3.0);
}
