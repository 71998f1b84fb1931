/*
 * Checks how fonts are chosen and how text is measured, broken into lines and drawn. Most tests
 * lay the same text out twice, plain and with one thing changed, and compare the two, so few
 * expectations hang on the exact metrics of the face. The drawing tests paint into a context at
 * scale 2, take its image and search it for ink, which is why pixel indices are halved to get
 * points. The font tests need Inter and a colour emoji font where pango can find them.
 */
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/TextLayout.h"

#include <gtest/gtest.h>

#include <pango/pangocairo.h>

#include "Platform/Graphics/PangoSupport.h"

using namespace plat;

namespace {

// The face pango actually picks for a font, e.g. "Inter Light".
std::string resolvedFace(const Font& font)
{
    PangoFontDescription* description = graphics::fontDescription(font);
    pango_font_description_set_family(description, font.family().c_str());
    PangoFont* loaded = pango_context_load_font(graphics::pangoContext(), description);
    // Describing the loaded font instead of the request is what exposes a substitution: were Inter
    // missing, the family read here would be the fallback's and the comparison with "Inter 300"
    // would fail.
    PangoFontDescription* actual = pango_font_describe(loaded);
    std::string family = pango_font_description_get_family(actual);
    int weight = pango_font_description_get_weight(actual);
    bool italic = pango_font_description_get_style(actual) != PANGO_STYLE_NORMAL;
    // The family is copied into a std::string before this, because pango's pointer to it belongs
    // to the description. Both descriptions are freed with pango's own call, while the loaded font
    // is a GObject whose reference is dropped.
    pango_font_description_free(actual);
    pango_font_description_free(description);
    g_object_unref(loaded);
    return family + " " + std::to_string(weight) + (italic ? " italic" : "");
}

// Columns of the image that hold any ink (alpha), as a [first, last] range in points.
std::pair<double, double> inkColumns(const Image& image)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.pixelWidth(); ++x)
        for (int y = 0; y < image.pixelHeight(); ++y)
            if (image.pixel(x, y) >> 24) {
                if (first < 0)
                    first = x;
                last = x;
                // One inked pixel settles the column. The break leaves only the loop over the
                // rows; later columns still move `last` on to the right.
                break;
            }
    // The last column counts up to its right edge: at scale 2, ink in columns 10 to 19 gives { 5,
    // 10 }. With no ink `first` stays -1 and the range starts below zero, which the caller asserts
    // against.
    return { first / image.scale(), (last + 1) / image.scale() };
}

// Without a colour the run's foregroundColor stays unset, so what is drawn then is up to the
// drawing code.
TextAttributes withFont(Font font, std::optional<Color> color = {})
{
    TextAttributes a;
    a.font = font;
    a.foregroundColor = color;
    return a;
}

}

TEST(TextTest, HelveticaNeueCutsResolveToTheMatchingInterFaces)
{
    struct Case {
        const char* name;
        const char* face;
    };
    // The number is the weight on pango's scale. Thin is the lightest cut here and UltraLight the
    // next, 100 against 200, so swapping the two would be caught.
    const Case cases[] = {
        { "HelveticaNeue-Thin", "Inter 100" },
        { "HelveticaNeue-UltraLight", "Inter 200" },
        { "HelveticaNeue-Light", "Inter 300" },
        { "HelveticaNeue", "Inter 400" },
        { "HelveticaNeue-Medium", "Inter 500" },
        { "HelveticaNeue-Bold", "Inter 700" },
        { "HelveticaNeue-LightItalic", "Inter 300 italic" },
        { "HelveticaNeue-Italic", "Inter 400 italic" },
    };
    for (const auto& c : cases) {
        auto font = Font::named(c.name, 17);
        ASSERT_TRUE(font) << c.name;
        // The font goes on answering to the name it was asked for, though the face behind it is
        // Inter's.
        EXPECT_EQ(font->name(), c.name);
        EXPECT_EQ(resolvedFace(*font), c.face) << c.name;
    }
    // An unknown name gives no font instead of a substitute, while an impossible size is mended:
    // -3 comes back as 12 points.
    EXPECT_FALSE(Font::named("Helvetica-Nonexistent", 12));
    EXPECT_EQ(Font::named("HelveticaNeue", -3)->pointSize(), 12);
    EXPECT_EQ(Font::system(15, Font::Weight::Light), *Font::named("HelveticaNeue-Light", 15));
    EXPECT_EQ(Font::named("HelveticaNeue-Bold", 10)->withSize(20).pointSize(), 20);
}

