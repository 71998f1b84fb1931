#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/ContentMode.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class GestureRecognizer;
class GraphicsContext;
class Image;
class Layer;
class MotionEffect;
class Touch;
class ViewController;
class Window;

/// Which margins and sizes of a view follow its superview's size changes.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1 << 0,
    AutoresizingFlexibleWidth = 1 << 1,
    AutoresizingFlexibleRightMargin = 1 << 2,
    AutoresizingFlexibleTopMargin = 1 << 3,
    AutoresizingFlexibleHeight = 1 << 4,
    AutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

/// Options of a block animation.
struct AnimationOptions {
    AnimationCurve curve { AnimationCurve::EaseInOut };
    /// Start from what is drawn now rather than from the old model value, when the property is
    /// already animating.
    bool beginFromCurrentState { false };
    bool allowUserInteraction { false };
    bool repeat { false };
    bool autoreverse { false };
    /// Transitions: fade the old look into the new one.
    bool transitionCrossDissolve { false };
};

/// A rectangle of the screen backed by a layer: geometry, looks, subviews, layout, drawing,
/// hit testing and the touches' first stop.
///
/// Ownership: a view owns its subviews and its layer; the superview link is weak. Views are made
/// with `View::create()` or, for subclasses, `std::make_shared<MyView>(...)`; a view must be owned
/// by a `shared_ptr` before it takes subviews.
///
/// Geometry lives in the layer: `frame` is derived from `center`, `bounds` and `transform`. Setting
/// a property inside an animation block (`animate`) sets the model value at once and animates what
/// is drawn; outside a block nothing animates.
///
/// Layout: `setNeedsLayout` asks for `layoutSubviews` before the next frame; `layoutIfNeeded` runs
/// it now. A bounds size change autoresizes the subviews (by their masks) and asks for layout.
///
/// Main thread only.
class View : public std::enable_shared_from_this<View> {
public:
    static std::shared_ptr<View> create(const Rect& frame = {});
    /// `layer` replaces the plain layer (a shape or gradient layer for views that are one).
    explicit View(const Rect& frame = {}, std::shared_ptr<Layer> layer = nullptr);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const std::shared_ptr<Layer>& layer() const { return m_layer; }

    // Geometry.
    Rect frame() const;
    void setFrame(const Rect&);
    Rect bounds() const;
    void setBounds(const Rect&);
    Point center() const;
    void setCenter(Point);
    AffineTransform transform() const;
    void setTransform(const AffineTransform&);

