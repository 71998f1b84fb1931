#pragma once

// Private to Platform/Graphics: the pango objects text layout and font metrics share.

#include <pango/pangocairo.h>

namespace plat {

class Font;

namespace graphics {

/// This thread's pango context: its own font map, unhinted metrics (so sizes don't depend on
/// the scale drawn at), user space in points.
PangoContext* pangoContext();

/// A new description (the caller frees it) of the font. Glyphs the family lacks (emoji) come
/// from fontconfig's fallback, Noto Color Emoji.
PangoFontDescription* fontDescription(const Font&);

}
}
