#include "Platform/Scene/SceneView.h"

#include "Platform/Graphics/CairoBridge.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneRenderer.h"
#include "Platform/UI/DisplayLink.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Touch.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <cairo.h>

namespace plat {

std::shared_ptr<SceneView> SceneView::create(const Rect& frame)
{
    return std::make_shared<SceneView>(frame);
}

SceneView::SceneView(const Rect& frame)
    : View(frame)
    , m_renderer(std::make_unique<SceneRenderer>())
{
}

SceneView::~SceneView()
{
    if (m_link)
        m_link->invalidate();
    if (m_scene)
        m_scene->m_view = nullptr;
}

void SceneView::presentScene(std::shared_ptr<Scene> scene)
{
    if (scene == m_scene)
        return;
    if (auto old = m_scene) {
        old->willMoveFromView(*this);
        old->m_view = nullptr;
    }
    m_scene = std::move(scene);
    m_shownSignature.reset();
    if (m_scene) {
        if (auto* previousView = m_scene->m_view; previousView && previousView != this)
            previousView->presentScene(nullptr);
        m_scene->m_view = this;
        m_scene->resetFrameTime();
        m_scene->didMoveToView(*this);
    }
    updateLink();
    setNeedsDisplay();
}

void SceneView::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    // The time spent paused is not played: the next frame advances nothing.
    if (!paused && m_scene)
        m_scene->resetFrameTime();
    updateLink();
}

void SceneView::setFrameInterval(int interval)
{
    m_frameInterval = std::max(1, interval);
    if (m_link)
        m_link->setFrameInterval(m_frameInterval);
}

void SceneView::updateLink()
{
    bool wanted = m_scene && !m_paused;
    if (!wanted) {
        if (m_link)
            m_link->setPaused(true);
        return;
    }
    if (!m_link) {
        std::weak_ptr<SceneView> weak = std::static_pointer_cast<SceneView>(shared_from_this());
        m_link = DisplayLink::create([weak](DisplayLink&) {
            if (auto self = weak.lock())
                self->refresh();
        });
        m_link->setFrameInterval(m_frameInterval);
    }
    m_link->setPaused(false);
}

void SceneView::refresh()
{
    if (!m_scene || m_paused)
        return;
    auto scene = m_scene;
    scene->runFrame(m_link ? m_link->timestamp() : 0);
    ++m_framesRun;
    // A frame that moved, changed or faded nothing since the frame last drawn would draw the
    // same pixels again (and make the window compose again): it is left undrawn.
    if (m_shownSignature && SceneRenderer::frameSignature(*scene) == *m_shownSignature)
        return;
    ++m_framesChanged;
    // The renderer names the parts that changed when it draws: twinkling stars redraw the
    // screen in a few small squares.
    layer()->setNeedsDisplayInChangedParts();
}

const SceneFrameStatistics& SceneView::lastFrameStatistics() const
{
    return m_renderer->lastFrame();
}

std::shared_ptr<const Image> SceneView::composeFrame(double scale, SceneResolution resolution)
{
    m_shownSignature = SceneRenderer::frameSignature(*m_scene);
    // A frame drawn right after the one before, as frames are shown at the display's rate, leaves
    // what moved less than a pixel of the screen where it was (a cloud drifting a fraction of one)
    // until it has moved a whole one. A frame drawn after others went undrawn (a screenshot)
    // shows everything where it stands.
    if (m_composedAtFrame && *m_composedAtFrame + 1 == m_framesRun)
        m_renderer->holdMotionBelow(1 / Screen::shownScale());
    m_composedAtFrame = m_framesRun;
    auto frame = m_renderer->render(*m_scene, bounds().size, scale, resolution);
    m_handedBeforeSerial = std::exchange(m_handedSerial, frame ? frame->serial() : 0);
    m_handedScale = frame ? frame->scale() : 0;
    return frame;
}

std::optional<std::vector<Rect>> SceneView::contentDamage(std::uint64_t previous) const
{
    auto& damage = m_renderer->lastDamage();
    if (!m_scene || !damage || previous == 0 || previous != m_handedBeforeSerial || m_handedScale <= 0)
        return std::nullopt;
    std::vector<Rect> changed;
    changed.reserve(damage->size());
    Point origin = bounds().origin;
    for (const Rect& pixels : *damage) {
        // A frame pixel more all round: a frame of another scale than the screen's is drawn
        // enlarged, each screen pixel blending its neighbours.
        Rect points { pixels.minX() / m_handedScale, pixels.minY() / m_handedScale, pixels.width() / m_handedScale,
            pixels.height() / m_handedScale };
        changed.push_back(points.offsetBy(origin.x, origin.y).insetBy(-1 / m_handedScale, -1 / m_handedScale));
    }
    return changed;
}

