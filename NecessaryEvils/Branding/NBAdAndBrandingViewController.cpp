/*
 * Runs the bar that shows an ad and, over its right end, the button of a partner tied to the
 * active location. The branding tables are loaded at creation; after that, the view's loading and
 * each change of the active location lead to `updatePartnerBranding()`, which picks the button's
 * content and asks for a new layout. A tap acts on what that choice left in `m_orvelleBranded` and
 * `m_activePartner`. `setup()` has an effect only once the locations controller is set. Ad reports
 * reopen the ad controller's gate, and a loaded ad also triggers a layout.
 */
#include "NecessaryEvils/Branding/NBAdAndBrandingViewController.h"

#include "AppShell/Launch/NBClientSettings.h"
#include "AppShell/Presentation/NBAdRequesting.h"
#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "NBKit/Model/NBLocation.h"
#include "NecessaryEvils/Ads/NBAdController.h"
#include "NecessaryEvils/Branding/NBOrvelleOverlayViewController.h"
#include "NecessaryEvils/Branding/NBPartnerButton.h"
#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Services/UI/RemoteImageLoader.h"
#include "Platform/UI/LayoutConstraint.h"
#include "UIToolkit/NBPresentationController.h"
#include "UIToolkit/NBWebViewController.h"

#include <algorithm>

namespace {

// The data partner as the service names it among a location's sources.
constexpr const char* brandingDataPartnerName = "Orvelle";

// Empty when the record has no details or names no market; callers then show no market partner.
std::optional<std::string> brandingMarketId(const NBLocation& location)
{
    const auto& details = location.details();
    if (!details || !details->dma())
        return std::nullopt;
    return details->dma()->areaId();
}

bool brandingIsDataPartnered(const NBLocation& location)
{
    const auto& details = location.details();
    if (!details)
        return false;
    // One matching source among several is enough, and the name must match exactly, letter case
    // included.
    return std::any_of(details->sources().begin(), details->sources().end(),
        [](const NBSource& source) { return source.sourceName() == brandingDataPartnerName; });
}

}

std::shared_ptr<NBAdAndBrandingViewController> NBAdAndBrandingViewController::create()
{
    auto bar = std::make_shared<NBAdAndBrandingViewController>();
    std::optional<std::string> json;
    if (auto path = plat::resources::pathForResource("CustomBranding", "json")) {
        if (auto bytes = plat::files::read(*path, 1 << 20))
            json = std::string(bytes->begin(), bytes->end());
    }
    auto exclusions = plat::resources::pathForResource("DmaExclusions", "plist");
    // Missing files are passed on rather than handled here: no JSON means no market partners, and
    // an empty path means no exclusions.
    bar->loadBranding(json, exclusions ? exclusions->string() : std::string());
    return bar;
}

void NBAdAndBrandingViewController::loadBranding(const std::optional<std::string>& customBrandingJSON, const std::string& dmaExclusionsPath)
{
    // Both tables are emptied before parsing, so a failed reload leaves no partners from an
    // earlier one. The exclusions are read only after the partners have parsed, because they
    // merely restrict that table.
    m_partnerBranding.clear();
    m_dmaExclusions.clear();
    auto partners = customBrandingJSON ? NBPartnerBranding::partnersFromJSON(*customBrandingJSON) : std::nullopt;
    if (!partners) {
        plat::log::error("branding: \"CustomBranding\" is missing or malformed; no market partner will be shown");
        return;
    }
    m_partnerBranding = std::move(*partners);
    if (!dmaExclusionsPath.empty())
        m_dmaExclusions = NBPartnerBranding::exclusionsFromPropertyList(dmaExclusionsPath);
}

std::optional<std::string> NBAdAndBrandingViewController::resolvedPartnerURL(const std::string& address)
{
    if (address.empty())
        return std::nullopt;
    std::string url = address;
    // An address such as "/logo.png" is relative to the partner site and gets its root in front.
    // The joined address goes through the same check as a complete one.
    if (address.front() == '/')
        url = NBClientSettings::partnerSiteURL() + address;
    if (!plat::RemoteImageLoader::isFetchableURL(url))
        return std::nullopt;
    return url;
}

