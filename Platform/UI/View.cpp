/*
 * Keeps a tree of views in step with a tree of layers: geometry and looks live in the layer, while
 * this code holds the subview order, tint, layout marks and window notices. Adding and moving go
 * through attachSubview, which, like removeFromSuperview, wraps the change in will and did
 * callbacks. Block animations share one stack: a block pushes its settings, its closure changes
 * layer properties, and the bridge answers the layer's request for an action from the top entry. A
 * new bounds size autoresizes the subviews at once and marks layout, which layoutIfNeeded runs
 * from the top down. Calls that use shared_from_this need the view to be owned by a shared_ptr
 * already.
 */
#include "Platform/UI/View.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/CompletionGroup.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/MotionEffect.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// The settings of one open animation block. An entry stays on the stack just while the block's
// closure runs, so changes made later, even from a callback the closure stored, do not pick it up.
struct BlockContext {
    TimeInterval duration { 0 };
    TimeInterval delay { 0 };
    AnimationOptions options;
    // When set, actionForLayer builds a spring and leaves the curve in options aside.
    std::optional<std::pair<double, double>> spring; // damping ratio, initial velocity
    // Set by performWithoutAnimation: the entry hides an enclosing animated block for as long as
    // it is on top.
    bool disabled { false };
    std::shared_ptr<CompletionGroup> group;
};

// Blocks nest, and the last entry is the innermost one. Pushing may move the entries, so a
// reference to one must not be kept across code that can open another block.
std::vector<BlockContext>& blockStack()
{
    // Never destroyed: views may animate or go while the static objects are torn down at exit.
    static auto* stack = new std::vector<BlockContext>;
    return *stack;
}

TimingFunction timingFor(AnimationCurve curve)
{
    // EaseInOut leaves the switch to share the return below, which also serves a value outside the
    // enumeration.
    switch (curve) {
    case AnimationCurve::EaseIn: return TimingFunction::easeIn();
    case AnimationCurve::EaseOut: return TimingFunction::easeOut();
    case AnimationCurve::Linear: return TimingFunction::linear();
    case AnimationCurve::EaseInOut: break;
    }
    return TimingFunction::easeInEaseOut();
}

// A change under another key gets no animation from a block and takes effect at once. There is no
// key for the frame, which is derived from the other geometry.
bool isViewAnimatableKey(std::string_view key)
{
    return key == "position" || key == "bounds" || key == "opacity" || key == "transform" || key == "backgroundColor"
        || key == "anchorPoint";
}

bool overridesDrawRect(const View& view)
{
#if defined(__GNUC__) && !defined(__clang__)
    // GCC names the function a virtual call would reach (its bound member function extension):
    // a plain view is known before it is drawn, so it never costs a bitmap, and an override that
    // calls this one first still counts as drawing.
#    pragma GCC diagnostic push
#    pragma GCC diagnostic ignored "-Wpmf-conversions"
    using Draw = void (*)(const View*, const Rect&, GraphicsContext&);
    // The left side goes through the object's own virtual table and the right side names View's
    // function, so the two differ exactly when a subclass overrides drawRect.
    return reinterpret_cast<Draw>(view.*(&View::drawRect)) != reinterpret_cast<Draw>(&View::drawRect);
#    pragma GCC diagnostic pop
#else
    // Elsewhere every view counts as drawing: a plain one keeps a clear bitmap, which costs time
    // but shows the same.
    return true;
#endif
}

}

/// Speaks for the view to its layer: drawing and the block-animation actions. Held strongly by
/// the view and weakly by the layer, so a layer that outlives its view stops asking.
class View::LayerBridge final : public LayerDelegate {
public:
    explicit LayerBridge(View& view)
        : m_view(&view)
    {
    }

    void drawLayer(const Layer& layer, GraphicsContext& context) override
    {
        // The rect starts at the bounds origin, so drawing code must not assume that it starts at
        // zero.
        m_view->drawRect(layer.bounds(), context);
    }
    bool drawsLayerContent() const override
    {
        // Worked out on the first request and not in the constructor, where the object is still a
        // plain View and an override could not be seen. An answer given through setDrawsOwnContent
        // comes first and is kept.
        if (!m_view->m_drawsOwnContent)
            m_view->m_drawsOwnContent = overridesDrawRect(*m_view);
        return *m_view->m_drawsOwnContent;
    }
    std::shared_ptr<const Image> layerContentImage(const Layer&, double scale) override { return m_view->contentImage(scale); }
    std::optional<std::vector<Rect>> layerContentDamage(const Layer&, std::uint64_t previous) const override
    {
        return m_view->contentDamage(previous);
    }
    bool drawsOpaqueContent() const override { return m_view->drawsOpaqueContent(); }
    bool providesActions() const override { return true; }

