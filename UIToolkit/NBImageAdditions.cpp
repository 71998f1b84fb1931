/*
 * Crops, captures, tints and encodes images. The captures differ in what they feed the layer
 * renderer: all windows, one window with some views hidden for the moment, or a single view placed
 * by its own geometry.
 */
#include "UIToolkit/NBImageAdditions.h"

#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/AnimatedGif.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <algorithm>

std::shared_ptr<const plat::Image> nb_imageWithImage(const plat::Image& image, const plat::Rect& rect, int orientation)
{
    return image.cropped(rect, orientation);
}

std::shared_ptr<const plat::Image> nb_screenshot()
{
    // These pointers do not own the layers; the windows must keep them alive until the render
    // below is done.
    std::vector<const plat::Layer*> roots;
    for (const auto& window : plat::Window::windows())
        roots.push_back(window->layer().get());
    plat::LayerRenderer renderer(plat::Screen::mainBounds().size, plat::Screen::mainScale());
    return renderer.render(roots);
}

std::shared_ptr<const plat::Image> nb_screenshotOfWhatLiesBehindView(plat::View& view)
{
    auto window = view.window();
    if (!window)
        return nullptr;
    // Records only views that this call has hidden, so views that were hidden beforehand stay
    // hidden after the restore. The shared pointers keep them alive meanwhile.
    std::vector<std::shared_ptr<plat::View>> hidden;
    const auto hide = [&hidden](const std::shared_ptr<plat::View>& shown) {
        if (shown && !shown->isHidden()) {
            shown->setHidden(true);
            hidden.push_back(shown);
        }
    };
    // `shared_from_this` requires that the view is already owned by a shared pointer.
    auto current = view.shared_from_this();
    hide(current);
    // Climbs from the view to the window, hiding at each level the siblings after the current one,
    // since later subviews are drawn on top. Example: with B in P among A, B, C, and P in the
    // window before Q, the call hides B, C and Q, while A and P stay visible.
    for (auto superview = current->superview(); superview; current = superview, superview = superview->superview()) {
        const auto& siblings = superview->subviews();
        auto at = std::find(siblings.begin(), siblings.end(), current);
        if (at == siblings.end())
            break;
        for (auto inFront = std::next(at); inFront != siblings.end(); ++inFront)
            hide(*inFront);
    }
    plat::LayerRenderer renderer(window->bounds().size, plat::Screen::mainScale());
    auto picture = renderer.render(*window->layer());
    // Nothing between hiding and this loop may return early, or the views would stay hidden on
    // screen.
    for (const auto& shown : hidden)
        shown->setHidden(false);
    return picture;
}

std::shared_ptr<const plat::Image> nb_screenshotFromView(const plat::View& view)
{
    const plat::Rect bounds = view.bounds();
    auto context = plat::GraphicsContext::create(bounds.size, plat::Screen::mainScale());
    const plat::Point center = view.center();
    const plat::Point anchor = view.layer()->anchorPoint();
    // The three steps rebuild the layer's placement, and their order matters: go to the centre,
    // apply the transform there, then step back by the anchor's share of the size. For a 100 by 40
    // view centred at (50, 20) with a middle anchor and no transform, the moves (50, 20) and (-50,
    // -20) cancel and drawing starts at the origin.
    context->translate(center.x, center.y);
    context->concat(view.transform());
    context->translate(-bounds.size.width * anchor.x, -bounds.size.height * anchor.y);
    plat::LayerRenderer::renderInContext(*view.layer(), *context);
    return context->takeImage();
}

std::shared_ptr<const plat::Image> nb_tintedImageNamed(std::string_view name)
{
    auto image = plat::Image::named(name);
    return image ? image->withRenderingMode(plat::ImageRenderingMode::AlwaysTemplate) : nullptr;
}

std::optional<std::vector<std::uint8_t>> nb_animatedGifWithImages(const std::vector<std::shared_ptr<const plat::Image>>& images,
    plat::TimeInterval delayTime)
{
    const auto path = plat::Container::current().documents() / "AnimatedGif.gif";
    plat::Error error;
    auto data = plat::writeAnimatedGif(path, images, delayTime, &error);
    if (!data)
        plat::log::error("failed to finalize image destination");
    return data;
}