std::shared_ptr<plat::View> NBAdAndBrandingViewController::partnerBrandingView() const
{
    return partnerButton();
}

void NBAdAndBrandingViewController::loadView()
{
    auto bar = plat::View::create();
    bar->setBackgroundColor(plat::Color::black());
    auto banner = plat::View::create();
    auto branding = plat::View::create();
    auto button = NBPartnerButton::create();
    branding->addSubview(button);
    // The banner goes in before the branding, so the branding is drawn over it; the layout depends
    // on this where the ad runs under the button.
    bar->addSubview(banner);
    bar->addSubview(branding);
    m_adBannerView = banner;
    m_brandingView = branding;
    m_partnerButton = button;
    setView(bar);
}

void NBAdAndBrandingViewController::viewDidLoad()
{
    plat::ViewController::viewDidLoad();
    auto self = std::static_pointer_cast<NBAdAndBrandingViewController>(shared_from_this());
    auto branding = brandingView();
    branding->setBackgroundColor(plat::Color::clear());
    auto button = partnerButton();
    // Hidden until a partner is found, which also makes the branding take no width in the layout.
    button->setHidden(true);
    button->addTarget(self, [](NBAdAndBrandingViewController& bar) { bar.partnerButtonTapped(); }, plat::ControlEventTouchUpInside);

    auto banner = adBannerView();
    m_adPlaceHolder = plat::AdBannerView::create(banner->bounds(), NBClientSettings::adSpaceId());
    m_adPlaceHolder->setDelegate(self);
    banner->addSubview(m_adPlaceHolder);

    // The branding view is handed over only here, so the presentation controller has to be set
    // before this view loads.
    if (m_presentationController)
        m_presentationController->setBrandingView(branding);
    // Catches up with a location that became active earlier: the observer in `setup()` skips
    // changes while the view isn't loaded.
    updatePartnerBranding();
}

void NBAdAndBrandingViewController::viewDidLayoutSubviews()
{
    plat::ViewController::viewDidLayoutSubviews();
    plat::Rect bounds = view()->bounds();
    auto button = partnerButton();
    double brandingWidth = 0;
    if (button && !button->isHidden()) {
        // The constraints are refreshed first because their constants are read as plain numbers
        // below, for the width here and for the button's frame at the end.
        button->updateConstraints();
        brandingWidth = button->widthConstraint()->constant() + 2 * BrandingMargin;
    }
    // Capped at the bar's width, so the branding's left edge can't become negative.
    brandingWidth = std::min(brandingWidth, bounds.size.width);
    const plat::Rect branding { bounds.size.width - brandingWidth, 0, brandingWidth, bounds.size.height };

    // The banner spans the whole bar and the branding lies over its right end, so that when an
    // overlay hides the branding the whole ad shows rather than an empty box.
    adBannerView()->setFrame(bounds);
    const plat::Rect slot = adSlot(bounds.size, m_adPlaceHolder->ad() ? std::optional(m_adPlaceHolder->ad()->size()) : std::nullopt, brandingWidth);
    // For a 320 x 50 ad in a 640 x 100 slot the scale is 2: the bounds become 320 x 50 and the
    // transform doubles them on screen. Without an ad the scale is 1 and the placeholder fills the
    // bar.
    const double scale = m_adPlaceHolder->ad() ? slot.size.height / m_adPlaceHolder->ad()->size().height : 1;
    // The old scale is removed before the geometry changes. Bounds and centre are set instead of
    // the frame, because a frame doesn't describe a scaled view's own size.
    m_adPlaceHolder->setTransform(plat::AffineTransform::identity());
    m_adPlaceHolder->setBounds({ 0, 0, slot.size.width / scale, slot.size.height / scale });
    m_adPlaceHolder->setCenter({ slot.midX(), slot.midY() });
    m_adPlaceHolder->setTransform(plat::AffineTransform::makeScale(scale, scale));

    // Where the ad runs under the branding, the branding covers it with the bar's own backdrop.
    const bool tall = isTallBar(bounds.size);
    view()->setBackgroundColor(tall ? TallBarBackdrop : plat::Color::black());
    brandingView()->setFrame(branding);
    // True only when an ad is loaded, the branding has some width and the slot reaches past the
    // branding's left edge. Otherwise the branding stays clear and the bar's backdrop shows
    // through.
    const bool adUnderBranding = m_adPlaceHolder->ad() && brandingWidth > 0 && slot.maxX() > branding.minX();
    brandingView()->setBackgroundColor(adUnderBranding ? plat::Color::black() : plat::Color::clear());
    if (button && !button->isHidden()) {
        double height = button->heightConstraint()->constant();
        button->setFrame({ BrandingMargin, std::floor((bounds.size.height - height) / 2), button->widthConstraint()->constant(), height });
    }
}

