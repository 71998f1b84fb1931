/*
 * Lays out attributed text with pango, answers questions about its size, lines and caret stops,
 * and draws it through cairo. The constructor does the layout work once: it gives pango the text,
 * attributes and limits, then walks the lines to record which of them show and how far each is
 * moved down. The queries and the drawing read that record without changing it. Byte offsets link
 * the attributed string to pango's text, so a repair of broken text must keep its length. Pango's
 * integer lengths are divided by `unit` to give points.
 */
#include "Platform/Graphics/TextLayout.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/PangoSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace plat {

namespace {

// Pango's integer lengths count 1024 to a point: 12.5 points go in as 12800. Kept as a double so
// that dividing by it keeps the fraction.
constexpr double unit = PANGO_SCALE;

// Maps 0 to 1 onto pango's 16-bit range, clamping first so that an out-of-range colour can't wrap:
// 1.2 gives 65535 and 0.5 gives 32768.
guint16 colorChannel(double v)
{
    return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

// Ranges are in bytes, with the end exclusive. The indexes must be set before the insertion,
// because the list orders attributes by their start. The list then owns the attribute, so callers
// don't free it.
void insert(PangoAttrList* list, PangoAttribute* attribute, const AttributedString::Range& range)
{
    attribute->start_index = static_cast<guint>(range.location);
    attribute->end_index = static_cast<guint>(range.location + range.length);
    pango_attr_list_insert(list, attribute);
}

// Text from outside may be broken; pango would warn and shift the runs. Each bad byte (a NUL too)
// becomes "?" in `repaired`, so every byte keeps its place; answers the text to give pango.
std::string_view pangoText(std::string_view text, std::string& repaired)
{
    // Valid text comes back as a view of the caller's own bytes, without a copy; otherwise the
    // view is of `repaired`. Both must therefore outlive the result.
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return text;
    repaired = text;
    const char* start = repaired.data();
    const char* end = start + repaired.size();
    const char* cursor = start;
    while (cursor < end) {
        const char* bad = nullptr;
        if (g_utf8_validate(cursor, end - cursor, &bad))
            break;
        repaired[static_cast<std::size_t>(bad - start)] = '?';
        cursor = bad + 1;
    }
    return repaired;
}

// The byte offsets of `text` where a caret may stand, in order, from 0 to its length.
std::vector<std::size_t> caretPositions(std::string_view text)
{
    std::string repaired;
    const std::string_view valid = pangoText(text, repaired);
    const int characters = static_cast<int>(g_utf8_strlen(valid.data(), static_cast<gssize>(valid.size())));
    // Pango describes the boundaries around characters, not the characters, so there is one entry
    // more than there are characters.
    std::vector<PangoLogAttr> attributes(static_cast<std::size_t>(characters) + 1);
    pango_get_log_attrs(valid.data(), static_cast<int>(valid.size()), -1, pango_language_get_default(), attributes.data(), characters + 1);
    std::vector<std::size_t> positions;
    const char* character = valid.data();
    for (int i = 0; i <= characters; ++i) {
        // Both ends are put in whatever pango says, which the two callers below rely on. An "e"
        // followed by a combining accent (3 bytes, 2 characters) gives 0 and 3, with no stop at 1.
        if (attributes[static_cast<std::size_t>(i)].is_cursor_position || i == 0 || i == characters)
            positions.push_back(static_cast<std::size_t>(character - valid.data()));
        if (i < characters)
            character = g_utf8_next_char(character);
    }
    return positions;
}

}

struct TextLayout::Private {
    PangoLayout* layout { nullptr };
    // All the lines pango made, while `visibleLines` counts the leading ones that the limits let
    // through.
    int lineCount { 0 };
    int visibleLines { 0 };
    bool lineByLine { false }; // draw line by line: only the visible ones, with paragraph spacing
    std::vector<double> lineShifts; // extra downward shift of each visible line (paragraph spacing)
    bool truncated { false };
    Size size;
    double firstBaseline { 0 };
    // Set when the requested width was usable; drawing then takes it as the box width, since
    // aligned lines may lie anywhere within it.
    std::optional<double> wrapWidth;
    std::optional<TextShadow> shadow;