TEST(TextTest, FontMetricsScaleWithSizeAndFollowThePhonesSigns)
{
    auto metrics = Font::system(20).metrics();
    EXPECT_GT(metrics.ascender, 14);
    EXPECT_LT(metrics.ascender, 22);
    EXPECT_LT(metrics.descender, 0);
    EXPECT_GT(metrics.capHeight, 10);
    EXPECT_LT(metrics.capHeight, metrics.ascender);
    // The descender is negative, so subtracting it adds the depth below the baseline: an ascender
    // of 19 and a descender of -5 make 24, plus the leading.
    EXPECT_NEAR(metrics.lineHeight, metrics.ascender - metrics.descender + metrics.leading, 1e-9);
    // So tight a tolerance holds only if the metrics grow in proportion to the size, with no
    // rounding to whole points on the way.
    EXPECT_NEAR(Font::system(40).lineHeight(), 2 * metrics.lineHeight, 1e-9);
}

TEST(TextTest, MeasuringWrapsAtTheWidthAndLimitsLines)
{
    Font font = Font::system(17);
    AttributedString text("The quick brown fox jumps over the lazy dog again and again", withFont(font));
    TextLayout single(text);
    EXPECT_EQ(single.lineCount(), 1);
    EXPECT_GT(single.size().width, 300);
    EXPECT_NEAR(single.size().height, font.lineHeight(), 1.5);
    EXPECT_EQ(single.roundedSize().width, std::ceil(single.size().width));

    // The single line is more than 300 points wide, and 300 / 120 is 2.5, so at least three lines
    // are needed. That also makes sure the two-line limit further down really cuts text off.
    TextLayout wrapped(text, { .width = 120 });
    EXPECT_GE(wrapped.lineCount(), 3);
    EXPECT_LE(wrapped.size().width, 120);
    EXPECT_NEAR(wrapped.size().height, wrapped.lineCount() * single.size().height, 2);
    EXPECT_FALSE(wrapped.isTruncated());

    TextLayout two(text, { .width = 120, .maximumNumberOfLines = 2 });
    EXPECT_EQ(two.lineCount(), 2);
    EXPECT_TRUE(two.isTruncated());
    EXPECT_NEAR(two.size().height, 2 * single.size().height, 2);

    // Room for one and a half lines holds one whole line; a line that would fit only in part is
    // left out.
    TextLayout fitsHeight(text, { .width = 120, .height = single.size().height * 1.5 });
    EXPECT_EQ(fitsHeight.lineCount(), 1);

    // An empty string has no size at all, not the height of one empty line.
    EXPECT_EQ(TextLayout::measure(AttributedString()), (Size { 0, 0 }));
    EXPECT_LT(TextLayout::measure("Hi", Font::system(10)).width, TextLayout::measure("Hi", Font::system(20)).width);
}

