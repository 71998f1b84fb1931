#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Graphics/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace plat {
class Image;
class Layer;
class View;
class ViewController;
}

// Geometry, queries and animations the app adds to views. Main thread only.

using NBAnimationCompletion = std::function<void(bool finished)>;

/// The origin of the view's bounds in window coordinates.
plat::Point nb_absoluteOriginPosition(const plat::View& view);
/// The absolute origin plus half the bounds size.
plat::Point nb_absoluteCenterPosition(const plat::View& view);
/// The view's bounds in the coordinates of its window's root view controller's view (window
/// coordinates when there is none).
plat::Rect nb_absoluteBounds(const plat::View& view);
/// Exchanges the places of two subviews of `view` in its subview order; nothing when either is
/// not a subview.
void nb_swapPositionOfSubview(plat::View& view, const plat::View& subview, const plat::View& otherSubview);
/// The first direct sublayer of the view's layer with that name.
std::shared_ptr<plat::Layer> nb_layerByName(const plat::View& view, std::string_view name);
/// True when `other` is the view itself or one of its superviews.
bool nb_isDescendentOfView(const plat::View& view, const plat::View& other);
/// The readable class name of an object ("NBTintedLabel", "plat::ScrollView").
std::string nb_className(const std::type_info& type);
template<typename T>
std::string nb_className(const T& object)
{
    return nb_className(typeid(object));
}
/// The nearest superview (starting with the direct one) of class T or a subclass.
template<typename T>
std::shared_ptr<T> nb_firstAncestorOfClass(const plat::View& view);
/// Depth first, in subview order: the first descendant whose class name contains `substring`.
std::shared_ptr<plat::View> nb_firstDescendentOfClassWithNameContainingSubstring(const plat::View& view,
    std::string_view substring);
/// The view's tree drawn into an image of its bounds, given the light frosted-glass look.
std::shared_ptr<const plat::Image> blurredSnapshot(const plat::View& view);

// Animations (0.5 s, or 0.2 s for transforms, default curve). "Down" and "up" in the names are on
// an axis that grows upwards; the comments give the motion on screen.
void nb_fadeFromAlpha(plat::View& view, double from, double to, NBAnimationCompletion completion = {});
void animateToBounds(plat::View& view, const plat::Rect& frame, NBAnimationCompletion completion = {});
/// Moves up by its height.
void nb_moveDownByHeight(plat::View& view, NBAnimationCompletion completion = {});
/// Moves down by its height.
void nb_moveUpByHeight(plat::View& view, NBAnimationCompletion completion = {});
/// As nb_moveUpByHeight.
void nb_moveToFit(plat::View& view, NBAnimationCompletion completion = {});
/// Rises into place from one height below.
void nb_moveDownFromTopOfFrame(plat::View& view, NBAnimationCompletion completion = {});
/// Drops into place from one height above.
void nb_moveUpFromBottomOfFrame(plat::View& view, NBAnimationCompletion completion = {});
/// A translation combined with a scale: the view scaled about its centre, then moved.
plat::AffineTransform nb_translationWithScale(plat::Point translation, plat::Point scale);
void nb_transformFromTranslation(plat::View& view, plat::Point beginTranslation, plat::Point endTranslation,
    plat::Point beginningScale, plat::Point toScale, NBAnimationCompletion completion = {});
/// From the translation at scale 1 to no translation at `scale`.
void nb_transformInByTranslation(plat::View& view, plat::Point translation, plat::Point scale,
    NBAnimationCompletion completion = {});
/// From the identity to the translation at `scale`.
void nb_transformOutToTranslation(plat::View& view, plat::Point translation, plat::Point scale,
    NBAnimationCompletion completion = {});

/// Adds the child controller, puts its view on top of the parent's subviews and completes the
/// containment.
void nb_addViewControllerAsChild(plat::ViewController& parent, const std::shared_ptr<plat::ViewController>& child);

// Template bodies.
#include "Platform/UI/View.h"

template<typename T>
std::shared_ptr<T> nb_firstAncestorOfClass(const plat::View& view)
{
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview())
        if (auto match = std::dynamic_pointer_cast<T>(ancestor))
            return match;
    return nullptr;
}