    // Answers the animation for one property change made inside a block, or null when the change
    // is to happen without one.
    std::shared_ptr<Animation> actionForLayer(Layer&, std::string_view key, const AnimatableValue& oldModel,
        const AnimatableValue& oldPresentation) override
    {
        auto& stack = blockStack();
        if (stack.empty() || !isViewAnimatableKey(key))
            return nullptr;
        // The innermost block decides alone: its duration, delay and options are not merged with
        // those of the blocks around it.
        const BlockContext& block = stack.back();
        if (block.disabled || block.duration <= 0)
            return nullptr;
        std::shared_ptr<BasicAnimation> animation;
        if (block.spring) {
            auto spring = SpringAnimation::create(std::string(key));
            spring->dampingRatio = block.spring->first;
            spring->initialVelocity = block.spring->second;
            animation = spring;
        } else {
            animation = BasicAnimation::create(std::string(key));
            animation->timingFunction = timingFor(block.options.curve);
        }
        // Matters when a running animation is interrupted. If opacity is going from 0 to 1, is
        // drawn at 0.4 and is now set back to 0, the old model value would make it jump to 1
        // first, while the presentation value carries on from 0.4.
        animation->fromValue = block.options.beginFromCurrentState ? oldPresentation : oldModel;
        animation->duration = block.duration;
        // The model already changes at the start of the delay, so the backwards fill is needed to
        // show the start value until the animation begins. With a media time of 10 and a delay of
        // 0.5 it begins at 10.5; without the fill the new value would show for that half second
        // and then jump back.
        if (block.delay > 0) {
            animation->beginTime = Layer::currentMediaTime() + block.delay;
            animation->fillMode = FillMode::Backwards;
        }
        if (block.options.repeat)
            animation->repeatCount = Animation::repeatForever();
        animation->autoreverses = block.options.autoreverse;
        // Each animated property joins the block's group, so a block that changes both position
        // and opacity has two members behind its one completion.
        animation->didStop = block.group->join();
        return animation;
    }

private:
    // Does not own the view: the view owns the bridge, and a shared pointer back would keep both
    // alive for good.
    View* m_view;
};

std::shared_ptr<View> View::create(const Rect& frame) { return std::make_shared<View>(frame); }

// The bridge may take *this here because it just stores the address; shared_from_this does not
// work yet during construction.
View::View(const Rect& frame, std::shared_ptr<Layer> layer)
    : m_layer(layer ? std::move(layer) : Layer::create())
    , m_bridge(std::make_shared<LayerBridge>(*this))
{
    m_layer->setDelegate(m_bridge);
    // A view is often created inside an animation block. Without this its first frame would
    // animate from the layer's initial geometry, as the delegate is already set.
    View::performWithoutAnimation([&] { m_layer->setFrame(frame); });
}

View::~View()
{
    // A subview that is also held elsewhere lives on without a superview. Dropping its weak link
    // also releases the control block, which would otherwise linger as long as that subview.
    for (auto& subview : m_subviews)
        subview->m_superview.reset();
}

// MARK: Geometry

Rect View::frame() const { return m_layer->frame(); }

void View::setFrame(const Rect& frame)
{
    // Read before the layer changes, because boundsSizeChanged needs the old size to compare with.
    // A frame that merely moves therefore asks for no layout.
    Size old = m_layer->bounds().size;
    m_layer->setFrame(frame);
    boundsSizeChanged(old);
}

Rect View::bounds() const { return m_layer->bounds(); }

// A change of the bounds origin alone, as in scrolling, neither autoresizes the subviews nor asks
// for layout.
void View::setBounds(const Rect& bounds)
{
    Size old = m_layer->bounds().size;
    m_layer->setBounds(bounds);
    boundsSizeChanged(old);
}