    // Looks.
    double alpha() const;
    void setAlpha(double);
    bool isHidden() const;
    void setHidden(bool);
    std::optional<Color> backgroundColor() const;
    void setBackgroundColor(std::optional<Color>);
    bool clipsToBounds() const;
    void setClipsToBounds(bool);
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);

    /// The tint: this view's own, else its superview's, else the system blue.
    Color tintColor() const;
    /// None inherits from the superview.
    void setTintColor(std::optional<Color>);
    bool hasOwnTintColor() const { return m_tintColor.has_value(); }
    static Color defaultTintColor() { return Color::fromRGB(0, 122.0 / 255, 1); }
    /// Called whenever the effective tint changes: set here or above, or by a move in the tree.
    virtual void tintColorDidChange() { }

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    /// This view if its tag matches, else the first match among its descendants, depth first.
    std::shared_ptr<View> viewWithTag(int tag);

    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { m_multipleTouchEnabled = enabled; }
    bool isExclusiveTouch() const { return m_exclusiveTouch; }
    void setExclusiveTouch(bool exclusive) { m_exclusiveTouch = exclusive; }

    const std::string& accessibilityIdentifier() const { return m_accessibilityIdentifier; }
    void setAccessibilityIdentifier(std::string id) { m_accessibilityIdentifier = std::move(id); }
    const std::string& accessibilityLabel() const { return m_accessibilityLabel; }
    void setAccessibilityLabel(std::string label) { m_accessibilityLabel = std::move(label); }
    /// This view or the first descendant, depth first, with the accessibility identifier.
    std::shared_ptr<View> viewWithAccessibilityIdentifier(std::string_view id);

    // Hierarchy. Subviews are drawn in order, later ones on top.
    std::shared_ptr<View> superview() const { return m_superview.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    void addSubview(std::shared_ptr<View>);
    void insertSubview(std::shared_ptr<View>, std::size_t index);
    void insertSubviewBelow(std::shared_ptr<View>, const View& sibling);
    void insertSubviewAbove(std::shared_ptr<View>, const View& sibling);
    void bringSubviewToFront(const View&);
    void sendSubviewToBack(const View&);
    void exchangeSubviews(std::size_t first, std::size_t second);
    void removeFromSuperview();
    bool isDescendantOf(const View& ancestor) const;
    /// The window this view is in, if any.
    std::shared_ptr<Window> window() const;
    /// The controller whose view this is, if any.
    std::shared_ptr<ViewController> viewController() const { return m_viewController.lock(); }

    virtual void willMoveToSuperview(const std::shared_ptr<View>&) { }
    virtual void didMoveToSuperview() { }
    virtual void willMoveToWindow(const std::shared_ptr<Window>&) { }
    virtual void didMoveToWindow() { }
    virtual void didAddSubview(const std::shared_ptr<View>&) { }
    virtual void willRemoveSubview(const std::shared_ptr<View>&) { }

    // Coordinates. A null view means the window's coordinates.
    Point convertPointTo(Point, const View* to) const;
    Point convertPointFrom(Point, const View* from) const;
    Rect convertRectTo(const Rect&, const View* to) const;
    Rect convertRectFrom(const Rect&, const View* from) const;

    // Hit testing.
    /// The deepest visible, interactive descendant (or this view) containing `point` (in this
    /// view's coordinates); none when this view is hidden, nearly transparent (alpha < 0.01), not
    /// interactive or the point lies outside `pointInside`. Subviews are asked front to back.
    virtual std::shared_ptr<View> hitTest(Point point);
    virtual bool pointInside(Point point) const;

    // Layout.
    virtual void layoutSubviews() { }
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    /// Lays out this view (when asked for) and then its subviews (when asked for), now. A tree
    /// where nothing asked costs one check: a view asking marks its superviews on the way up.
    void layoutIfNeeded();
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    /// The natural size of the content; none along an axis that has no natural size.
    virtual Size intrinsicContentSize() const { return { noIntrinsicMetric(), noIntrinsicMetric() }; }
    static constexpr double noIntrinsicMetric() { return -1; }
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool value) { m_autoresizesSubviews = value; }

    // Drawing.
    /// Override to draw the view's content; `rect` is the bounds. The context's origin is the
    /// bounds origin. A view that does not override it draws only its background.
    virtual void drawRect(const Rect& rect, GraphicsContext& context);
    /// For a view that composes its content into a bitmap of its own: that bitmap for `scale`
    /// (at another scale when the content is soft), covering the bounds, handed over whole in place of a drawRect that would copy it. None (the
    /// default) draws through drawRect.
    virtual std::shared_ptr<const Image> contentImage(double scale);
    /// Where the last `contentImage` differs from the one answered before as the image of serial
    /// `previous`, in bounds coordinates; none (the default) when it cannot say.
    virtual std::optional<std::vector<Rect>> contentDamage(std::uint64_t previous) const;
    /// Whether the content drawn covers the whole bounds with no transparency, so nothing beneath
    /// the view needs drawing. False unless a view knows it.
    virtual bool drawsOpaqueContent() const { return false; }
    /// Redraws the content before the next frame.
    void setNeedsDisplay();
    /// A new view showing this view's current look (an image of it), the size of its bounds.
    std::shared_ptr<View> snapshotView() const;

    // Touches, delivered by the window after hit testing. The default passes them up to the
    // superview.
    virtual void touchesBegan(const std::vector<std::shared_ptr<Touch>>&);
    virtual void touchesMoved(const std::vector<std::shared_ptr<Touch>>&);
    virtual void touchesEnded(const std::vector<std::shared_ptr<Touch>>&);
    virtual void touchesCancelled(const std::vector<std::shared_ptr<Touch>>&);

    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_gestureRecognizers; }
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer>);
    void removeGestureRecognizer(const GestureRecognizer&);

    // Motion effects: each moves what is drawn of this view by the "center" it answers for the
    // device's viewer offset (`Device::viewerOffset`), applied when the view is added or laid out
    // and when the offset changes (`applyMotionEffectsInTree`). The model geometry stays put.
    void addMotionEffect(std::shared_ptr<MotionEffect> effect);
    void removeMotionEffect(const MotionEffect& effect);
    const std::vector<std::shared_ptr<MotionEffect>>& motionEffects() const { return m_motionEffects; }
    /// Applies this view's effects for the current viewer offset.
    void applyMotionEffects();
    /// The same for `root` and every view below it (after the viewer offset changed).
    static void applyMotionEffectsInTree(View& root);

    // Block animations on the run-loop clock.
    /// Changes made by `animations` animate over `duration` after `delay`; `completion(finished)`
    /// runs once at the end, false when an animation was removed or replaced first.
    static void animate(TimeInterval duration, TimeInterval delay, AnimationOptions options,
        const std::function<void()>& animations, std::function<void(bool)> completion = {});
    static void animate(TimeInterval duration, const std::function<void()>& animations,
        std::function<void(bool)> completion = {});
    /// The same with a damped spring: `dampingRatio` 1 settles without overshoot; the initial
    /// velocity is in units of the whole change per second.
    static void animateWithSpring(TimeInterval duration, TimeInterval delay, double dampingRatio, double initialVelocity,
        AnimationOptions options, const std::function<void()>& animations, std::function<void(bool)> completion = {});
    /// A cross-dissolve of `view` from its look before `animations` to its look after.
    static void transition(View& view, TimeInterval duration, AnimationOptions options,
        const std::function<void()>& animations, std::function<void(bool)> completion = {});
    static void performWithoutAnimation(const std::function<void()>& changes);
    static bool isInsideAnimationBlock();

