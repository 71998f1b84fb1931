/*
 * Keeps a tree of layers with their geometry and looks, signals when something must be drawn or
 * composed again, and animates changes. A setter writes the new value at once, stamps fresh
 * versions from the layer up to the root, and then may hand the old value to an animation.
 * Animations work on a copy: `presentationLayer` duplicates the layer and applies them in the
 * order they were added, at the current media time. Run loop timers end them and report to
 * `didStop` and the stop hooks. The change counters, the change callback and the list of animating
 * layers are shared by all layers.
 */
#include "Platform/UI/Layer.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/CompletionGroup.h"
#include "Platform/UI/Transaction.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace plat {

// One animation as attached to a layer: a private clone, its place on the media clock, and whoever
// must hear of its end. `elapsedAt` turns these fields into the animation's local time.
struct Layer::RunningAnimation {
    std::unique_ptr<Animation> animation;
    TimeInterval begin { 0 };
    // Identifies this attachment even after its key is reused, so timers and held handles look it
    // up by serial and not by key.
    std::uint64_t serial { 0 };
    // Both timer ids stay 0 while nothing is scheduled; `stopAnimation` passes them to `cancel`
    // without checking.
    RunLoop::TimerId endTimer { 0 };
    RunLoop::TimerId startTimer { 0 };
    // Set when the animation has run out but stays attached because `removedOnCompletion` is
    // false. It keeps the end from being reported a second time when the animation is later
    // removed.
    bool ended { false };
    std::vector<std::function<void(bool)>> stopHooks;
    // Local time is `offset + speed * (now - begin)`: speed 1 normally, 0 while held, -1 while a
    // held animation runs back to its start.
    double speed { 1 };
    // Local time at `begin`. With offset 0.2, speed -1 and begin 10, the local time at 10.1 is 0.2
    // - 0.1 = 0.1.
    TimeInterval offset { 0 };
    // How far the start lay after the moment the animation was held (a delayed start).
    TimeInterval heldDelay { 0 };
};

namespace {

// One counter serves all layers, so a content version is not handed out twice. A presentation copy
// starts with its model's number.
std::atomic<std::uint64_t> s_versionCounter { 0 };
// Advances with every change, while `s_compositionGeneration` below stands still for changes
// marked as being in parts.
std::atomic<std::uint64_t> s_treeGeneration { 0 };
std::atomic<std::uint64_t> s_compositionGeneration { 0 };
// The layers marked as changed in parts, with the tree generation of the marking: a handful (the
// scenes), each listed once.
std::vector<std::pair<std::weak_ptr<const Layer>, std::uint64_t>> s_changedInParts;
// Source of the stamps that `stampSubtree` writes along the path to the root.
std::atomic<std::uint64_t> s_subtreeStamps { 0 };
std::uint64_t s_nextSerial { 1 };
// The animations being held while `holdAnimationsAddedDuring` runs; null outside it.
std::vector<Layer::HeldAnimation>* s_heldCapture { nullptr };
Layer::Snapshotter s_snapshotter { nullptr };
// Called for the next change only; `treeChanged` clears it before the call.
std::function<void()> s_onTreeChange;

// The layers that hold animations, so that a frame asks only them whether anything animates
// instead of walking every tree. Main thread only, like the layers' animations.
std::vector<Layer*>& animatedLayers()
{
    // Allocated once and never freed, so a layer destroyed during program exit can still take
    // itself off the list.
    static auto* layers = new std::vector<Layer*>;
    return *layers;
}

// Gives null when the value holds another type, which lets `setValueForKeyPath` test and read with
// the same call.
template<typename T>
const T* as(const AnimatableValue& value)
{
    return std::get_if<T>(&value);
}

}

Layer::Layer() = default;

std::shared_ptr<Layer> Layer::create() { return std::shared_ptr<Layer>(new Layer()); }

// Builds a presentation copy: the looks and geometry, but no superlayer, sublayers or animations.
// The mask is shared, not copied, and its back pointer still names the layer it named before.
// `m_isPresentation` stops the copy from starting actions or taking animations.
Layer::Layer(const Layer& other)
    : std::enable_shared_from_this<Layer>()
    , m_bounds(other.m_bounds)
    , m_position(other.m_position)
    , m_motionOffset(other.m_motionOffset)
    , m_anchorPoint(other.m_anchorPoint)
    , m_transform(other.m_transform)
    , m_zPosition(other.m_zPosition)
    , m_opacity(other.m_opacity)
    , m_hidden(other.m_hidden)
    , m_backgroundColor(other.m_backgroundColor)
    , m_cornerRadius(other.m_cornerRadius)
    , m_borderWidth(other.m_borderWidth)
    , m_borderColor(other.m_borderColor)
    , m_masksToBounds(other.m_masksToBounds)
    , m_shadowColor(other.m_shadowColor)
    , m_shadowOpacity(other.m_shadowOpacity)
    , m_shadowOffset(other.m_shadowOffset)
    , m_shadowRadius(other.m_shadowRadius)
    , m_shadowSpread(other.m_shadowSpread)
    , m_shadowPath(other.m_shadowPath)
    , m_contents(other.m_contents)
    , m_contentsGravity(other.m_contentsGravity)
    , m_contentsTint(other.m_contentsTint)
    , m_mask(other.m_mask)
    , m_name(other.m_name)
    , m_shouldRasterize(other.m_shouldRasterize)
    , m_rasterizationScale(other.m_rasterizationScale)
    , m_delegate(other.m_delegate)
    , m_contentVersion(other.m_contentVersion)
    , m_isPresentation(true)
{
}

