// The ad-and-branding bar: which partner it shows for the active location, what a tap does, the
// ad answers it relays; the partner button's geometry; the data partner's attribution text.

#include "NecessaryEvils/Branding/NBAdAndBrandingViewController.h"
#include "NecessaryEvils/Branding/NBOrvelleOverlayViewController.h"
#include "NecessaryEvils/Branding/NBPartnerButton.h"

#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Model/NBLocation.h"
#include "NecessaryEvils/Ads/NBAdController.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Services/AdClient.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/TextView.h"
#include "UIToolkit/NBPresentationController.h"
#include "tests/AppShell/AppShellTest.h"
#include "tests/Support/TemporaryDirectory.h"

#include <cstdlib>

using namespace veldrin::test;

namespace branding_test {

// The raw string needs its `json` delimiter: the last address contains a closing parenthesis
// followed by a quote, which would end a plain raw string early. Two of the three entries share
// market 658 and one has market 999, so reading them gives two partners. Addresses in the last
// entry use schemes that are not http or https.
constexpr const char* brandingJSON = R"json({"DmaCache": {"DmaMarkets": {"DmaEntry": [
    {"EntryTitle": "Old", "PartnerID": "A", "MarketID": "658", "MobileLogo": "/old.png", "MobileUrl": "/old/"},
    {"EntryTitle": "Front Range", "PartnerID": "B", "MarketID": "658", "MobileLogo": "/partners/658/logo.png", "MobileUrl": "/partners/658/"},
    {"EntryTitle": "Unsafe", "PartnerID": "C", "MarketID": "999", "MobileLogo": "file:///etc/passwd", "MobileUrl": "javascript:alert(1)"}
]}}})json";

// Excludes postal code 80310 within market 658. The tests use 80301 for a place of the same market
// that keeps its partner.
constexpr const char* exclusionsPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>exclusions</key><dict><key>658</key><array><string>80310</string></array></dict></dict></plist>)";

// Makes a place with just the parts the bar decides by: the market, the postal code and the name
// of the weather source. Every call returns a new object, which matters because the bar recomputes
// for another object and not for other contents.
std::shared_ptr<NBUserLocation> placeIn(const std::string& key, std::optional<std::string> market, std::optional<std::string> postalCode,
    bool dataPartner)
{
    auto location = makeLocation(key, 40.0, -105.3, "US", "CO");
    NBNimbDetail details;
    // Without a market the details carry no area at all, which is a different case from a market
    // that has no partner.
    if (market) {
        NBArea dma;
        dma.setAreaId(market);
        details.setDma(dma);
    }
    NBSource source;
    // The source name is what marks a place as the data partner's; the other name stands for an
    // ordinary source.
    source.setSourceName(dataPartner ? "Orvelle" : "Veldrin Synthetic Weather");
    details.setSources({ source });
    location.setDetails(details);
    location.setPrimaryPostalCode(postalCode);
    auto user = std::make_shared<NBUserLocation>();
    user->setLocation(location);
    return user;
}

// Records the overlays it is asked to show.
struct StackPresenter final : NBPresentationController {
    // The newest overlay is at the back. Tests also push onto it directly to place an overlay
    // underneath.
    std::vector<std::shared_ptr<NBPresentableViewController>> stack;
    // Kept apart from `stack`, so an overlay pushed by hand does not count as a presentation.
    std::vector<std::pair<int, unsigned>> presentations;
    // Weak, so the presenter does not keep the bar's view alive after the bar is released.
    std::weak_ptr<plat::View> branding;
    int dismissals { 0 };
    // Records the type and options and puts the overlay on top. The completion callback is
    // dropped, so nothing that waits for it will run in these tests.
    void overlayViewController(std::shared_ptr<NBPresentableViewController> overlay, int type, unsigned options, std::function<void()>) override
    {
        presentations.emplace_back(type, options);
        stack.push_back(std::move(overlay));
    }
    // Counts the call and leaves `stack` as it is, so an overlay stays on top even after a
    // dismissal.
    void dismissViewController() override { ++dismissals; }
    void dismissViewControllerWithManualCleanup() override { }
    void setDelegate(std::weak_ptr<NBPresentationControllerDelegate>) override { }
    void setBrandingView(std::weak_ptr<plat::View> view) override { branding = std::move(view); }
    void setAlertView(std::weak_ptr<plat::View>) override { }
    // A live reference, so the bar sees an overlay that a test has pushed straight onto `stack`.
    const std::vector<std::shared_ptr<NBPresentableViewController>>& presentedStack() const override { return stack; }
};

