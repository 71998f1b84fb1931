/*
 * Builds a weather scene off screen on simulated time and turns its frames into images, a labelled
 * sheet of them, or brightness figures. The constructor sets up clock, seed, scene and animations;
 * advance then runs frames, and draw or render shows the state reached without moving time on.
 * Constructing a preview replaces the main run loop's clock and reseeds the shared random source,
 * so previews are meant to be used one after another, as the two loops below do.
 */
#include "tools/scene-preview/ScenePreview.h"

#include "Animations/NBCurrentConditionsNode.h"
#include "Animations/NBTimeOfDayBackgroundNode.h"
#include "Animations/NBTimeOfDayData.h"
#include "Animations/NBWeatherIconNames.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneView.h"
#include "UIToolkit/NBColorShading.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace scenepreview {

WeatherPreview::WeatherPreview(int icon, bool night, bool blurred, plat::Size size)
{
    auto clock = plat::ManualClock::create();
    plat::RunLoop::main().setClock(clock);
    plat::random::seed(1);

    m_scene = plat::Scene::create(size);
    if (blurred) {
        m_scene->setFilter(plat::SceneFilter::gaussianBlur(15));
        m_scene->setShouldEnableEffects(true);
    }
    m_sky = NBTimeOfDayBackgroundNode::create(size);
    m_scene->addChild(m_sky);
    m_conditions = NBCurrentConditionsNode::create(std::nullopt);
    // Needed to keep the conditions above the sky: the view ignores sibling order, so being added
    // later doesn't put them on top.
    m_conditions->setZPosition(1);
    m_scene->addChild(m_conditions);
    m_view = plat::SceneView::create({ plat::Point {}, size });
    m_view->setIgnoresSiblingOrder(true);
    m_view->presentScene(m_scene);

    // Two fifths through a day (or a night) of ten hours.
    NBTimeOfDayData model { NBForecastSummary() };
    const double now = clock->now().timeIntervalSince1970();
    const double hours = 3600;
    // By day the sun rose 4 hours ago and sets in 6; by night it set 4 hours ago and rises in 6.
    // Either way 4 of 10 hours have passed.
    model.setSunrise(plat::Date::fromTimeIntervalSince1970(night ? now + 6 * hours : now - 4 * hours));
    model.setSunset(plat::Date::fromTimeIntervalSince1970(night ? now - 4 * hours : now + 6 * hours));
    model.setMoonPhase(5);
    NBCurrentConditions conditions;
    conditions.setWeatherIcon(icon);
    m_scene->runFrame(m_time);
    m_sky->setAnimationData(&model);
    m_conditions->createAnimationForCurrentConditions(&conditions, &model);
}

WeatherPreview::~WeatherPreview() = default;

// Time adds up over calls. The last step is cut short to land on the end: 0.25 seconds in steps of
// 0.1 runs frames at 0.1, 0.2 and 0.25. The small tolerance stops rounding errors in the sum from
// causing an extra, almost empty step. frameSeconds must be above 0 or the loop doesn't end.
void WeatherPreview::advance(double seconds, double frameSeconds)
{
    const double end = m_time + seconds;
    while (m_time < end - 1e-9)
        m_scene->runFrame(m_time = std::min(end, m_time + frameSeconds));
}

void WeatherPreview::draw(plat::GraphicsContext& context)
{
    m_view->drawRect(m_view->bounds(), context);
}

std::shared_ptr<const plat::Image> WeatherPreview::render(double scale)
{
    auto context = plat::GraphicsContext::create(m_scene->size(), scale, true);
    draw(*context);
    return context->takeImage();
}

std::shared_ptr<const plat::Image> contactSheet(double seconds)
{
    constexpr int columns = 10;
    constexpr double tileScale = 0.5;
    const plat::Size tile { WeatherPreview::PhoneSize.width * tileScale, WeatherPreview::PhoneSize.height * tileScale };
    constexpr double labelHeight = 12;
    constexpr double gutter = 4;
    // Rounds up to whole rows: (90 + 9) / 10 gives 9.
    const int rows = (45 * 2 + columns - 1) / columns;
    const plat::Size size { columns * (tile.width + gutter) + gutter, rows * (tile.height + labelHeight + gutter) + gutter };
    auto sheet = plat::GraphicsContext::create(size, 2, true);
    sheet->fillAll(plat::Color::fromWhite(0.2));
    plat::ParagraphStyle centred;
    centred.alignment = plat::TextAlignment::Center;
    centred.lineBreakMode = plat::LineBreakMode::TruncateMiddle;
    plat::TextAttributes label;
    label.font = plat::Font::system(7);
    label.foregroundColor = plat::Color::white();
    label.paragraphStyle = centred;
    for (int index = 0; index < 90; ++index) {
        // Even indexes are day and odd ones night, and an even number of columns keeps each pair
        // in one row. Index 23 is icon 11 by night, in column 3 of row 2, at x = 4 + 3 * 164 = 496
        // and y = 4 + 2 * 300 = 604.
        const int icon = index / 2;
        const bool night = index % 2 == 1;
        WeatherPreview preview(icon, night);
        preview.advance(seconds);
        // One pixel per point gives 320 by 568 pixels, just what a tile of 160 by 284 points
        // covers on a sheet of two pixels per point.
        auto image = preview.render(2 * tileScale);
        const double x = gutter + (index % columns) * (tile.width + gutter);
        const double y = gutter + (index / columns) * (tile.height + labelHeight + gutter);
        sheet->drawImage(*image, plat::Rect(x, y, tile.width, tile.height));
        std::string text = std::to_string(icon) + (night ? " night " : " day ") + nb_weatherIconName(icon);
        sheet->drawText(plat::AttributedString(text, label), plat::Rect(x, y + tile.height + 1, tile.width, labelHeight - 1));
    }
    return sheet->takeImage();
}

NBSkyBrightness::Table daySkyBrightness()
{
    constexpr double scale = 0.5;
    // Counted in pixels: at half a pixel per point, 4 pixels span 8 points. The 160 by 284 frame
    // gives 40 by 71 cells, 2840 in all.
    constexpr int cell = 4;
    // Has to come before the loop, which takes its number of icons from this array.
    NBCurrentConditionsNode::loadIconArray();
    NBSkyBrightness::Table table;
    for (int icon = 0; icon < int(NBCurrentConditionsNode::iconArray().size()); ++icon) {
        WeatherPreview preview(icon, false);
        // Steps of 0.1 seconds need about 100 frames per icon, where the default step would need
        // 600.
        preview.advance(10, 0.1);
        auto frame = preview.render(scale);
        std::vector<double> cells;
        for (int y = 0; y + cell <= frame->pixelHeight(); y += cell) {
            for (int x = 0; x + cell <= frame->pixelWidth(); x += cell) {
                double sum = 0;
                for (int dy = 0; dy < cell; ++dy)
                    for (int dx = 0; dx < cell; ++dx)
                        sum += nb_relativeLuminance(frame->pixelColor(x + dx, y + dy));
                cells.push_back(sum / (cell * cell));
            }
        }
        // Sorted so that a percentile is a plain index: of 2840 cells, the 5th percentile is the
        // one at 142. The min below keeps the index inside the vector.
        std::sort(cells.begin(), cells.end());
        // Rounded as the shipped table writes them.
        auto percentile = [&](double p) { return std::round(cells[std::min(cells.size() - 1, std::size_t(p * double(cells.size())))] * 1000) / 1000; };
        // Rows are added in icon order, so a row's position in the table is its icon's number.
        table.push_back({ .darkest = percentile(0.05), .brightest = percentile(0.95) });
    }
    return table;
}

}