protected:
    /// For `snapshotView` and subclasses that change what they draw.
    void setDrawsOwnContent(bool draws);

private:
    class LayerBridge;
    friend class LayerBridge;
    friend class Window;
    friend class ViewController;

    void attachSubview(std::shared_ptr<View> view, std::size_t index);
    void boundsSizeChanged(Size oldSize);
    void resizeWithOldSuperviewSize(Size oldSize);
    void notifyTintChange();
    static void notifyWindowChange(View& root, const std::shared_ptr<Window>& oldWindow, const std::shared_ptr<Window>& newWindow, bool did);

    std::shared_ptr<Layer> m_layer;
    std::shared_ptr<LayerBridge> m_bridge;
    std::weak_ptr<View> m_superview;
    std::weak_ptr<ViewController> m_viewController;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::vector<std::shared_ptr<GestureRecognizer>> m_gestureRecognizers;
    std::vector<std::shared_ptr<MotionEffect>> m_motionEffects;
    std::optional<Color> m_tintColor;
    ContentMode m_contentMode { ContentMode::ScaleToFill };
    int m_tag { 0 };
    bool m_userInteractionEnabled { true };
    bool m_multipleTouchEnabled { false };
    bool m_exclusiveTouch { false };
    bool m_needsLayout { false };
    // Some view below asked for layout; every superview of a marked view is marked too.
    bool m_subviewNeedsLayout { false };
    bool m_autoresizesSubviews { true };
    unsigned m_autoresizingMask { AutoresizingNone };
    // Whether drawRect is overridden: unknown until first drawn, then remembered.
    std::optional<bool> m_drawsOwnContent;
    std::string m_accessibilityIdentifier;
    std::string m_accessibilityLabel;
};

}
