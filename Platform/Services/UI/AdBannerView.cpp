/*
 * Builds a clipping view around an image view that stays hidden until an ad decodes. A working
 * banner comes from `create`: the constructor alone makes no image view and does not join the ad
 * client. Outcomes enter through `adDidArrive`, which updates the image before it tells the
 * delegate.
 */
#include "Platform/Services/UI/AdBannerView.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/ContentMode.h"
#include "Platform/UI/ImageView.h"

namespace plat {

std::shared_ptr<AdBannerView> AdBannerView::create(const Rect& frame, std::string adSpaceId)
{
    auto banner = std::make_shared<AdBannerView>(frame, std::move(adSpaceId));
    banner->m_imageView = ImageView::create();
    banner->m_imageView->setContentMode(ContentMode::Left);
    banner->m_imageView->setClipsToBounds(true);
    banner->m_imageView->setHidden(true);
    banner->addSubview(banner->m_imageView);
    banner->setClipsToBounds(true);
    // Joined last, once the image view exists, because `adDidArrive` uses it without a null check.
    AdClient::sharedManager()->addBannerView(banner);
    return banner;
}

AdBannerView::AdBannerView(const Rect& frame, std::string adSpaceId)
    : View(frame)
    , m_adSpaceId(std::move(adSpaceId))
{
}

std::shared_ptr<const Image> AdBannerView::ad() const
{
    return m_imageView ? m_imageView->image() : nullptr;
}

void AdBannerView::adDidArrive(const std::optional<std::vector<std::uint8_t>>& png)
{
    // Keeps the banner alive through the delegate calls, which may release its last other owner.
    auto protector = shared_from_this();
    std::shared_ptr<const Image> ad;
    if (png)
        ad = Image::fromPNGData(*png);
    const bool loaded = ad != nullptr;
    if (loaded) {
        m_imageView->setImage(std::move(ad));
        m_imageView->setHidden(false);
        setNeedsLayout();
    }
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (loaded)
        delegate->adViewDidLoadAd(*this);
    else
        delegate->adViewDidFailToLoadAd(*this);
}

void AdBannerView::layoutSubviews()
{
    View::layoutSubviews();
    if (m_imageView)
        m_imageView->setFrame(bounds());
}

}