// Used both for the bar's backdrop and for placing the ad, so the two switch at the same height.
bool NBAdAndBrandingViewController::isTallBar(plat::Size bar)
{
    return bar.height >= 2 * AdHeight;
}

plat::Rect NBAdAndBrandingViewController::adSlot(plat::Size bar, std::optional<plat::Size> ad, double brandingWidth)
{
    // No ad, or one with an empty size, gets the whole bar; this also keeps zero out of the
    // divisions below.
    if (!ad || ad->width <= 0 || ad->height <= 0)
        return { 0, 0, bar.width, bar.height };
    if (!isTallBar(bar)) {
        // The phone's bar is the ad's own height: the ad from the left edge, at its size, cut by
        // the bar's right end; the branding covers its right end.
        return { 0, std::floor((bar.height - ad->height) / 2), bar.width, ad->height };
    }
    // A tall bar (the tablet's) has room beside the branding: the ad stays whole there, magnified
    // by a whole number so its pixels stay sharp. A narrow bar (the tablet upright) leaves less
    // room beside the branding than the bar's width, so the magnification follows the room.
    const double roomLeft = brandingWidth > 0 ? BrandingMargin : 0;
    // The branding's width and one more margin come off the right, so the ad keeps a gap to the
    // button. Without branding the room is the full width.
    const double roomRight = brandingWidth > 0 ? bar.width - brandingWidth - BrandingMargin : bar.width;
    const double room = std::max(0.0, roomRight - roomLeft);
    // Take a 320 x 50 ad, branding 200 wide and a margin of 10. In a tall bar of 1024 x 200 the
    // room is 804: the width allows 2.51, half the bar's height allows 2, so the scale is 2. In
    // one of 768 x 200 the room is 548, the width allows 1.71 and the scale is 1. The lower limit
    // of 1 means an ad isn't shrunk.
    const double scale = std::max(1.0, std::floor(std::min(room / ad->width, bar.height / 2 / ad->height)));
    const plat::Size size { ad->width * scale, ad->height * scale };
    const double y = std::floor((bar.height - size.height) / 2);
    // Centred on the bar where that keeps it clear of the branding, else centred in the room; an
    // ad wider than the room even at its own size starts at the room's left.
    const double centred = std::floor((bar.width - size.width) / 2);
    // Continuing with those numbers: the 640-wide ad centred in 1024 would run from 192 to 832,
    // past the right limit of 814, so it is centred in the room and starts at 92. The 320-wide ad
    // centred in 768 ends at 544, within the limit of 558, and stays centred on the bar.
    if (brandingWidth <= 0 || (centred >= roomLeft && centred + size.width <= roomRight))
        return { centred, y, size.width, size.height };
    return { roomLeft + std::max(0.0, std::floor((room - size.width) / 2)), y, size.width, size.height };
}