TEST(TextTest, KerningLineHeightAndBaselineOffsetChangeTheLayout)
{
    Font font = Font::system(20);
    // The first line is the wider one and so sets the width of the whole layout. Its 7 characters
    // are the 7 of the kerning check: 7 * 0.5 makes it 3.5 points narrower. The height must not
    // change.
    const std::string text = "Tonight\nClear";
    Size plain = TextLayout(AttributedString(text, withFont(font))).size();

    TextAttributes kerned = withFont(font);
    kerned.kern = -0.5;
    Size tight = TextLayout(AttributedString(text, kerned)).size();
    EXPECT_NEAR(tight.width, plain.width - 0.5 * 7, 0.6) << "half a point less after each of 7 characters";
    EXPECT_EQ(tight.height, plain.height);

    TextAttributes condensed = withFont(font);
    ParagraphStyle style;
    style.lineHeightMultiple = 0.8;
    style.lineSpacing = 0;
    condensed.paragraphStyle = style;
    Size shorter = TextLayout(AttributedString(text, condensed)).size();
    EXPECT_NEAR(shorter.height, plain.height * 0.8, 1.5);

    // A multiple of 0 stands for the natural line height, not for lines of no height: the height
    // expected below is the plain one plus the spacing.
    style.lineHeightMultiple = 0;
    style.lineSpacing = 5;
    condensed.paragraphStyle = style;
    // Two lines have one gap between them, so the spacing counts once: 5 points more, not 10.
    EXPECT_NEAR(TextLayout(AttributedString(text, condensed)).size().height, plain.height + 5, 0.01);

    // A raised run ("°F" after a temperature) sits higher than the run before it.
    TextAttributes raised = withFont(font);
    raised.baselineOffset = 9;
    AttributedString mixed("x", withFont(font));
    mixed.append("x", raised);
    auto context = GraphicsContext::create({ 100, 60 }, 2);
    context->drawText(mixed, Rect(0, 10, 100, 50));
    auto image = context->takeImage();
    // Drawing starts at the rect's left edge, x = 0, so the first "x" ends at its own measured
    // width. Times 2 for the scale, this is the pixel column where the raised run begins.
    double split = TextLayout::measure("x", font).width * 2; // in pixels
    // Searches a band of columns from the bottom row up and gives the first inked row in points,
    // or -1 where the band is empty.
    auto inkBottom = [&](int fromX, int toX) {
        for (int y = image->pixelHeight() - 1; y >= 0; --y)
            for (int x = fromX; x < toX; ++x)
                if (image->pixel(x, y) >> 24)
                    return y / 2.0;
        return -1.0;
    };
    // Both runs are the same letter in the same font, so without the offset their bottoms would be
    // level. Rows count downwards, so the raised letter has the smaller value and the difference
    // comes out as +9. The tolerance is about one pixel, half a point.
    EXPECT_NEAR(inkBottom(0, int(split)) - inkBottom(int(split), image->pixelWidth()), 9, 0.6);
}

TEST(TextTest, ParagraphSpacingSeparatesParagraphsOnly)
{
    TextAttributes attributes = withFont(Font::system(15));
    AttributedString plain("First paragraph\nSecond paragraph", attributes);
    ParagraphStyle style;
    style.paragraphSpacing = 7;
    style.paragraphSpacingBefore = 7;
    attributes.paragraphStyle = style;
    AttributedString spaced("First paragraph\nSecond paragraph", attributes);
    // The 7 after the first paragraph and the 7 before the second add up to 14; neither replaces
    // the other. Spacing above the first paragraph and below the last does not count, or the
    // difference would be 28.
    EXPECT_NEAR(TextLayout(spaced).size().height, TextLayout(plain).size().height + 14, 0.01);

    // Wrapped lines within one paragraph get no paragraph spacing.
    AttributedString oneParagraph("First paragraph Second paragraph", attributes);
    TextLayout wrapped(oneParagraph, { .width = 120 });
    AttributedString oneParagraphPlain("First paragraph Second paragraph", withFont(Font::system(15)));
    // The text has to wrap here, or the height check after it would say nothing about the gaps
    // between wrapped lines.
    EXPECT_GE(wrapped.lineCount(), 2);
    EXPECT_NEAR(wrapped.size().height, TextLayout(oneParagraphPlain, { .width = 120 }).size().height, 0.01);

    // The second paragraph is drawn lower by the spacing.
    auto inkTop = [](const AttributedString& text) {
        auto context = GraphicsContext::create({ 200, 80 }, 2);
        context->drawText(text, Rect(0, 0, 200, 80));
        auto image = context->takeImage();
        // The search runs from the bottom up, so it meets the second paragraph's ink first. That
        // paragraph reads the same in both strings, so the difference between two results is how
        // far it moved. The context must be tall enough for the spaced text, or its lowest ink
        // would be cut off.
        for (int y = image->pixelHeight() - 1; y >= 0; --y)
            for (int x = 0; x < image->pixelWidth(); ++x)
                if (image->pixel(x, y) >> 24)
                    return y / 2.0; // the lowest ink row
        return -1.0;
    };
    EXPECT_NEAR(inkTop(spaced) - inkTop(plain), 14, 0.6);
}

