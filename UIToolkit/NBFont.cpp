/*
 * Supplies the app's fonts, either at a fixed size or at one fitted to the user's text-size
 * setting. For a scaled font the preferred category becomes a level, the level becomes a size
 * between the caller's minimum and maximum, and the named cut is made at that size. The setting is
 * read on each call, so a font already handed out keeps its size and must be requested again after
 * a change.
 */
#include "UIToolkit/NBFont.h"

#include <algorithm>

namespace {

plat::Font cut(const char* name, double size)
{
    // When the named font can't be had, the system font stands in at the same size, though without
    // the requested weight or slant.
    if (auto font = plat::Font::named(name, size))
        return *font;
    return plat::Font::system(size);
}

}

plat::Font NBFont::thinAppFontOfSize(double size) { return cut("HelveticaNeue-Thin", size); }
plat::Font NBFont::ultraLightAppFontOfSize(double size) { return cut("HelveticaNeue-UltraLight", size); }
plat::Font NBFont::lightAppFontOfSize(double size) { return cut("HelveticaNeue-Light", size); }
plat::Font NBFont::mediumAppFontOfSize(double size) { return cut("HelveticaNeue-Medium", size); }
plat::Font NBFont::regularAppFontOfSize(double size) { return cut("HelveticaNeue", size); }
plat::Font NBFont::boldAppFontOfSize(double size) { return cut("HelveticaNeue-Bold", size); }

plat::Font NBFont::mediumAppFontWithMinSize(double minSize, double avgSize, double maxSize)
{
    return cut("HelveticaNeue-Medium", fontSizeMatchingUserPreferenceWithMinSize(minSize, avgSize, maxSize));
}

plat::Font NBFont::regularAppFontWithMinSize(double minSize, double avgSize, double maxSize)
{
    return cut("HelveticaNeue", fontSizeMatchingUserPreferenceWithMinSize(minSize, avgSize, maxSize));
}

plat::Font NBFont::lightAppFontWithMinSize(double minSize, double avgSize, double maxSize)
{
    return cut("HelveticaNeue-Light", fontSizeMatchingUserPreferenceWithMinSize(minSize, avgSize, maxSize));
}

plat::Font NBFont::lightItalicAppFontWithMinSize(double minSize, double avgSize, double maxSize)
{
    return cut("HelveticaNeue-LightItalic", fontSizeMatchingUserPreferenceWithMinSize(minSize, avgSize, maxSize));
}

plat::Font NBFont::regularItalicAppFontWithMinSize(double minSize, double avgSize, double maxSize)
{
    return cut("HelveticaNeue-Italic", fontSizeMatchingUserPreferenceWithMinSize(minSize, avgSize, maxSize));
}

const std::map<plat::ContentSizeCategory, int>& NBFont::fontSizeMapping()
{
    using C = plat::ContentSizeCategory;
    // The accessibility categories share levels 5 to 7 with the ordinary ones, so even the largest
    // setting stays within a caller's maximum.
    static const std::map<C, int> mapping {
        { C::ExtraSmall, 1 },
        { C::Small, 2 },
        { C::Medium, 3 },
        { C::Large, 4 },
        { C::ExtraLarge, 5 },
        { C::ExtraExtraLarge, 6 },
        { C::ExtraExtraExtraLarge, 7 },
        { C::AccessibilityMedium, 5 },
        { C::AccessibilityLarge, 6 },
        { C::AccessibilityExtraLarge, 6 },
        { C::AccessibilityExtraExtraLarge, 7 },
        { C::AccessibilityExtraExtraExtraLarge, 7 },
    };
    return mapping;
}

int NBFont::currentFontSizeCategory()
{
    const auto& mapping = fontSizeMapping();
    auto it = mapping.find(plat::Application::shared().preferredContentSizeCategory());
    // 0 marks a category missing from the table; fontSizeForLevel then yields the minimum, given
    // sizes in ascending order.
    return it == mapping.end() ? 0 : it->second;
}

double NBFont::fontSizeMatchingUserPreferenceWithMinSize(double minSize, double avgSize, double maxSize)
{
    return fontSizeForLevel(currentFontSizeCategory(), minSize, avgSize, maxSize);
}

double NBFont::fontSizeForLevel(int level, double minSize, double avgSize, double maxSize)
{
    // With 17, 20 and 23, level 2 gives 17 + 1 * 3 / 3 = 18 and level 6 gives 20 + 2 * 3 / 3 = 22;
    // level 0 gives 16, which is raised to 17. The bounds are sorted below because std::clamp
    // requires the lower one first.
    double size = level == 4 ? avgSize
        : level > 4          ? avgSize + (level - 4) * (maxSize - avgSize) / 3
                             : minSize + (level - 1) * (avgSize - minSize) / 3;
    // A level the table doesn't know (0) would fall below the minimum.
    return std::clamp(size, std::min(minSize, maxSize), std::max(minSize, maxSize));
}

plat::Font NBFont::stripElementTitleFont()
{
    return regularAppFontWithMinSize(17, 20, 23);
}

plat::TextShadow NBFont::textShadow()
{
    // The same colour and offset as the defaults in NBImageDropShadowButton, so text and image
    // shadows match; change them together.
    return { .offset = { 0, 0.5 }, .blur = 0, .color = plat::Color::fromRGB(0, 0, 0, 0.3) };
}
