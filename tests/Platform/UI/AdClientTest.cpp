// The ad client and its banner, and the remote image loader, against a loopback server: real
// HTTP, outcomes on the main queue.

#include "Platform/Services/AdClient.h"
#include "Platform/Services/UI/AdBannerView.h"
#include "Platform/Services/UI/RemoteImageLoader.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/LoopbackServer.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

using namespace plat;

namespace adclient_test {

// Encodes a 4 by 2 image of one colour and copies the bytes into a string, the form in which the
// loopback server's responses take their body.
std::string smallPNG(Color color)
{
    auto bytes = Image::solidColor(color, { 4, 2 })->pngData();
    return std::string(bytes->begin(), bytes->end());
}

// Counts what the banner reports. The sum of both counters lets a test wait until a request has
// been answered without knowing beforehand which way it went, and then look at the separate
// counters.
struct BannerRecorder : AdBannerViewDelegate {
    int loads { 0 };
    int failures { 0 };
    void adViewDidLoadAd(AdBannerView&) override { ++loads; }
    void adViewDidFailToLoadAd(AdBannerView&) override { ++failures; }
    std::shared_ptr<ViewController> viewControllerForPresentingModalView() override { return nullptr; }
    int outcomes() const { return loads + failures; }
};

}

using adclient_test::BannerRecorder;

// Gives each test a fresh shared client pointed at the loopback server, with one banner attached.
// The recorder hears the outcomes through the banner, not from the client directly.
class AdClientTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        // The reset has to come before sharedManager(), or the test would go on with the client of
        // an earlier one and its request count would not start at zero.
        AdClient::resetShared();
        client = AdClient::sharedManager();
        client->setRequestURL(server.baseURL() + "/ads");
        client->setPartnerId("91573");
        // The banner joins the client it finds when it is made: the fresh one.
        banner = AdBannerView::create({ 0, 0, 320, 20 }, "471925");
        banner->setDelegate(recorder);
    }
    void TearDown() override
    {
        AdClient::resetShared();
        ManualClockTest::TearDown();
    }

    // Declared first and so destroyed last: the fixture's client and banner pointers are released
    // while the server still exists.
    veldrin::test::LoopbackServer server;
    std::shared_ptr<AdClient> client;
    std::shared_ptr<AdBannerView> banner;
    std::shared_ptr<BannerRecorder> recorder = std::make_shared<BannerRecorder>();
};

// Checks that setting a known key again changes its value in place, and that the request carries
// the pairs in that same order after the fixed parameters.
TEST_F(AdClientTest, SendsThePairsInTheirFirstOrderWithTheLatestValues)
{
    std::vector<veldrin::test::LoopbackServer::Request> seen;
    // The handler refers to the local list, so the request has to be settled before the body ends.
    // The wait for the outcome below sees to that.
    server.setHandler("/ads", [&](const auto& request) {
        seen.push_back(request);
        // 204 brings no ad, so this request ends as one failure. That is enough here, as the test
        // waits for either outcome.
        return veldrin::test::LoopbackServer::Response { .status = 204 };
    });
    client->setTargeting("partner", "iphoneapp7.0");
    client->setTargeting("section", "daily");
    client->setTargeting("zip", "80301");
    // Second value for "section": it must replace "daily" where it stands, ahead of "zip", and not
    // be appended as a fourth pair.
    client->setTargeting("section", "hourly-graph");
    // The postal code is a parameter of its own, sent as postalcode ahead of the pairs. It must
    // not show up in targeting(), which keeps its separate "zip" pair.
    client->setPostalCode("80301");
    EXPECT_EQ(client->targeting(),
        (AdClient::Pairs { { "partner", "iphoneapp7.0" }, { "section", "hourly-graph" }, { "zip", "80301" } }));

    // Capturing starts before the request is made, so that the line logged on sending is among
    // those counted.
    veldrin::test::LogCapture logged(log::Level::Debug);
    client->requestAd();
    ASSERT_TRUE(runUntil([&] { return recorder->outcomes() == 1; }));
    // Stops the test here if nothing arrived, because the next line reads the first element.
    ASSERT_EQ(seen.size(), 1u);
    const auto& target = seen[0].target;
    // Looks for one unbroken run of parameters, which checks values and order together while
    // leaving room for other text before and after it.
    EXPECT_NE(target.find("partnerid=91573&testmode=0&adspace=471925&postalcode=80301&partner=iphoneapp7.0&section=hourly-graph&zip=80301"),
        std::string::npos)
        << target;
    EXPECT_EQ(client->sentRequestCount(), 1u);
    // One line for the request, without the targeting values.
    EXPECT_EQ(logged.count("ads:"), 1u);
    // The number went out twice, as postal code and as "zip", so a count of zero covers both.
    EXPECT_EQ(logged.count("80301"), 0u) << ::testing::PrintToString(logged.lines());
}

