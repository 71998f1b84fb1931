/*
 * Translates the integer codes of a cloud description into numbers, image names, actions and
 * rectangles. A code is read from the dictionary with nb_cloudCode, then passed to the lookup for
 * its kind; the action builders also take the length of a pass in seconds. The functions keep no
 * state between calls, but some codes draw random numbers, so two calls with the same code can
 * differ. Code 0 is also what a missing key yields, so each table's entry 0 doubles as the default
 * for an incomplete description.
 */
#include "Animations/Quorlith/NBCloudTypes.h"

#include "Platform/Foundation/Random.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Scene/Action.h"

#include <cmath>

using plat::Action;

int nb_cloudCode(const NBCloudDictionary& dictionary, const std::string& key)
{
    auto it = dictionary.find(key);
    // Converting NaN or infinity to int is undefined, so both read as 0. Other values lose their
    // fraction towards zero: 2.7 becomes 2.
    if (it == dictionary.end() || !std::isfinite(it->second))
        return 0;
    return static_cast<int>(it->second);
}

float NBCloudTypes::transparencyAsFloat(int code)
{
    // Steps are uneven at the start: code 1 is 0.05, code 2 is 0.1, and from there each code adds
    // 0.1, so code 6 is 0.5.
    static constexpr float table[] = { 0.0f, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f };
    if (code >= 0 && code <= 11)
        return table[code];
    if (code == 12)
        return static_cast<float>(0.25 + 0.5 * plat::random::uniform());
    if (code == 13)
        return static_cast<float>(0.1 + 0.3 * plat::random::uniform());
    return 1.0f;
}

float NBCloudTypes::scaleAsFloat(int code)
{
    // Natural size is code 2. A missing key reads as 0 and gives 0.2, whereas a code outside the
    // table gives 1.0.
    static constexpr float table[] = { 0.2f, 0.6f, 1.0f, 1.4f, 1.8f };
    return code >= 0 && code <= 4 ? table[code] : 1.0f;
}

float NBCloudTypes::speedAsFloat(int code)
{
    // Codes mirror around 5, which stands still: 4 and 6 are -3 and 3, 1 and 9 are -75 and 75. The
    // ends draw a speed, so a draw of 0.5 gives -30 for code 0 and 30 for code 10.
    switch (code) {
    case 0: return static_cast<float>(-(10 + 40 * plat::random::uniform()));
    case 1: return -75;
    case 2: return -30;
    case 3: return -10;
    case 4: return -3;
    case 5: return 0;
    case 6: return 3;
    case 7: return 10;
    case 8: return 30;
    case 9: return 75;
    case 10: return static_cast<float>(10 + 40 * plat::random::uniform());
    default: return 0;
    }
}

int NBCloudTypes::cloudsForCount(int code)
{
    // The negative entries are multipliers, not counts: NBCloudTier::cloudCount turns -1, -2 and
    // -4 into 3, 6 and 12 clouds per cell.
    static constexpr int table[] = { 0, 1, 2, 3, 5, -1, -2, -4 };
    return code >= 0 && code <= 7 ? table[code] : 0;
}

std::string NBCloudTypes::textureNameForIcon(int code)
{
    if (code < 0 || code > 6)
        code = 0;
    return "cloud" + std::to_string(code + 1) + ".png";
}

std::shared_ptr<const Action> NBCloudTypes::fadeAction(int code, float time, float targetAlpha)
{
    double t = time, a = targetAlpha;
    switch (code) {
    case 1:
        // The zero-length first step resets the alpha, so the fade starts from the same value
        // whenever the action is repeated.
        return Action::sequence({ Action::fadeAlphaTo(0, 0), Action::fadeAlphaTo(a, t) });
    case 2:
        return Action::sequence({ Action::fadeAlphaTo(0, 0), Action::fadeAlphaTo(a, 1.0) });
    case 3:
        return Action::sequence({ Action::fadeAlphaTo(a, 0), Action::fadeAlphaTo(0, t) });
    case 4:
        // Below 4 seconds there is no room for two 2-second fades, and the wait would be negative,
        // so the pass is halved: 3 seconds become 1.5 in and 1.5 out. A 10-second pass is 2 in, 6
        // held, 2 out.
        if (t < 4)
            return Action::sequence({ Action::fadeAlphaTo(0, 0), Action::fadeAlphaTo(a, t / 2), Action::fadeAlphaTo(0, t / 2) });
        return Action::sequence({ Action::fadeAlphaTo(0, 0), Action::fadeAlphaTo(a, 2.0), Action::waitForDuration(t - 4),
            Action::fadeAlphaTo(0, 2.0) });
    default:
        return Action::waitForDuration(t);
    }
}

