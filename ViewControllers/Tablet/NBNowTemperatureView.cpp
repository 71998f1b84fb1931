/*
 * Builds, lays out and shades three labels and a white line that together show one temperature.
 * `load` registers a nib factory whose `build` creates the labels, while `drawLine` adds the
 * line's layer on its first call. New texts only mark the layout stale; the next layout pass sizes
 * the labels and then redraws the line, whose end is read from the caption's frame. Shadows start
 * as the faint default, and `keepLegibleOver` chooses them anew from where the labels stand, so it
 * belongs after layout.
 */
#include "ViewControllers/Tablet/NBNowTemperatureView.h"

#include "NBKit/Model/NBDailyForecast.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBSky.h"
#include "UIToolkit/NBSkyTextHalo.h"

#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/NibRegistry.h"
#include "Platform/UI/ShapeLayer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double NowCaptionLeft = 30;
// Used on both sides of the line, and again in `textReach`, so the reported reach follows the
// layout.
constexpr double NowCaptionGap = 4;
constexpr double NowTemperatureGap = 18;

std::string nowDegrees(int value) { return std::to_string(value) + "\u00B0"; }

// Where a label's letters lie in the window: from the top of its capitals and figures to the foot
// of its descenders, along its whole width.
plat::Rect nowLettersInWindow(const plat::Label& label)
{
    // The line of text is taken as centred in the frame, and the descender as negative. With a
    // frame top of 100, height 20, line height 18, ascender 14, capitals 10 and descender -4, the
    // baseline is 100 + 1 + 14 = 115 and the rectangle runs from 105 to 119.
    const plat::Font::Metrics metrics = label.font().metrics();
    const plat::Rect frame = label.convertRectTo(label.bounds(), nullptr);
    const double baseline = frame.minY() + (frame.height() - metrics.lineHeight) / 2 + metrics.ascender;
    return { frame.minX(), baseline - metrics.capHeight, frame.width(), metrics.capHeight - metrics.descender };
}

}

void NBNowTemperatureView::keepLegibleOverBackground(plat::Layer& layer)
{
    layer.setShadowColor(plat::Color::black());
    layer.setShadowOpacity(LegibilityShadowOpacity);
    layer.setShadowRadius(LegibilityShadowRadius);
    layer.setShadowOffset({ 0, 0 });
}

void NBNowTemperatureView::keepLegibleOverBackground(plat::View& view)
{
    keepLegibleOverBackground(*view.layer());
}

void NBNowTemperatureView::keepLegibleOver(const GroundMeasure& brightestGround)
{
    const auto keep = [&](plat::Label& label) {
        // No measure at all and a rectangle off the picture both end as no ground, which leads to
        // the faint shadow below.
        const auto ground = brightestGround ? brightestGround(nowLettersInWindow(label)) : std::nullopt;
        // The ground as a day sky of that brightness: the shade reckons with its brightest part.
        const auto sky = ground ? std::optional(NBSky::day(*ground, *ground)) : std::nullopt;
        if (sky && NBSkyTextHalo::textShadowOnSky(label.textColor(), *sky)) {
            NBSkyTextHalo::applyOnSky(label, label.textColor(), *sky);
        } else {
            keepLegibleOverBackground(label);
            // The faint shadow's setter does not touch the spread, so one left by an earlier pass
            // over brighter ground has to be cleared here.
            label.layer()->setShadowSpread(0);
        }
    };
    for (const auto& label : { m_temperatureLabel, m_highLowLabel, m_thermaraLabel }) {
        if (label)
            keep(*label);
    }
    // Runs after the loop because it copies what the caption has just been given. The offset is
    // not copied: it stays at the zero set when the line was made.
    if (m_lineShapeLayer && m_highLowLabel) {
        const plat::Layer& caption = *m_highLowLabel->layer();
        m_lineShapeLayer->setShadowColor(caption.shadowColor());
        m_lineShapeLayer->setShadowOpacity(caption.shadowOpacity());
        m_lineShapeLayer->setShadowRadius(caption.shadowRadius());
        m_lineShapeLayer->setShadowSpread(caption.shadowSpread());
    }
}

void NBNowTemperatureView::registerNib()
{
    if (plat::NibRegistry::hasNib(NibName))
        return;
    plat::NibRegistry::registerNib(NibName, [](plat::Nib& nib) {
        auto view = std::make_shared<NBNowTemperatureView>();
        view->build();
        nib.addTopLevelObject(view);
    });
}

std::shared_ptr<NBNowTemperatureView> NBNowTemperatureView::load()
{
    registerNib();
    auto nib = plat::NibRegistry::load(NibName);
    return nib ? nib->firstTopLevelObject<NBNowTemperatureView>() : nullptr;
}

// Makes no labels: `configureForDailyForecast` and `setTemperature` use them unchecked, so they
// need a view on which `build` has run, as the nib's has. The width is only a start, replaced when
// the now screen sets the frame.
NBNowTemperatureView::NBNowTemperatureView()
    : plat::View({ { 0, 0 }, { 1024, Height } })
{
}