Layer::~Layer()
{
    // The list holds raw pointers, so a layer that stayed on it would be read after its
    // destruction by `hasRunningAnimationsInTree`.
    if (m_listedAsAnimated)
        std::erase(animatedLayers(), this);
    // A presentation copy shares the mask but is not its `m_maskedLayer`; the comparison keeps a
    // dying copy from cutting the model's link.
    if (m_mask && m_mask->m_maskedLayer == this)
        m_mask->m_maskedLayer = nullptr;
    // Whoever waits on an animation of a layer that goes away hears that it did not finish.
    for (auto& [key, running] : m_animations) {
        RunLoop::main().cancel(running->endTimer);
        RunLoop::main().cancel(running->startTimer);
        if (running->ended)
            continue;
        // The callbacks are copied or moved out and posted, so they run after the destructor and
        // touch nothing of this layer.
        auto didStop = running->animation->didStop;
        auto hooks = std::move(running->stopHooks);
        RunLoop::main().post([didStop, hooks] {
            if (didStop)
                didStop(false);
            for (auto& hook : hooks)
                hook(false);
        });
    }
    for (auto& sublayer : m_sublayers)
        sublayer->m_superlayer.reset();
}

std::shared_ptr<Layer> Layer::makeCopy() const { return std::shared_ptr<Layer>(new Layer(*this)); }

// MARK: Change tracking

void Layer::invalidateContent(bool wholeFrame)
{
    // A new number marks what the layer draws as changed. `invalidateComposition` leaves it alone,
    // because there only the placement or the effects around the content differ.
    m_contentVersion = ++s_versionCounter;
    stampSubtree();
    treeChanged(wholeFrame);
}

void Layer::invalidateComposition()
{
    stampSubtree();
    treeChanged();
}

void Layer::treeChanged(bool wholeFrame)
{
    ++s_treeGeneration;
    if (wholeFrame)
        ++s_compositionGeneration;
    // The callback is taken out before it runs, so it can call `watchForChange` again from inside
    // without its new registration being wiped. The explicit null is needed because a moved-from
    // `std::function` has no specified state.
    if (s_onTreeChange) {
        auto onChange = std::move(s_onTreeChange);
        s_onTreeChange = nullptr;
        onChange();
    }
}

// Writes one new stamp on this layer and on each holder up to the root, so comparing
// `m_subtreeVersion` at any level tells whether something below has changed. A mask has no place
// among the sublayers, so the walk goes from it to the layer it masks.
void Layer::stampSubtree()
{
    std::uint64_t stamp = ++s_subtreeStamps;
    std::shared_ptr<Layer> holder;
    for (Layer* layer = this; layer;) {
        layer->m_subtreeVersion = stamp;
        if (layer->m_maskedLayer) {
            layer = layer->m_maskedLayer;
            continue;
        }
        // `holder` keeps the superlayer alive while the loop works with its raw pointer.
        holder = layer->m_superlayer.lock();
        layer = holder.get();
    }
}

void Layer::watchForChange(std::function<void()> onChange) { s_onTreeChange = std::move(onChange); }

std::uint64_t Layer::treeGeneration() { return s_treeGeneration.load(); }

std::uint64_t Layer::compositionGeneration() { return s_compositionGeneration.load(); }

void Layer::setNeedsDisplay() { invalidateContent(); }

void Layer::setNeedsDisplayInChangedParts()
{
    // The mark is a weak reference, so it needs a layer owned by a `shared_ptr`. A layer without
    // one, or a presentation copy, falls back to a plain content change.
    auto self = weak_from_this();
    if (self.expired() || m_isPresentation) {
        invalidateContent();
        return;
    }
    // Must come before the generation is read below, so that the mark carries the generation of
    // this very change. Passing false leaves `compositionGeneration` as it was.
    invalidateContent(false);
    std::erase_if(s_changedInParts, [](auto& mark) { return mark.first.expired(); });
    // A layer marked again gets its entry updated, which keeps the list at one entry per layer.
    auto mark = std::find_if(s_changedInParts.begin(), s_changedInParts.end(), [&](auto& listed) { return listed.first.lock().get() == this; });
    if (mark == s_changedInParts.end())
        s_changedInParts.emplace_back(std::move(self), s_treeGeneration.load());
    else
        mark->second = s_treeGeneration.load();
}

std::vector<std::pair<std::shared_ptr<const Layer>, std::uint64_t>> Layer::layersChangedInParts()
{
    std::vector<std::pair<std::shared_ptr<const Layer>, std::uint64_t>> layers;
    // Entries whose layer is gone are skipped here and erased by the next marking.
    for (auto& [layer, generation] : s_changedInParts) {
        if (auto held = layer.lock())
            layers.emplace_back(std::move(held), generation);
    }
    return layers;
}

// Tells `change` whether reading the old values is worth the work. A delegate that provides
// actions is asked even for a layer outside a tree; the limits in `implicitActionsAllowed` apply
// only without one.
bool Layer::actionsPossible() const
{
    if (m_isPresentation)
        return false;
    auto delegate = m_delegate.lock();
    if (delegate && delegate->providesActions())
        return true;
    return implicitActionsAllowed();
}

// Needs a layer that has been through a run loop pass since it was attached, that still has a
// superlayer, and a transaction that has not disabled actions.
bool Layer::implicitActionsAllowed() const
{
    return m_implicitlyAnimatable && !m_superlayer.expired() && !Transaction::disableActions();
}

