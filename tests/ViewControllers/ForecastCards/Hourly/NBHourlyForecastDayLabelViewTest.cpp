/*
 * Checks the day label partly by painting it and reading pixels back, so the dot is judged by
 * where it lands. Calling drawRect directly paints the dot without the name, because the letters
 * belong to a separate label with its own layer. The first test samples fixed points for each
 * anchor, and the last compares the rows covered by the dot and by the letters in the view's
 * coordinates. The middle test covers the static size calculation and the name's path into the
 * label.
 */
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastDayLabelView.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"

#include <optional>
#include <utility>

#include <gtest/gtest.h>

namespace {

// Which of the three dot places (left end, middle, right end) the view painted.
std::vector<bool> dotsDrawn(NBHourlyForecastDayLabelView::Anchor anchor)
{
    // The sample points depend on this 40 by 20 size: 2 and 38 lie two points in from the ends, 20
    // is the middle, and y 18 is two points above the bottom. Change the size and they must move
    // too.
    auto view = NBHourlyForecastDayLabelView::create({ 0, 0, 40, 20 });
    view->setAnchorPoint(anchor);
    auto context = plat::GraphicsContext::create({ 40, 20 });
    view->drawRect(view->bounds(), *context);
    auto image = context->takeImage();
    std::vector<bool> drawn;
    // The dot's row is the view's bottom, under the name.
    for (double x : { 2.0, 20.0, 38.0 })
        drawn.push_back(image->colorAt({ x, 18 }).alpha > 0.5);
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
    // A size equal to its own ceiling is a whole number of points, so the text is not cut by a
    // fraction.
    EXPECT_EQ(longSize.width, std::ceil(longSize.width));
    EXPECT_EQ(longSize.height, std::ceil(longSize.height));

    auto view = NBHourlyForecastDayLabelView::create({ 0, 0, 40, 20 });
    view->setDayString("TUE");
    EXPECT_EQ(view->dayString(), "TUE");
    // The label takes the view's full width of 40, not the width of "TUE".
    EXPECT_EQ(view->label()->frame().size.width, 40);
}

// In the graph the dot stands under the name, clear of its letters: "SUN" with a dot over its
// middle letter reads "SÜN".
TEST(NBHourlyForecastDayLabelViewTest, TheDotStaysClearBelowTheLetters)
{
    using Anchor = NBHourlyForecastDayLabelView::Anchor;
    for (auto anchor : { Anchor::Left, Anchor::Centre, Anchor::Right }) {
        SCOPED_TRACE(static_cast<int>(anchor));
        auto size = NBHourlyForecastDayLabelView::sizeForDayString("SUN");
        // The size the graph gives a label with a dot.
        size.height += NBHourlyForecastDayLabelView::DotRoom;
        auto view = NBHourlyForecastDayLabelView::create({ { 0, 0 }, size });
        view->setDayString("SUN");
        view->setAnchorPoint(anchor);
        view->layoutIfNeeded();

        // The letters where the label puts them in the view, and the dot alone.
        auto letters = plat::LayerRenderer::snapshot(*view->label()->layer(), 4);
        // The snapshot starts at the label's own top, so its rows need this origin added before
        // they can be compared with the dot's.
        const auto origin = view->label()->frame().origin;
        auto context = plat::GraphicsContext::create(size, 4);
        view->drawRect(view->bounds(), *context);
        auto dot = context->takeImage();

        // Returns the top and bottom, in points, of the painted rows, or nothing for a blank
        // image. At scale 4, pixel row 8 covers 2 to 2.25 points, plus the offset.
        auto rows = [](const plat::Image& image, double offset) {
            std::optional<std::pair<double, double>> span;
            for (int y = 0; y < image.pixelHeight(); ++y) {
                for (int x = 0; x < image.pixelWidth(); ++x) {
                    // The low threshold counts the faint edge pixels of smoothed shapes, so the
                    // spans are not measured too small.
                    if (image.pixelColor(x, y).alpha < 0.1)
                        continue;
                    const double top = offset + y / image.scale(), bottom = offset + (y + 1) / image.scale();
                    span = span ? std::pair { std::min(span->first, top), std::max(span->second, bottom) } : std::pair { top, bottom };
                }
            }
            return span;
        };
        auto letterRows = rows(*letters, origin.y);
        auto dotRows = rows(*dot, 0);
        // An empty span must stop the test here, since the comparisons below dereference both.
        ASSERT_TRUE(letterRows);
        ASSERT_TRUE(dotRows);
        EXPECT_GE(dotRows->first, letterRows->second + 1) << "the dot's top is a point below the letters' bottom";
        EXPECT_LE(dotRows->second, size.height);
    }
}