void NBNowTemperatureView::build()
{
    m_temperatureLabel = plat::Label::create();
    m_temperatureLabel->setFont(NBFont::thinAppFontOfSize(72));
    m_temperatureLabel->setTextColor(plat::Color::white());
    m_temperatureLabel->setText("--");
    addSubview(m_temperatureLabel);
    m_highLowLabel = plat::Label::create();
    m_highLowLabel->setFont(NBFont::regularAppFontOfSize(15));
    m_highLowLabel->setTextColor(plat::Color::white());
    addSubview(m_highLowLabel);
    m_thermaraLabel = plat::Label::create();
    m_thermaraLabel->setFont(NBFont::lightAppFontOfSize(15));
    m_thermaraLabel->setTextColor(plat::Color::white());
    addSubview(m_thermaraLabel);
    for (auto* label : { &m_temperatureLabel, &m_highLowLabel, &m_thermaraLabel })
        keepLegibleOverBackground(**label);
}

void NBNowTemperatureView::awakeFromNib()
{
    setBackgroundColor(plat::Color::clear());
    drawLine();
}

void NBNowTemperatureView::layoutSubviews()
{
    plat::View::layoutSubviews();
    const double middle = bounds().height() / 2;
    // The caption stands over the line and the feels-like value under it; the temperature follows
    // the line's end.
    plat::Size caption = m_highLowLabel ? m_highLowLabel->intrinsicContentSize() : plat::Size {};
    plat::Size feels = m_thermaraLabel ? m_thermaraLabel->intrinsicContentSize() : plat::Size {};
    // In a view 100 high the middle is 50: a caption 18 high stands from 28 to 46, and the
    // feels-like value starts at 54.
    if (m_highLowLabel)
        m_highLowLabel->setFrame({ { NowCaptionLeft, middle - NowCaptionGap - caption.height }, caption });
    if (m_thermaraLabel)
        m_thermaraLabel->setFrame({ { NowCaptionLeft, middle + NowCaptionGap }, feels });
    if (m_temperatureLabel) {
        plat::Size size = m_temperatureLabel->intrinsicContentSize();
        // A caption 30 wide puts the temperature at 30 + 30 + 18 = 78. Rounding keeps its top on a
        // whole point: a height of 85 gives 7.5, hence 8.
        m_temperatureLabel->setFrame({ { NowCaptionLeft + caption.width + NowTemperatureGap, std::round(middle - size.height / 2) }, size });
    }
    // Has to come last, since `path` reads the caption frame set above.
    drawLine();
}

void NBNowTemperatureView::drawLine()
{
    if (!m_lineShapeLayer) {
        m_lineShapeLayer = plat::ShapeLayer::create();
        m_lineShapeLayer->setStrokeColor(plat::Color::white());
        m_lineShapeLayer->setFillColor(plat::Color::white());
        m_lineShapeLayer->setLineWidth(1.0);
        keepLegibleOverBackground(*m_lineShapeLayer);
        layer()->addSublayer(m_lineShapeLayer);
    }
    m_lineShapeLayer->setFrame(bounds());
    m_lineShapeLayer->setBounds(bounds());
    m_lineShapeLayer->setPath(path());
}

plat::BezierPath NBNowTemperatureView::path() const
{
    const double middle = bounds().height() / 2;
    // A caption at 30 that is 30 wide ends the line at 60; without a caption label the line has no
    // length.
    const double end = m_highLowLabel ? m_highLowLabel->frame().minX() + m_highLowLabel->frame().width() : 0;
    plat::BezierPath line;
    line.moveTo({ 0, middle });
    line.lineTo({ end, middle });
    return line;
}

double NBNowTemperatureView::textReach() const
{
    // The line's height of each font, not of the present text: the reach stays put while the
    // temperature counts up and a caption arrives.
    const auto lineHeight = [](const std::shared_ptr<plat::Label>& label) { return label ? label->font().lineHeight() : 0.0; };
    // The temperature is centred on the middle, so half its line counts, while the small texts lie
    // wholly to one side, beyond the gap. Line heights of 86, 18 and 18 give max(43, 22, 22) = 43.
    // The now screen keeps its bubble column clear by this.
    return std::max({ lineHeight(m_temperatureLabel) / 2, NowCaptionGap + lineHeight(m_highLowLabel), NowCaptionGap + lineHeight(m_thermaraLabel) });
}

void NBNowTemperatureView::configureForDailyForecast(const NBDailyForecast& day, bool high)
{
    m_highLowLabel->setText(plat::resources::localizedString(high ? "High" : "Low"));
    const auto& range = day.thermaraTemperature();
    if (auto whole = NBFormatterFactory::wholeDegrees(high ? range.maximum() : range.minimum()))
        m_thermaraLabel->setText(nowDegrees(*whole));
    // The caption's width sets both the line's end and the temperature's left edge, so a change of
    // caption moves all three.
    setNeedsLayout();
}

void NBNowTemperatureView::setTemperature(int temperature)
{
    m_temperatureLabel->setText(nowDegrees(temperature));
    // The label's frame fits its text exactly, so going from 9 to 10 during the count-up needs a
    // wider one.
    setNeedsLayout();
}