std::shared_ptr<const Action> NBCloudTypes::growAction(int code, float time)
{
    double t = time;
    switch (code) {
    case 1:
        return Action::scaleBy(1.1, t);
    case 2:
        // 1.1 * 0.91 is 1.001, so the cloud ends almost exactly at its starting size.
        return Action::sequence({ Action::scaleBy(1.1, t / 2), Action::scaleBy(0.91, t / 2) });
    case 3: {
        // Code 3 is not among the choices, so the recursion goes one level deep at most.
        static constexpr int choices[] = { 1, 4, 2, 5 };
        return growAction(choices[plat::random::uniformBelow(4)], time);
    }
    case 4:
        return Action::scaleBy(0.91, t);
    case 5:
        // Takes no time, unlike the other growths: the size is set at once, to 0.65 of the present
        // one for a draw of 0.5.
        return Action::scaleBy(0.3 + 0.7 * plat::random::uniform(), 0);
    default:
        return Action::waitForDuration(t);
    }
}

namespace {

plat::Color nbCloudGrey255(double level, double alpha)
{
    return plat::Color::fromWhite(level / 255, alpha);
}

}

std::shared_ptr<const Action> NBCloudTypes::blendAction(int code, float time)
{
    using plat::Color;
    double t = time;
    switch (code) {
    case 1:
        return Action::colorize(Color::white(), 0.3 + 0.2 * plat::random::uniform(), 0);
    case 2:
        return Action::colorize(Color::black(), 0.3 + 0.2 * plat::random::uniform(), 0);
    case 3:
    case 4: {
        // Long passes are cut into cycles of at least 10 seconds: t = 40 gives 4 cycles of 10,
        // each split 2.5, 2.5 and 5. Up to 15 seconds n is 1, so a time of 0 divides cleanly and
        // gives zero-length steps.
        int n = t > 15 ? static_cast<int>(t / 10) : 1;
        double x = t / n;
        Color c1 = code == 3 ? Color::fromWhite(0.85, 0.47) : Color::fromWhite(0.62, 0.47);
        Color c2 = code == 3 ? Color::fromWhite(0.75, 0.52) : Color::fromWhite(0.9, 0.52);
        Color c3 = code == 3 ? Color::fromWhite(0.95, 0.51) : Color::fromWhite(0.62, 0.51);
        auto cycle = Action::sequence({ Action::colorize(c1, 1.0, x / 4), Action::colorize(c2, 1.0, x / 4), Action::colorize(c3, 1.0, x / 2) });
        return Action::repeat(cycle, static_cast<unsigned>(n));
    }
    case 5:
        // The shares 0.1, 0.7 and 0.2 add up to the whole pass; the last step takes no time and
        // leaves a fully transparent tint colour.
        return Action::sequence({
            Action::colorize(nbCloudGrey255(136, 0.41), 1.0, 0.1 * t),
            Action::colorize(nbCloudGrey255(37, 0.37), 1.0, 0.7 * t),
            Action::colorize(nbCloudGrey255(244, 0), 1.0, 0.2 * t),
            Action::colorize(nbCloudGrey255(136, 0), 1.0, 0),
        });
    case 6:
    case 7:
        return Action::sequence({
            Action::colorize(Color::fromRGB(43 / 255.0, 236 / 255.0, 1, 0.3), 0.5, 0.1 * t),
            Action::colorize(Color::fromRGB(232 / 255.0, 138 / 255.0, 1, 0.2), 0.5, 0.2 * t),
            Action::colorize(Color::fromWhite(1, 0.3), 0.5, 0.7 * t),
            Action::colorize(Color::clear(), 1.0, 0),
        });
    default:
        return Action::colorize(Color::gray(), 0, 0);
    }
}

plat::Rect NBCloudTypes::generateCloudBoxForTier(int tier, const plat::Rect& parent)
{
    // y grows upwards, and neighbouring bands may overlap: with a height of 1000, High covers 600
    // to 900 and MiddleHigh 400 to 700. Only single bits match, so a combination such as 3 gets
    // the whole parent.
    const double x = parent.x(), y = parent.y(), w = parent.width(), h = parent.height();
    switch (tier) {
    case NBCloudPositionVeryHigh: return { x, y + 0.8 * h, w, 0.2 * h };
    case NBCloudPositionHigh: return { x, y + 0.6 * h, w, 0.3 * h };
    case NBCloudPositionMiddleHigh: return { x, y + 0.4 * h, w, 0.3 * h };
    case NBCloudPositionMiddle: return { x, y + 0.3 * h, w, 0.4 * h };
    case NBCloudPositionMiddleNarrow: return { x, y + 0.4 * h, w, 0.2 * h };
    case NBCloudPositionLow: return { x, y + 0.2 * h, w, 0.3 * h };
    case NBCloudPositionVeryLow: return { x, y, w, 0.2 * h };
    case NBCloudPositionTopRight: return { x + 0.25 * w, y + 0.7 * h, 0.75 * w, 0.3 * h };
    default: return parent;
    }
}

plat::Rect NBCloudTypes::generateWideCloudBoxForTier(int tier, const plat::Rect& parent, float width)
{
    plat::Rect band = generateCloudBoxForTier(tier, parent);
    double c = width;
    // For a parent 400 wide and a cloud of 100, the band at x 100, width 300, becomes x 200, width
    // 250, ending 50 past the parent's right edge. The test keeps the width from going negative.
    double narrowed = band.width() < c / 2 ? 0 : band.width() - c / 2;
    return { band.x() + c, band.y(), narrowed, band.height() };
}