// Gives each test a phone-sized bar with branding loaded, connected to a real locations controller
// and a recording presenter. Making a place active on `locations` is all a test needs to do for
// the bar to choose its partner again.
class BrandingTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        plat::AdClient::resetShared();
        // The exclusions are read from a file path, so the file must exist before loadBranding()
        // is called.
        plat::files::writeAtomically(folder.path() / "DmaExclusions.plist", std::string_view(exclusionsPlist));
        bar = NBAdAndBrandingViewController::create();
        bar->loadBranding(std::string(brandingJSON), (folder.path() / "DmaExclusions.plist").string());
        bar->setUserLocationsController(locations);
        bar->setPresentationController(presenter);
        // Called after the locations controller and the presenter are set: by the end of it the
        // presenter must know the branding view, as the first test checks.
        bar->setup();
        bar->view()->setFrame({ 0, 0, 320, 20 });
    }
    void TearDown() override
    {
        // The bar goes first, while the ad client it works with and the base fixture are still in
        // place.
        bar.reset();
        plat::AdClient::resetShared();
        AppShellTest::TearDown();
    }

    TemporaryDirectory folder;
    // Built with the fixture object, before SetUp runs. The bar below is made in SetUp instead,
    // once the base fixture is ready.
    std::shared_ptr<NBUserLocationsController> locations = NBUserLocationsController::create();
    std::shared_ptr<StackPresenter> presenter = std::make_shared<StackPresenter>();
    std::shared_ptr<NBAdAndBrandingViewController> bar;
};

}

// Adds nothing to the fixture; it makes the tests appear under the name of the class they cover.
class NBAdAndBrandingViewControllerTest : public branding_test::BrandingTest { };

