#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastDayLabelView.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Label.h"

#include <gtest/gtest.h>

namespace {

// Which of the three dot places (left end, middle, right end) the view painted.
std::vector<bool> dotsDrawn(NBHourlyForecastDayLabelView::Anchor anchor)
{
    auto view = NBHourlyForecastDayLabelView::create({ 0, 0, 40, 20 });
    view->setAnchorPoint(anchor);
    auto context = plat::GraphicsContext::create({ 40, 20 });
    view->drawRect(view->bounds(), *context);
    auto image = context->takeImage();
    std::vector<bool> drawn;
    for (double x : { 2.0, 20.0, 38.0 })
        drawn.push_back(image->colorAt({ x, 2 }).alpha > 0.5);
    return drawn;
}

}

TEST(NBHourlyForecastDayLabelViewTest, TheDotMarksTheAnchor)
{
    using Anchor = NBHourlyForecastDayLabelView::Anchor;
    struct Case {
        Anchor anchor;
        std::vector<bool> drawn;
    };
    const Case cases[] {
        { Anchor::None, { false, false, false } },
        { Anchor::Left, { true, false, false } },
        { Anchor::Centre, { false, true, false } },
        { Anchor::Right, { false, false, true } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.anchor));
        EXPECT_EQ(dotsDrawn(test.anchor), test.drawn);
    }
}

TEST(NBHourlyForecastDayLabelViewTest, ALongerDayNameWidensTheLabel)
{
    auto shortSize = NBHourlyForecastDayLabelView::sizeForDayString("MON");
    auto longSize = NBHourlyForecastDayLabelView::sizeForDayString("WEDNESDAY");
    EXPECT_GT(longSize.width, shortSize.width);
    EXPECT_EQ(longSize.width, std::ceil(longSize.width));
    EXPECT_EQ(longSize.height, std::ceil(longSize.height));

    auto view = NBHourlyForecastDayLabelView::create({ 0, 0, 40, 20 });
    view->setDayString("TUE");
    EXPECT_EQ(view->dayString(), "TUE");
    EXPECT_EQ(view->label()->frame().size.width, 40);
}