template<typename T>
void Layer::change(std::string_view key, T& field, const T& value, bool content)
{
    // Equal values end here, so setting the same value again neither invalidates anything nor
    // restarts a running animation.
    if (field == value)
        return;
    bool animate = actionsPossible();
    std::optional<AnimatableValue> oldModel;
    std::optional<AnimatableValue> oldPresentation;
    if (animate) {
        // Both old values must be read before the field is written. The model value is what was
        // set last; the presentation value is what shows now. If opacity is on its way from 0 to 1
        // and shows 0.4, they are 1 and 0.4, and an implicit animation to a new value starts at
        // 0.4 without a jump.
        oldModel = valueForKeyPath(key);
        oldPresentation = m_animations.empty() ? oldModel : presentationValueForKeyPath(key);
    }
    // The field is written before the action runs, so an action sees the new value on the layer
    // and the old ones as arguments.
    field = value;
    if (content)
        invalidateContent();
    else
        invalidateComposition();
    if (animate && oldModel && oldPresentation)
        runAction(key, *oldModel, *oldPresentation);
}

void Layer::runAction(std::string_view key, const AnimatableValue& oldModel, const AnimatableValue& oldPresentation)
{
    auto delegate = m_delegate.lock();
    // A delegate that provides actions has the last word: when it returns none, the change takes
    // effect at once and no implicit animation steps in.
    if (delegate && delegate->providesActions()) {
        if (auto action = delegate->actionForLayer(*this, key, oldModel, oldPresentation))
            addAnimation(*action, std::string(key));
        return;
    }
    if (!implicitActionsAllowed())
        return;
    // Only the start is given; `toValue` is left unset. The property name doubles as the key, so a
    // second change of the same property replaces the animation of the first.
    BasicAnimation implicit;
    implicit.keyPath = std::string(key);
    implicit.fromValue = oldPresentation;
    implicit.duration = Transaction::animationDuration();
    implicit.timingFunction = Transaction::animationTimingFunction().value_or(TimingFunction::defaultTiming());
    addAnimation(implicit, std::string(key));
}

// MARK: Geometry

void Layer::setBounds(const Rect& bounds)
{
    // Only a new size counts as changed content. Going from {0, 0, 100, 50} to {0, 20, 100, 50}
    // moves the origin, as scrolling does, and keeps the content version.
    bool resized = bounds.size != m_bounds.size;
    change("bounds", m_bounds, bounds, resized);
}

void Layer::setPosition(Point position) { change("position", m_position, position, false); }
void Layer::setAnchorPoint(Point anchor) { change("anchorPoint", m_anchorPoint, anchor, false); }
void Layer::setTransform(const AffineTransform& transform) { change("transform", m_transform, transform, false); }
void Layer::setZPosition(double z) { change("zPosition", m_zPosition, z, false); }

// Takes effect without any action, and outside `transformToSuperlayer`, so `frame` and the
// coordinate conversions do not see the offset.
void Layer::setMotionOffset(Point offset)
{
    if (offset == m_motionOffset)
        return;
    m_motionOffset = offset;
    invalidateComposition();
}

AffineTransform Layer::drawnTransformToSuperlayer() const
{
    auto placement = transformToSuperlayer();
    if (m_motionOffset == Point {})
        return placement;
    // Added after the placement, so the offset is in the superlayer's coordinates and is not
    // turned or scaled by this layer's transform.
    return placement.concat(AffineTransform::makeTranslation(m_motionOffset.x, m_motionOffset.y));
}

// With bounds {0, 0, 100, 50}, anchor (0.5, 0.5), position (200, 100) and no transform, the anchor
// lies at (50, 25), so the bounds origin lands at (150, 75).
AffineTransform Layer::transformToSuperlayer() const
{
    // Bounds origin to the anchor, then the transform about the anchor, then to the position.
    double ax = m_bounds.origin.x + m_anchorPoint.x * m_bounds.size.width;
    double ay = m_bounds.origin.y + m_anchorPoint.y * m_bounds.size.height;
    return AffineTransform::makeTranslation(-ax, -ay)
        .concat(m_transform)
        .concat(AffineTransform::makeTranslation(m_position.x, m_position.y));
}

// Derived on each call from bounds, anchor, transform and position; no frame is stored.
Rect Layer::frame() const
{
    return transformToSuperlayer().apply(m_bounds);
}

void Layer::setFrame(const Rect& frame)
{
    Rect standard = frame.standardized();
    // Without a transform the frame maps directly to size and position. Frame {10, 20, 100, 40}
    // with anchor (0.5, 0.5) gives position (60, 40). Bounds and position go through their own
    // setters, so each may start its own animation.
    if (m_transform.isIdentity()) {
        setBounds({ m_bounds.origin, standard.size });
        setPosition({ standard.origin.x + m_anchorPoint.x * standard.size.width,
            standard.origin.y + m_anchorPoint.y * standard.size.height });
        return;
    }
    // With a transform the frame is a bounding box: keep the size, move the box.
    Rect current = this->frame();
    // Shifts by the distance between the two box origins: from a current origin (5, 5) to a wanted
    // (15, 5) the position moves by 10 in x. The size in `frame` is not used.
    setPosition({ m_position.x + standard.origin.x - current.origin.x, m_position.y + standard.origin.y - current.origin.y });
}

// MARK: Looks

void Layer::setOpacity(double opacity) { change("opacity", m_opacity, opacity, false); }

void Layer::setHidden(bool hidden)
{
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    invalidateComposition();
}