// Moving or transforming a view leaves its bounds size as it was, so these setters have no need of
// boundsSizeChanged.
Point View::center() const { return m_layer->position(); }
void View::setCenter(Point center) { m_layer->setPosition(center); }
AffineTransform View::transform() const { return m_layer->transform(); }
void View::setTransform(const AffineTransform& transform) { m_layer->setTransform(transform); }

void View::boundsSizeChanged(Size oldSize)
{
    if (m_layer->bounds().size == oldSize)
        return;
    // Autoresizing happens now and layoutSubviews later, so an override sees subviews that are
    // already resized and has the last word on their frames.
    if (m_autoresizesSubviews) {
        for (auto& subview : m_subviews)
            subview->resizeWithOldSuperviewSize(oldSize);
    }
    // In the other modes the contents drawn before are kept and placed by the layer's gravity.
    if (m_contentMode == ContentMode::Redraw)
        setNeedsDisplay();
    setNeedsLayout();
}

// Moves and resizes this view after its superview went from oldSize to its present size. Each axis
// is split into margin before, size and margin after, which together fill the superview.
void View::resizeWithOldSuperviewSize(Size oldSize)
{
    if (m_autoresizingMask == AutoresizingNone)
        return;
    auto parent = superview();
    if (!parent)
        return;
    // The superview's layer already has its new size by now, which is why the old one has to be
    // passed in.
    Size newSize = parent->bounds().size;
    Rect f = frame();
    // Each axis: the change is shared among the flexible parts in proportion to their sizes
    // (equally when they are all zero).
    auto distribute = [](double before, double size, double after, double delta, bool flexBefore, bool flexSize, bool flexAfter,
                          double& outBefore, double& outSize) {
        double parts[3] = { before, size, after };
        bool flexible[3] = { flexBefore, flexSize, flexAfter };
        double total = 0;
        int count = 0;
        for (int i = 0; i < 3; ++i) {
            if (flexible[i]) {
                // A view reaching past its superview has a negative margin, which counts as zero
                // and takes no share. At x 0 and 120 wide in a superview of 100, the right margin
                // is -20.
                total += std::max(0.0, parts[i]);
                ++count;
            }
        }
        // Nothing on this axis may change, so the view keeps its distance from the left or top
        // edge and its size.
        if (count == 0) {
            outBefore = before;
            outSize = size;
            return;
        }
        double grown[3] = { before, size, after };
        // With x 20, width 60 and right margin 20 in a superview growing from 100 to 200, flexible
        // width and right margin weigh 80 together. The width gains 100 * 60 / 80 = 75 and the
        // margin 25, giving 20 + 135 + 45 = 200. The new far margin is not returned, as it is
        // simply the space left over.
        for (int i = 0; i < 3; ++i) {
            if (flexible[i])
                grown[i] += total > 0 ? delta * std::max(0.0, parts[i]) / total : delta / count;
        }
        outBefore = grown[0];
        // A shrinking superview can take more than the size has: 60 with a change of -100 would
        // give -40, so it stops at 0.
        outSize = std::max(0.0, grown[1]);
    };
    double x, width, y, height;
    distribute(f.minX(), f.width(), oldSize.width - f.maxX(), newSize.width - oldSize.width,
        m_autoresizingMask & AutoresizingFlexibleLeftMargin, m_autoresizingMask & AutoresizingFlexibleWidth,
        m_autoresizingMask & AutoresizingFlexibleRightMargin, x, width);
    distribute(f.minY(), f.height(), oldSize.height - f.maxY(), newSize.height - oldSize.height,
        m_autoresizingMask & AutoresizingFlexibleTopMargin, m_autoresizingMask & AutoresizingFlexibleHeight,
        m_autoresizingMask & AutoresizingFlexibleBottomMargin, y, height);
    // Through setFrame and not straight to the layer, so a changed size autoresizes this view's
    // own subviews in turn.
    setFrame({ x, y, width, height });
}

// MARK: Looks

double View::alpha() const { return m_layer->opacity(); }
void View::setAlpha(double alpha) { m_layer->setOpacity(alpha); }
bool View::isHidden() const { return m_layer->isHidden(); }
void View::setHidden(bool hidden) { m_layer->setHidden(hidden); }
std::optional<Color> View::backgroundColor() const { return m_layer->backgroundColor(); }
void View::setBackgroundColor(std::optional<Color> color) { m_layer->setBackgroundColor(color); }
bool View::clipsToBounds() const { return m_layer->masksToBounds(); }
void View::setClipsToBounds(bool clips) { m_layer->setMasksToBounds(clips); }