void NBAdAndBrandingViewController::viewDidAppear(bool animated)
{
    plat::ViewController::viewDidAppear(animated);
    // On the phone the first page that shows asks for the first ad, with its card as the screen
    // on display. The tablet's screens scroll no card strip, so nothing would ever ask: a bar
    // still without an ad a moment after it appeared, and no request sent by then, asks itself.
    if (!m_adController || !m_adPlaceHolder || m_adPlaceHolder->ad() || m_firstAdTimer)
        return;
    // The timer stays set after it has fired, so later appearances of the bar don't start another.
    m_firstAdTimer = plat::Timer::createSingleShot(FirstAdDelay,
        [weak = std::weak_ptr(std::static_pointer_cast<NBAdAndBrandingViewController>(shared_from_this()))] {
            auto self = weak.lock();
            // Checked again because an ad may have loaded, or the bar may have gone, during the
            // delay.
            if (!self || !self->m_adController || self->m_adPlaceHolder->ad())
                return;
            // The distant past is the start value of `lastAdCall()`, so equality means that no
            // request has gone out yet.
            if (self->m_adController->lastAdCall() == plat::Date::distantPast())
                self->m_adController->getNewAdWithPrecipioRevenueShareType(NBAdRequesting::NoPrecipioCallToAction, nullptr);
        });
}

void NBAdAndBrandingViewController::setup()
{
    // Without a locations controller this returns before the flag is set, so a later call can
    // still register. With the flag set, a repeated call adds no second observer.
    if (!m_userLocationsController || m_observingActiveLocation)
        return;
    m_observingActiveLocation = true;
    m_activeLocationObservation = m_userLocationsController->activeUserLocationProperty().observe(
        [weak = std::weak_ptr(std::static_pointer_cast<NBAdAndBrandingViewController>(shared_from_this()))](const auto& oldValue, const auto& newValue) {
            // The same location object again changes nothing on the bar.
            if (oldValue == newValue)
                return;
            // A change that arrives before the view is loaded is skipped; `viewDidLoad()` reads
            // the active location itself.
            if (auto self = weak.lock(); self && self->isViewLoaded())
                self->updatePartnerBranding();
        });
}

bool NBAdAndBrandingViewController::isLocationExcluded(const NBLocation& location) const
{
    auto market = brandingMarketId(location);
    // Without a market or a postal code nothing can be looked up, and the location counts as not
    // excluded.
    if (!market || !location.primaryPostalCode())
        return false;
    auto codes = m_dmaExclusions.find(*market);
    // If a market lists two postal codes, a location in either one is excluded, while another
    // postal code of the same market still gets the partner.
    return codes != m_dmaExclusions.end()
        && std::find(codes->second.begin(), codes->second.end(), *location.primaryPostalCode()) != codes->second.end();
}