TEST_F(NBAdAndBrandingViewControllerTest, ChoosesTheDataPartnerThenTheMarketPartnerUnlessExcluded)
{
    // Three entries were read, but two have market 658 and partners are keyed by market, so 658
    // and 999 remain.
    EXPECT_EQ(bar->partnerBranding().size(), 2u);
    EXPECT_EQ(bar->partnerBranding().at("658").partnerId, "B") << "a later entry of a market replaces an earlier one";
    EXPECT_EQ(presenter->branding.lock(), bar->brandingView()) << "overlays can hide the branding";

    // `partner` is the market id of the chosen market partner. It is empty when nothing is shown,
    // and also when the data partner is shown, since that one does not come from the market table.
    struct Case {
        const char* name;
        std::shared_ptr<NBUserLocation> location;
        bool shown;
        bool orvelle;
        std::optional<std::string> partner;
        const char* title;
    };
    // All places but the fourth and the one without postal trouble aside, the cases differ in one
    // fact at a time: the source, the postal code 80310, market 700 that is not in the table, and
    // no market. Each has an object of its own, so activating it makes the bar choose again.
    const Case cases[] = {
        { "no location", nullptr, false, false, std::nullopt, "" },
        { "a market with a partner", branding_test::placeIn("1", "658", "80301", false), true, false, "658", "In partnership with" },
        { "the data partner wins over the market's", branding_test::placeIn("2", "658", "80301", true), true, true, std::nullopt, "Global partnership" },
        { "an excluded postal code", branding_test::placeIn("3", "658", "80310", false), false, false, std::nullopt, "" },
        { "a market without a partner", branding_test::placeIn("4", "700", "80301", false), false, false, std::nullopt, "" },
        { "no market at all", branding_test::placeIn("5", std::nullopt, "80301", false), false, false, std::nullopt, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the active location is the only trigger; the bar is expected to follow it
        // without being called.
        locations->setActiveUserLocation(c.location);
        auto button = bar->partnerButton();
        EXPECT_EQ(!button->isHidden(), c.shown);
        EXPECT_EQ(bar->isOrvelleBranded(), c.orvelle);
        // Turns a missing partner into an empty optional, so one comparison covers both the cases
        // with a market partner and those without.
        EXPECT_EQ(bar->activePartner() ? std::optional(bar->activePartner()->marketId) : std::nullopt, c.partner);
        if (c.shown) {
            EXPECT_EQ(button->currentTitle(), c.title);
        }
        EXPECT_EQ(button->currentImage() != nullptr, c.orvelle) << "a market logo that cannot load leaves the title alone";
    }
}

TEST_F(NBAdAndBrandingViewControllerTest, RecomputesOnlyForAnotherLocationObject)
{
    auto place = branding_test::placeIn("1", "658", "80301", false);
    locations->setActiveUserLocation(place);
    ASSERT_TRUE(bar->activePartner());
    // The same object, changed in place, set again: nothing is recomputed.
    auto changed = *place->location();
    changed.setPrimaryPostalCode("80310");
    place->setLocation(changed);
    locations->setActiveUserLocation(place);
    // The partner from before the edit is still there, although a fresh decision would now exclude
    // it. The copy below gets that fresh decision.
    EXPECT_TRUE(bar->activePartner());
    // Another object with the same contents: recomputed, and now excluded.
    auto copy = std::make_shared<NBUserLocation>(*place);
    locations->setActiveUserLocation(copy);
    EXPECT_FALSE(bar->activePartner());
    EXPECT_TRUE(bar->partnerButton()->isHidden());
}

TEST_F(NBAdAndBrandingViewControllerTest, BadBrandingFilesAndAddressesGiveNoPartner)
{
    std::vector<std::string> errors;
    // The listener refers to the local `errors`, so it must be removed before this test ends. It
    // is taken off right after the loop.
    plat::log::setListener([&](plat::log::Level level, const std::string& line) {
        if (level == plat::log::Level::Error)
            errors.push_back(line);
    });
    // Three kinds of bad input: no text, valid JSON with a number where an object belongs, and
    // text that is not JSON. Each reading must also discard the two partners loaded in SetUp
    // instead of keeping them.
    for (std::optional<std::string> text : { std::optional<std::string>(), std::optional<std::string>("{\"DmaCache\": 3}"), std::optional<std::string>("not json") }) {
        bar->loadBranding(text, "");
        EXPECT_TRUE(bar->partnerBranding().empty());
    }
    plat::log::setListener({});
    EXPECT_EQ(errors.size(), 3u) << "one error per reading";
    // Market 658 has no partner any more, but the data partner is recognised by the place's
    // weather source and does not need the file.
    locations->setActiveUserLocation(branding_test::placeIn("2", "658", "80301", true));
    EXPECT_FALSE(bar->partnerButton()->isHidden()) << "the data partner still shows";

    // Only http(s) addresses are fetched or opened; relative ones resolve against the partner site.
    ::setenv("VELDRIN_PARTNER_SITE_URL", "http://partners.test/", 1);
    // The base ends in a slash and the path begins with one; the joined address must contain just
    // one between them.
    EXPECT_EQ(NBAdAndBrandingViewController::resolvedPartnerURL("/partners/658/logo.png"), "http://partners.test/partners/658/logo.png");
    ::unsetenv("VELDRIN_PARTNER_SITE_URL");
    // The last entry shows that a relative address needs its leading slash to be accepted.
    for (const char* address : { "file:///etc/passwd", "javascript:alert(1)", "", "partners/658" })
        EXPECT_FALSE(NBAdAndBrandingViewController::resolvedPartnerURL(address)) << address;
    EXPECT_EQ(NBAdAndBrandingViewController::resolvedPartnerURL("https://station.test/logo.png"), "https://station.test/logo.png");
}

TEST_F(NBAdAndBrandingViewControllerTest, TheDataPartnersTapShowsItsAttributionOnce)
{
    locations->setActiveUserLocation(branding_test::placeIn("2", "658", "80301", true));
    // An overlay already on screen. It is pushed by hand, so the first recorded presentation below
    // is the one made by the tap.
    auto below = std::make_shared<NBPresentableViewController>();
    below->view()->setBackgroundColor(plat::Color::fromRGB(0.1, 0.2, 0.3));
    presenter->stack.push_back(below);
    bar->partnerButtonTapped();
    ASSERT_EQ(presenter->presentations.size(), 1u);
    // Pins the exact type and options the bar hands to the presenter; changing either alters how
    // the overlay is presented.
    EXPECT_EQ(presenter->presentations[0], (std::pair<int, unsigned> { 3, 77u }));
    auto overlay = std::dynamic_pointer_cast<NBOrvelleOverlayViewController>(presenter->stack.back());
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->presentationController(), presenter);
    // The attribution takes the background of the overlay underneath it, which is why that one was
    // given an unusual colour.
    EXPECT_EQ(overlay->view()->backgroundColor(), below->view()->backgroundColor());
    // The recording presenter keeps the attribution at the back of its stack, so this tap finds it
    // on top and must not add another.
    bar->partnerButtonTapped();
    EXPECT_EQ(presenter->presentations.size(), 1u) << "a second tap while it is on top does nothing";
}