void Layer::setBackgroundColor(std::optional<Color> color)
{
    if (m_backgroundColor == color)
        return;
    bool actions = actionsPossible();
    // The field is optional and no animatable type of its own, so this does by hand what `change`
    // does. No colour reads as clear, so a first colour fades in from clear. As there, the old
    // values are read before the write.
    auto old = presentationValueForKeyPath("backgroundColor");
    auto oldModel = valueForKeyPath("backgroundColor");
    m_backgroundColor = color;
    invalidateContent();
    if (actions && old && oldModel)
        runAction("backgroundColor", *oldModel, *old);
}

void Layer::setCornerRadius(double radius) { change("cornerRadius", m_cornerRadius, radius, true); }
void Layer::setBorderWidth(double width) { change("borderWidth", m_borderWidth, width, true); }
void Layer::setBorderColor(Color color) { change("borderColor", m_borderColor, color, true); }

void Layer::setMasksToBounds(bool masks)
{
    if (m_masksToBounds == masks)
        return;
    m_masksToBounds = masks;
    invalidateContent();
}

void Layer::setShadowColor(Color color) { change("shadowColor", m_shadowColor, color, false); }
void Layer::setShadowOpacity(double opacity) { change("shadowOpacity", m_shadowOpacity, opacity, false); }
void Layer::setShadowOffset(Size offset) { change("shadowOffset", m_shadowOffset, offset, false); }
void Layer::setShadowRadius(double radius) { change("shadowRadius", m_shadowRadius, radius, false); }
// Clamped before the comparison, so a negative spread on a layer whose spread is 0 counts as no
// change.
void Layer::setShadowSpread(double spread) { change("shadowSpread", m_shadowSpread, std::max(0.0, spread), false); }

void Layer::setShadowPath(std::optional<BezierPath> path)
{
    if (m_shadowPath == path)
        return;
    // Animates only from one path to another; a path that appears or goes away switches at once.
    // This has to be worked out before `path` is moved from below.
    bool actions = path && m_shadowPath && actionsPossible();
    std::optional<AnimatableValue> old;
    if (actions)
        old = presentationValueForKeyPath("shadowPath");
    std::optional<AnimatableValue> oldModel;
    if (m_shadowPath)
        oldModel = AnimatableValue(*m_shadowPath);
    m_shadowPath = std::move(path);
    invalidateComposition();
    if (actions && old && oldModel)
        runAction("shadowPath", *oldModel, *old);
}

void Layer::setContents(std::shared_ptr<const Image> contents)
{
    // Compares the pointers, not the pixels: another image object counts as a change even if it
    // looks the same.
    if (m_contents == contents)
        return;
    m_contents = std::move(contents);
    invalidateContent();
}

void Layer::setContentsGravity(ContentMode gravity)
{
    if (m_contentsGravity == gravity)
        return;
    m_contentsGravity = gravity;
    invalidateContent();
}

void Layer::setContentsTint(std::optional<Color> tint)
{
    if (m_contentsTint == tint)
        return;
    m_contentsTint = tint;
    invalidateContent();
}

void Layer::setMask(std::shared_ptr<Layer> mask)
{
    if (m_mask == mask)
        return;
    // The mask may have been given to another layer since, and then its back pointer belongs to
    // that layer and must stay.
    if (m_mask && m_mask->m_maskedLayer == this)
        m_mask->m_maskedLayer = nullptr;
    m_mask = std::move(mask);
    // The back pointer is what leads a change or an animation inside the mask up to this layer's
    // tree. It is raw, so both `setMask` and the destructor clear it.
    if (m_mask)
        m_mask->m_maskedLayer = this;
    invalidateComposition();
}

std::shared_ptr<Layer> Layer::layerNamed(std::string_view name)
{
    // Searches depth first, the layer itself before its sublayers, and the first match wins. Masks
    // are not searched.
    if (m_name == name)
        return shared_from_this();
    for (auto& sublayer : m_sublayers) {
        if (auto found = sublayer->layerNamed(name))
            return found;
    }
    return nullptr;
}

// MARK: Tree

void Layer::attach(std::shared_ptr<Layer> layer, std::size_t index)
{
    if (!layer || layer.get() == this)
        return;
    // Keep the layer alive while it leaves its old place.
    auto keep = layer;
    // Leaving the old place first means `index` counts the sublayers without the layer being
    // inserted.
    detach(*layer);
    // `addSublayer` passes the count from before the detach. With sublayers A, B, C, adding A
    // again passes 3, the detach leaves two, and the clamp to 2 gives B, C, A.
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + std::ptrdiff_t(index), layer);
    layer->m_superlayer = weak_from_this();
    if (!layer->m_implicitlyAnimatable) {
        // A layer animates its changes only once it has been on screen: changes made in the same
        // pass that adds it are its starting look.
        RunLoop::main().post([weak = std::weak_ptr<Layer>(layer)] {
            if (auto alive = weak.lock())
                alive->m_implicitlyAnimatable = true;
        });
    }
    invalidateComposition();
}

// Takes the layer out of its holder's list but leaves `m_superlayer` and `m_implicitlyAnimatable`
// as they are: `attach` overwrites the first, and a layer that only moves keeps its right to
// animate. A second detach finds nothing to erase, which lets the insert methods detach before
// `attach` does.
void Layer::detach(Layer& layer)
{
    if (auto old = layer.superlayer()) {
        auto& siblings = old->m_sublayers;
        siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [&](auto& l) { return l.get() == &layer; }), siblings.end());
        old->stampSubtree();
    }
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) { attach(std::move(layer), m_sublayers.size()); }

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) { attach(std::move(layer), index); }

