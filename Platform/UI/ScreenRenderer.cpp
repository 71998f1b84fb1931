/*
 * Produces the frames of the main screen and keeps two drawing helpers alive between them. A call
 * to `render` lays out the windows, gathers their root layers, then tries the backdrop compositor
 * and falls back to the plain renderer. The path taken is remembered, because `redrawnOver` must
 * read its answer from the helper that made the last frame. The two static captures stand apart:
 * they run no layout and leave that state alone.
 */
#include "Platform/UI/ScreenRenderer.h"

#include "Platform/Foundation/StartupTrace.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/BackdropCompositor.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"

#include <cmath>

namespace plat {

ScreenRenderer::ScreenRenderer() = default;
ScreenRenderer::~ScreenRenderer() = default;

void ScreenRenderer::setShownScale(std::optional<double> scale)
{
    m_shownScale = scale;
}

std::shared_ptr<const Image> ScreenRenderer::render()
{
    Rect screen = Screen::mainBounds();
    double scale = Screen::mainScale();
    // A renderer is tied to one size and scale, so a change in either replaces it, and with it the
    // frame statistics it held.
    if (!m_renderer || m_renderer->size() != screen.size || m_renderer->scale() != scale)
        m_renderer = std::make_unique<LayerRenderer>(screen.size, scale);
    Window::layoutVisibleWindows();
    StartupTrace::mark("first layout done");
    auto windows = Window::windows();
    std::vector<const Layer*> roots;
    for (auto& window : windows)
        roots.push_back(window->layer().get());
    std::shared_ptr<const Image> frame;
    m_composedOverBackdrop = false;
    // A device scale of 2 shown at 1 gives 2 and may be composed; 3 shown at 2 gives 1.5 and is
    // drawn whole. A missing, zero or negative shown scale gives 1, which also skips composing.
    const double factor = m_shownScale && *m_shownScale > 0 ? scale / *m_shownScale : 1;
    if (factor >= 2 && factor == std::round(factor)) {
        if (const Layer* backdrop = BackdropCompositor::findBackdrop(roots, screen.size)) {
            if (!m_compositor)
                m_compositor = std::make_unique<BackdropCompositor>();
            frame = m_compositor->compose(*m_renderer, roots, *backdrop, *m_shownScale);
            m_composedOverBackdrop = frame != nullptr;
        }
    }
    // Also reached when the compositor answers null.
    if (!frame)
        frame = m_renderer->render(roots);
    StartupTrace::mark("first frame rendered");
    return frame;
}

bool ScreenRenderer::wasAnimating() const { return m_renderer && m_renderer->lastStats().animating; }

std::optional<std::vector<Rect>> ScreenRenderer::redrawnOver(std::uint64_t over) const
{
    // The flag is set only after a compose succeeded, so the compositor exists here.
    if (m_composedOverBackdrop)
        return m_compositor->redrawn() && m_compositor->redrawnOver() == over ? m_compositor->redrawn() : std::nullopt;
    if (!m_renderer || !m_renderer->lastStats().redrawn || m_renderer->lastStats().redrawnOver != over)
        return std::nullopt;
    return m_renderer->lastStats().redrawn;
}

void ScreenRenderer::releaseLastFrame()
{
    if (m_renderer)
        m_renderer->releaseLastFrame();
    if (m_compositor)
        m_compositor->releaseFrames();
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
    // A renderer of its own keeps the capture from disturbing the statistics that `redrawnOver`
    // and `wasAnimating` report.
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
