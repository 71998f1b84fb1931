#pragma once

#include "Platform/Services/AdClient.h"
#include "Platform/UI/View.h"

#include <memory>
#include <string>

namespace plat {

class AdBannerView;
class Image;
class ImageView;
class ViewController;

/// Hears what became of the ad requests of its banner. Main thread.
class AdBannerViewDelegate {
public:
    virtual ~AdBannerViewDelegate() = default;
    virtual void adViewDidLoadAd(AdBannerView&) = 0;
    virtual void adViewDidFailToLoadAd(AdBannerView&) = 0;
    /// The controller that would present an ad's full-screen content.
    virtual std::shared_ptr<ViewController> viewControllerForPresentingModalView() = 0;
};

/// The banner area of the ad client: it shows the last ad delivered (at its size, from the left
/// edge, so a narrower banner cuts the ad on the right)
/// and nothing before the first. A failed request leaves the ad shown before in place. It joins
/// the shared `AdClient` when made. Main thread only.
class AdBannerView : public View, public AdReceiver {
public:
    static std::shared_ptr<AdBannerView> create(const Rect& frame, std::string adSpaceId);

    const std::string& adSpaceId() const override { return m_adSpaceId; }
    std::shared_ptr<AdBannerViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AdBannerViewDelegate> delegate) { m_delegate = std::move(delegate); }

    /// The ad shown; none before the first delivery.
    std::shared_ptr<const Image> ad() const;

    /// The client's outcome of a request: the bytes of an ad, or none for a failure. Bytes that
    /// do not decode as an image count as a failure.
    void adDidArrive(const std::optional<std::vector<std::uint8_t>>& png) override;

    void layoutSubviews() override;

    AdBannerView(const Rect& frame, std::string adSpaceId);

private:
    std::string m_adSpaceId;
    std::weak_ptr<AdBannerViewDelegate> m_delegate;
    std::shared_ptr<ImageView> m_imageView;
};

}