void View::setContentMode(ContentMode mode)
{
    // Kept here as well as in the layer, since boundsSizeChanged checks it for Redraw.
    m_contentMode = mode;
    m_layer->setContentsGravity(mode);
}

Color View::tintColor() const
{
    // Works during construction too, before the view is owned by a shared_ptr.
    if (m_tintColor)
        return *m_tintColor;
    // The nearest superview with a colour of its own wins. Nothing is cached, so a move in the
    // tree leaves no stale tint behind.
    for (auto view = superview(); view; view = view->superview()) {
        if (view->m_tintColor)
            return *view->m_tintColor;
    }
    return defaultTintColor();
}

void View::setTintColor(std::optional<Color> color)
{
    Color before = tintColor();
    m_tintColor = color;
    // Setting a colour notifies even when it equals the one in effect. Clearing it notifies only
    // if the inherited colour turns out different.
    if (tintColor() != before || color)
        notifyTintChange();
}

void View::notifyTintChange()
{
    // tintColorDidChange is subclass code and may drop the last other reference to this view. It
    // follows that a view must be owned by a shared_ptr before a tint is set on it.
    auto keep = shared_from_this();
    tintColorDidChange();
    // A copy, because the callbacks may add or remove subviews. A subview with its own colour is
    // skipped with everything below it, as nothing there inherits from here.
    for (auto& subview : std::vector(m_subviews)) {
        if (!subview->m_tintColor)
            subview->notifyTintChange();
    }
}

