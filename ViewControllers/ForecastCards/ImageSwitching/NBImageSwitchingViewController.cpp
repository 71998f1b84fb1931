/*
 * Shows one picture at a time and cross-fades to the next on a tap. The constructor registers the
 * nib builder and loads the pictures; the builder lays a button over the picture view and hands
 * both to the card, and viewDidLoad puts up the first picture. No index is kept: the picture on
 * screen is the only record of the position, and a tap looks it up in the loaded list.
 */
#include "ViewControllers/ForecastCards/ImageSwitching/NBImageSwitchingViewController.h"

#include "UIToolkit/NBCollectionAdditions.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NibRegistry.h"

namespace {

constexpr const char* pictureNames[] = { "Option1_Precip", "Option1_NoPrecip", "Option2_Precip", "Option2_NoPrecip" };
// Leaves 10 points on every side: 10 + 300 + 10 is NibWidth (320) and 10 + 200 + 10 is NibHeight
// (220), so these numbers change together.
constexpr plat::Rect pictureFrame { 10, 10, 300, 200 };

}

void NBImageSwitchingViewController::registerNib()
{
    plat::NibRegistry::registerNib(ClassName, [](plat::Nib& nib) {
        auto owner = nib.owner<NBImageSwitchingViewController>();
        auto view = plat::View::create({ 0, 0, NibWidth, NibHeight });

        auto imageView = plat::ImageView::create();
        imageView->setFrame(pictureFrame);
        imageView->setContentMode(plat::ContentMode::ScaleAspectFit);
        imageView->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin | plat::AutoresizingFlexibleRightMargin);
        view->addSubview(imageView);

        // The hotspot covers the picture, so a tap anywhere on it steps.
        auto hotspot = plat::Button::create();
        hotspot->setFrame(pictureFrame);
        hotspot->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin | plat::AutoresizingFlexibleRightMargin);
        view->addSubview(hotspot);

        nib.addTopLevelObject(view);
        if (!owner)
            return;
        // The target is held weakly, so the button inside the card's view does not keep the card
        // alive.
        hotspot->addTarget(std::weak_ptr(owner), &NBImageSwitchingViewController::hotspotTapped, plat::ControlEventTouchUpInside);
        owner->m_imageView = imageView;
        owner->m_hotspotButton = hotspot;
        owner->setView(view);
    });
}

std::shared_ptr<NBImageSwitchingViewController> NBImageSwitchingViewController::create()
{
    return std::make_shared<NBImageSwitchingViewController>(CreationKey {});
}

NBImageSwitchingViewController::NBImageSwitchingViewController(CreationKey key)
    : NBStripViewCellViewController(key)
{
    // A local static is initialised once per process, so the first card registers the nib and
    // later cards skip it.
    static const bool registered = (registerNib(), true);
    (void)registered;
    for (const char* name : pictureNames) {
        plat::Error error;
        if (auto image = plat::Image::named(name, &error))
            m_images.push_back(std::move(image));
        else
            plat::log::error("image switching card: " + error.localizedDescription());
    }
}

void NBImageSwitchingViewController::viewDidLoad()
{
    NBStripViewCellViewController::viewDidLoad();
    if (auto hotspot = hotspotButton())
        hotspot->setBackgroundColor(plat::Color::clear());
    if (auto shown = imageView())
        shown->setImage(m_images.empty() ? nullptr : m_images.front());
}

void NBImageSwitchingViewController::hotspotTapped(plat::Control&)
{
    auto shown = imageView();
    if (!shown || m_images.empty())
        return;
    // If Option2_Precip could not be loaded, a tap on Option1_NoPrecip goes straight to
    // Option2_NoPrecip.
    auto next = objectAfter(m_images, shown->image()).value_or(m_images.front());
    plat::View::transition(*shown, TransitionDuration, plat::AnimationOptions { .transitionCrossDissolve = true },
        [&] { shown->setImage(next); });
}
