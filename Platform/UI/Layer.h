#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/UI/AnimatableValue.h"
#include "Platform/UI/ContentMode.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Animation;
class GraphicsContext;
class Image;
class Layer;
struct LayerRenderCache;

/// What a layer asks of the object it draws for (a view): its drawing and its actions.
class LayerDelegate {
public:
    virtual ~LayerDelegate() = default;
    /// Draws the layer's own content into `context`, whose origin is the layer's bounds origin.
    virtual void drawLayer(const Layer&, GraphicsContext&) { }
    /// Whether `drawLayer` draws anything (so plain layers skip the call).
    virtual bool drawsLayerContent() const { return false; }
    /// The layer's whole drawn content for `scale` pixels per point (at that scale, or another
    /// when the content is soft), when the delegate composes it into a bitmap of its own (a
    /// scene's frame): drawn as it stands, with no copy made through `drawLayer`. None draws
    /// through `drawLayer`.
    virtual std::shared_ptr<const Image> layerContentImage(const Layer&, double scale)
    {
        (void)scale;
        return nullptr;
    }
    /// Where the content `layerContentImage` answered last differs from the one it answered
    /// before as the image of serial `previous` (`Image::serial`), in the layer's bounds
    /// coordinates: an empty list when nowhere, none when it cannot say (all of it may differ).
    virtual std::optional<std::vector<Rect>> layerContentDamage(const Layer&, std::uint64_t previous) const
    {
        (void)previous;
        return std::nullopt;
    }
    /// Whether what `drawLayer` draws covers the whole bounds with no transparency, so nothing
    /// beneath the layer needs drawing.
    virtual bool drawsOpaqueContent() const { return false; }
    /// Whether this delegate decides the layer's actions; when false the layer follows its own
    /// implicit animation rules.
    virtual bool providesActions() const { return false; }
    /// The animation to run for a change of `key` whose model value was `oldModel` and whose drawn
    /// value was `oldPresentation`; nullptr for no animation.
    virtual std::shared_ptr<Animation> actionForLayer(Layer&, std::string_view key, const AnimatableValue& oldModel,
        const AnimatableValue& oldPresentation)
    {
        (void)key;
        (void)oldModel;
        (void)oldPresentation;
        return nullptr;
    }
};

