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

std::shared_ptr<const plat::Image> nb_imageWithImage(const plat::Image& image, const plat::Rect& rect, int orientation)
{
    return image.cropped(rect, orientation);
}

std::shared_ptr<const plat::Image> nb_screenshot()
{
    std::vector<const plat::Layer*> roots;
    for (const auto& window : plat::Window::windows())
        roots.push_back(window->layer().get());
    plat::LayerRenderer renderer(plat::Screen::mainBounds().size, plat::Screen::mainScale());
    return renderer.render(roots);
}

std::shared_ptr<const plat::Image> nb_screenshotFromView(const plat::View& view)
{
    const plat::Rect bounds = view.bounds();
    auto context = plat::GraphicsContext::create(bounds.size, plat::Screen::mainScale());
    const plat::Point center = view.center();
    const plat::Point anchor = view.layer()->anchorPoint();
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