TEST_F(NBAdAndBrandingViewControllerTest, DeliveredAndFailedAdsBothCountAsAnswered)
{
    auto ads = NBAdController::create();
    bar->setAdController(ads);
    ASSERT_TRUE(bar->adPlaceHolder());
    EXPECT_EQ(bar->adPlaceHolder()->adSpaceId(), "471925");
    EXPECT_EQ(bar->adPlaceHolder()->delegate(), bar);
    // Cleared before each answer, so the check after it can pass only if that answer set the flag
    // again.
    ads->setReceived(false);
    // An empty optional is the failed ad. It still has to count as received, or whoever waits for
    // an answer would go on waiting.
    bar->adPlaceHolder()->adDidArrive(std::nullopt);
    EXPECT_TRUE(ads->received());
    ads->setReceived(false);
    auto png = plat::Image::solidColor(plat::Color::white(), { 4, 2 })->pngData();
    bar->adPlaceHolder()->adDidArrive(*png);
    EXPECT_TRUE(ads->received());
    EXPECT_TRUE(bar->adPlaceHolder()->ad());
}

TEST_F(NBAdAndBrandingViewControllerTest, TheAdSpansTheBarUnderTheBrandingAndATallBarCentresIt)
{
    locations->setActiveUserLocation(branding_test::placeIn("1", "658", "80301", false));
    ASSERT_FALSE(bar->partnerButton()->isHidden());
    // The ad's view lies inside other views, so its frame is relative to its parent. Converting
    // its bounds gives a rectangle that can be compared with the bar.
    auto frameInBar = [&](const plat::View& view) { return view.convertRectTo(view.bounds(), bar->view().get()); };

    // Before the first ad the tablet's band shows the picture behind it, the branding included.
    bar->view()->setFrame({ 0, 0, 1024, 110 });
    bar->view()->layoutIfNeeded();
    // Called by hand after the layout pass, because the bar adjusts its colours and the ad's place
    // there. The other layout steps in this test repeat the pair.
    bar->viewDidLayoutSubviews();
    EXPECT_LT(bar->view()->backgroundColor()->alpha, 1);
    EXPECT_EQ(bar->brandingView()->backgroundColor(), plat::Color::clear());

    bar->view()->setFrame({ 0, 0, 320, 20 });
    auto ad = plat::Image::solidColor(plat::Color::white(), { 320, 20 })->pngData();
    ASSERT_TRUE(ad);
    bar->adPlaceHolder()->adDidArrive(*ad);

    // The phone's bar: the ad from the left edge over the whole bar, the branding over its right
    // end on the bar's black, so hiding the branding (as every overlay does) uncovers the whole ad.
    bar->view()->layoutIfNeeded();
    bar->viewDidLayoutSubviews();
    EXPECT_EQ(bar->adBannerView()->frame(), bar->view()->bounds());
    EXPECT_EQ(frameInBar(*bar->adPlaceHolder()), (plat::Rect { 0, 0, 320, 20 }));
    const plat::Rect branding = bar->brandingView()->frame();
    // The branding begins well to the right, so a good part of the ad is visible even while the
    // branding lies over its end.
    EXPECT_GT(branding.minX(), 100);
    EXPECT_EQ(branding.maxX(), 320);
    EXPECT_EQ(bar->brandingView()->backgroundColor(), plat::Color::black());
    EXPECT_EQ(bar->view()->backgroundColor(), plat::Color::black());

    // The tablet's 110-point bar: a translucent band, the ad centred at twice its size (half the
    // bar's height at most), clear of the branding, which needs no backdrop there.
    bar->view()->setFrame({ 0, 0, 1024, 110 });
    bar->view()->layoutIfNeeded();
    bar->viewDidLayoutSubviews();
    // Half the bar's height is 55, and an ad 20 high fits into that twice, giving 640 by 40.
    // Centred, it starts at (1024 - 640) / 2 = 192 and (110 - 40) / 2 = 35.
    EXPECT_EQ(frameInBar(*bar->adPlaceHolder()), (plat::Rect { 192, 35, 640, 40 }));
    EXPECT_LT(bar->view()->backgroundColor()->alpha, 1);
    EXPECT_EQ(bar->brandingView()->backgroundColor(), plat::Color::clear());
    // The ad ends at 192 + 640 = 832, so the branding must not begin before that.
    EXPECT_GE(bar->brandingView()->frame().minX(), 832);

    // The slot by itself: the whole bar without an ad, never magnified below one.
    struct Case {
        const char* name;
        plat::Size bar;
        std::optional<plat::Size> ad;
        plat::Rect slot;
    };
    // In the narrow bar the ad keeps its size although it is wider than the bar: (300 - 320) / 2 =
    // -10, so 10 points are cut at either end. On the portrait tablet the doubled ad starts at
    // (768 - 640) / 2 = 64.
    const Case cases[] = {
        { "no ad yet", { 1024, 110 }, std::nullopt, { 0, 0, 1024, 110 } },
        { "the phone", { 320, 20 }, plat::Size { 320, 20 }, { 0, 0, 320, 20 } },
        { "a narrow tall bar", { 300, 110 }, plat::Size { 320, 20 }, { -10, 45, 320, 20 } },
        { "portrait tablet", { 768, 110 }, plat::Size { 320, 20 }, { 64, 35, 640, 40 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NBAdAndBrandingViewController::adSlot(c.bar, c.ad), c.slot);
    }
}

TEST_F(NBAdAndBrandingViewControllerTest, ATallBarKeepsTheAdWholeBesideTheBrandingInEveryOrientation)
{
    auto ad = plat::Image::solidColor(plat::Color::white(), { 320, 20 })->pngData();
    ASSERT_TRUE(ad);
    bar->adPlaceHolder()->adDidArrive(*ad);
    auto frameInBar = [&](const plat::View& view) { return view.convertRectTo(view.bounds(), bar->view().get()); };

    // The tablet's band lying and standing, under the market partner's wider title and under the
    // data partner's: the ad whole (inside the band, a whole magnification of its size), apart from
    // the branding, which needs no backdrop over it.
    struct Case {
        const char* name;
        std::shared_ptr<NBUserLocation> place;
        double width;
    };
    // The data partner's places have no market, so the title shown can come from the data partner
    // alone. Both widths are tried because the portrait band may not have room for a doubled ad
    // beside the branding.
    const Case cases[] = {
        { "market partner, landscape", branding_test::placeIn("1", "658", "80301", false), 1024 },
        { "market partner, portrait", branding_test::placeIn("2", "658", "80301", false), 768 },
        { "data partner, landscape", branding_test::placeIn("3", std::nullopt, std::nullopt, true), 1024 },
        { "data partner, portrait", branding_test::placeIn("4", std::nullopt, std::nullopt, true), 768 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new place first, then the new width, then layout: the ad's slot depends on the width
        // of the branding, so the title must be settled before the slot is measured.
        locations->setActiveUserLocation(c.place);
        ASSERT_FALSE(bar->partnerButton()->isHidden());
        bar->view()->setFrame({ 0, 0, c.width, 110 });
        bar->view()->layoutIfNeeded();
        bar->viewDidLayoutSubviews();
        const plat::Rect shown = frameInBar(*bar->adPlaceHolder());
        const plat::Rect branding = bar->brandingView()->frame();
        EXPECT_TRUE(bar->view()->bounds().contains(shown)) << "not cut by the band's ends";
        EXPECT_GE(shown.width(), 320);
        // Twice or once the ad's 320 points are both fine, anything between is not. The next
        // check, 320 / 20 = 16, makes sure the height was magnified by the same factor.
        EXPECT_EQ(std::fmod(shown.width(), 320), 0) << "a whole magnification";
        EXPECT_EQ(shown.width() / shown.height(), 16) << "in proportion";
        EXPECT_LE(shown.maxX(), branding.minX()) << "clear of the branding";
        EXPECT_LE(shown.maxX(), frameInBar(*bar->partnerButton()).minX() - 2 * NBAdAndBrandingViewController::BrandingMargin);
        EXPECT_EQ(bar->brandingView()->backgroundColor(), plat::Color::clear());
    }

    // The slot by itself: centred on the bar where that stays clear of the branding, else in the
    // room beside it, magnified only as far as that room allows.
    const struct {
        const char* name;
        double bar, branding;
        plat::Rect slot;
    } slots[] = {
        { "landscape, narrow branding", 1024, 130, { 192, 35, 640, 40 } },
        { "landscape, wide branding", 1024, 300, { 42, 35, 640, 40 } },
        { "portrait, no branding", 768, 0, { 64, 35, 640, 40 } },
        { "portrait, branding", 768, 140, { 224, 45, 320, 20 } },
        { "portrait, wide branding", 768, 400, { 24, 45, 320, 20 } },
        { "no room: from the room's left", 300, 100, { 6, 45, 320, 20 } },
    };
    for (const auto& s : slots) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(NBAdAndBrandingViewController::adSlot({ s.bar, 110 }, plat::Size { 320, 20 }, s.branding), s.slot);
    }
    // The phone's bar does not heed the branding: it lies over the ad's right end.
    EXPECT_EQ(NBAdAndBrandingViewController::adSlot({ 320, 20 }, plat::Size { 320, 20 }, 120), (plat::Rect { 0, 0, 320, 20 }));
}

TEST_F(NBAdAndBrandingViewControllerTest, ABarLeftWithoutAnAdAsksForOneItself)
{
    // The tablet: nothing else asks. A moment after the bar appeared, it asks.
    auto ads = NBAdController::create();
    // With requests disabled no ad is fetched, while the time of the call is still recorded; that
    // time is what the test looks at.
    ads->adManager()->setRequestsEnabled(false);
    bar->setAdController(ads);
    bar->viewDidAppear(false);
    // The distant past is the value before any call, so it serves as "never asked".
    EXPECT_EQ(ads->lastAdCall(), plat::Date::distantPast()) << "not at once";
    // A tenth of a second more than the delay, so the bar's own request is certainly due.
    advance(NBAdAndBrandingViewController::FirstAdDelay + 0.1);
    EXPECT_NE(ads->lastAdCall(), plat::Date::distantPast());
}

TEST_F(NBAdAndBrandingViewControllerTest, ABarLeavesTheFirstAdToThePageThatAsksForIt)
{
    // The phone: the first page asks, with its card as the screen on display; the bar adds nothing.
    auto ads = NBAdController::create();
    ads->adManager()->setRequestsEnabled(false);
    bar->setAdController(ads);
    bar->viewDidAppear(false);
    advance(1);
    // The page asks one second after the bar appeared, before the bar's own delay has run out.
    // That should make the bar give up its request.
    ads->getNewAdWithPrecipioRevenueShareType(2, nullptr);
    const plat::Date asked = ads->lastAdCall();
    // Goes well past the delay. A late request by the bar would show as a newer time than `asked`.
    advance(NBAdAndBrandingViewController::FirstAdDelay + 10);
    EXPECT_EQ(ads->lastAdCall(), asked);

    // A bar that appears with an ad shown asks for nothing either.
    auto other = NBAdAndBrandingViewController::create();
    // A controller of its own, whose last call is still the distant past; the first one already
    // has a call recorded.
    auto quiet = NBAdController::create();
    quiet->adManager()->setRequestsEnabled(false);
    other->setAdController(quiet);
    other->view()->setFrame({ 0, 0, 320, 20 });
    // The ad arrives before the bar appears, which is the condition under test: with an ad on show
    // the delay must pass without a request.
    other->adPlaceHolder()->adDidArrive(*plat::Image::solidColor(plat::Color::white(), { 320, 20 })->pngData());
    other->viewDidAppear(false);
    advance(NBAdAndBrandingViewController::FirstAdDelay + 1);
    EXPECT_EQ(quiet->lastAdCall(), plat::Date::distantPast());
}

class NBPartnerButtonTest : public branding_test::BrandingTest { };

TEST_F(NBPartnerButtonTest, SizesItselfAroundTitleAndLogoAndTakesNearbyTouches)
{
    // A button by itself, outside the bar, so its measurements do not depend on the bar's layout.
    auto button = NBPartnerButton::create();
    button->setTitle("In partnership with");
    // The logo is 32 points high and the button 20, so it shrinks by 20 / 32 to 15 by 20.
    auto logo = plat::Image::solidColor(plat::Color::white(), { 24, 32 });
    button->setImage(logo);
    button->setFrame({ 0, 0, 100, 20 });
    // The logo, taller than the button, is scaled to its height.
    EXPECT_EQ(button->imageViewSize(), plat::Size(15, 20));
    plat::Size text = button->neededLabelSize();
    EXPECT_EQ(text.width, std::ceil(text.width));
    // Title width, a gap of 3 and the logo's 15 points. The height is that of the button.
    EXPECT_EQ(button->intrinsicContentSize(), plat::Size(text.width + 3 + 15, 20));

    button->updateConstraints();
    auto width = button->widthConstraint();
    ASSERT_TRUE(width);
    EXPECT_EQ(width->constant(), text.width + 18);
    button->setTitle("In partnership with a station");
    button->updateConstraints();
    // The same constraint object must be kept. A new one at each update would leave the earlier
    // width in force beside it.
    EXPECT_EQ(button->widthConstraint(), width) << "made once, then only its constant changes";
    EXPECT_GT(width->constant(), text.width + 18);

    plat::Rect content { 0, 0, 100, 20 };
    // The logo sits at the right end: 100 - 15 = 85, which also leaves 85 points for the title.
    EXPECT_EQ(button->imageRectForContentRect(content), plat::Rect(85, 0, 15, 20));
    plat::Rect title = button->titleRectForContentRect(content);
    EXPECT_EQ(title.origin.x, 0);
    EXPECT_EQ(title.size.width, 85) << "no wider than the room left of the logo";
    // The title stands at the bottom of the button, 4 points above its lower edge, not centred.
    EXPECT_EQ(title.origin.y, 20 - title.size.height - 4);
    button->layoutSubviews();
    // The longer title set above does not fit the 85 points, so the label has to shrink, down to
    // half its size at the least.
    EXPECT_TRUE(button->labelNeedsScaling());
    EXPECT_EQ(button->titleLabel()->minimumScaleFactor(), 0.5);

    // 10 points beside and 5 above and below still count.
    const std::pair<plat::Point, bool> touches[] = {
        { { -8, 10 }, true }, { { 50, -4 }, true }, { { 109, 24 }, true }, { { -11, 10 }, false }, { { 50, 26 }, false },
    };
    for (const auto& [point, inside] : touches)
        EXPECT_EQ(button->pointInside(point), inside) << point.x << "," << point.y;
}

class NBOrvelleOverlayViewControllerTest : public branding_test::BrandingTest { };

TEST_F(NBOrvelleOverlayViewControllerTest, TheAttributionTextAndItsMarginThatNeverGrows)
{
    auto text = NBOrvelleOverlayViewController::attributedAttributionString();
    const std::string header = "Veldrin and Orvelle: weather in partnership\nFor this location Orvelle provides:\n";
    const std::string list = "\tThe seven-day forecast,\n\t\tincluding:\n\t\tTemperature\n\t\tPressure\n\t\tWind speed\n\t\tWind direction\n\t\tPresent weather\n";
    EXPECT_EQ(text.string(), header + list + "All other data is provided by the Veldrin weather service.");
    auto top = text.attributesAt(0);
    // Fatal, because all three optional attributes are dereferenced below.
    ASSERT_TRUE(top.font && top.paragraphStyle && top.foregroundColor);
    EXPECT_EQ(top.font->pointSize(), 14);
    EXPECT_EQ(*top.foregroundColor, plat::Color::white());
    EXPECT_EQ(top.paragraphStyle->paragraphSpacing, 7);
    EXPECT_EQ(top.paragraphStyle->lineHeightMultiple, 1.1);
    // The list starts right after the header with a tab, so two characters further on lies within
    // its first item. The footer is probed the same way behind header and list.
    auto item = text.attributesAt(header.size() + 2);
    EXPECT_EQ(item.foregroundColor->alpha, 0.7);
    EXPECT_EQ(item.paragraphStyle->tabStops, (std::vector<double> { 8, 19, 27, 38 }));
    auto footer = text.attributesAt(header.size() + list.size() + 2);
    EXPECT_EQ(footer.paragraphStyle->paragraphSpacingBefore, 7);

    auto overlay = NBOrvelleOverlayViewController::create();
    EXPECT_EQ(overlay->isOpaque(), false);
    // The heights 568, 200 and 568 again follow one overlay through a tall, a short and a tall
    // screen. The order matters, as the margin remembers the smallest value it has had.
    overlay->view()->setFrame({ 0, 0, 320, 568 });
    overlay->view()->layoutIfNeeded();
    overlay->viewDidLayoutSubviews();
    EXPECT_EQ(overlay->textViewTopMargin()->constant(), NBOrvelleOverlayViewController::InitialTextTopMargin) << "room enough";
    // A short screen pulls the text up; a tall one later does not push it back down.
    overlay->view()->setFrame({ 0, 0, 320, 200 });
    overlay->viewDidLayoutSubviews();
    // Kept to compare with the margin after the screen has grown again; it must be this value and
    // not the initial one.
    double lowered = overlay->textViewTopMargin()->constant();
    EXPECT_LT(lowered, NBOrvelleOverlayViewController::InitialTextTopMargin);
    overlay->view()->setFrame({ 0, 0, 320, 568 });
    overlay->viewDidLayoutSubviews();
    EXPECT_EQ(overlay->textViewTopMargin()->constant(), lowered);

    // The presenter is set only now, since the layout checks above do not need one. The close
    // button must reach it exactly once.
    auto presenter = std::make_shared<branding_test::StackPresenter>();
    overlay->setPresentationController(presenter);
    overlay->closeButtonTapped();
    EXPECT_EQ(presenter->dismissals, 1);
}