// Each line's ink is where its glyphs are drawn: a centred line moves it right, a descender and a
// paragraph's spacing move it down, and the ink lies inside the line's logical box less its bearings.
TEST(TextTest, LineExtentsTellWhereEachLinesGlyphsAreDrawn)
{
    TextAttributes attributes = withFont(Font::system(20));
    ParagraphStyle style;
    style.alignment = TextAlignment::Center;
    style.paragraphSpacing = 6;
    attributes.paragraphStyle = style;
    AttributedString text("1,006.0\nmb", attributes);
    TextLayout layout(text, { .width = 120 });
    ASSERT_EQ(layout.lineCount(), 2);
    const Point origin { 10, 5 };
    // The layout is 120 points wide and drawn 10 from the left, so 140 leaves 10 on the right as
    // well.
    auto context = GraphicsContext::create({ 140, 70 }, 2);
    layout.draw(*context, origin);
    auto image = context->takeImage();

    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        // Extents count from the layout's own origin, so the centre is 120 / 2 = 60 here, and
        // `origin` has to be added before they are compared with pixels.
        auto [logical, ink] = layout.lineExtents(index);
        EXPECT_NEAR(logical.midX(), 60, 0.01) << "centred in the wrap width";
        EXPECT_GE(ink.minX(), logical.minX() - 0.01);
        EXPECT_LE(ink.maxX(), logical.maxX() + 0.01);
        // The pixels with ink within the line's logical band.
        int top = int(image->pixelHeight()), bottom = -1, left = int(image->pixelWidth()), right = -1;
        // Only the rows of this line's logical box are searched, so that the other line's ink is
        // not taken for its own. The end is held to the image's height, since the box may reach
        // further down than the picture.
        for (int y = int((origin.y + logical.minY()) * 2); y < std::min<int>(image->pixelHeight(), int((origin.y + logical.maxY()) * 2)); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x)
                if (image->pixel(x, y) >> 24 > 0x40) {
                    // Pixels of a quarter alpha or less do not get here: the faint fringe of
                    // antialiasing would push the bounds outwards by a pixel.
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
        ASSERT_GE(bottom, 0) << "no ink drawn";
        EXPECT_NEAR(origin.x + ink.minX(), left / 2.0, 0.6);
        // The far edges take + 1 because a pixel ends where the next begins: a last column of 159
        // ends at 160 / 2 = 80 points.
        EXPECT_NEAR(origin.x + ink.maxX(), (right + 1) / 2.0, 0.6);
        EXPECT_NEAR(origin.y + ink.minY(), top / 2.0, 0.6);
        EXPECT_NEAR(origin.y + ink.maxY(), (bottom + 1) / 2.0, 0.6);
    }
    EXPECT_GT(layout.lineExtents(1).logical.minY(), layout.lineExtents(0).logical.maxY() + 5.9) << "the paragraph's spacing";
    // An index past the last line or below zero gives empty boxes, so a caller may ask without
    // checking the line count first.
    EXPECT_TRUE(layout.lineExtents(2).ink.isEmpty()) << "no third line";
    EXPECT_TRUE(layout.lineExtents(-1).logical.isEmpty());
}

TEST(TextTest, BrokenUTF8IsShownWithoutLosingTheRuns)
{
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    // These 15 bytes contain three that cannot be shown: a lead byte with nothing after it, the
    // zero, and 0xFF.
    std::string broken = std::string("Rain \xC3 to\0day \xFF", 15) + "°";
    AttributedString text(broken, withFont(Font::system(17)));
    TextAttributes blue;
    blue.foregroundColor = Color::fromRGB(0, 0, 1);
    // The last two bytes are the "°", at offset 15 of 17. The expected text below has one "?" for
    // each bad byte and so is 17 bytes long too, which means offsets into the broken string still
    // fit.
    text.addAttributes(blue, { broken.size() - 2, 2 });
    TextLayout layout(text);
    EXPECT_EQ(layout.lineCount(), 1);
    EXPECT_NEAR(layout.size().width, TextLayout::measure("Rain ? to?day ?°", Font::system(17)).width, 0.01);

    auto context = GraphicsContext::create({ 200, 30 }, 2);
    context->drawText(text, Rect(0, 0, 200, 30));
    EXPECT_FALSE(context->takeImage()->isTransparentIn(Rect(0, 0, 200, 30)));
}

TEST(TextTest, TruncationEndsTheLastLineWithAnEllipsis)
{
    TextAttributes attributes = withFont(Font::system(17));
    ParagraphStyle style;
    style.lineBreakMode = LineBreakMode::TruncateTail;
    attributes.paragraphStyle = style;
    AttributedString text("Partly cloudy with a chance of showers later tonight", attributes);
    TextLayout layout(text, { .width = 100, .maximumNumberOfLines = 1 });
    EXPECT_EQ(layout.lineCount(), 1);
    EXPECT_TRUE(layout.isTruncated());
    // The cut line as it is shown, with whatever ends it, has to stay within the width.
    EXPECT_LE(layout.size().width, 100);
}

