/*
 * Checks the toggle cell's label in two respects: when it lights up, and whether its colour can be
 * read on the sky behind it. The first test takes one cell through the combinations of highlighted
 * and selected. The second hangs a fresh cell in a page bearing a night or a day sky and measures
 * the label's colour against that sky.
 */
#include "ViewControllers/ForecastCards/Daily/NBToggleNumberOfDaysCell.h"

#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "UIToolkit/NBTintedLabel.h"
#include "tests/Support/SkyBearer.h"
#include "tests/Support/TextContrast.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

namespace {

using NBToggleNumberOfDaysCellTest = veldrin::test::ManualClockTest;

TEST_F(NBToggleNumberOfDaysCellTest, TheLabelLightsUpWhileTouchedOrSelected)
{
    struct Case {
        bool highlighted, selected, lit;
    };
    const Case cases[] = { { false, false, false }, { true, false, true }, { false, true, true }, { true, true, true } };
    auto cell = NBToggleNumberOfDaysCell::create({ 0, 0, 320, 32 });
    EXPECT_EQ(cell->toggleLabel()->text(), "More or fewer days");
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.highlighted << c.selected);
        // Both flags are set for each row, because the one cell keeps its state from the row
        // before.
        cell->setHighlighted(c.highlighted);
        cell->setSelected(c.selected);
        EXPECT_EQ(cell->toggleLabel()->isHighlighted(), c.lit);
    }
}

// The toggle's text lies on the sky: body text, in the tint that reads on the sky of its page: by
// night lighter, on the sky halo that carries it over a brighter cloud; by day darker, alone.
TEST_F(NBToggleNumberOfDaysCellTest, TheTextReadsOnTheSky)
{
    for (NBSky shown : { NBSky::Night, NBSky::Day }) {
        SCOPED_TRACE(shown == NBSky::Day ? "day" : "night");
        auto page = veldrin::test::SkyBearer::create(shown);
        page->view()->setTintColor(NBColor::appTintColor());
        auto cell = NBToggleNumberOfDaysCell::create({ 0, 0, 320, 32 });
        // The cell itself is given neither sky nor tint: both belong to the page, so the label
        // must take its colour from where it hangs.
        page->view()->addSubview(cell);
        const auto& label = *cell->toggleLabel();
        EXPECT_EQ(label.textColor(), NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), shown));
        const plat::Color ground = shown == NBSky::Day ? NBColor::daySkyColor() : NBColor::nightSkyColor();
        EXPECT_GE(veldrin::test::contrastRatio(veldrin::test::relativeLuminance(label.textColor()), veldrin::test::relativeLuminance(ground)), 4.5)
            << "on its sky by its own colour";
        // The comparison works both ways: a shadow by day fails just as a missing one by night
        // does.
        EXPECT_EQ(label.layer()->shadowOpacity() > 0, shown == NBSky::Night) << "on its halo over a brighter cloud by night";
    }
}
}
