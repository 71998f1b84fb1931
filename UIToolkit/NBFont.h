#pragma once

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UI/Application.h"

#include <map>

/// The app's typeface in its cuts, and sizes that follow the user's text-size setting.
///
/// A scaled size comes from a level 1…7 of the preferred text-size category: level 4 (the default)
/// gives the average size, levels 1 and 7 the minimum and the maximum, the steps between them
/// thirds of each half. Main thread only.
class NBFont {
public:
    static plat::Font thinAppFontOfSize(double size);
    static plat::Font ultraLightAppFontOfSize(double size);
    static plat::Font lightAppFontOfSize(double size);
    static plat::Font mediumAppFontOfSize(double size);
    static plat::Font regularAppFontOfSize(double size);
    static plat::Font boldAppFontOfSize(double size);

    static plat::Font mediumAppFontWithMinSize(double minSize, double avgSize, double maxSize);
    static plat::Font regularAppFontWithMinSize(double minSize, double avgSize, double maxSize);
    static plat::Font lightAppFontWithMinSize(double minSize, double avgSize, double maxSize);
    static plat::Font lightItalicAppFontWithMinSize(double minSize, double avgSize, double maxSize);
    static plat::Font regularItalicAppFontWithMinSize(double minSize, double avgSize, double maxSize);

    /// Text-size category → level 1…7.
    static const std::map<plat::ContentSizeCategory, int>& fontSizeMapping();
    /// The level of the application's preferred category (0 when not in the table).
    static int currentFontSizeCategory();
    static double fontSizeMatchingUserPreferenceWithMinSize(double minSize, double avgSize, double maxSize);
    /// The size for a level; a level outside 1…7 (an unknown category) is kept within the minimum
    /// and the maximum.
    static double fontSizeForLevel(int level, double minSize, double avgSize, double maxSize);

    /// The card title font: regular, 17 / 20 / 23.
    static plat::Font stripElementTitleFont();
    /// Black at alpha 0.3, offset (0, 0.5), no blur.
    static plat::TextShadow textShadow();
};