std::shared_ptr<const Image> SceneView::contentImage(double scale)
{
    // Asked below the screen's scale (by a window that shows fewer pixels): as coarse as a halved
    // frame of the screen's already.
    const auto resolution = scale < Screen::mainScale() ? SceneResolution::AsAsked : SceneResolution::HalvedWhenSoft;
    return m_scene ? composeFrame(scale, resolution) : nullptr;
}

bool SceneView::drawsOpaqueContent() const { return m_scene && m_scene->backgroundColor().alpha >= 1; }

void SceneView::drawRect(const Rect& rect, GraphicsContext& context)
{
    View::drawRect(rect, context);
    if (!m_scene)
        return;
    Rect area = bounds();
    auto frame = composeFrame(context.scale(), SceneResolution::HalvedWhenSoft);
    if (!frame)
        return;
    if (frame->scale() == context.scale()) {
        context.drawImage(*frame, area, 1, drawsOpaqueContent() ? BlendMode::Copy : BlendMode::Normal);
        return;
    }
    // A frame composed at half resolution is enlarged with plain bilinear filtering: it is soft
    // (or blurred) already, and the finer filters cost several times as much at this size.
    context.drawNative(area, [&](void* native) {
        auto* cr = static_cast<cairo_t*>(native);
        cairo_save(cr);
        cairo_translate(cr, area.x(), area.y());
        cairo_scale(cr, area.width() / frame->pixelWidth(), area.height() / frame->pixelHeight());
        cairo_set_source_surface(cr, cairo::surface(*frame), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, 0, 0, frame->pixelWidth(), frame->pixelHeight());
        cairo_fill(cr);
        cairo_restore(cr);
    });
}

Point SceneView::convertPointToScene(Point point) const
{
    Rect area = bounds();
    if (!m_scene || area.isEmpty())
        return point;
    Size size = m_scene->size();
    return { (point.x - area.x()) * size.width / area.width(), size.height - (point.y - area.y()) * size.height / area.height() };
}

Point SceneView::convertPointFromScene(Point point) const
{
    Rect area = bounds();
    if (!m_scene || m_scene->size().isEmpty())
        return point;
    Size size = m_scene->size();
    return { area.x() + point.x * area.width() / size.width, area.y() + (size.height - point.y) * area.height() / size.height };
}

namespace {

std::vector<SceneTouch> sceneTouches(const SceneView& view, const std::vector<std::shared_ptr<Touch>>& touches)
{
    std::vector<SceneTouch> result;
    for (auto& touch : touches)
        result.push_back({ view.convertPointToScene(touch->locationInView(&view)),
            view.convertPointToScene(touch->previousLocationInView(&view)), touch });
    return result;
}

// The node a touch at `point` (scene coordinates) goes to: the one drawn on top (by summed z
// position, then tree order, as the renderer draws) among the shown nodes below the root that
// take touches and whose frame holds the point; else the root when it takes touches.
std::shared_ptr<Node> touchTarget(Scene& scene, Point point)
{
    std::shared_ptr<Node> best;
    double bestZ = 0;
    std::function<void(const Node&, double)> visit = [&](const Node& parent, double parentZ) {
        const Point local = parent.convertPointFromNode(point, scene);
        for (const auto& child : parent.children()) {
            if (child->isHidden())
                continue;
            const double z = parentZ + child->zPosition();
            if (child->isUserInteractionEnabled() && child->frame().contains(local) && (!best || z >= bestZ)) {
                best = child;
                bestZ = z;
            }
            visit(*child, z);
        }
    };
    visit(scene, scene.zPosition());
    if (!best && scene.isUserInteractionEnabled())
        best = scene.shared_from_this();
    return best;
}

}

void SceneView::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches)
{
    m_touchTarget.reset();
    if (m_scene && !touches.empty()) {
        auto located = sceneTouches(*this, touches);
        if (auto target = touchTarget(*m_scene, located.front().location)) {
            m_touchTarget = target;
            target->touchesBegan(located);
            return;
        }
    }
    View::touchesBegan(touches);
}

void SceneView::touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches)
{
    if (auto target = m_touchTarget.lock())
        target->touchesMoved(sceneTouches(*this, touches));
    else
        View::touchesMoved(touches);
}

void SceneView::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches)
{
    if (auto target = m_touchTarget.lock()) {
        m_touchTarget.reset();
        target->touchesEnded(sceneTouches(*this, touches));
    } else {
        View::touchesEnded(touches);
    }
}

void SceneView::touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches)
{
    if (auto target = m_touchTarget.lock()) {
        m_touchTarget.reset();
        target->touchesEnded(sceneTouches(*this, touches));
    } else {
        View::touchesCancelled(touches);
    }
}

}
