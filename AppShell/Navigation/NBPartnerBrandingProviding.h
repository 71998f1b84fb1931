#pragma once

#include <memory>

namespace plat {
class View;
}

/// What the root screen asks of the ad-and-branding bar it embeds (the bar lives above the
/// shell): the partner button, which keeps its touches even where it reaches past the bar.
class NBPartnerBrandingProviding {
public:
    virtual ~NBPartnerBrandingProviding() = default;
    virtual std::shared_ptr<plat::View> partnerBrandingView() const = 0;
};