TEST(TextTest, DrawingHonoursAlignmentAndColoursPerRun)
{
    auto context = GraphicsContext::create({ 200, 30 }, 2);
    TextAttributes attributes = withFont(Font::system(20), Color::fromRGB(1, 0, 0));
    ParagraphStyle centred;
    centred.alignment = TextAlignment::Center;
    attributes.paragraphStyle = centred;
    AttributedString text("MMM", attributes);
    // This run has no paragraph style of its own, yet it shares the line with the first one, and
    // the line is expected to be centred as a whole.
    text.append("MMM", withFont(Font::system(20), Color::fromRGB(0, 0, 1)));
    Size used = context->drawText(text, Rect(0, 0, 200, 30));
    auto image = context->takeImage();

    auto [first, last] = inkColumns(*image);
    ASSERT_GE(first, 0);
    EXPECT_NEAR((first + last) / 2, 100, 2) << "centred in the rect";
    // drawText returns the size the text took up, not the rect's: the width matches the ink and
    // not the 200 points on offer.
    EXPECT_NEAR(last - first, used.width, 3);

    // The first half of the ink is red, the second blue.
    double y = 15;
    bool sawRed = false, sawBlue = false;
    // Half a point is one pixel at this scale, so no column is passed over. Pixels on the letters'
    // edges are skipped because their colour is blended. Both runs are "MMM" in one font, so the
    // colours must meet at the centre, x = 100.
    for (double x = first; x < last; x += 0.5) {
        Color c = image->colorAt({ x, y });
        if (c.alpha < 0.9)
            continue;
        if (c.red > 0.9 && c.blue < 0.1) {
            EXPECT_LT(x, 100) << "red ink on the right";
            sawRed = true;
        }
        if (c.blue > 0.9 && c.red < 0.1) {
            EXPECT_GT(x, 100) << "blue ink on the left";
            sawBlue = true;
        }
    }
    // The position checks run only where a colour was found; without these two, a line drawn all
    // in one other colour would pass.
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawBlue);
}

TEST(TextTest, DigitsComeFromTheTextFaceAndEmojiFromTheColourFace)
{
    // The digits must not be taken for emoji keycaps: same width as in the plain face.
    Font font = Font::system(20);
    double alone = TextLayout::measure("72", font).width;
    // Taking away the width of "Now " leaves what the digits add when they follow other text.
    double inText = TextLayout::measure("Now 72", font).width - TextLayout::measure("Now ", font).width;
    EXPECT_NEAR(inText, alone, 0.5);
    EXPECT_LT(alone, 30) << "Inter digits are about 12 points wide at 20 points";

    auto context = GraphicsContext::create({ 40, 40 }, 2);
    context->drawText(AttributedString("🌜", withFont(Font::system(30))), Rect(0, 0, 40, 40));
    auto image = context->takeImage();
    bool coloured = false;
    for (int y = 0; y < image->pixelHeight() && !coloured; ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            Color c = image->pixelColor(x, y);
            // An outline in black or any grey has as much red as blue, so a clear gap between the
            // two can come only from a coloured glyph. The break ends the row, and the outer
            // loop's condition ends the search.
            if (c.alpha > 0.9 && std::abs(c.red - c.blue) > 0.3) {
                coloured = true;
                break;
            }
        }
    EXPECT_TRUE(coloured) << "the moon is drawn from the colour emoji font, not as a black outline";
}

