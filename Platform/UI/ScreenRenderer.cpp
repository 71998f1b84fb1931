#include "Platform/UI/ScreenRenderer.h"

#include "Platform/Foundation/StartupTrace.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"

namespace plat {

ScreenRenderer::ScreenRenderer() = default;
ScreenRenderer::~ScreenRenderer() = default;

std::shared_ptr<const Image> ScreenRenderer::render()
{
    Rect screen = Screen::mainBounds();
    double scale = Screen::mainScale();
    if (!m_renderer || m_renderer->size() != screen.size || m_renderer->scale() != scale)
        m_renderer = std::make_unique<LayerRenderer>(screen.size, scale);
    Window::layoutVisibleWindows();
    StartupTrace::mark("first layout done");
    auto windows = Window::windows();
    std::vector<const Layer*> roots;
    for (auto& window : windows)
        roots.push_back(window->layer().get());
    auto frame = m_renderer->render(roots);
    StartupTrace::mark("first frame rendered");
    return frame;
}

bool ScreenRenderer::wasAnimating() const { return m_renderer && m_renderer->lastStats().animating; }

std::optional<std::vector<Rect>> ScreenRenderer::redrawnOver(std::uint64_t over) const
{
    if (!m_renderer || !m_renderer->lastStats().redrawn || m_renderer->lastStats().redrawnOver != over)
        return std::nullopt;
    return m_renderer->lastStats().redrawn;
}

void ScreenRenderer::releaseLastFrame()
{
    if (m_renderer)
        m_renderer->releaseLastFrame();
}

bool ScreenRenderer::writePNG(const std::filesystem::path& file, Error* error)
{
    auto frame = render();
    return frame && frame->writePNG(file, error);
}

std::shared_ptr<const Image> ScreenRenderer::opaqueScreenshot()
{
    Rect screen = Screen::mainBounds();
    double scale = Screen::mainScale();
    std::vector<const Layer*> roots;
    for (auto& window : Window::windows())
        roots.push_back(window->layer().get());
    LayerRenderer renderer(screen.size, scale);
    auto frame = renderer.render(roots);
    auto context = GraphicsContext::create(screen.size, scale, true);
    if (frame)
        context->drawImage(*frame, Rect { { 0, 0 }, screen.size });
    return context->takeImage();
}

std::shared_ptr<const Image> ScreenRenderer::snapshot(const View& view)
{
    return LayerRenderer::snapshot(*view.layer(), Screen::mainScale());
}

}
