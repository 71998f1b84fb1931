#include "Platform/Graphics/Font.h"

#include "Platform/Graphics/PangoSupport.h"

#include <cairo.h>

#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace plat {

namespace graphics {

namespace {

struct ThreadPango {
    PangoContext* context { nullptr };

    ThreadPango()
    {
        // The thread's default font map lives as long as the thread and keeps pango's font caches
        // warm; a private map per layout would reload fonts every time.
        context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
    }
    ~ThreadPango() { g_object_unref(context); }
};

}

PangoContext* pangoContext()
{
    thread_local ThreadPango pango;
    return pango.context;
}

PangoFontDescription* fontDescription(const Font& font)
{
    PangoFontDescription* description = pango_font_description_new();
    // Emoji reach Noto Color Emoji through fontconfig's fallback. Naming it in the family list
    // would be worse: pango then takes digits (keycap bases) from it too.
    pango_font_description_set_family(description, font.family().c_str());
    pango_font_description_set_weight(description, static_cast<PangoWeight>(static_cast<int>(font.weight())));
    pango_font_description_set_style(description, font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(description, font.pointSize() * PANGO_SCALE);
    return description;
}

}

namespace {

struct Cut {
    std::string_view name;
    Font::Weight weight;
    bool italic;
};

constexpr std::array cuts {
    Cut { "HelveticaNeue", Font::Weight::Regular, false },
    Cut { "HelveticaNeue-Thin", Font::Weight::Thin, false },
    Cut { "HelveticaNeue-UltraLight", Font::Weight::UltraLight, false },
    Cut { "HelveticaNeue-Light", Font::Weight::Light, false },
    Cut { "HelveticaNeue-Medium", Font::Weight::Medium, false },
    Cut { "HelveticaNeue-Bold", Font::Weight::Bold, false },
    Cut { "HelveticaNeue-Italic", Font::Weight::Regular, true },
    Cut { "HelveticaNeue-ThinItalic", Font::Weight::Thin, true },
    Cut { "HelveticaNeue-UltraLightItalic", Font::Weight::UltraLight, true },
    Cut { "HelveticaNeue-LightItalic", Font::Weight::Light, true },
    Cut { "HelveticaNeue-MediumItalic", Font::Weight::Medium, true },
    Cut { "HelveticaNeue-BoldItalic", Font::Weight::Bold, true },
    Cut { "Chalkduster", Font::Weight::Bold, false },
};

double validSize(double size)
{
    return std::isfinite(size) && size > 0 ? size : 12;
}

std::string_view nameFor(Font::Weight weight, bool italic)
{
    for (const Cut& cut : cuts)
        if (cut.weight == weight && cut.italic == italic && cut.name.starts_with("HelveticaNeue"))
            return cut.name;
    return "HelveticaNeue";
}

}

Font::Font(std::string name, std::string family, Weight weight, bool italic, double size)
    : m_name(std::move(name))
    , m_family(std::move(family))
    , m_weight(weight)
    , m_italic(italic)
    , m_size(size)
{
}

std::optional<Font> Font::named(std::string_view name, double size)
{
    for (const Cut& cut : cuts)
        if (cut.name == name)
            return Font(std::string(name), "Inter", cut.weight, cut.italic, validSize(size));
    return std::nullopt;
}

Font Font::system(double size, Weight weight)
{
    return Font(std::string(nameFor(weight, false)), "Inter", weight, false, validSize(size));
}

Font Font::italicSystem(double size)
{
    return Font("HelveticaNeue-Italic", "Inter", Weight::Regular, true, validSize(size));
}

void Font::startLoadingSystemFonts()
{
    // The thread's font map, made now, starts fontconfig's initialisation on a thread of its own.
    graphics::pangoContext();
}

Font Font::withSize(double size) const
{
    Font copy = *this;
    copy.m_size = validSize(size);
    return copy;
}

Font::Metrics Font::metrics() const
{
    // Metrics scale with the size, so one measurement at 100 pt per cut serves every size.
    using Key = std::tuple<std::string, int, bool>;
    thread_local std::map<Key, Metrics> unitMetrics;
    Key key { m_family, static_cast<int>(m_weight), m_italic };
    auto it = unitMetrics.find(key);
    if (it == unitMetrics.end()) {
        constexpr double reference = 100;
        Font probe = withSize(reference);
        PangoContext* context = graphics::pangoContext();
        PangoFontDescription* description = graphics::fontDescription(probe);
        // Only the text family decides the line metrics (the emoji face is a fallback).
        pango_font_description_set_family(description, m_family.c_str());
        PangoFontMetrics* pm = pango_context_get_metrics(context, description, nullptr);
        Metrics unit;
        unit.ascender = pango_font_metrics_get_ascent(pm) / double(PANGO_SCALE) / reference;
        unit.descender = -pango_font_metrics_get_descent(pm) / double(PANGO_SCALE) / reference;
        double height = pango_font_metrics_get_height(pm) / double(PANGO_SCALE) / reference;
        unit.leading = std::max(0.0, height - (unit.ascender - unit.descender));
        unit.lineHeight = unit.ascender - unit.descender + unit.leading;
        pango_font_metrics_unref(pm);

        if (PangoFont* font = pango_context_load_font(context, description)) {
            if (cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font))) {
                cairo_text_extents_t extents;
                cairo_scaled_font_text_extents(scaled, "H", &extents);
                unit.capHeight = -extents.y_bearing / reference;
                cairo_scaled_font_text_extents(scaled, "x", &extents);
                unit.xHeight = -extents.y_bearing / reference;
            }
            g_object_unref(font);
        }
        pango_font_description_free(description);
        it = unitMetrics.emplace(key, unit).first;
    }
    const Metrics& u = it->second;
    return { u.ascender * m_size, u.descender * m_size, u.leading * m_size, u.lineHeight * m_size, u.capHeight * m_size,
        u.xHeight * m_size };
}

}

// fontconfig links its patterns by offsets rather than pointers, so LeakSanitizer cannot see that
// pango's font caches still own them and reports every matched font as leaked. Sanitizer builds of
// any program that lays out text read these suppressions (weak, so another module may supply its
// own list instead).
extern "C" __attribute__((weak, used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" __attribute__((weak, used)) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

// fontconfig, pango, glib, harfbuzz and cairo synchronise with atomics ThreadSanitizer cannot see
// in these uninstrumented builds (and glib's slice allocator hands blocks between threads), so
// their internals show up as races between the threads that lay out text.
extern "C" __attribute__((weak, used)) const char* __tsan_default_suppressions()
{
    return "race:libfontconfig.so\n"
           "race:libpangoft2-1.0.so\n"
           "race:libpango-1.0.so\n"
           "race:libpangocairo-1.0.so\n"
           "race:libglib-2.0.so\n"
           "race:libgobject-2.0.so\n"
           "race:libharfbuzz.so\n"
           "race:libcairo.so\n"
           "race:libpixman-1.so\n"
           "race:libfreetype.so\n";
}