void NBAdAndBrandingViewController::updatePartnerBranding()
{
    auto button = partnerButton();
    if (!button)
        return;
    // Raised before anything else, so a logo still loading for the previous choice is recognised
    // as stale. The old partner and image are cleared too; if nothing matches below, the button
    // simply stays hidden.
    ++m_brandingGeneration;
    m_activePartner.reset();
    button->setHidden(true);
    button->setImage(nullptr);

    auto userLocation = m_userLocationsController ? m_userLocationsController->activeUserLocation() : nullptr;
    const NBLocation* location = userLocation && userLocation->location() ? &*userLocation->location() : nullptr;
    m_orvelleBranded = location && brandingIsDataPartnered(*location);

    // The data partner takes precedence: a location that has it among its sources shows it even if
    // its market has a partner too. In that case `m_activePartner` stays empty.
    if (m_orvelleBranded) {
        button->setTitle(plat::resources::localizedStringIfPresent("GlobalPartnership").value_or(""));
        button->setImage(plat::Image::named("OrvelleLogo"));
        button->setHidden(false);
    } else if (auto market = location ? brandingMarketId(*location) : std::nullopt) {
        auto partner = m_partnerBranding.find(*market);
        if (partner != m_partnerBranding.end() && !isLocationExcluded(*location)) {
            // Kept for the tap, which needs the partner's page address. The title shows at once,
            // and the logo follows when it has loaded.
            m_activePartner = partner->second;
            button->setTitle(plat::resources::localizedStringIfPresent("InPartnershipWith").value_or(""));
            button->setHidden(false);
            if (auto logo = resolvedPartnerURL(partner->second.mobileLogo)) {
                // The loader puts the image on the button itself, so the callback only corrects or
                // lays out. If this request carries generation 5 and the location changes
                // meanwhile, the count is 6 when the logo arrives, and the mismatch marks it as
                // stale.
                plat::RemoteImageLoader::shared()->setImageForButton(button, plat::ControlStateNormal, *logo,
                    [weak = std::weak_ptr(std::static_pointer_cast<NBAdAndBrandingViewController>(shared_from_this())),
                        generation = m_brandingGeneration](std::shared_ptr<const plat::Image> image, std::optional<plat::Error>) {
                        auto self = weak.lock();
                        // A failed load brings no image, and the button keeps its title alone.
                        if (!self || !image)
                            return;
                        if (generation != self->m_brandingGeneration) {
                            // The logo of a partner no longer shown arrived late: put back what
                            // the button shows now (its own logo is on its way).
                            if (auto stale = self->partnerButton())
                                stale->setImage(self->m_orvelleBranded ? plat::Image::named("OrvelleLogo") : nullptr);
                            return;
                        }
                        if (auto current = self->partnerButton())
                            current->updateConstraints();
                        // The logo changes the button's width, and with it the branding's width
                        // and the room left for the ad, so the whole bar is laid out again.
                        self->view()->setNeedsLayout();
                    });
            } else {
                plat::log::warning("branding: a market partner's logo address is not http(s); the title stays alone");
            }
        }
    }
    button->updateConstraints();
    button->setNeedsLayout();
    if (auto branding = brandingView())
        branding->setNeedsLayout();
    // Needed even when the button ends up hidden, because the ad's slot depends on the width the
    // branding takes.
    view()->setNeedsLayout();
}

void NBAdAndBrandingViewController::partnerButtonTapped()
{
    auto presenter = m_presentationController;
    if (m_orvelleBranded) {
        if (!presenter)
            return;
        const auto& stack = presenter->presentedStack();
        // With the overlay already on top, another tap does nothing instead of stacking a second
        // one.
        if (!stack.empty() && dynamic_cast<NBOrvelleOverlayViewController*>(stack.back().get()))
            return;
        auto overlay = NBOrvelleOverlayViewController::create();
        overlay->setPresentationController(presenter);
        // The overlay takes over the background colour of the screen it covers; with no loaded
        // screen on the stack it keeps its own.
        if (!stack.empty() && stack.back()->isViewLoaded())
            overlay->view()->setBackgroundColor(stack.back()->view()->backgroundColor());
        using Option = NBPresentationController::Option;
        presenter->overlayViewController(overlay, NBPresentationController::Fade,
            Option::HideLocationBar | Option::CloseLocationList | Option::StopAnimations | Option::HideAdBar);
        return;
    }
    if (!m_activePartner)
        return;
    // Reported before the address is checked, so a tap counts even when the page can't be opened.
    if (m_googleAnalyticsController)
        m_googleAnalyticsController->affiliateBrandingTapped();
    if (auto page = resolvedPartnerURL(m_activePartner->mobileUrl))
        NBWebViewController::presentWebViewControllerOnViewController(shared_from_this(), "", *page);
    else
        plat::log::warning("branding: a market partner's page address is not http(s); not opened");
}

void NBAdAndBrandingViewController::adViewDidLoadAd(plat::AdBannerView&)
{
    // Marks the request as answered, so the ad controller accepts the next one after its short
    // limit.
    if (m_adController)
        m_adController->setReceived(true);
    // The new ad may be of another size: its slot follows it.
    if (isViewLoaded())
        view()->setNeedsLayout();
}

void NBAdAndBrandingViewController::adViewDidFailToLoadAd(plat::AdBannerView&)
{
    // A failure counts as an answer too; otherwise the next request would have to wait for the
    // longer limit.
    if (m_adController)
        m_adController->setReceived(true);
}
