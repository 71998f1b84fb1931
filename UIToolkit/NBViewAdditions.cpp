/*
 * Measures, searches, snapshots and animates views passed in by reference, keeping no state
 * between calls. The animated helpers work out the end state first and capture it by value, along
 * with a shared pointer to the view. Such a view must therefore already be owned by a shared_ptr.
 * Frame moves all go through one function that animates to a given frame, while transform changes
 * use a shorter duration. The completion is moved along each step and ends up with the platform's
 * animation call.
 */
#include "UIToolkit/NBViewAdditions.h"

#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Seconds for fades and frame moves; the transform helpers use the shorter one below.
constexpr plat::TimeInterval MoveDuration = 0.5;
constexpr plat::TimeInterval TransformDuration = 0.2;

void animate(plat::TimeInterval duration, const std::function<void()>& changes, NBAnimationCompletion completion)
{
    plat::View::animate(duration, changes, std::move(completion));
}

// The frame that the move methods compute from: the bounds' size at the frame's place.
plat::Rect movedFrame(const plat::View& view, double dy)
{
    const plat::Rect frame = view.frame();
    const plat::Size size = view.bounds().size;
    // With a frame origin of (10, 100), bounds of 320 by 50 and dy 50, this gives (10, 150) at 320
    // by 50. A dy of 0 gives the resting place.
    return { { frame.origin.x, frame.origin.y + dy }, size };
}

}

plat::Point nb_absoluteOriginPosition(const plat::View& view)
{
    // Converts the bounds' own origin, which need not be (0, 0).
    return view.convertPointTo(view.bounds().origin, nullptr);
}

plat::Point nb_absoluteCenterPosition(const plat::View& view)
{
    const plat::Point origin = nb_absoluteOriginPosition(view);
    const plat::Size size = view.bounds().size;
    // Adds half the bounds' size to the converted origin: (10, 20) with a size of 100 by 40 gives
    // (60, 40).
    return { origin.x + size.width / 2, origin.y + size.height / 2 };
}

plat::Rect nb_absoluteBounds(const plat::View& view)
{
    // Stays null when the view has no window or the window no root controller; the conversion then
    // gets a null target, as in nb_absoluteOriginPosition.
    std::shared_ptr<plat::View> rootView;
    if (auto window = view.window())
        if (auto root = window->rootViewController())
            rootView = root->view();
    return view.convertRectTo(view.bounds(), rootView.get());
}

void nb_swapPositionOfSubview(plat::View& view, const plat::View& subview, const plat::View& otherSubview)
{
    const auto& subviews = view.subviews();
    auto index = [&](const plat::View& v) {
        // A view that is not a direct subview yields the list's size, one past the last valid
        // index.
        return std::find_if(subviews.begin(), subviews.end(), [&](const auto& s) { return s.get() == &v; }) - subviews.begin();
    };
    auto first = static_cast<std::size_t>(index(subview)), second = static_cast<std::size_t>(index(otherSubview));
    // Both must be found, otherwise the order is left as it is. This check also keeps the
    // past-the-end index from reaching the exchange.
    if (first < subviews.size() && second < subviews.size())
        view.exchangeSubviews(first, second);
}

std::shared_ptr<plat::Layer> nb_layerByName(const plat::View& view, std::string_view name)
{
    // Looks at direct sublayers only, and the first of several with the same name wins.
    for (const auto& sublayer : view.layer()->sublayers())
        if (sublayer->name() == name)
            return sublayer;
    return nullptr;
}

bool nb_isDescendentOfView(const plat::View& view, const plat::View& other)
{
    // A view counts as its own descendant, so callers that need a strict ancestor must rule out
    // equality themselves.
    if (&view == &other)
        return true;
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview())
        if (ancestor.get() == &other)
            return true;
    return false;
}