/// A node of the drawn tree: geometry, looks and sublayers, plus the animations running on it.
///
/// Concepts:
/// - Geometry: `bounds` (own coordinates), `position` (where `anchorPoint`, a unit point of the
///   bounds, sits in the superlayer) and `transform` (applied about the anchor point). `frame` is
///   derived from them; with a transform it is the bounding box.
/// - Model and presentation: setters store the model value, read back at once. Animations only
///   change what is drawn: `presentationLayer()` is a copy with the running animations applied at
///   the clock's media time.
/// - Implicit actions: a layer in a tree that no delegate speaks for animates a change of an
///   animatable property over the current transaction's duration unless actions are disabled.
/// - Drawing: each layer keeps its drawn content (background, border, delegate drawing, the
///   contents image, the subclass's shape, gradient or text) until something about it changes.
///
/// Main thread only.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    static std::shared_ptr<Layer> create();
    virtual ~Layer();

    /// The class's kind name ("Layer", "ShapeLayer", ...).
    virtual const char* kindName() const { return "Layer"; }

    // Geometry.
    const Rect& bounds() const { return m_bounds; }
    void setBounds(const Rect&);
    Point position() const { return m_position; }
    void setPosition(Point);
    Point anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(Point);
    const AffineTransform& transform() const { return m_transform; }
    void setTransform(const AffineTransform&);
    double zPosition() const { return m_zPosition; }
    void setZPosition(double);
    /// The bounds as placed in the superlayer (bounding box when transformed).
    Rect frame() const;
    /// Sets bounds size and position so that `frame()` answers `frame` (the transform is kept).
    void setFrame(const Rect& frame);
    /// Layer-to-superlayer transform: anchor, transform and position together.
    AffineTransform transformToSuperlayer() const;
    /// Where motion effects move what is drawn, on top of the position: the model geometry (frame,
    /// hit testing, conversions) leaves it out, as a device's tilt moves only the picture.
    Point motionOffset() const { return m_motionOffset; }
    void setMotionOffset(Point offset);
    /// `transformToSuperlayer` with the motion offset: how the layer is drawn.
    AffineTransform drawnTransformToSuperlayer() const;

    // Looks.
    double opacity() const { return m_opacity; }
    void setOpacity(double);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool);
    const std::optional<Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<Color>);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double);
    Color borderColor() const { return m_borderColor; }
    void setBorderColor(Color);
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool);

    Color shadowColor() const { return m_shadowColor; }
    void setShadowColor(Color);
    double shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(double);
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size);
    double shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(double);
    /// How far the shadow's shape reaches past what the layer draws before it is blurred, in
    /// points (0 by default): a halo that stays dense round thin content such as text.
    double shadowSpread() const { return m_shadowSpread; }
    void setShadowSpread(double);
    /// The shadow's outline in layer coordinates; none casts the shadow of what is drawn.
    const std::optional<BezierPath>& shadowPath() const { return m_shadowPath; }
    void setShadowPath(std::optional<BezierPath>);

    /// An image drawn over the background, placed by `contentsGravity`.
    const std::shared_ptr<const Image>& contents() const { return m_contents; }
    void setContents(std::shared_ptr<const Image>);
    ContentMode contentsGravity() const { return m_contentsGravity; }
    void setContentsGravity(ContentMode);
    /// Template images are drawn as their alpha filled with this colour.
    const std::optional<Color>& contentsTint() const { return m_contentsTint; }
    void setContentsTint(std::optional<Color>);

    /// The layer whose alpha masks this one (in this layer's coordinates).
    const std::shared_ptr<Layer>& mask() const { return m_mask; }
    void setMask(std::shared_ptr<Layer>);

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    /// Depth-first search of this layer and its sublayers by name.
    std::shared_ptr<Layer> layerNamed(std::string_view name);

    bool shouldRasterize() const { return m_shouldRasterize; }
    void setShouldRasterize(bool value) { m_shouldRasterize = value; }
    double rasterizationScale() const { return m_rasterizationScale; }
    void setRasterizationScale(double value) { m_rasterizationScale = value; }

    std::weak_ptr<LayerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<LayerDelegate> delegate) { m_delegate = std::move(delegate); }

    // Tree. Sublayers are drawn in order (later ones on top), stable-sorted by `zPosition`.
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return m_sublayers; }
    std::shared_ptr<Layer> superlayer() const { return m_superlayer.lock(); }
    /// Whether this layer is another's mask (which holds it, with no superlayer).
    bool isMask() const { return m_maskedLayer != nullptr; }
    void addSublayer(std::shared_ptr<Layer>);
    void insertSublayer(std::shared_ptr<Layer>, std::size_t index);
    void insertSublayerBelow(std::shared_ptr<Layer>, const Layer& sibling);
    void insertSublayerAbove(std::shared_ptr<Layer>, const Layer& sibling);
    void replaceSublayer(const Layer& old, std::shared_ptr<Layer> replacement);
    void removeFromSuperlayer();
    bool isDescendantOf(const Layer& ancestor) const;

    // Coordinates.
    Point convertPointTo(Point, const Layer* to) const;
    Point convertPointFrom(Point, const Layer* from) const;
    Rect convertRectTo(const Rect&, const Layer* to) const;
    Rect convertRectFrom(const Rect&, const Layer* from) const;
    /// This layer's coordinates to the root layer's.
    AffineTransform transformToRoot() const;

    // Key-value access to the animatable properties.
    virtual std::optional<AnimatableValue> valueForKeyPath(std::string_view keyPath) const;
    /// Sets an animatable property by key path; false for an unknown path or kind of value.
    virtual bool setValueForKeyPath(std::string_view keyPath, const AnimatableValue& value);
    /// The drawn value of a key path at the current media time.
    std::optional<AnimatableValue> presentationValueForKeyPath(std::string_view keyPath) const;

    // Animations.
    /// Attaches a copy of `animation` under `key` (replacing, and stopping unfinished, the one
    /// under that key). Without a key a unique one is made.
    void addAnimation(const Animation& animation, std::optional<std::string> key = std::nullopt);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    const Animation* animation(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !m_animations.empty(); }
    /// True while any animation in this subtree still changes what is drawn.
    bool hasRunningAnimationsInTree() const;
    /// The media time of the main run loop's clock.
    static TimeInterval currentMediaTime();

    // Held animations (interactive transitions drive them by hand).
    /// An animation attached while `holdAnimationsAddedDuring` ran; it may be gone by now.
    struct HeldAnimation {
        std::weak_ptr<Layer> layer;
        std::uint64_t serial { 0 };
    };
    /// Runs `changes`; every animation attached meanwhile stays at its start, neither running on
    /// the clock nor ending, until `resumeHeldAnimation`. Main thread only.
    static std::vector<HeldAnimation> holdAnimationsAddedDuring(const std::function<void()>& changes);
    /// Shows a held animation as it is `elapsed` seconds after its start; nothing when it is not
    /// held (any more).
    static void setHeldAnimationTime(const HeldAnimation&, TimeInterval elapsed);
    /// Lets a held animation run on from where it is held: forwards to its end, or backwards to
    /// its start, where it ends as finished (its model value is then drawn again).
    static void resumeHeldAnimation(const HeldAnimation&, bool backwards);

    /// This layer as drawn now: the model when nothing animates, else a copy (without sublayers)
    /// with the animations applied.
    std::shared_ptr<const Layer> presentationLayer() const;
    bool isPresentationCopy() const { return m_isPresentation; }

    // Drawing.
    /// Marks the drawn content stale: the next frame redraws it.
    void setNeedsDisplay();
    /// Marks the drawn content stale in parts that its delegate names when it hands the new
    /// content (`LayerDelegate::layerContentDamage`): a renderer whose trees changed in nothing
    /// else redraws its frame only there. A scene in which a few stars twinkle costs a few small
    /// squares a frame, not the screen.
    void setNeedsDisplayInChangedParts();
    /// Changes whenever the drawn content of this layer changes.
    std::uint64_t contentVersion() const { return m_contentVersion; }
    /// Changes whenever anything drawn in this layer's tree changes: its own content or looks,
    /// its mask's, a sublayer's, sublayers added or removed, animations added or removed.
    std::uint64_t subtreeVersion() const { return m_subtreeVersion; }
    /// Changes whenever anything drawn anywhere changes (for "nothing changed" frames).
    static std::uint64_t treeGeneration();
    /// Changes with `treeGeneration`, except when all that changed is content marked by
    /// `setNeedsDisplayInChangedParts` (frames that may be redrawn in parts).
    static std::uint64_t compositionGeneration();
    /// The layers marked by `setNeedsDisplayInChangedParts` that still exist, each with the
    /// `treeGeneration` its last marking made.
    static std::vector<std::pair<std::shared_ptr<const Layer>, std::uint64_t>> layersChangedInParts();
    /// Runs `onChange` once, at the next change of anything drawn anywhere (inside the setter
    /// that made it: keep it short, e.g. schedule a frame). A window that draws frames only when
    /// something changed watches this instead of asking at every refresh. Main thread only.
    static void watchForChange(std::function<void()> onChange);
    /// Draws this layer's own content (not sublayers, not the border) in its bounds' coordinates:
    /// background, contents image, the delegate's drawing. Subclasses add their shape, gradient or
    /// text after calling the base.
    virtual void drawContent(GraphicsContext& context) const;
    /// The area `drawContent` may paint, in bounds coordinates: the bounds, or more for shapes
    /// that stroke outside them.
    virtual Rect contentExtent() const { return m_bounds; }
    /// Whether `drawContent` paints anything at all (plain containers skip the drawing).
    virtual bool hasContent() const;
    /// The transition fraction (0...1) of a running cross-dissolve on a presentation copy.
    std::optional<double> transitionFraction() const { return m_transitionFraction; }
    /// The drawn look before the running transition began.
    const std::shared_ptr<const Image>& transitionSnapshot() const { return m_transitionSnapshot; }
    /// Renderer state, kept across frames.
    std::shared_ptr<LayerRenderCache>& renderCache() const { return m_renderCache; }

    /// Installed by the renderer: draws a layer subtree as it looks now (for transitions).
    using Snapshotter = std::shared_ptr<const Image> (*)(const Layer&);
    static void setSnapshotter(Snapshotter);

