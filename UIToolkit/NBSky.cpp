/*
 * Finds the sky for a view by climbing its superviews, and spreads news of a change the other way,
 * down through the subviews. Both look at a view's controller as well as the tree.
 */
#include "UIToolkit/NBSky.h"

#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <algorithm>
#include <vector>

NBSky NBSky::day(double darkest, double brightest)
{
    darkest = std::clamp(darkest, 0.0, 1.0);
    // Needs `darkest` already clamped, as it is the lower bound here: (0.6, 0.3) gives 0.6 for
    // both.
    return NBSky(false, darkest, std::clamp(brightest, darkest, 1.0));
}

std::optional<NBSky> nb_skyOfView(const plat::View& view)
{
    std::shared_ptr<const plat::View> parent;
    for (const plat::View* at = &view; at; at = parent.get()) {
        if (auto controller = at->viewController()) {
            if (auto* bearer = dynamic_cast<const NBSkyBearing*>(controller.get()))
                return bearer->sky();
        }
        parent = at->superview();
    }
    return std::nullopt;
}

void nb_skyDidChange(plat::View& root)
{
    // Holds `root` until the walk is done, even if a follower drops it from the tree.
    auto keep = root.shared_from_this();
    if (auto controller = root.viewController()) {
        if (auto* follower = dynamic_cast<NBSkyFollowing*>(controller.get()))
            follower->skyDidChange();
    }
    if (auto* follower = dynamic_cast<NBSkyFollowing*>(&root))
        follower->skyDidChange();
    // A follower may change the tree while it is told: the subviews as they were.
    for (auto& subview : std::vector(root.subviews()))
        nb_skyDidChange(*subview);
}
