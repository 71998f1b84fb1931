/*
 * Runs a table of setter pairs against a label and compares the content version of its layer
 * before and after the second setter. Each row holds a first step that brings the label to a known
 * state, a second step under test, and whether that step should count as a change. Reading the
 * version is enough, so nothing is rendered here.
 */
#include "Platform/UI/Label.h"

#include "Platform/UI/Layer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plat;

namespace {

// The font is fixed, so two results with the same string differ only in colour. Every call builds
// a new object, which makes the "same styled text" row a test of equality by value.
AttributedString styled(const std::string& text, Color color)
{
    TextAttributes attributes;
    attributes.font = Font::boldSystem(20);
    attributes.foregroundColor = color;
    return AttributedString(text, attributes);
}

}

// Cards set every value on every refresh: a value set again must not redraw, and anything that
// changes what is drawn must.
TEST(LabelTest, ASetterRedrawsExactlyWhenWhatIsDrawnChanges)
{
    using Step = std::function<void(Label&)>;
    // The first step matters most where no redraw is expected: it makes sure the value is already
    // set, whatever a new label starts with, so the second step repeats it.
    struct Case {
        const char* name;
        Step from;
        Step to;
        bool redraws;
    };
    // Some values that differ as written count as one: -1 lines after 0 is no change, as both mean
    // any number, and a minimum scale of 2 after 1 is none either, as it is held to 1. The
    // opposite case is plain "Hi" over styled "Hi": the string is equal but the styling goes, so
    // it redraws.
    const Case cases[] = {
        { "same text", [](Label& l) { l.setText("Hi"); }, [](Label& l) { l.setText("Hi"); }, false },
        { "new text", [](Label& l) { l.setText("Hi"); }, [](Label& l) { l.setText("Ho"); }, true },
        { "plain text over styled text with the same string", [](Label& l) { l.setAttributedText(styled("Hi", Color::darkGray())); },
            [](Label& l) { l.setText("Hi"); }, true },
        { "same styled text", [](Label& l) { l.setAttributedText(styled("Hi", Color::darkGray())); },
            [](Label& l) { l.setAttributedText(styled("Hi", Color::darkGray())); }, false },
        { "restyled text with the same string", [](Label& l) { l.setAttributedText(styled("Hi", Color::darkGray())); },
            [](Label& l) { l.setAttributedText(styled("Hi", Color::lightGray())); }, true },
        { "same font", [](Label& l) { l.setFont(Font::system(13)); }, [](Label& l) { l.setFont(Font::system(13)); }, false },
        { "new font", [](Label& l) { l.setFont(Font::system(13)); }, [](Label& l) { l.setFont(Font::boldSystem(13)); }, true },
        { "same colour", [](Label& l) { l.setTextColor(Color::darkGray()); }, [](Label& l) { l.setTextColor(Color::darkGray()); }, false },
        { "new colour", [](Label& l) { l.setTextColor(Color::darkGray()); }, [](Label& l) { l.setTextColor(Color::lightGray()); }, true },
        { "same highlighted colour", [](Label& l) { l.setHighlightedTextColor(Color::darkGray()); },
            [](Label& l) { l.setHighlightedTextColor(Color::darkGray()); }, false },
        { "highlighted colour removed", [](Label& l) { l.setHighlightedTextColor(Color::darkGray()); },
            [](Label& l) { l.setHighlightedTextColor(std::nullopt); }, true },
        { "same alignment", [](Label& l) { l.setTextAlignment(TextAlignment::Center); },
            [](Label& l) { l.setTextAlignment(TextAlignment::Center); }, false },
        { "new alignment", [](Label& l) { l.setTextAlignment(TextAlignment::Center); },
            [](Label& l) { l.setTextAlignment(TextAlignment::Right); }, true },
        { "same number of lines", [](Label& l) { l.setNumberOfLines(2); }, [](Label& l) { l.setNumberOfLines(2); }, false },
        { "a negative number of lines where any number is set", [](Label& l) { l.setNumberOfLines(0); },
            [](Label& l) { l.setNumberOfLines(-1); }, false },
        { "new number of lines", [](Label& l) { l.setNumberOfLines(2); }, [](Label& l) { l.setNumberOfLines(3); }, true },
        { "same line-break mode", [](Label& l) { l.setLineBreakMode(LineBreakMode::WordWrap); },
            [](Label& l) { l.setLineBreakMode(LineBreakMode::WordWrap); }, false },
        { "new line-break mode", [](Label& l) { l.setLineBreakMode(LineBreakMode::WordWrap); },
            [](Label& l) { l.setLineBreakMode(LineBreakMode::TruncateTail); }, true },
        { "font fitting set again", [](Label& l) { l.setAdjustsFontSizeToFitWidth(true); },
            [](Label& l) { l.setAdjustsFontSizeToFitWidth(true); }, false },
        { "font fitting turned off", [](Label& l) { l.setAdjustsFontSizeToFitWidth(true); },
            [](Label& l) { l.setAdjustsFontSizeToFitWidth(false); }, true },
        { "same minimum scale", [](Label& l) { l.setMinimumScaleFactor(0.5); }, [](Label& l) { l.setMinimumScaleFactor(0.5); }, false },
        { "a minimum scale above one where one is set", [](Label& l) { l.setMinimumScaleFactor(1); },
            [](Label& l) { l.setMinimumScaleFactor(2); }, false },
        { "new minimum scale", [](Label& l) { l.setMinimumScaleFactor(0.5); }, [](Label& l) { l.setMinimumScaleFactor(0.75); }, true },
        { "same shadow", [](Label& l) { l.setShadowColor(Color::black()); }, [](Label& l) { l.setShadowColor(Color::black()); }, false },
        { "new shadow offset", [](Label& l) { l.setShadowOffset({ 0, 1 }); }, [](Label& l) { l.setShadowOffset({ 0, 2 }); }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new label for each row keeps a value set by one row from hiding a change in the next.
        auto label = Label::create({ 0, 0, 200, 40 });
        c.from(*label);
        // Read after the first step, so that a redraw caused by setting up the state is not
        // counted.
        auto version = label->layer()->contentVersion();
        c.to(*label);
        // Catches both a missed redraw and a needless one, and asks only whether the version
        // moved, not by how much.
        EXPECT_EQ(label->layer()->contentVersion() != version, c.redraws);
    }
}
