#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

/// A font: a family, a weight, an italic flag and a size in points. A value.
///
/// The app's designs name "HelveticaNeue" cuts; they map onto the Inter family:
///   "HelveticaNeue-Thin" → Inter Thin, "HelveticaNeue-UltraLight" → Inter ExtraLight,
///   "HelveticaNeue-Light" → Inter Light, "HelveticaNeue" → Inter Regular,
///   "HelveticaNeue-Medium", "HelveticaNeue-Bold", "HelveticaNeue-LightItalic",
///   "HelveticaNeue-Italic" → the Inter cuts of the same name.
/// The system font is "HelveticaNeue" in its cuts, so Inter too. Glyphs Inter lacks (emoji) come from Noto Color Emoji.
class Font {
public:
    enum class Weight {
        Thin = 100,
        UltraLight = 200,
        Light = 300,
        Regular = 400,
        Medium = 500,
        Bold = 700,
    };

    /// A font by its designed name ("HelveticaNeue-Light"); none for a name we don't have.
    /// "Chalkduster" has no installed face; Inter Bold stands in for it. A size that is not a
    /// positive number becomes 12, the platform's default.
    static std::optional<Font> named(std::string_view name, double size);
    static Font system(double size, Weight = Weight::Regular);
    static Font boldSystem(double size) { return system(size, Weight::Bold); }
    static Font italicSystem(double size);

    Font withSize(double size) const;

    /// Starts reading the system's font configuration (fontconfig's files and caches, a good
    /// part of the first text's cost) on a thread of pango's own, and returns at once: a launch
    /// calls it first thing on its main thread, so its first text laid out finds the fonts
    /// ready instead of waiting for them.
    static void startLoadingSystemFonts();

    /// The designed name ("HelveticaNeue-Light").
    const std::string& name() const { return m_name; }
    /// The installed family the font is drawn with ("Inter").
    const std::string& family() const { return m_family; }
    Weight weight() const { return m_weight; }
    bool isItalic() const { return m_italic; }
    double pointSize() const { return m_size; }

    /// Metrics in points, the phone's convention: ascender above the baseline (positive),
    /// descender below it (negative), lineHeight = ascender − descender + leading.
    struct Metrics {
        double ascender { 0 };
        double descender { 0 };
        double leading { 0 };
        double lineHeight { 0 };
        double capHeight { 0 };
        double xHeight { 0 };
    };
    Metrics metrics() const;
    double ascender() const { return metrics().ascender; }
    double descender() const { return metrics().descender; }
    double lineHeight() const { return metrics().lineHeight; }
    double capHeight() const { return metrics().capHeight; }
    double leading() const { return metrics().leading; }

    bool operator==(const Font&) const = default;

private:
    Font(std::string name, std::string family, Weight weight, bool italic, double size);

    std::string m_name;
    std::string m_family;
    Weight m_weight { Weight::Regular };
    bool m_italic { false };
    double m_size { 12 };
};

}