protected:
    Layer();
    /// For presentation copies: copies the properties, not the tree, the animations or the cache.
    Layer(const Layer&);
    Layer& operator=(const Layer&) = delete;
    virtual std::shared_ptr<Layer> makeCopy() const;

    /// Marks the drawn content changed.
    void invalidateContent(bool wholeFrame = true);
    /// Marks the composition changed (geometry, opacity...).
    void invalidateComposition();
    static void treeChanged(bool wholeFrame = true);
    // Marks this layer's tree changed, and the trees of every layer holding it (as sublayer or mask).
    void stampSubtree();
    /// Store-and-notify for an animatable property: runs the action for `key` when it changed.
    template<typename T>
    void change(std::string_view key, T& field, const T& value, bool content);

private:
    friend class TransitionAnimation;
    struct RunningAnimation;

    void runAction(std::string_view key, const AnimatableValue& oldModel, const AnimatableValue& oldPresentation);
    bool actionsPossible() const;
    bool implicitActionsAllowed() const;
    void attach(std::shared_ptr<Layer> layer, std::size_t index);
    static void detach(Layer& layer);
    void stopAnimation(std::unique_ptr<RunningAnimation> running, bool finished);
    void animationEnded(std::uint64_t serial);
    /// Keeps the list of layers with animations in step with `m_animations`.
    void animationsChanged();
    bool hasRunningAnimationAt(TimeInterval now) const;
    static TimeInterval elapsedAt(const RunningAnimation&, TimeInterval now);
    RunningAnimation* runningWithSerial(std::uint64_t serial);

    Rect m_bounds;
    Point m_position;
    Point m_motionOffset;
    Point m_anchorPoint { 0.5, 0.5 };
    AffineTransform m_transform;
    double m_zPosition { 0 };
    double m_opacity { 1 };
    bool m_hidden { false };
    std::optional<Color> m_backgroundColor;
    double m_cornerRadius { 0 };
    double m_borderWidth { 0 };
    Color m_borderColor { 0, 0, 0, 1 };
    bool m_masksToBounds { false };
    Color m_shadowColor { 0, 0, 0, 1 };
    double m_shadowOpacity { 0 };
    Size m_shadowOffset { 0, -3 };
    double m_shadowRadius { 3 };
    double m_shadowSpread { 0 };
    std::optional<BezierPath> m_shadowPath;
    std::shared_ptr<const Image> m_contents;
    ContentMode m_contentsGravity { ContentMode::ScaleToFill };
    std::optional<Color> m_contentsTint;
    std::shared_ptr<Layer> m_mask;
    // The layer this one masks; it holds this one.
    Layer* m_maskedLayer { nullptr };
    std::string m_name;
    bool m_shouldRasterize { false };
    double m_rasterizationScale { 1 };
    std::weak_ptr<LayerDelegate> m_delegate;

    std::vector<std::shared_ptr<Layer>> m_sublayers;
    std::weak_ptr<Layer> m_superlayer;

    std::map<std::string, std::unique_ptr<RunningAnimation>> m_animations;
    std::vector<std::string> m_animationOrder;
    std::uint64_t m_nextAnimationKey { 0 };
    bool m_listedAsAnimated { false };

    std::uint64_t m_contentVersion { 0 };
    std::uint64_t m_subtreeVersion { 0 };
    bool m_isPresentation { false };
    bool m_implicitlyAnimatable { false };
    std::optional<double> m_transitionFraction;
    std::shared_ptr<const Image> m_transitionSnapshot;
    mutable std::shared_ptr<LayerRenderCache> m_renderCache;
};

}