std::shared_ptr<View> View::viewWithTag(int tag)
{
    // Tags start at 0, so a search for 0 finds the first view that was not given another tag.
    if (m_tag == tag)
        return shared_from_this();
    for (auto& subview : m_subviews) {
        if (auto found = subview->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

std::shared_ptr<View> View::viewWithAccessibilityIdentifier(std::string_view id)
{
    if (m_accessibilityIdentifier == id)
        return shared_from_this();
    for (auto& subview : m_subviews) {
        if (auto found = subview->viewWithAccessibilityIdentifier(id))
            return found;
    }
    return nullptr;
}

// MARK: Hierarchy

std::shared_ptr<Window> View::window() const
{
    // Starts at the view itself, so a window answers itself. The cast is needed because a const
    // view yields a pointer to const, while the superviews are not const.
    for (auto view = std::const_pointer_cast<View>(shared_from_this()); view; view = view->superview()) {
        if (auto window = std::dynamic_pointer_cast<Window>(view))
            return window;
    }
    return nullptr;
}

// Called twice around a move: with `did` false before the tree changes and with `did` true
// afterwards. Both passes tell a view before its subviews, and a child controller's appearance
// transition begins in the first and ends in the second.
void View::notifyWindowChange(View& root, const std::shared_ptr<Window>& oldWindow, const std::shared_ptr<Window>& newWindow, bool did)
{
    // A move within one window, or between two places outside any, is no window change.
    if (oldWindow == newWindow)
        return;
    auto keep = root.shared_from_this();
    // The view of a child controller appears and disappears with the window, when its parent
    // forwards appearance itself and is on screen.
    auto controller = root.viewController();
    auto parent = controller ? controller->parentViewController() : nullptr;
    bool forwards = parent && parent->shouldAutomaticallyForwardAppearanceMethods()
        && (parent->appearance() == ViewController::Appearance::Appeared || parent->appearance() == ViewController::Appearance::Appearing);
    if (did) {
        root.didMoveToWindow();
        // The parent's state is read anew in this pass and may have changed since the first. A
        // child caught between Appeared and Disappeared is therefore ended too, so that it does
        // not stay in mid-transition.
        if (forwards || (controller && parent && controller->appearance() != ViewController::Appearance::Appeared
                            && controller->appearance() != ViewController::Appearance::Disappeared && parent->shouldAutomaticallyForwardAppearanceMethods()))
            controller->endAppearanceTransition();
    } else {
        root.willMoveToWindow(newWindow);
        if (forwards)
            controller->beginAppearanceTransition(newWindow != nullptr, false);
    }
    // A copy, as the callbacks may change the subviews during the walk.
    for (auto& subview : std::vector(root.m_subviews))
        notifyWindowChange(*subview, oldWindow, newWindow, did);
}

// Puts `view` at `index`, taking it from its old superview if it has one. The index counts the
// subviews without `view`: moving A to 2 in A, B, C gives B, C, A. A move within the same
// superview skips the superview callbacks.
void View::attachSubview(std::shared_ptr<View> view, std::size_t index)
{
    if (!view || view.get() == this)
        return;
    auto self = shared_from_this();
    // The old superview, window and tint are noted before anything changes; the steps below
    // compare against them.
    auto oldParent = view->superview();
    auto oldWindow = view->window();
    auto newWindow = window();
    Color oldTint = view->tintColor();
    if (oldParent.get() != this)
        view->willMoveToSuperview(self);
    notifyWindowChange(*view, oldWindow, newWindow, false);
    if (oldParent) {
        if (oldParent.get() != this)
            oldParent->willRemoveSubview(view);
        auto& siblings = oldParent->m_subviews;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
    }
    // Limited after the removal above, which may have shortened this very list.
    index = std::min(index, m_subviews.size());
    // A view added on top goes above every sublayer, also the extra ones a view adds to its own
    // layer (a gradient put in before the subviews stays beneath them); one inserted lower goes
    // right beneath the subview that ends up above it, so the extra sublayers keep their places.
    if (index == m_subviews.size())
        m_layer->addSublayer(view->m_layer);
    else
        m_layer->insertSublayerBelow(view->m_layer, *m_subviews[index]->m_layer);
    m_subviews.insert(m_subviews.begin() + std::ptrdiff_t(index), view);
    view->m_superview = self;
    // These run once the list, the layers and the superview link agree, so a callback sees the
    // finished tree.
    if (oldParent.get() != this) {
        view->didMoveToSuperview();
        didAddSubview(view);
    }
    notifyWindowChange(*view, oldWindow, newWindow, true);
    // A view with its own colour looks the same anywhere, so only an inherited tint can change
    // with the move.
    if (!view->m_tintColor && view->tintColor() != oldTint)
        view->notifyTintChange();
    // Marks the new superviews as having a subview to lay out, which marks set in the old place
    // did not do.
    view->setNeedsLayout();
    setNeedsLayout();
}

void View::addSubview(std::shared_ptr<View> view)
{
    std::size_t end = m_subviews.size();
    // A view already here is taken out first, so the end is one lower: adding A again to A, B, C
    // means index 2.
    if (view && view->superview().get() == this)
        --end;
    attachSubview(std::move(view), end);
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) { attachSubview(std::move(view), index); }

void View::insertSubviewBelow(std::shared_ptr<View> view, const View& sibling)
{
    if (!view || view.get() == &sibling)
        return;
    // Searches a copy without `view`, because attachSubview counts that way. Putting A below C in
    // A, B, C finds C at 1 in B, C and gives B, A, C. If the sibling is not a subview here, the
    // view goes to the bottom.
    auto siblings = m_subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& v) { return v.get() == &sibling; });
    attachSubview(std::move(view), it == siblings.end() ? 0 : std::size_t(it - siblings.begin()));
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View& sibling)
{
    if (!view || view.get() == &sibling)
        return;
    auto siblings = m_subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& v) { return v.get() == &sibling; });
    // One past the sibling in the list without `view`: A above B in A, B, C finds B at 0, so index
    // 1 gives B, A, C. An unknown sibling puts the view on top.
    attachSubview(std::move(view), it == siblings.end() ? siblings.size() : std::size_t(it - siblings.begin()) + 1);
}

void View::bringSubviewToFront(const View& view)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == &view; });
    if (it != m_subviews.end())
        attachSubview(*it, m_subviews.size() - 1);
}

void View::sendSubviewToBack(const View& view)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == &view; });
    // Goes behind the other subviews, but a sublayer already beneath the lowest of them stays
    // behind it. The pointer is passed as a copy, so it survives the erase inside attachSubview.
    if (it != m_subviews.end())
        attachSubview(*it, 0);
}

