/*
 * Checks how a text view breaks its text into line fragments and paints them. The fixture makes a
 * 290 by 90 point view with at most three lines, tail truncation and no side padding; the tests
 * then change text, padding or exclusion paths and read the fragments back. One test also renders
 * the layer and samples its pixels, so that layout and drawing are held to the same result.
 */
#include "Platform/UI/TextView.h"

#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UI/LayerRenderer.h"
#include "tests/Support/ManualClockTest.h"

using namespace veldrin::test;

namespace {

// Too long for three lines at 290 points, so the third has to be cut; a shorter text would leave
// the truncation checks nothing to find.
const std::string Headline = "Heavy snow on Tuesday will make travel very difficult across the mountains and the plains, with drifting "
                             "snow and gusty winds through Wednesday night before it turns colder and drier for the rest of the week";

class TextViewTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        view = plat::TextView::create({ 0, 0, 290, 90 });
        view->setFont(plat::Font::system(16));
        view->setTextColor(plat::Color::white());
        view->setBackgroundColor(plat::Color::black());
        view->setText(Headline);
        view->setMaximumNumberOfLines(3);
        view->setLineBreakMode(plat::LineBreakMode::TruncateTail);
        view->setLineFragmentPadding(0);
    }
    /// Whether any pixel of `rect` (points) is brighter than the background.
    bool drawnIn(const plat::Image& image, plat::Rect rect) const
    {
        // Half-point steps match the renderer's two pixels per point, so a thin stroke is not
        // stepped over. The far edges are left out.
        for (double y = rect.minY(); y < rect.maxY(); y += 0.5) {
            for (double x = rect.minX(); x < rect.maxX(); x += 0.5) {
                if (image.colorAt({ x, y }).red > 0.3)
                    return true;
            }
        }
        return false;
    }

    std::shared_ptr<plat::TextView> view;
};

TEST_F(TextViewTest, LinesFlowAroundAnExclusionAndTheLastAllowedLineEndsInAnEllipsis)
{
    const double top = view->textContainerInset().top;
    const double line = view->lineHeight();
    // The link placed later spans 2 to 14 points below the third line's top; a line taller than 15
    // keeps it wholly inside that line.
    ASSERT_GT(line, 15);

    auto plain = view->lineFragments();
    ASSERT_EQ(plain.size(), 3u);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plain[i].rect, plat::Rect(0, top + line * double(i), 290, line));
        EXPECT_EQ(plain[i].truncated, i == 2);
    }
    EXPECT_NE(Headline[plain[1].range.location], ' ') << "the break's space starts no line";
    EXPECT_GE(plain[1].range.location, plain[0].range.location + plain[0].range.length);

    // A link at the end of the third line: that line runs short of it, the others do not.
    plat::Rect link { 200, top + 2 * line + 2, 90, 12 };
    view->setExclusionPaths({ plat::BezierPath::rect(link) });
    auto around = view->lineFragments();
    ASSERT_EQ(around.size(), 3u);
    EXPECT_EQ(around[0].rect.size.width, 290);
    EXPECT_EQ(around[1].rect.size.width, 290);
    EXPECT_EQ(around[2].rect, plat::Rect(0, top + 2 * line, 200, line));
    EXPECT_TRUE(around[2].truncated);

    // Drawn as the app draws, frame after frame: the text changes after a first frame.
    plat::LayerRenderer renderer({ 290, 90 }, 2);
    view->setText("Rain");
    renderer.render(*view->layer());
    // Both texts go through the same renderer, so a frame still showing "Rain" would leave the
    // third line dark and fail the check below.
    view->setText(Headline);
    auto frame = renderer.render(*view->layer());
    ASSERT_TRUE(frame);
    EXPECT_TRUE(drawnIn(*frame, { 0, top + 2 * line, 200, line }));
    EXPECT_FALSE(drawnIn(*frame, { 205, top + 2 * line, 85, line })) << "text under the link";

    // A band with no room at all is skipped: the text goes on below it.
    view->setExclusionPaths({ plat::BezierPath::rect({ 0, top + line + 1, 290, 4 }) });
    auto skipped = view->lineFragments();
    ASSERT_EQ(skipped.size(), 3u);
    // The band lies 1 to 5 points into the second line's place. The line drops by a whole line
    // height, not just to the band's lower edge, and the skipped place does not count towards the
    // three lines.
    EXPECT_EQ(skipped[1].rect.minY(), top + 2 * line);
}

TEST_F(TextViewTest, ShortTextPaddingAndParagraphs)
{
    struct Case {
        const char* text;
        double padding;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        { "- -", 0, { "- -" } },
        { "Rain", 5, { "Rain" } },
        { "First\nSecond", 0, { "First", "Second" } },
        { "", 0, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        view->setText(c.text);
        view->setLineFragmentPadding(c.padding);
        std::vector<std::string> lines;
        for (const auto& fragment : view->lineFragments()) {
            lines.push_back(view->text().substr(fragment.range.location, fragment.range.length));
            EXPECT_EQ(fragment.rect.minX(), c.padding);
            // Padding comes off both sides: 5 gives x = 5 and a width of 290 - 10 = 280.
            EXPECT_EQ(fragment.rect.size.width, 290 - 2 * c.padding);
            EXPECT_FALSE(fragment.truncated);
        }
        // An empty text gives no fragments, so the inner checks never run for it and this
        // comparison alone covers that case.
        EXPECT_EQ(lines, c.lines);
    }
    // Measuring adds the font's leading to what the lines take.
    plat::AttributedString text("Rain", { .font = plat::Font::system(16) });
    auto size = plat::TextView::boundingSizeOfText(text, 290);
    EXPECT_EQ(size.height, plat::TextLayout::measure(text, 290).height + plat::Font::system(16).leading());
}

}