// Runs a table of answers through one client and one banner. A load needs both a success status
// and bytes that decode as an image; the recorder's counters run on from case to case.
TEST_F(AdClientTest, APNGIsTheAdAndEverythingElseFails)
{
    struct Case {
        const char* name;
        veldrin::test::LoopbackServer::Response answer;
        bool loads;
    };
    const std::string png = adclient_test::smallPNG(Color::fromRGB(0, 0.5, 1));
    // The loading case must stay first: the later ones check that the banner still has an ad, and
    // that ad comes from here. The last case keeps 20 bytes, which is the 8-byte PNG signature and
    // part of the header chunk, so the data starts like a PNG but cannot be decoded.
    const Case cases[] = {
        { "a PNG", { .status = 200, .body = png, .contentType = "image/png" }, true },
        { "no ad", { .status = 204 }, false },
        { "not a PNG", { .status = 200, .body = "<html>ad</html>", .contentType = "text/html" }, false },
        { "a server error with a PNG", { .status = 500, .body = png, .contentType = "image/png" }, false },
        { "PNG bytes cut short", { .status = 200, .body = png.substr(0, 20), .contentType = "image/png" }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the handler of the previous case. It refers to the table entry, which outlives
        // the request.
        server.setHandler("/ads", [&](const auto&) { return c.answer; });
        // Both counters are noted before the request because they are not reset between cases; the
        // checks below work on the differences.
        int before = recorder->outcomes();
        int loadsBefore = recorder->loads;
        client->requestAd();
        ASSERT_TRUE(runUntil([&] { return recorder->outcomes() == before + 1; }));
        EXPECT_EQ(recorder->loads - loadsBefore, c.loads ? 1 : 0);
        // A failure keeps the ad shown before.
        ASSERT_TRUE(banner->ad());
    }
    // A transfer failure: nobody listens at the address.
    client->setRequestURL("http://127.0.0.1:1/ads");
    // Waits on failures alone, so a load could not end this wait by mistake.
    int failures = recorder->failures;
    client->requestAd();
    ASSERT_TRUE(runUntil([&] { return recorder->failures == failures + 1; }));
}

// Covers the two ways of holding a request back one after the other, with a single check at the
// end that neither reached the server.
TEST_F(AdClientTest, SwitchedOffOrWithoutAnAddressNothingIsSent)
{
    int requests = 0;
    server.setHandler("/ads", [&](const auto&) {
        ++requests;
        return veldrin::test::LoopbackServer::Response { .status = 204 };
    });
    client->setRequestsEnabled(false);
    client->requestAd();
    // Switched on again before the address is changed, so that the second attempt is not stopped
    // by the switch as well.
    client->setRequestsEnabled(true);
    client->setRequestURL("");
    client->requestAd();
    // There is no outcome to wait for, so the clock is moved on and the main queue drained.
    // Anything that had been sent or reported gets its chance to show up before the counters are
    // read.
    advance(1);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(recorder->outcomes(), 0);
    EXPECT_EQ(client->sentRequestCount(), 0u);
    EXPECT_FALSE(banner->ad());
}

// Resets the shared loader on both sides of each test, so that what one test loaded does not carry
// over into the next.
class RemoteImageLoaderTest : public veldrin::test::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        RemoteImageLoader::resetShared();
    }
    void TearDown() override
    {
        RemoteImageLoader::resetShared();
        ManualClockTest::TearDown();
    }

    // Keeps both arguments of the completion, so a test can check that one is set and the other is
    // not.
    struct Outcome {
        std::shared_ptr<const Image> image;
        std::optional<Error> error;
    };
    // Turns the asynchronous call into a blocking one by running the loop until the completion has
    // stored its arguments. An empty result means that the completion did not come in time, which
    // differs from an outcome holding an error.
    std::optional<Outcome> load(const std::shared_ptr<Button>& button, const std::string& url)
    {
        std::optional<Outcome> outcome;
        RemoteImageLoader::shared()->setImageForButton(button, ControlStateNormal, url,
            [&](auto image, auto error) { outcome = Outcome { std::move(image), std::move(error) }; });
        if (!runUntil([&] { return outcome.has_value(); }))
            return std::nullopt;
        return outcome;
    }

    veldrin::test::LoopbackServer server;
};