std::string nb_className(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, so it is copied into the string and then
    // released with free. On failure the raw type name is used, and freeing null does nothing.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

std::shared_ptr<plat::View> nb_firstDescendentOfClassWithNameContainingSubstring(const plat::View& view,
    std::string_view substring)
{
    // Searches depth first: a subview is tested before its own children, and its whole subtree
    // before the next sibling. The starting view itself is not tested. An empty substring matches
    // the first subview.
    for (const auto& subview : view.subviews()) {
        if (nb_className(*subview).find(substring) != std::string::npos)
            return subview;
        if (auto match = nb_firstDescendentOfClassWithNameContainingSubstring(*subview, substring))
            return match;
    }
    return nullptr;
}

std::shared_ptr<const plat::Image> blurredSnapshot(const plat::View& view)
{
    // Rendering at the screen's scale gives the snapshot as many pixels as the view covers on
    // screen.
    const double scale = plat::Screen::mainScale();
    const plat::Rect bounds = view.bounds();
    auto context = plat::GraphicsContext::create(bounds.size, scale);
    plat::LayerRenderer::renderInContext(*view.layer(), *context);
    auto image = context->takeImage();
    // Without a rendered image there is nothing to blur, so callers must be ready for null.
    if (!image)
        return nullptr;
    // The light effect: a wide blur, livelier colours and a white veil.
    plat::BlurOptions light;
    light.radius = 30;
    light.tintColor = plat::Color::fromWhite(1, 0.3);
    light.saturationDeltaFactor = 1.8;
    return plat::blurredImage(*image, light);
}

void nb_fadeFromAlpha(plat::View& view, double from, double to, NBAnimationCompletion completion)
{
    // Set outside the animation, so the view jumps to this alpha at once, whatever it had before.
    view.setAlpha(from);
    // The closure shares ownership, so the view stays alive for as long as the animation holds the
    // closure.
    auto target = view.shared_from_this();
    animate(MoveDuration, [target, to] { target->setAlpha(to); }, std::move(completion));
}

void animateToBounds(plat::View& view, const plat::Rect& frame, NBAnimationCompletion completion)
{
    auto target = view.shared_from_this();
    animate(MoveDuration, [target, frame] { target->setFrame(frame); }, std::move(completion));
}

void nb_moveDownByHeight(plat::View& view, NBAnimationCompletion completion)
{
    animateToBounds(view, movedFrame(view, -view.bounds().size.height), std::move(completion));
}

void nb_moveUpByHeight(plat::View& view, NBAnimationCompletion completion)
{
    animateToBounds(view, movedFrame(view, view.bounds().size.height), std::move(completion));
}

void nb_moveToFit(plat::View& view, NBAnimationCompletion completion)
{
    nb_moveUpByHeight(view, std::move(completion));
}

void nb_moveDownFromTopOfFrame(plat::View& view, NBAnimationCompletion completion)
{
    // The resting place must be read before the view is shifted; read afterwards, it would include
    // the shift and the view would not return. At y 100 with height 50 the view jumps to 150 and
    // glides back to 100.
    const plat::Rect place = movedFrame(view, 0);
    view.setFrame(movedFrame(view, view.bounds().size.height));
    animateToBounds(view, place, std::move(completion));
}

void nb_moveUpFromBottomOfFrame(plat::View& view, NBAnimationCompletion completion)
{
    // Saved first for the same reason; here the jump is to the other side, from y 100 to 50 for a
    // height of 50.
    const plat::Rect place = movedFrame(view, 0);
    view.setFrame(movedFrame(view, -view.bounds().size.height));
    animateToBounds(view, place, std::move(completion));
}

plat::AffineTransform nb_translationWithScale(plat::Point translation, plat::Point scale)
{
    return plat::AffineTransform::makeTranslation(translation.x, translation.y).scaled(scale.x, scale.y);
}

void nb_transformFromTranslation(plat::View& view, plat::Point beginTranslation, plat::Point endTranslation,
    plat::Point beginningScale, plat::Point toScale, NBAnimationCompletion completion)
{
    // The starting transform replaces whatever the view had, so it does not build on an earlier
    // one.
    view.setTransform(nb_translationWithScale(beginTranslation, beginningScale));
    auto target = view.shared_from_this();
    const plat::AffineTransform end = nb_translationWithScale(endTranslation, toScale);
    animate(TransformDuration, [target, end] { target->setTransform(end); }, std::move(completion));
}

void nb_transformInByTranslation(plat::View& view, plat::Point translation, plat::Point scale, NBAnimationCompletion completion)
{
    view.setTransform(plat::AffineTransform::makeTranslation(translation.x, translation.y));
    auto target = view.shared_from_this();
    // The end holds the scale alone, so the translation runs out to zero. From (0, 100) with scale
    // (1, 1) the view slides to its untransformed place.
    const plat::AffineTransform end = plat::AffineTransform::makeScale(scale.x, scale.y);
    animate(TransformDuration, [target, end] { target->setTransform(end); }, std::move(completion));
}

void nb_transformOutToTranslation(plat::View& view, plat::Point translation, plat::Point scale, NBAnimationCompletion completion)
{
    // Starts from rest: a transform left by an earlier animation is dropped at once, not blended
    // in.
    view.setTransform(plat::AffineTransform::identity());
    auto target = view.shared_from_this();
    const plat::AffineTransform end = nb_translationWithScale(translation, scale);
    animate(TransformDuration, [target, end] { target->setTransform(end); }, std::move(completion));
}

void nb_addViewControllerAsChild(plat::ViewController& parent, const std::shared_ptr<plat::ViewController>& child)
{
    if (!child)
        return;
    // The order follows the platform's containment rules: the child joins the parent controller
    // before its view enters the parent's view, and is told of the move last, when both are in
    // place. The parent must be owned by a shared_ptr for the final call.
    parent.addChildViewController(child);
    parent.view()->addSubview(child->view());
    child->didMoveToParentViewController(parent.shared_from_this());
}