    ~Private()
    {
        if (layout)
            g_object_unref(layout);
    }

    void render(cairo_t* cr, Point origin) const;
};

TextLayout::TextLayout(const AttributedString& text)
    : TextLayout(text, Options {})
{
}

TextLayout::TextLayout(const AttributedString& text, Options options)
    : m_private(std::make_unique<Private>())
{
    auto& p = *m_private;
    p.layout = pango_layout_new(graphics::pangoContext());
    std::string repaired;
    const std::string_view shown = pangoText(text.string(), repaired);
    // Pango copies the text, so `repaired` may go away when the constructor ends.
    pango_layout_set_text(p.layout, shown.data(), static_cast<int>(shown.size()));

    // Serves the runs that name no font, and gives empty text a baseline.
    Font defaultFont = Font::system(17);
    PangoFontDescription* defaultDescription = graphics::fontDescription(defaultFont);
    pango_layout_set_font_description(p.layout, defaultDescription);
    pango_font_description_free(defaultDescription);

    ParagraphStyle style = text.paragraphStyle();
    PangoAttrList* list = pango_attr_list_new();
    for (const auto& run : text.runs()) {
        const TextAttributes& a = run.attributes;
        if (a.font) {
            PangoFontDescription* description = graphics::fontDescription(*a.font);
            insert(list, pango_attr_font_desc_new(description), run.range);
            // The attribute holds its own copy of the description, so this one is freed here.
            pango_font_description_free(description);
        }
        // Always explicit: without a colour pango would draw with whatever the cairo source is.
        Color color = a.foregroundColor.value_or(Color::black());
        insert(list, pango_attr_foreground_new(colorChannel(color.red), colorChannel(color.green), colorChannel(color.blue)), run.range);
        // Pango reads an alpha of 0 as "not set" and would draw the text opaque, so a fully clear
        // colour goes in as 1 of 65535.
        insert(list, pango_attr_foreground_alpha_new(std::max<guint16>(1, colorChannel(color.alpha))), run.range);
        if (a.backgroundColor) {
            const Color& b = *a.backgroundColor;
            insert(list, pango_attr_background_new(colorChannel(b.red), colorChannel(b.green), colorChannel(b.blue)), run.range);
            insert(list, pango_attr_background_alpha_new(std::max<guint16>(1, colorChannel(b.alpha))), run.range);
        }
        // Infinite or NaN values are left out here and for the kern, as rounding them to an
        // integer gives nothing usable.
        if (a.baselineOffset && std::isfinite(*a.baselineOffset))
            insert(list, pango_attr_rise_new(static_cast<int>(std::lround(*a.baselineOffset * unit))), run.range);
        if (a.kern && std::isfinite(*a.kern))
            insert(list, pango_attr_letter_spacing_new(static_cast<int>(std::lround(*a.kern * unit))), run.range);
        if (a.underline.value_or(false))
            insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), run.range);
        if (a.strikethrough.value_or(false))
            insert(list, pango_attr_strikethrough_new(TRUE), run.range);
        // The first run that has a shadow decides it for the whole text, because drawing sets one
        // shadow around all the lines.
        if (a.shadow && !p.shadow)
            p.shadow = a.shadow;
    }
    if (style.lineHeightMultiple > 0 && !text.isEmpty())
        insert(list, pango_attr_line_height_new(style.lineHeightMultiple), { 0, text.length() });
    pango_layout_set_attributes(p.layout, list);
    // The layout holds its own reference to the list; this drops ours.
    pango_attr_list_unref(list);

    switch (style.alignment) {
    case TextAlignment::Center: pango_layout_set_alignment(p.layout, PANGO_ALIGN_CENTER); break;
    case TextAlignment::Right: pango_layout_set_alignment(p.layout, PANGO_ALIGN_RIGHT); break;
    // Falls through to left alignment, which places the lines that justification doesn't stretch,
    // such as the last of a paragraph.
    case TextAlignment::Justified: pango_layout_set_justify(p.layout, TRUE); [[fallthrough]];
    case TextAlignment::Left:
    case TextAlignment::Natural: pango_layout_set_alignment(p.layout, PANGO_ALIGN_LEFT); break;
    }
    if (style.lineSpacing > 0)
        pango_layout_set_spacing(p.layout, static_cast<int>(std::lround(style.lineSpacing * unit)));
    if (!style.tabStops.empty()) {
        // FALSE says that the positions are in pango units, not pixels, hence the scaling below.
        // The layout copies the array, so it can be freed afterwards.
        PangoTabArray* tabs = pango_tab_array_new(static_cast<gint>(style.tabStops.size()), FALSE);
        for (std::size_t i = 0; i < style.tabStops.size(); ++i)
            pango_tab_array_set_tab(tabs, static_cast<gint>(i), PANGO_TAB_LEFT, static_cast<gint>(std::lround(style.tabStops[i] * unit)));
        pango_layout_set_tabs(p.layout, tabs);
        pango_tab_array_free(tabs);
    }

    // A zero, negative, infinite or NaN width counts as no width, and the text then breaks only at
    // paragraph ends.
    bool hasWidth = options.width && std::isfinite(*options.width) && *options.width > 0;
    if (hasWidth) {
        p.wrapWidth = *options.width;
        pango_layout_set_width(p.layout, static_cast<int>(std::lround(*options.width * unit)));
        // A word longer than the line is broken between characters, as the phone does.
        pango_layout_set_wrap(p.layout, style.lineBreakMode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    }
    bool hasHeight = options.height && std::isfinite(*options.height) && *options.height > 0;
    int maxLines = std::max(0, options.maximumNumberOfLines);
    bool truncates = style.lineBreakMode == LineBreakMode::TruncateHead || style.lineBreakMode == LineBreakMode::TruncateTail
        || style.lineBreakMode == LineBreakMode::TruncateMiddle;
    // Pango shortens a line against a width, so without one there is no ellipsis and the limits
    // below just drop lines.
    if (truncates && hasWidth && (maxLines > 0 || hasHeight)) {
        pango_layout_set_ellipsize(p.layout, style.lineBreakMode == LineBreakMode::TruncateHead ? PANGO_ELLIPSIZE_START
                : style.lineBreakMode == LineBreakMode::TruncateMiddle                           ? PANGO_ELLIPSIZE_MIDDLE
                                                                                                : PANGO_ELLIPSIZE_END);
        // Pango takes one limit: the line count when there is one. A height that is tighter still
        // drops the lines past it below, without a second ellipsis.
        pango_layout_set_height(p.layout, maxLines > 0 ? -maxLines : static_cast<int>(std::lround(*options.height * unit)));
    }

    // The first question about lines makes pango lay the text out, so the settings above must all
    // be in place by now.
    p.lineCount = pango_layout_get_line_count(p.layout);
    p.truncated = pango_layout_is_ellipsized(p.layout);
    p.firstBaseline = pango_layout_get_baseline(p.layout) / unit;

    // Which lines show: all, or the first ones within the line and height limits. Paragraphs after
    // the first are moved down by the spacing after the previous one and before their own (pango
    // has no paragraph spacing of its own).
    double paragraphGap = std::max(0.0, style.paragraphSpacing) + std::max(0.0, style.paragraphSpacingBefore);
    // Pango applies a line limit to each paragraph by itself, so two paragraphs limited to 2 lines
    // can still give 4. The cap below holds for the whole text.
    int visible = p.lineCount;
    if (maxLines > 0)
        visible = std::min(visible, maxLines);
    double width = 0, bottom = 0, shift = 0;
    PangoLayoutIter* iter = pango_layout_get_iter(p.layout);
    int index = 0;
    do {
        if (index >= visible)
            break;
        // The shift adds up: with a gap of 6, lines of the second paragraph move down by 6 and
        // those of the third by 12.
        if (index > 0 && pango_layout_iter_get_line_readonly(iter)->is_paragraph_start)
            shift += paragraphGap;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        double lineBottom = (logical.y + logical.height) / unit + shift;
        // The first line stays however small the height is, and half a point of overrun is
        // forgiven. With 20-point lines and a height of 40, the third line ends at 60, past 40.5,
        // so two lines show.
        if (hasHeight && index > 0 && lineBottom > *options.height + 0.5) {
            visible = index;
            break;
        }
        width = std::max(width, logical.width / unit);
        bottom = lineBottom;
        p.lineShifts.push_back(shift);
        ++index;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    // Pango gives empty text one line as tall as the font. The size is reported as zero, yet that
    // line still counts in `visibleLines`.
    if (text.isEmpty()) {
        width = 0;
        bottom = 0;
    }
    if (visible < p.lineCount)
        p.truncated = true;
    // The shift never shrinks, so its last value tells whether any shown line was moved. Pango's
    // own drawing of the whole layout knows neither shifts nor dropped lines.
    p.lineByLine = visible < p.lineCount || shift > 0;
    p.visibleLines = visible;
    p.size = { width, bottom };
}

// Defined here, where Private is complete, as the unique_ptr needs. A moved-from TextLayout has no
// Private left, so it may only be destroyed or assigned to.
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

Size TextLayout::size() const
{
    return m_private->size;
}

// A width of 20.0000001 gives 20, while 20.1 gives 21.
Size TextLayout::roundedSize() const
{
    // A tolerance keeps float noise from adding a whole point.
    return { std::ceil(m_private->size.width - 1e-6), std::ceil(m_private->size.height - 1e-6) };
}

int TextLayout::lineCount() const
{
    return m_private->visibleLines;
}

double TextLayout::firstBaseline() const
{
    return m_private->firstBaseline;
}

bool TextLayout::isTruncated() const
{
    return m_private->truncated;
}

// Checks against all of pango's lines, so it also answers for lines that the limits dropped,
// unlike `lineExtents`. The offsets fit the original string because repaired text keeps every
// byte's place.
AttributedString::Range TextLayout::lineRange(int index) const
{
    const auto& p = *m_private;
    if (index < 0 || index >= p.lineCount) {
        auto end = std::strlen(pango_layout_get_text(p.layout));
        return { end, 0 };
    }
    PangoLayoutLine* line = pango_layout_get_line_readonly(p.layout, index);
    return { static_cast<std::size_t>(line->start_index), static_cast<std::size_t>(line->length) };
}

TextLayout::LineExtents TextLayout::lineExtents(int index) const
{
    const auto& p = *m_private;
    // `lineShifts` has an entry for each visible line and no more, so this check also guards the
    // lookup below.
    if (index < 0 || index >= p.visibleLines)
        return {};
    PangoLayoutIter* iter = pango_layout_get_iter(p.layout);
    for (int skipped = 0; skipped < index; ++skipped)
        pango_layout_iter_next_line(iter);
    PangoRectangle ink, logical;
    pango_layout_iter_get_line_extents(iter, &ink, &logical);
    pango_layout_iter_free(iter);
    const double shift = p.lineShifts[static_cast<std::size_t>(index)];
    auto points = [shift](const PangoRectangle& r) { return Rect { r.x / unit, r.y / unit + shift, r.width / unit, r.height / unit }; };
    return { points(logical), points(ink) };
}

Rect TextLayout::caretRect(std::size_t index) const
{
    PangoLayout* layout = m_private->layout;
    const std::size_t length = std::strlen(pango_layout_get_text(layout));
    PangoRectangle strong;
    // The index is cut to the text's length in bytes first. Only the strong cursor is asked for,
    // the place for text that runs in the layout's base direction.
    pango_layout_get_cursor_pos(layout, static_cast<int>(std::min(index, length)), &strong, nullptr);
    return { strong.x / unit, strong.y / unit, 0, strong.height / unit };
}

std::size_t TextLayout::caretPositionBefore(std::string_view text, std::size_t index)
{
    if (index == 0)
        return 0;
    const auto positions = caretPositions(text);
    // Finds the first stop at or after the index and steps back one. With stops 0, 3 and 4, an
    // index of 3 or of 2 (inside a character) gives 0, and 4 gives 3. An index past the end counts
    // as the end.
    auto after = std::lower_bound(positions.begin(), positions.end(), std::min(index, text.size()));
    return after == positions.begin() ? 0 : *(after - 1);
}

std::size_t TextLayout::caretPositionAfter(std::string_view text, std::size_t index)
{
    if (index >= text.size())
        return text.size();
    const auto positions = caretPositions(text);
    // There is always a stop to find: the last one is the text's length, and the index is below it
    // here. With stops 0, 3 and 4, index 0 gives 3 and index 3 gives 4.
    return *std::upper_bound(positions.begin(), positions.end(), index);
}

// Draws the layout in one go when nothing was dropped or shifted, otherwise line by line with the
// shifts the constructor stored.
void TextLayout::Private::render(cairo_t* cr, Point origin) const
{
    cairo_save(cr);
    if (!lineByLine) {
        cairo_move_to(cr, origin.x, origin.y);
        pango_cairo_show_layout(cr, layout);
    } else {
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        int index = 0;
        do {
            if (index++ >= visibleLines)
                break;
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            double baseline = pango_layout_iter_get_baseline(iter) / unit;
            // A single line is drawn from its baseline, not its top. `logical.x` carries the
            // alignment, and `index` has already moved on, hence the minus one. For an origin at
            // 10, a baseline at 36 and a shift of 6, the line goes to 52.
            cairo_move_to(cr, origin.x + logical.x / unit, origin.y + baseline + lineShifts[index - 1]);
            pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(iter));
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
    }
    cairo_restore(cr);
}

void TextLayout::draw(GraphicsContext& context, Point origin) const
{
    const auto& p = *m_private;
    if (p.visibleLines == 0 || p.size.width <= 0)
        return;
    // Bounds generous enough for glyph overhang, italics and raised runs.
    double boxWidth = p.wrapWidth.value_or(p.size.width);
    // The margin grows with the text: a box 20 points high gets 28 points on each side.
    Rect bounds = Rect(origin, { boxWidth, p.size.height }).insetBy(-p.size.height - 8, -p.size.height - 8);
    auto run = [&] { context.drawNative(bounds, [&](void* cr) { p.render(static_cast<cairo_t*>(cr), origin); }); };
    if (p.shadow) {
        // The saver must stay alive until the drawing is done, so `run` is called inside this
        // block.
        GraphicsContext::StateSaver saver(context);
        context.setShadow({ p.shadow->offset, p.shadow->blur, p.shadow->color, p.shadow->spread });
        run();
    } else {
        run();
    }
}

// Lays the text out and throws the layout away; code that also draws the text should keep a
// TextLayout instead.
Size TextLayout::measure(const AttributedString& text, std::optional<double> width, int maximumNumberOfLines)
{
    return TextLayout(text, Options { .width = width, .maximumNumberOfLines = maximumNumberOfLines, .height = std::nullopt }).size();
}

Size TextLayout::measure(std::string_view text, const Font& font, std::optional<double> width)
{
    TextAttributes attributes;
    attributes.font = font;
    return measure(AttributedString(std::string(text), attributes), width);
}

}