void Layer::insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer& sibling)
{
    if (!layer || layer.get() == &sibling)
        return;
    // Detached before the search so that the index holds afterwards. Putting A below C in A, B, C
    // searches B, C, finds 1 and gives B, A, C. When the sibling is not found, the layer goes to
    // the very back.
    detach(*layer);
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](auto& l) { return l.get() == &sibling; });
    attach(std::move(layer), it == m_sublayers.end() ? 0 : std::size_t(it - m_sublayers.begin()));
}

void Layer::insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer& sibling)
{
    if (!layer || layer.get() == &sibling)
        return;
    // Same order as in `insertSublayerBelow`, but an unknown sibling puts the layer at the very
    // front.
    detach(*layer);
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](auto& l) { return l.get() == &sibling; });
    attach(std::move(layer), it == m_sublayers.end() ? m_sublayers.size() : std::size_t(it - m_sublayers.begin()) + 1);
}

void Layer::replaceSublayer(const Layer& old, std::shared_ptr<Layer> replacement)
{
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](auto& l) { return l.get() == &old; });
    if (it == m_sublayers.end())
        return;
    std::size_t index = std::size_t(it - m_sublayers.begin());
    // Holds the old layer for the rest of the method, since `old` is only a reference and the list
    // may have been its last owner.
    auto removed = *it;
    removed->removeFromSuperlayer();
    attach(std::move(replacement), index);
}

void Layer::removeFromSuperlayer()
{
    auto parent = superlayer();
    if (!parent)
        return;
    // The superlayer's list may hold the last reference; without `keep` the layer could be
    // destroyed in the middle of this method.
    auto keep = shared_from_this();
    auto& siblings = parent->m_sublayers;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    m_superlayer.reset();
    // When the layer is added again, it has to wait for another pass before its changes animate by
    // themselves.
    m_implicitlyAnimatable = false;
    // The link upwards is already cut, so the stamp from `invalidateComposition` no longer reaches
    // the old superlayer; it needs its own.
    parent->stampSubtree();
    invalidateComposition();
}

// A layer counts as a descendant of itself.
bool Layer::isDescendantOf(const Layer& ancestor) const
{
    for (auto layer = shared_from_this(); layer; layer = layer->superlayer()) {
        if (layer.get() == &ancestor)
            return true;
    }
    return false;
}

// MARK: Coordinates

AffineTransform Layer::transformToRoot() const
{
    // Collects the transforms from this layer outwards. The root's own transform is left out, so
    // the result is in the root's own coordinates, and for the root itself it is the identity.
    AffineTransform result;
    for (auto layer = shared_from_this(); layer; layer = layer->superlayer()) {
        if (!layer->superlayer())
            break;
        result = result.concat(layer->transformToSuperlayer());
    }
    return result;
}

Point Layer::convertPointTo(Point point, const Layer* to) const
{
    // Goes by way of the root, so both layers must be in the same tree. A null `to` means root
    // coordinates.
    Point inRoot = transformToRoot().apply(point);
    return to ? to->transformToRoot().inverted().apply(inRoot) : inRoot;
}

Point Layer::convertPointFrom(Point point, const Layer* from) const
{
    Point inRoot = from ? from->transformToRoot().apply(point) : point;
    return transformToRoot().inverted().apply(inRoot);
}

Rect Layer::convertRectTo(const Rect& rect, const Layer* to) const
{
    // Both ways are joined into one transform before the rectangle is mapped, because each mapping
    // takes a bounding box. A 10 by 10 square turned by 45 degrees and back would come out 20 by
    // 20 if it were boxed twice.
    AffineTransform t = transformToRoot();
    if (to)
        t = t.concat(to->transformToRoot().inverted());
    return t.apply(rect);
}

Rect Layer::convertRectFrom(const Rect& rect, const Layer* from) const
{
    AffineTransform t = from ? from->transformToRoot() : AffineTransform::identity();
    t = t.concat(transformToRoot().inverted());
    return t.apply(rect);
}

// MARK: Key paths

std::optional<AnimatableValue> Layer::valueForKeyPath(std::string_view key) const
{
    // A lambda, so the transform is taken apart only for the rotation and scale keys.
    auto components = [&] { return TransformComponents::of(m_transform); };
    if (key == "bounds")
        return m_bounds;
    if (key == "bounds.size")
        return m_bounds.size;
    if (key == "bounds.origin")
        return m_bounds.origin;
    if (key == "bounds.size.width")
        return m_bounds.size.width;
    if (key == "bounds.size.height")
        return m_bounds.size.height;
    if (key == "position")
        return m_position;
    if (key == "position.x")
        return m_position.x;
    if (key == "position.y")
        return m_position.y;
    if (key == "anchorPoint")
        return m_anchorPoint;
    if (key == "transform")
        return m_transform;
    if (key == "transform.rotation.z" || key == "transform.rotation")
        return components().rotation;
    // The plain scale key reads the x scale, while setting it writes both axes.
    if (key == "transform.scale" || key == "transform.scale.x")
        return components().scaleX;
    if (key == "transform.scale.y")
        return components().scaleY;
    if (key == "transform.translation.x")
        return m_transform.tx;
    if (key == "transform.translation.y")
        return m_transform.ty;
    if (key == "transform.translation")
        return Size { m_transform.tx, m_transform.ty };
    if (key == "opacity")
        return m_opacity;
    if (key == "zPosition")
        return m_zPosition;
    if (key == "cornerRadius")
        return m_cornerRadius;
    if (key == "borderWidth")
        return m_borderWidth;
    if (key == "borderColor")
        return m_borderColor;
    // A missing colour becomes clear so that an animation has a value to start from. A missing
    // shadow path, like an unknown key, gives no value at all.
    if (key == "backgroundColor")
        return m_backgroundColor.value_or(Color::clear());
    if (key == "shadowOpacity")
        return m_shadowOpacity;
    if (key == "shadowRadius")
        return m_shadowRadius;
    if (key == "shadowSpread")
        return m_shadowSpread;
    if (key == "shadowOffset")
        return m_shadowOffset;
    if (key == "shadowColor")
        return m_shadowColor;
    if (key == "shadowPath" && m_shadowPath)
        return *m_shadowPath;
    return std::nullopt;
}

