/*
 * Works out the ground that panel texts are read against and lays the matching layer behind them.
 * The day or night choice is made once, in the veil colour; the laid view paints it, the panel
 * colour blends it over the flat sky, and tints are lightened against that blend.
 */
#include "UIToolkit/NBPlainPanel.h"

#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBColorShading.h"
#include "UIToolkit/NBSkyTextHalo.h"

#include "Platform/UI/View.h"

#include <algorithm>

namespace {

// The view of a panel's veil, found again by its kind among the panel view's subviews.
class PlainPanelVeilView final : public plat::View {
public:
    using plat::View::View;
};

}

plat::Color NBPlainPanel::veil(NBSky sky)
{
    return sky.isNight() ? plat::Color::clear() : NBSkyTextHalo::OverlayVeil;
}

void NBPlainPanel::layVeil(plat::View& panelView, NBSky sky, double top)
{
    std::shared_ptr<plat::View> veilView;
    // Finding the earlier veil by type lets repeated calls reuse it; stacked veils would darken
    // the panel further each time.
    for (const auto& subview : panelView.subviews()) {
        if (dynamic_cast<PlainPanelVeilView*>(subview.get())) {
            veilView = subview;
            break;
        }
    }
    if (!veilView) {
        veilView = std::make_shared<PlainPanelVeilView>();
        veilView->setUserInteractionEnabled(false);
        veilView->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
        panelView.insertSubview(veilView, 0);
    }
    const plat::Rect bounds = panelView.bounds();
    // With bounds 300 high and a top of 64 the veil is 236 high; a top below the bottom edge gives
    // zero, not a negative height.
    veilView->setFrame({ 0, top, bounds.width(), std::max(0.0, bounds.height() - top) });
    // By night the view stays in place with a clear colour, so a later day call only has to
    // recolour it.
    veilView->setBackgroundColor(veil(sky));
}

plat::Color NBPlainPanel::color(NBSky sky)
{
    const plat::Color ground = sky.isNight() ? NBColor::nightSkyColor() : NBColor::daySkyColor();
    const plat::Color over = veil(sky);
    return nb_colorOver(over, ground, over.alpha);
}

plat::Color NBPlainPanel::colorOfTint(const plat::Color& tint, NBSky sky, double ratio)
{
    return NBSkyTextHalo::colorReadingOn(tint, color(sky), ratio);
}