void View::exchangeSubviews(std::size_t first, std::size_t second)
{
    if (first >= m_subviews.size() || second >= m_subviews.size() || first == second)
        return;
    // Both views stay in the same superview and window, so no callbacks run and no layout is asked
    // for.
    std::swap(m_subviews[first], m_subviews[second]);
    // Re-stack the layers in the new order, above whatever extra sublayers sit at the bottom.
    for (std::size_t i = 0; i < m_subviews.size(); ++i) {
        if (i == 0) {
            // Finds the lowest place held by a subview's layer and rebuilds upwards from it. With
            // layers G, a, b, c and the outer views exchanged, c goes to place 1, then b above c
            // and a above b: G, c, b, a.
            auto& layers = m_layer->sublayers();
            auto lowest = std::find_if(layers.begin(), layers.end(), [&](auto& l) {
                return std::any_of(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v->m_layer == l; });
            });
            m_layer->insertSublayer(m_subviews[0]->m_layer, std::size_t(lowest - layers.begin()));
        } else {
            m_layer->insertSublayerAbove(m_subviews[i]->m_layer, *m_subviews[i - 1]->m_layer);
        }
    }
}

void View::removeFromSuperview()
{
    auto parent = superview();
    if (!parent)
        return;
    // The superview's list may hold the last reference, and the steps after the erase still use
    // this view.
    auto self = shared_from_this();
    auto oldWindow = window();
    Color oldTint = tintColor();
    // The will callbacks run while the view is still in the tree; the did callbacks run after the
    // list, the layer and the superview link have let go of it.
    willMoveToSuperview(nullptr);
    notifyWindowChange(*this, oldWindow, nullptr, false);
    parent->willRemoveSubview(self);
    auto& siblings = parent->m_subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    m_layer->removeFromSuperlayer();
    m_superview.reset();
    didMoveToSuperview();
    notifyWindowChange(*this, oldWindow, nullptr, true);
    if (!m_tintColor && tintColor() != oldTint)
        notifyTintChange();
    parent->setNeedsLayout();
}

bool View::isDescendantOf(const View& ancestor) const
{
    // The walk starts at this view, so a view counts as its own descendant.
    for (auto view = shared_from_this(); view; view = view->superview()) {
        if (view.get() == &ancestor)
            return true;
    }
    return false;
}

// MARK: Coordinates

Point View::convertPointTo(Point point, const View* to) const
{
    return m_layer->convertPointTo(point, to ? to->m_layer.get() : nullptr);
}

Point View::convertPointFrom(Point point, const View* from) const
{
    return m_layer->convertPointFrom(point, from ? from->m_layer.get() : nullptr);
}

Rect View::convertRectTo(const Rect& rect, const View* to) const
{
    return m_layer->convertRectTo(rect, to ? to->m_layer.get() : nullptr);
}

Rect View::convertRectFrom(const Rect& rect, const View* from) const
{
    return m_layer->convertRectFrom(rect, from ? from->m_layer.get() : nullptr);
}

// MARK: Hit testing

bool View::pointInside(Point point) const { return bounds().contains(point); }

std::shared_ptr<View> View::hitTest(Point point)
{
    // Checked before the subviews, so a hidden, disabled or nearly clear view takes its whole
    // subtree out of hit testing.
    if (isHidden() || !m_userInteractionEnabled || alpha() < 0.01)
        return nullptr;
    // A subview reaching outside this view gets no touches there, unless pointInside is overridden
    // to accept the point.
    if (!pointInside(point))
        return nullptr;
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        auto subview = *it;
        // A transform without an inverse, such as a scale of 0, offers no way to map the point
        // into the subview.
        if (!subview->transform().isInvertible())
            continue;
        // A miss goes on to the next subview beneath; this view answers when none of them does.
        if (auto hit = subview->hitTest(subview->convertPointFrom(point, this)))
            return hit;
    }
    return shared_from_this();
}

// MARK: Layout

void View::setNeedsLayout()
{
    // Just marks; the work is left to the scheduled pass or to layoutIfNeeded, so several requests
    // in a row lead to one layout.
    m_needsLayout = true;
    // Up to the first superview marked already: its superviews are marked too. Also when this
    // view was marked before, since it may have moved to a new superview since.
    for (auto view = superview(); view && !view->m_subviewNeedsLayout; view = view->superview())
        view->m_subviewNeedsLayout = true;
    Window::scheduleLayoutPass();
}

void View::addMotionEffect(std::shared_ptr<MotionEffect> effect)
{
    if (!effect)
        return;
    m_motionEffects.push_back(std::move(effect));
    applyMotionEffects();
}