// Writes through the ordinary setters, so changes are tracked and may themselves start actions,
// except on a presentation copy. A known key with a value of the wrong type matches no branch and
// ends in false, with nothing changed.
bool Layer::setValueForKeyPath(std::string_view key, const AnimatableValue& value)
{
    auto number = numberOf(value);
    auto setComponent = [&](auto apply) {
        if (!number)
            return false;
        // Takes the current transform apart, replaces one component and builds it again, so that
        // setting the rotation, for example, carries over the scale and translation.
        auto c = TransformComponents::of(m_transform);
        apply(c, *number);
        setTransform(c.transform());
        return true;
    };
    if (key == "bounds" && as<Rect>(value))
        return setBounds(*as<Rect>(value)), true;
    if (key == "bounds.size" && as<Size>(value))
        return setBounds({ m_bounds.origin, *as<Size>(value) }), true;
    if (key == "bounds.origin" && as<Point>(value))
        return setBounds({ *as<Point>(value), m_bounds.size }), true;
    if (key == "bounds.size.width" && number)
        return setBounds({ m_bounds.origin, { *number, m_bounds.size.height } }), true;
    if (key == "bounds.size.height" && number)
        return setBounds({ m_bounds.origin, { m_bounds.size.width, *number } }), true;
    if (key == "position" && as<Point>(value))
        return setPosition(*as<Point>(value)), true;
    if (key == "position.x" && number)
        return setPosition({ *number, m_position.y }), true;
    if (key == "position.y" && number)
        return setPosition({ m_position.x, *number }), true;
    if (key == "anchorPoint" && as<Point>(value))
        return setAnchorPoint(*as<Point>(value)), true;
    if (key == "transform" && as<AffineTransform>(value))
        return setTransform(*as<AffineTransform>(value)), true;
    if (key == "transform.rotation.z" || key == "transform.rotation")
        return setComponent([](auto& c, double v) { c.rotation = v; });
    if (key == "transform.scale")
        return setComponent([](auto& c, double v) { c.scaleX = c.scaleY = v; });
    if (key == "transform.scale.x")
        return setComponent([](auto& c, double v) { c.scaleX = v; });
    if (key == "transform.scale.y")
        return setComponent([](auto& c, double v) { c.scaleY = v; });
    if (key == "transform.translation.x")
        return setComponent([](auto& c, double v) { c.translationX = v; });
    if (key == "transform.translation.y")
        return setComponent([](auto& c, double v) { c.translationY = v; });
    if (key == "transform.translation" && as<Size>(value)) {
        auto c = TransformComponents::of(m_transform);
        c.translationX = as<Size>(value)->width;
        c.translationY = as<Size>(value)->height;
        return setTransform(c.transform()), true;
    }
    if (key == "opacity" && number)
        return setOpacity(*number), true;
    if (key == "zPosition" && number)
        return setZPosition(*number), true;
    if (key == "cornerRadius" && number)
        return setCornerRadius(*number), true;
    if (key == "borderWidth" && number)
        return setBorderWidth(*number), true;
    if (key == "borderColor" && as<Color>(value))
        return setBorderColor(*as<Color>(value)), true;
    if (key == "backgroundColor" && as<Color>(value))
        return setBackgroundColor(*as<Color>(value)), true;
    if (key == "shadowOpacity" && number)
        return setShadowOpacity(*number), true;
    if (key == "shadowRadius" && number)
        return setShadowRadius(*number), true;
    if (key == "shadowSpread" && number)
        return setShadowSpread(*number), true;
    if (key == "shadowOffset" && as<Size>(value))
        return setShadowOffset(*as<Size>(value)), true;
    if (key == "shadowColor" && as<Color>(value))
        return setShadowColor(*as<Color>(value)), true;
    if (key == "shadowPath" && as<BezierPath>(value))
        return setShadowPath(*as<BezierPath>(value)), true;
    return false;
}

std::optional<AnimatableValue> Layer::presentationValueForKeyPath(std::string_view keyPath) const
{
    // Without animations the model value is what shows, which saves making a copy of the layer.
    if (m_animations.empty())
        return valueForKeyPath(keyPath);
    return presentationLayer()->valueForKeyPath(keyPath);
}

// MARK: Animations

TimeInterval Layer::currentMediaTime() { return RunLoop::main().clock().mediaTime(); }

void Layer::setSnapshotter(Snapshotter snapshotter) { s_snapshotter = snapshotter; }

