#pragma once

#include "Platform/Graphics/Geometry.h"

#include <map>
#include <memory>
#include <string>

namespace plat {
class Action;
}

/// A cloud description as the weather-icon table and the cloud classes exchange it: integer codes
/// by key ("cloudSpeed", "cloudCoverage", ...); a missing key reads as 0.
using NBCloudDictionary = std::map<std::string, double>;

/// Reads `key` of a description as an integer (0 when missing).
int nb_cloudCode(const NBCloudDictionary& dictionary, const std::string& key);

/// The tier bits of a cloud bank: each names one horizontal band of the bank's frame.
enum NBCloudPosition : int {
    NBCloudPositionVeryHigh = 1,
    NBCloudPositionHigh = 2,
    NBCloudPositionMiddleHigh = 4,
    NBCloudPositionMiddle = 8,
    NBCloudPositionMiddleNarrow = 16,
    NBCloudPositionLow = 32,
    NBCloudPositionVeryLow = 64,
    NBCloudPositionTopRight = 128,
};

/// What the small integer codes of a cloud description stand for: speeds, counts, scales,
/// alphas, image names, the bands of a bank, and the fade, growth and tint actions of a cloud's
/// pass. Holds no state; codes outside the tables never fail (see each call).
///
/// Random draws (the varying speeds and alphas, the random growth, the tint factors) come from the
/// platform's random source when a call is made, so an action built once repeats what was drawn
/// when it was built. Main thread only.
class NBCloudTypes {
public:
    /// Target alpha; 12 and 13 vary at every call; unknown codes 1.0.
    static float transparencyAsFloat(int code);
    /// Sprite scale factor; unknown codes 1.0.
    static float scaleAsFloat(int code);
    /// Points per second, negative leftwards; 0 and 10 vary at every call; unknown codes 0.
    static float speedAsFloat(int code);
    /// Clouds per tier; negative means "fill the tier's box" (the tier multiplies it out);
    /// unknown codes 0.
    static int cloudsForCount(int code);
    /// "cloud1.png" … "cloud7.png"; unknown codes "cloud1.png".
    static std::string textureNameForIcon(int code);

    /// The fade of one pass of `time` seconds towards `targetAlpha`; unknown codes wait.
    static std::shared_ptr<const plat::Action> fadeAction(int code, float time, float targetAlpha);
    /// The growth over one pass; unknown codes wait.
    static std::shared_ptr<const plat::Action> growAction(int code, float time);
    /// The tint over one pass; at time 0 it sets its final tint at once. Unknown codes untint.
    static std::shared_ptr<const plat::Action> blendAction(int code, float time);

    /// The band of `parent` the tier bit names; other values give the whole of `parent`.
    static plat::Rect generateCloudBoxForTier(int tier, const plat::Rect& parent);
    /// The band moved right by `width` (one cloud) and narrowed by half of it (0 when narrower).
    static plat::Rect generateWideCloudBoxForTier(int tier, const plat::Rect& parent, float width);
};
