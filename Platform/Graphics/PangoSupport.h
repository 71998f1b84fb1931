#pragma once

// Private to Platform/Graphics: the pango objects text layout and font metrics share.

#include <pango/pangocairo.h>

namespace plat {

class Font;

namespace graphics {

/// This thread's pango context: its own font map, unhinted metrics (so sizes don't depend on
/// the scale drawn at), user space in points.
PangoContext* pangoContext();

/// A new description (the caller frees it) of the font, with Noto Color Emoji behind the family
/// for the glyphs it lacks.
PangoFontDescription* fontDescription(const Font&);

}
}