void View::removeMotionEffect(const MotionEffect& effect)
{
    std::erase_if(m_motionEffects, [&](const auto& e) { return e.get() == &effect; });
    // Works out the sum again from the effects that remain, so the removed one no longer counts.
    applyMotionEffects();
}

void View::applyMotionEffects()
{
    Point offset;
    const Point viewer = Device::current().viewerOffset();
    // The effects add up: answers of (3, 0) and (2, -1) shift the view by (5, -1). An effect
    // without a "center" value adds nothing.
    for (auto& effect : m_motionEffects) {
        auto values = effect->keyPathsAndRelativeValuesForViewerOffset(viewer);
        if (auto center = values.find("center"); center != values.end())
            offset = { offset.x + center->second.x, offset.y + center->second.y };
    }
    m_layer->setMotionOffset(offset);
}

void View::applyMotionEffectsInTree(View& root)
{
    if (!root.m_motionEffects.empty())
        root.applyMotionEffects();
    for (auto& subview : std::vector(root.m_subviews))
        applyMotionEffectsInTree(*subview);
}

void View::layoutIfNeeded()
{
    if (!m_needsLayout && !m_subviewNeedsLayout)
        return;
    auto keep = shared_from_this();
    // A few rounds at most: layout that keeps asking for layout must not hang the frame.
    for (int round = 0; round < 4 && m_needsLayout; ++round) {
        // Cleared before the callbacks, so a request made during them leads to another round. One
        // made in the fourth round stays marked for a later pass.
        m_needsLayout = false;
        auto controller = viewController();
        if (controller) {
            // Constraints are plain values here: a layout pass first lets the controller set them.
            controller->updateViewConstraints();
            controller->viewWillLayoutSubviews();
        }
        // Sits between the controller's will and did calls, so the controller can prepare before
        // the subviews are placed and adjust them afterwards.
        layoutSubviews();
        if (controller)
            controller->viewDidLayoutSubviews();
    }
    if (!m_motionEffects.empty())
        applyMotionEffects();
    // Cleared first: a subview that asks again while the others are laid out marks it anew, for
    // the next pass.
    m_subviewNeedsLayout = false;
    // After this view's own layout, since that may resize the subviews and mark them. An unmarked
    // subview returns at its first check.
    for (auto& subview : std::vector(m_subviews))
        subview->layoutIfNeeded();
}

// The default answers the present size, so sizeToFit changes nothing unless a subclass overrides
// this.
Size View::sizeThatFits(Size) const { return bounds().size; }

void View::sizeToFit()
{
    Size fitted = sizeThatFits(bounds().size);
    Rect f = frame();
    // Keeps the frame's origin, so the view grows or shrinks from that corner and not around its
    // center.
    setFrame({ f.origin, fitted });
}

// MARK: Drawing

// Does nothing, so an override may call it first; the renderer asks no bitmap of a view that
// leaves it alone (see overridesDrawRect).
void View::drawRect(const Rect&, GraphicsContext&) { }

std::shared_ptr<const Image> View::contentImage(double) { return nullptr; }

// Settles the answer ahead of time, so overridesDrawRect is not asked for this view.
void View::setDrawsOwnContent(bool draws) { m_drawsOwnContent = draws; }

void View::setNeedsDisplay() { m_layer->setNeedsDisplay(); }

std::optional<std::vector<Rect>> View::contentDamage(std::uint64_t previous) const
{
    (void)previous;
    // None means that the change is unknown; an empty list would claim that nothing changed.
    return std::nullopt;
}

std::shared_ptr<View> View::snapshotView() const
{
    auto image = LayerRenderer::snapshot(*m_layer);
    auto snapshot = View::create(frame());
    // The frame of a rotated view is the box around it, so the size is set back to that of the
    // bounds. The origin becomes zero even if this view is scrolled.
    snapshot->setBounds({ {}, bounds().size });
    snapshot->m_layer->setContents(image);
    // The image set above is the whole content, and no drawing of the view's own is to replace it.
    snapshot->setDrawsOwnContent(false);
    return snapshot;
}

// MARK: Touches

void View::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches)
{
    // Climbs one superview at a time until an override handles the touches without passing them
    // on, or the top is reached.
    if (auto parent = superview())
        parent->touchesBegan(touches);
}