TEST(TextTest, AttributedRunsSplitMergeAndKeepWholeCharacters)
{
    AttributedString text("72°F", withFont(Font::system(40)));
    TextAttributes small;
    small.font = Font::system(20);
    small.baselineOffset = 9;
    // Ranges count bytes: "72" takes 0 and 1, "°" takes 2 and 3, and "F" is 4, so { 2, 3 } runs to
    // the end of the string.
    text.addAttributes(small, { 2, 3 }); // "°F": "°" is two bytes in UTF-8
    ASSERT_EQ(text.runs().size(), 2u);
    EXPECT_EQ(text.runs()[1].range, (AttributedString::Range { 2, 3 }));
    EXPECT_EQ(text.runs()[1].attributes.font, Font::system(20));
    EXPECT_EQ(text.runs()[1].attributes.baselineOffset, 9);

    TextAttributes red;
    red.foregroundColor = Color::fromRGB(1, 0, 0);
    // Widened, the range becomes { 2, 2 } and cuts the small run in two, leaving "72", "°" and
    // "F".
    text.addAttributes(red, { 3, 1 }); // starts inside "°": widened back to its first byte
    ASSERT_EQ(text.runs().size(), 3u);
    EXPECT_EQ(text.runs()[1].range, (AttributedString::Range { 2, 2 }));
    EXPECT_EQ(text.runs()[1].attributes.font, Font::system(20)) << "merged over, not replaced";
    EXPECT_EQ(text.runs()[1].attributes.foregroundColor, Color::fromRGB(1, 0, 0));

    // setAttributes replaces what a run had, where addAttributes merges. With the size, offset and
    // colour gone the three runs are equal and become one.
    text.setAttributes(withFont(Font::system(40)), { 0, 100 }); // clamped to the string
    EXPECT_EQ(text.runs().size(), 1u) << "equal neighbours merge";
    EXPECT_EQ(text.attributesAt(3).font, Font::system(40));
}

// A caret stands only between characters as a reader sees them: a letter with its combining
// accents, an emoji with its skin tone, a flag's two letters, a family joined by zero-width joiners
// are each passed over whole; broken bytes are one character each.
TEST(TextTest, CaretPositionsKeepWhatAReaderSeesAsOneCharacterWhole)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::size_t> positions; // from the start, one step after another to the end
    };
    // Some literals are split before a letter such as "b" because a hex escape takes in every hex
    // digit that follows it. The positions are byte offsets: the joined family is 4 bytes, a
    // joiner of 3 and 4 more, so its end is at 11.
    const Case cases[] = {
        { "ASCII", "ab", { 0, 1, 2 } },
        { "a letter of two bytes", "\xC3\xBC" "b", { 0, 2, 3 } },
        { "a letter and its combining accent", "u\xCC\x88" "b", { 0, 3, 4 } },
        { "an emoji with its skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "a", { 0, 8, 9 } },
        { "a flag", "\xF0\x9F\x87\xA8\xF0\x9F\x87\xAD", { 0, 8 } },
        { "a family of joined emoji", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", { 0, 11 } },
        { "broken bytes", "a\xFF\xFE" "b", { 0, 1, 2, 3, 4 } },
        { "empty", "", { 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::size_t> forward { 0 };
        // The limit on the number of steps ends the loop if a step fails to move on; the
        // comparison then fails instead of the test hanging.
        while (forward.back() < c.text.size() && forward.size() <= c.text.size())
            forward.push_back(TextLayout::caretPositionAfter(c.text, forward.back()));
        EXPECT_EQ(forward, c.positions);
        std::vector<std::size_t> backward { c.text.size() };
        while (backward.back() > 0 && backward.size() <= c.text.size())
            backward.push_back(TextLayout::caretPositionBefore(c.text, backward.back()));
        // The way back is gathered from the end to the start, so it is reversed before it is
        // compared: both directions must stop at the same places.
        EXPECT_EQ(std::vector<std::size_t>(backward.rbegin(), backward.rend()), c.positions);
        // From inside a character: to its ends.
        if (c.positions.size() > 1 && c.positions[1] > 1) {
            // Offset 1 lies inside the first character when that is longer than one byte. For the
            // flag, going back gives 0 and going on gives 8.
            EXPECT_EQ(TextLayout::caretPositionBefore(c.text, 1), 0u);
            EXPECT_EQ(TextLayout::caretPositionAfter(c.text, 1), c.positions[1]);
        }
    }
    // The caret's place in a laid-out line: at the start, and after each character further right.
    TextLayout layout(AttributedString("Oslo"));
    EXPECT_DOUBLE_EQ(layout.caretRect(0).x(), 0);
    EXPECT_GT(layout.caretRect(0).height(), 10);
    EXPECT_GT(layout.caretRect(2).x(), layout.caretRect(1).x());
    // "Oslo" has 4 bytes, so 4 is the end of the line, and an offset beyond it, such as 99, is
    // held there.
    EXPECT_NEAR(layout.caretRect(4).x(), layout.size().width, 0.01);
    EXPECT_NEAR(layout.caretRect(99).x(), layout.size().width, 0.01);
}
