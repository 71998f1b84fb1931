#pragma once

#include "Platform/UI/View.h"

#include <memory>

class NBRootView;

class NBRootViewDelegate {
public:
    virtual ~NBRootViewDelegate() = default;
    /// The view that takes touches on the ad-and-branding bar's empty area; none for the bar.
    virtual std::shared_ptr<plat::View> touchRedirectTargetForRootView(NBRootView&) = 0;
};

/// The root screen's view. The ad-and-branding bar lies over the bottom of the overlays, so a
/// touch on the bar where none of its controls is goes to the overlay beneath it instead (the
/// delegate says which); the partner-branding button always keeps its touches.
class NBRootView final : public plat::View {
public:
    static std::shared_ptr<NBRootView> create(const plat::Rect& frame);

    void setDelegate(std::weak_ptr<NBRootViewDelegate> delegate) { m_delegate = std::move(delegate); }
    void setAdAndBrandingView(std::weak_ptr<plat::View> view) { m_adAndBrandingView = std::move(view); }
    void setPartnerBrandingView(std::weak_ptr<plat::View> view) { m_partnerBrandingView = std::move(view); }

    std::shared_ptr<plat::View> hitTest(plat::Point point) override;

private:
    using plat::View::View;

    std::weak_ptr<NBRootViewDelegate> m_delegate;
    std::weak_ptr<plat::View> m_adAndBrandingView;
    std::weak_ptr<plat::View> m_partnerBrandingView;
};
