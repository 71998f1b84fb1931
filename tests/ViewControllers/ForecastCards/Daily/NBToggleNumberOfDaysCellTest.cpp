#include "ViewControllers/ForecastCards/Daily/NBToggleNumberOfDaysCell.h"

#include "UIToolkit/NBTintedLabel.h"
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
        cell->setHighlighted(c.highlighted);
        cell->setSelected(c.selected);
        EXPECT_EQ(cell->toggleLabel()->isHighlighted(), c.lit);
    }
}

}