void Layer::addAnimation(const Animation& animation, std::optional<std::string> key)
{
    if (m_isPresentation)
        return;
    auto running = std::make_unique<RunningAnimation>();
    running->animation = animation.clone();
    running->serial = s_nextSerial++;
    TimeInterval now = currentMediaTime();
    // A `beginTime` above 0 is a moment on the media clock, not a delay; anything else means now.
    running->begin = animation.beginTime > 0 ? animation.beginTime : now;
    // A transition without a starting picture gets one here, so the caller must add it before
    // changing the look it should start from.
    if (auto* transition = dynamic_cast<TransitionAnimation*>(running->animation.get());
        transition && !transition->fromSnapshot && s_snapshotter) {
        transition->fromSnapshot = s_snapshotter(*this);
    }
    // Joins the open completion group, which hears through the stop hook when this animation ends
    // or is removed.
    if (auto group = Transaction::currentGroup())
        running->stopHooks.push_back(group->join());

    std::string name = key ? *key : "animation-" + std::to_string(m_nextAnimationKey++);
    // `emplace` would keep an old entry under the same key and `m_animationOrder` would list the
    // key twice, so the old animation has to go first. Its listeners are told false on a later
    // pass.
    removeAnimation(name);

    std::weak_ptr<Layer> weak = weak_from_this();
    std::uint64_t serial = running->serial;
    TimeInterval total = running->animation->totalDuration();
    // A held animation stands still at speed 0, with no end timer. Added at 10 with a begin of
    // 10.3, it gets a `heldDelay` of 0.3 and an offset of -0.3, which is just before its start by
    // the same delay.
    if (s_heldCapture) {
        running->heldDelay = running->begin - now;
        running->begin = now;
        running->offset = -running->heldDelay;
        running->speed = 0;
        s_heldCapture->push_back({ weak, serial });
    } else if (std::isfinite(total)) {
        // An animation of endless duration gets no timer and stays until it is removed. The timer
        // holds only a weak reference and the serial, so it keeps no layer alive and cannot end a
        // later animation under the same key.
        running->endTimer = RunLoop::main().schedule(running->begin + total, [weak, serial] {
            if (auto layer = weak.lock())
                layer->animationEnded(serial);
        });
    }
    if (auto didStart = running->animation->didStart; didStart && running->speed != 0) {
        // A begin in the past is moved up to now. The start is reported through the run loop, not
        // from inside this call.
        running->startTimer = RunLoop::main().schedule(std::max(running->begin, now), didStart);
    }
    m_animations.emplace(name, std::move(running));
    // Has to change together with the map: the order decides which animation is applied last, and
    // `presentationLayer` looks up each listed key with `at`.
    m_animationOrder.push_back(name);
    animationsChanged();
    invalidateComposition();
}

void Layer::animationsChanged()
{
    // True when the list already agrees with the map. It keeps the layer listed exactly once while
    // it has animations and not at all otherwise, so this must follow each insertion or erasure.
    if (m_animations.empty() == !m_listedAsAnimated)
        return;
    m_listedAsAnimated = !m_animations.empty();
    if (m_listedAsAnimated)
        animatedLayers().push_back(this);
    else
        std::erase(animatedLayers(), this);
}

void Layer::animationEnded(std::uint64_t serial)
{
    auto it = std::find_if(m_animations.begin(), m_animations.end(), [&](auto& entry) { return entry.second->serial == serial; });
    // The animation may have been removed, or may have ended already while staying attached.
    if (it == m_animations.end() || it->second->ended)
        return;
    // A callback may drop the last outside reference to the layer.
    auto keep = shared_from_this();
    // This timer has just fired, so there is nothing left for `stopAnimation` to cancel.
    it->second->endTimer = 0;
    if (it->second->animation->removedOnCompletion) {
        // Taken out of both containers before anyone is told, so a callback finds the animation
        // gone and can add a new one under the same key.
        auto running = std::move(it->second);
        m_animationOrder.erase(std::remove(m_animationOrder.begin(), m_animationOrder.end(), it->first), m_animationOrder.end());
        m_animations.erase(it);
        animationsChanged();
        invalidateComposition();
        stopAnimation(std::move(running), true);
        return;
    }
    // It stays attached and is still applied to each presentation copy.
    it->second->ended = true;
    // Copies, because a callback may remove this animation and destroy the originals while they
    // run.
    auto didStop = it->second->animation->didStop;
    auto hooks = it->second->stopHooks;
    invalidateComposition();
    if (didStop)
        didStop(true);
    for (auto& hook : hooks)
        hook(true);
}

void Layer::stopAnimation(std::unique_ptr<RunningAnimation> running, bool finished)
{
    RunLoop::main().cancel(running->endTimer);
    RunLoop::main().cancel(running->startTimer);
    // Its listeners heard of the end when the time ran out.
    if (running->ended)
        return;
    auto didStop = running->animation->didStop;
    auto hooks = std::move(running->stopHooks);
    auto notify = [didStop, hooks, finished] {
        if (didStop)
            didStop(finished);
        for (auto& hook : hooks)
            hook(finished);
    };
    // A removed animation is told on the next pass, so a completion never runs inside the setter
    // or the `addAnimation` that replaced it.
    if (finished)
        notify();
    else
        RunLoop::main().post(notify);
}

void Layer::removeAnimation(const std::string& key)
{
    auto it = m_animations.find(key);
    if (it == m_animations.end())
        return;
    auto running = std::move(it->second);
    m_animations.erase(it);
    m_animationOrder.erase(std::remove(m_animationOrder.begin(), m_animationOrder.end(), key), m_animationOrder.end());
    animationsChanged();
    invalidateComposition();
    stopAnimation(std::move(running), false);
}

void Layer::removeAllAnimations()
{
    // A copy, because `removeAnimation` erases from `m_animationOrder` during the loop.
    auto keys = m_animationOrder;
    for (auto& key : keys)
        removeAnimation(key);
}

