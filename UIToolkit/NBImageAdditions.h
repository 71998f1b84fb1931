#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace plat {
class Image;
class View;
}

// Picture routines of the UI toolkit: crops, screenshots, template images and the animated GIF.

/// The image's bitmap cropped to `rect` (points, times the image's scale), same scale, with the
/// given orientation (0 up, 1 down, 2 left, 3 right); none when the rect misses the image.
std::shared_ptr<const plat::Image> nb_imageWithImage(const plat::Image& image, const plat::Rect& rect, int orientation);
/// Every visible window drawn in order, each by its own position and transform, into an image of
/// the main screen's size at the device scale.
std::shared_ptr<const plat::Image> nb_screenshot();
/// The view's window drawn, at the window's size and the device scale, without the view and
/// without whatever stands in front of it (later siblings of the view and of each of its
/// superviews): what the view stands over. Everything hidden for the picture is shown again
/// afterwards. None for a view out of a window.
std::shared_ptr<const plat::Image> nb_screenshotOfWhatLiesBehindView(plat::View& view);
/// The view drawn by its centre, transform and anchor point into an image of its bounds size.
std::shared_ptr<const plat::Image> nb_screenshotFromView(const plat::View& view);
/// The named image as a template that takes the tint colour of the view showing it; none when the
/// app has no image of that name.
std::shared_ptr<const plat::Image> nb_tintedImageNamed(std::string_view name);
/// Writes an endlessly looping GIF, one frame per image each shown `delayTime` seconds, to
/// "AnimatedGif.gif" in the documents folder (replacing the previous one) and answers its bytes.
/// When it cannot be written, "failed to finalize image destination" is logged, the previous file
/// stays and the answer is none.
std::optional<std::vector<std::uint8_t>> nb_animatedGifWithImages(const std::vector<std::shared_ptr<const plat::Image>>& images,
    plat::TimeInterval delayTime);
