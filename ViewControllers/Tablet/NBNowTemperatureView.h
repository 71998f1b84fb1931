#pragma once

#include "Platform/UI/NibAwakable.h"
#include "Platform/UI/View.h"

#include <functional>
#include <memory>
#include <optional>

class NBDailyForecast;
namespace plat {
class BezierPath;
class Label;
class Layer;
class ShapeLayer;
}

/// One of the now screen's two temperatures for today: the count-up temperature in large type,
/// and on the left a caption ("High" or "Low") over a white line that runs from the view's left
/// edge to the caption's right edge, with the day's feels-like value under the line. The
/// background picture behind it is pale sky and snow-laden branches, on which white alone does
/// not read: the now screen shades the picture's sides where it stands (`NBNowScrimView`), and its
/// texts and line cast a faint, soft shadow (`keepLegibleOverBackground`) that deepens the ground
/// right round their thin strokes without drawing an outline. Where a text rests on a ground too
/// bright for that (standing, the high temperature lies across a snowy branch), it wears the soft
/// shade of light text on the day sky instead (`keepLegibleOver`).
///
/// Made by the nib "NBNowTemperatureView" (first object) or `load`. Main thread only.
class NBNowTemperatureView final : public plat::View
    , public plat::NibAwakable {
public:
    static constexpr const char* NibName = "NBNowTemperatureView";
    static constexpr double Height = 100;
    /// The shadow: black, this opaque, blurred this far, centred on what casts it.
    static constexpr double LegibilityShadowOpacity = 0.6;
    static constexpr double LegibilityShadowRadius = 4;

    /// Gives `view`'s layer the shadow that keeps white text and lines legible over the now
    /// screen's shaded background picture. The now screen's other texts over the picture take it
    /// too.
    static void keepLegibleOverBackground(plat::View& view);
    static void keepLegibleOverBackground(plat::Layer& layer);

    /// The brightest ground, a relative luminance, that lies under a rectangle of the window (at the
    /// size of a letter: a flake does not count); none where it is not known. Asked for each text at
    /// every layout, frame after frame while the temperatures move: it looks up what was measured
    /// once for the picture behind (`NBNowGround`).
    using GroundMeasure = std::function<std::optional<double>(const plat::Rect& inWindow)>;
    /// Each text, where it stands in the window now, wears the soft shade of light text
    /// (`NBSkyTextHalo`) as dense as `brightestGround` under its letters asks, and keeps its faint
    /// shadow where the ground is dark enough for it or not known; the line takes its caption's.
    void keepLegibleOver(const GroundMeasure& brightestGround);

    /// Registers the nib (once; later calls do nothing).
    static void registerNib();
    /// The first object of a newly loaded nib.
    static std::shared_ptr<NBNowTemperatureView> load();
    NBNowTemperatureView();

    // Outlets.
    const std::shared_ptr<plat::Label>& temperatureLabel() const { return m_temperatureLabel; }
    const std::shared_ptr<plat::Label>& thermaraLabel() const { return m_thermaraLabel; }
    const std::shared_ptr<plat::Label>& highLowLabel() const { return m_highLowLabel; }
    const std::shared_ptr<plat::ShapeLayer>& lineShapeLayer() const { return m_lineShapeLayer; }

    /// The caption, and the feels-like maximum (`high`) or minimum in the user's unit as "%d°" of
    /// its whole degrees (`NBFormatterFactory::wholeDegrees`); a day without that value leaves the
    /// feels-like text as it was.
    void configureForDailyForecast(const NBDailyForecast& day, bool high);
    /// "%d°".
    void setTemperature(int temperature);
    /// Makes the line's layer on first use and gives it the view's bounds and `path`.
    void drawLine();
    /// Half way down, from the left edge to the caption's right edge.
    plat::BezierPath path() const;
    /// How far its texts reach above and below its middle, whatever they read.
    double textReach() const;

    void awakeFromNib() override;
    void layoutSubviews() override;

private:
    void build();

    std::shared_ptr<plat::Label> m_temperatureLabel;
    std::shared_ptr<plat::Label> m_thermaraLabel;
    std::shared_ptr<plat::Label> m_highLowLabel;
    std::shared_ptr<plat::ShapeLayer> m_lineShapeLayer;
};
