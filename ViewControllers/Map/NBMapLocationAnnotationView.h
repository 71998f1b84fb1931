#pragma once

#include "NBKit/Model/NBWeatherMeasurements.h"
#include "Platform/UI/NibAwakable.h"
#include "Platform/UI/View.h"

#include <cstdint>

namespace plat {
class Annotation;
class AnnotationView;
class ImageView;
class Label;
class TapGestureRecognizer;
}

/// The overlay screen's pin of its own location: a bubble in the tint colour with the current
/// temperature and weather icon (expanded), or a small dot (folded); a tap folds and unfolds it.
/// It is the content of a plain annotation view (`mapLocationAnnotationViewWithAnnotation`), whose
/// last subview it is; each time it enters a window it drops in from 500 points above. Made from
/// the nib "NBMapLocationAnnotationView". Main thread only.
class NBMapLocationAnnotationView : public plat::View
    , public plat::NibAwakable {
public:
    static constexpr const char* NibName = "NBMapLocationAnnotationView";
    static constexpr double FoldDuration = 0.3;
    static constexpr double DropHeight = 500;
    static constexpr double DropDuration = 0.75;

    static void registerNib();
    /// A plain annotation view carrying a pin from the nib, its bottom on the coordinate.
    static std::shared_ptr<plat::AnnotationView> mapLocationAnnotationViewWithAnnotation(std::shared_ptr<plat::Annotation> annotation,
        std::string reuseIdentifier);
    /// The pin inside an annotation view made by `mapLocationAnnotationViewWithAnnotation`.
    static std::shared_ptr<NBMapLocationAnnotationView> pinInAnnotationView(const plat::View& annotationView);
    explicit NBMapLocationAnnotationView(const plat::Rect& frame = {});

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    const NBWeatherMeasurements& temperature() const { return m_temperature; }
    void setTemperature(NBWeatherMeasurements temperature);
    std::int32_t weatherIcon() const { return m_weatherIcon; }
    void setWeatherIcon(std::int32_t icon);

    void tapped();

    const std::shared_ptr<plat::Label>& temperatureLabel() const { return m_temperatureLabel; }
    const std::shared_ptr<plat::ImageView>& weatherIconImageView() const { return m_weatherIconImageView; }
    const std::shared_ptr<plat::ImageView>& backgroundImageView() const { return m_backgroundImageView; }
    const std::shared_ptr<plat::ImageView>& shadowImageView() const { return m_shadowImageView; }
    const std::shared_ptr<plat::TapGestureRecognizer>& tap() const { return m_tap; }

    void awakeFromNib() override { setup(); }
    void didMoveToWindow() override;

private:
    void setup();

    bool m_expanded { false };
    NBWeatherMeasurements m_temperature;
    std::int32_t m_weatherIcon { 0 };
    std::shared_ptr<plat::Label> m_temperatureLabel;
    std::shared_ptr<plat::ImageView> m_weatherIconImageView;
    std::shared_ptr<plat::ImageView> m_backgroundImageView;
    std::shared_ptr<plat::ImageView> m_shadowImageView;
    std::shared_ptr<plat::TapGestureRecognizer> m_tap;
};