void View::touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches)
{
    if (auto parent = superview())
        parent->touchesMoved(touches);
}

void View::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches)
{
    if (auto parent = superview())
        parent->touchesEnded(touches);
}

void View::touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches)
{
    if (auto parent = superview())
        parent->touchesCancelled(touches);
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    if (!recognizer)
        return;
    // A recognizer serves one view at a time, so adding it here takes it from its old view.
    if (auto old = recognizer->view(); old && old.get() != this)
        old->removeGestureRecognizer(*recognizer);
    if (std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer) != m_gestureRecognizers.end())
        return;
    // Empty while the view is still being constructed; the window attaches it on first touch.
    recognizer->attach(weak_from_this());
    m_gestureRecognizers.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer& recognizer)
{
    auto it = std::find_if(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), [&](auto& r) { return r.get() == &recognizer; });
    if (it == m_gestureRecognizers.end())
        return;
    // Holds the recognizer past the erase, which may drop the last other reference while
    // `recognizer` still refers to it.
    auto removed = *it;
    m_gestureRecognizers.erase(it);
    removed->attach({});
}

// MARK: Animation blocks

void View::animate(TimeInterval duration, TimeInterval delay, AnimationOptions options, const std::function<void()>& animations,
    std::function<void(bool)> completion)
{
    BlockContext block;
    block.duration = duration;
    block.delay = delay;
    block.options = options;
    block.group = CompletionGroup::create(std::move(completion));
    // A second reference, because the block is moved onto the stack and popped before the group is
    // sealed.
    auto group = block.group;
    blockStack().push_back(std::move(block));
    if (animations)
        animations();
    blockStack().pop_back();
    // Sealed after the block has left the stack, when no further property change can join the
    // group.
    group->seal();
}

void View::animate(TimeInterval duration, const std::function<void()>& animations, std::function<void(bool)> completion)
{
    animate(duration, 0, {}, animations, std::move(completion));
}

void View::animateWithSpring(TimeInterval duration, TimeInterval delay, double dampingRatio, double initialVelocity,
    AnimationOptions options, const std::function<void()>& animations, std::function<void(bool)> completion)
{
    BlockContext block;
    block.duration = duration;
    block.delay = delay;
    block.options = options;
    // The one difference from animate: its presence makes actionForLayer choose a spring.
    block.spring = std::make_pair(dampingRatio, initialVelocity);
    block.group = CompletionGroup::create(std::move(completion));
    auto group = block.group;
    blockStack().push_back(std::move(block));
    if (animations)
        animations();
    blockStack().pop_back();
    group->seal();
}

void View::transition(View& view, TimeInterval duration, AnimationOptions options, const std::function<void()>& animations,
    std::function<void(bool)> completion)
{
    auto group = CompletionGroup::create(std::move(completion));
    std::shared_ptr<TransitionAnimation> fade;
    // Without a duration or the cross-dissolve flag the changes are applied at once and the group
    // is sealed with no members. Of the options, the flag and the curve are the ones read here.
    if (duration > 0 && options.transitionCrossDissolve) {
        fade = TransitionAnimation::create();
        fade->duration = duration;
        fade->timingFunction = timingFor(options.curve);
        // Has to be taken before the changes run, as it is the old look that fades out.
        fade->fromSnapshot = LayerRenderer::snapshot(*view.layer());
    }
    // The view takes its final state at once, so the fade is not mixed with animations of single
    // properties, even inside an outer block.
    performWithoutAnimation(animations);
    if (fade) {
        fade->didStop = group->join();
        view.layer()->addAnimation(*fade, "transition");
    }
    group->seal();
}

void View::performWithoutAnimation(const std::function<void()>& changes)
{
    // Covers the outer block instead of emptying the stack, so the outer block applies again after
    // the pop. An animate call inside `changes` lands on top and still animates.
    BlockContext block;
    block.disabled = true;
    block.group = CompletionGroup::create({});
    blockStack().push_back(std::move(block));
    if (changes)
        changes();
    blockStack().pop_back();
}

bool View::isInsideAnimationBlock()
{
    // Goes by the innermost block: false in performWithoutAnimation within animate, but true in a
    // block of zero duration, although nothing animates there.
    return !blockStack().empty() && !blockStack().back().disabled;
}

}
