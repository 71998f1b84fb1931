#pragma once

#include "AppShell/Navigation/NBPartnerBrandingProviding.h"
#include "NecessaryEvils/Branding/NBPartnerBranding.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Services/UI/AdBannerView.h"
#include "Platform/UI/ViewController.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NBAdController;
class NBAnalyticsReporting;
class NBLocation;
class NBPartnerButton;
class NBPresentationController;
class NBUserLocationsController;
namespace plat {
class Timer;
}

/// The bar under the main screen: the banner ad at the left and, at the right, the partner button
/// of the active location, either the data partner (its weather comes from Orvelle; a tap shows
/// the attribution overlay) or the market partner of the location's market area from the
/// branding file (its logo from its site; a tap opens its mobile page), unless the location's
/// postal code is excluded for that market. The button follows every change of the active
/// location to another location object. The banner spans the whole bar under the branding, so an
/// overlay that hides the branding uncovers the whole ad. A bar that appeared without an ad, when
/// nobody has asked the scheduler for one `FirstAdDelay` seconds later, asks itself.
///
/// The branding file and the exclusion list are read once, when the bar is made; a missing or
/// malformed branding file means no market partner (one logged error). Logo and page addresses
/// resolve against the partner site setting, and only http(s) addresses are used. The bar tells
/// the ad scheduler each ad delivered or failed. Main thread only.
class NBAdAndBrandingViewController final : public plat::ViewController
    , public plat::AdBannerViewDelegate
    , public NBPartnerBrandingProviding {
public:
    static constexpr double BrandingMargin = 6;
    /// The banner's height on the phone; a bar at least twice as high is a tall bar (the tablet's).
    static constexpr double AdHeight = 20;
    /// A tall bar is a translucent band over the picture behind it, not a black slab.
    static constexpr plat::Color TallBarBackdrop = plat::Color::fromWhite(0, 0.55);
    /// How long a bar that appeared without an ad waits for someone else to ask for one.
    static constexpr double FirstAdDelay = 2.0;

    /// Where the ad shows in a bar of `bar` size whose right end the branding takes `brandingWidth`
    /// of: on the phone's bar from the left edge at the ad's size (cut on the right by a narrower
    /// bar; the branding lies over its right end). On a tall bar magnified by a whole number to at
    /// most half the bar's height and the room left of the branding (less `BrandingMargin` at
    /// either end), centred on the bar when it stays clear of the branding there, else centred in
    /// that room; only an ad wider than the room at its own size runs under the branding. Without
    /// an ad, the whole bar.
    static plat::Rect adSlot(plat::Size bar, std::optional<plat::Size> ad, double brandingWidth = 0);
    static bool isTallBar(plat::Size bar);

    /// Reads the branding from the app's resources ("CustomBranding.json", "DmaExclusions.plist").
    static std::shared_ptr<NBAdAndBrandingViewController> create();

    std::shared_ptr<plat::View> adBannerView() const { return m_adBannerView.lock(); }
    std::shared_ptr<plat::View> brandingView() const { return m_brandingView.lock(); }
    std::shared_ptr<NBPartnerButton> partnerButton() const { return m_partnerButton.lock(); }
    std::shared_ptr<plat::View> partnerBrandingView() const override;
    const std::shared_ptr<plat::AdBannerView>& adPlaceHolder() const { return m_adPlaceHolder; }

    const std::map<std::string, NBPartnerBranding>& partnerBranding() const { return m_partnerBranding; }
    const std::map<std::string, std::vector<std::string>>& dmaExclusions() const { return m_dmaExclusions; }
    const std::optional<NBPartnerBranding>& activePartner() const { return m_activePartner; }
    bool isOrvelleBranded() const { return m_orvelleBranded; }

    /// Replaces the branding read at creation (tests); the files' texts as they would be read.
    void loadBranding(const std::optional<std::string>& customBrandingJSON, const std::string& dmaExclusionsPath);

    // Filled after creation.
    const std::shared_ptr<NBPresentationController>& presentationController() const { return m_presentationController; }
    void setPresentationController(std::shared_ptr<NBPresentationController> controller) { m_presentationController = std::move(controller); }
    const std::shared_ptr<NBAdController>& adController() const { return m_adController; }
    void setAdController(std::shared_ptr<NBAdController> controller) { m_adController = std::move(controller); }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    const std::shared_ptr<NBAnalyticsReporting>& googleAnalyticsController() const { return m_googleAnalyticsController; }
    void setGoogleAnalyticsController(std::shared_ptr<NBAnalyticsReporting> controller) { m_googleAnalyticsController = std::move(controller); }

    /// Observes the active location; runs once the locations controller is set (again: nothing).
    void setup();
    void updatePartnerBranding();
    bool isLocationExcluded(const NBLocation& location) const;
    void partnerButtonTapped();

    /// An address of the branding file as it is fetched: relative ones resolve against the partner
    /// site; none unless the result is http(s).
    static std::optional<std::string> resolvedPartnerURL(const std::string& address);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;

    // plat::AdBannerViewDelegate
    void adViewDidLoadAd(plat::AdBannerView&) override;
    void adViewDidFailToLoadAd(plat::AdBannerView&) override;
    std::shared_ptr<plat::ViewController> viewControllerForPresentingModalView() override { return shared_from_this(); }

private:
    std::weak_ptr<plat::View> m_adBannerView;
    std::weak_ptr<plat::View> m_brandingView;
    std::weak_ptr<NBPartnerButton> m_partnerButton;
    std::shared_ptr<plat::AdBannerView> m_adPlaceHolder;
    std::shared_ptr<plat::Timer> m_firstAdTimer;

    std::map<std::string, NBPartnerBranding> m_partnerBranding;
    std::map<std::string, std::vector<std::string>> m_dmaExclusions;
    std::optional<NBPartnerBranding> m_activePartner;
    bool m_orvelleBranded { false };
    std::uint64_t m_brandingGeneration { 0 };

    std::shared_ptr<NBPresentationController> m_presentationController;
    std::shared_ptr<NBAdController> m_adController;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<NBAnalyticsReporting> m_googleAnalyticsController;
    plat::ObserverToken m_activeLocationObservation;
    bool m_observingActiveLocation { false };
};