// The pointer belongs to the layer and is good only until the animation is removed or replaced; an
// unknown key gives null.
const Animation* Layer::animation(const std::string& key) const
{
    auto it = m_animations.find(key);
    return it == m_animations.end() ? nullptr : it->second->animation.get();
}

std::vector<std::string> Layer::animationKeys() const { return m_animationOrder; }

bool Layer::hasRunningAnimationAt(TimeInterval now) const
{
    for (auto& [key, running] : m_animations) {
        // A held animation does not move by itself, so it asks for no frames.
        if (running->speed == 0)
            continue;
        TimeInterval elapsed = elapsedAt(*running, now);
        // A negative time is a delayed start still to come and counts as running, so that frames
        // keep coming until it begins.
        if (running->animation->isActiveAt(elapsed) || elapsed < 0)
            return true;
    }
    return false;
}

TimeInterval Layer::elapsedAt(const RunningAnimation& running, TimeInterval now)
{
    return running.offset + running.speed * (now - running.begin);
}

Layer::RunningAnimation* Layer::runningWithSerial(std::uint64_t serial)
{
    for (auto& [key, running] : m_animations) {
        if (running->serial == serial)
            return running.get();
    }
    return nullptr;
}

std::vector<Layer::HeldAnimation> Layer::holdAnimationsAddedDuring(const std::function<void()>& changes)
{
    std::vector<HeldAnimation> held;
    // Calls can be nested: the inner one collects its own handles, puts the outer list back and
    // then adds its handles there, so both callers can steer them.
    auto* outer = std::exchange(s_heldCapture, &held);
    if (changes)
        changes();
    s_heldCapture = outer;
    if (outer)
        outer->insert(outer->end(), held.begin(), held.end());
    return held;
}

void Layer::setHeldAnimationTime(const HeldAnimation& handle, TimeInterval elapsed)
{
    auto layer = handle.layer.lock();
    auto* running = layer ? layer->runningWithSerial(handle.serial) : nullptr;
    // Once resumed, the speed is no longer 0 and the handle has no more effect.
    if (!running || running->speed != 0)
        return;
    // `elapsed` counts from the moment of the hold, delay included: 0.5 with a `heldDelay` of 0.3
    // gives a local time of 0.2.
    running->offset = elapsed - running->heldDelay;
    layer->invalidateComposition();
}

void Layer::resumeHeldAnimation(const HeldAnimation& handle, bool backwards)
{
    auto layer = handle.layer.lock();
    auto* running = layer ? layer->runningWithSerial(handle.serial) : nullptr;
    if (!running || running->speed != 0)
        return;
    TimeInterval now = currentMediaTime();
    // The clock starts again from here; `offset` keeps the place reached while held, so there is
    // no jump.
    running->begin = now;
    running->speed = backwards ? -1 : 1;
    TimeInterval total = running->animation->totalDuration();
    // With a total of 1, a `heldDelay` of 0.3 and an offset of 0.2, running on takes 0.8, while
    // running back takes 0.5, because the delay is run through again as well.
    TimeInterval remaining = backwards ? running->offset + running->heldDelay : total - running->offset;
    if (!std::isfinite(remaining))
        return;
    std::weak_ptr<Layer> weak = layer;
    std::uint64_t serial = handle.serial;
    running->endTimer = RunLoop::main().schedule(now + std::max(0.0, remaining), [weak, serial] {
        if (auto layer = weak.lock())
            layer->animationEnded(serial);
    });
    layer->animationsChanged();
    layer->invalidateComposition();
}

bool Layer::hasRunningAnimationsInTree() const
{
    // From the few layers that animate up to this one, not down through the whole tree.
    TimeInterval now = currentMediaTime();
    for (const Layer* animated : animatedLayers()) {
        if (!animated->hasRunningAnimationAt(now))
            continue;
        for (const Layer* layer = animated; layer;) {
            if (layer == this)
                return true;
            auto superlayer = layer->m_superlayer.lock();
            // A mask has no superlayer here, so the walk goes on through the layer it masks, and
            // its animations count for that layer's tree.
            layer = superlayer ? superlayer.get() : layer->m_maskedLayer;
        }
    }
    return false;
}

std::shared_ptr<const Layer> Layer::presentationLayer() const
{
    // Nothing to apply, so the layer itself is returned and no copy is made; callers must not
    // count on getting a separate object.
    if (m_animations.empty() || m_isPresentation)
        return shared_from_this();
    auto copy = makeCopy();
    TimeInterval now = currentMediaTime();
    // In the order of adding, so where two animations set the same property, the later one shows.
    // Each gets the untouched layer beside the copy and its own local time.
    for (auto& key : m_animationOrder) {
        auto& running = m_animations.at(key);
        running->animation->apply(*copy, *this, elapsedAt(*running, now));
    }
    return copy;
}

}

namespace plat {

// The template is defined in this file, so code elsewhere can link against `change` only for the
// types listed here.
template void Layer::change<double>(std::string_view, double&, const double&, bool);
template void Layer::change<Point>(std::string_view, Point&, const Point&, bool);
template void Layer::change<Size>(std::string_view, Size&, const Size&, bool);
template void Layer::change<Rect>(std::string_view, Rect&, const Rect&, bool);
template void Layer::change<Color>(std::string_view, Color&, const Color&, bool);
template void Layer::change<AffineTransform>(std::string_view, AffineTransform&, const AffineTransform&, bool);
template void Layer::change<BezierPath>(std::string_view, BezierPath&, const BezierPath&, bool);

}