// Loads one address into two buttons. The second answer is a 304 without a body, so its image can
// only come from the copy kept after the first.
TEST_F(RemoteImageLoaderTest, LoadsIntoTheButtonAndRevalidatesItsCopy)
{
    const std::string png = adclient_test::smallPNG(Color::fromRGB(1, 0, 0));
    std::vector<std::string> conditions;
    server.setHandler("/logo.png", [&](const auto& request) {
        auto match = request.headers.find("If-None-Match");
        // An absent header is noted as an empty string, so the list has one entry for each
        // request, in order.
        conditions.push_back(match == request.headers.end() ? "" : match->second);
        // The quotes belong to the entity tag and have to come back exactly as the 200 answer sent
        // them.
        if (match != request.headers.end() && match->second == "\"v1\"")
            return veldrin::test::LoopbackServer::Response { .status = 304, .contentType = "image/png" };
        return veldrin::test::LoopbackServer::Response { .status = 200, .body = png, .contentType = "image/png", .headers = { { "ETag", "\"v1\"" } } };
    });
    auto button = Button::create();
    auto first = load(button, server.baseURL() + "/logo.png");
    ASSERT_TRUE(first && first->image && !first->error);
    // Compares pointers: the button holds the very image that the completion received.
    EXPECT_EQ(button->imageForState(ControlStateNormal), first->image);

    auto other = Button::create();
    auto second = load(other, server.baseURL() + "/logo.png");
    ASSERT_TRUE(second && second->image);
    // Compares sizes and not pointers, so the loader is free to decode its copy again.
    EXPECT_EQ(second->image->size(), first->image->size());
    EXPECT_EQ(conditions, (std::vector<std::string> { "", "\"v1\"" })) << "the copy is revalidated, not trusted";
}

// Each failure must reach the completion as an error without an image, also where the address
// itself is unusable and no HTTP exchange can take place.
TEST_F(RemoteImageLoaderTest, FailuresLeaveTheButtonAsItWas)
{
    server.setHandler("/page", [](const auto&) { return veldrin::test::LoopbackServer::Response { .body = "<html></html>", .contentType = "text/html" }; });
    auto mark = Image::solidColor(Color::white(), { 2, 2 });
    // The first three addresses cannot be fetched over HTTP. The last two go to the server: one
    // gets HTML, the other asks for a path that has no handler.
    const std::pair<const char*, std::string> cases[] = {
        { "a file address", "file:///etc/passwd" },
        { "another scheme", "ftp://127.0.0.1/logo.png" },
        { "no host", "http:///logo.png" },
        { "not an image", server.baseURL() + "/page" },
        { "missing", server.baseURL() + "/missing.png" },
    };
    for (const auto& [name, url] : cases) {
        SCOPED_TRACE(name);
        auto button = Button::create();
        // With an image set beforehand, a button left alone can be told from one whose image was
        // cleared.
        button->setImage(mark);
        auto outcome = load(button, url);
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(outcome->image);
        EXPECT_TRUE(outcome->error);
        EXPECT_EQ(button->imageForState(ControlStateNormal), mark);
    }
}
