#pragma once

#include "Platform/Map/MapViewDelegate.h"
#include "Platform/UI/NibAwakable.h"
#include "Platform/UI/View.h"

#include <functional>
#include <memory>
#include <optional>

class NBCurrentConditions;
class NBLocation;
class NBLocationAnnotation;
class NBTileOverlay;
class NBTintedLabel;
namespace plat {
class ImageView;
class Label;
class MapView;
}

/// The map card's round map: the location's place under a pointer pin, one frame of a radar or
/// satellite product over the base map, and two white discs on the rim with the current
/// temperature (upper left) and the weather icon (above it). The pin and the discs pop in and out
/// with springs; as the card scrolls in, the map turns and the pop elements grow with the share
/// of the card on screen. Main thread only.
class NBMapBubbleView : public plat::View
    , public plat::MapViewDelegate
    , public plat::NibAwakable {
public:
    static constexpr const char* PointerAnnotationIdentifier = "NBPointerAnnotationView";
    static constexpr double RegionDistance = 100000;
    static constexpr double MaximumRegionSpan = 5;
    static constexpr double BorderWidth = 2;
    /// The legal text keeps this far inside the border.
    static constexpr double AttributionInset = 2;
    static constexpr double TemperatureDiscSize = 56;
    static constexpr double IconDiscSize = 42;
    static constexpr float TemperatureDiscAngle = 2.6179938f;
    static constexpr float IconDiscAngle = 2.2165682f;
    static constexpr double PopInDuration = 0.7;
    static constexpr double PopInDamping = 0.5;
    static constexpr double PopOutDuration = 0.5;
    static constexpr double PopOutDamping = 1.0;
    static constexpr double PopOutVelocity = -10;
    /// The map turns by twice, the bubble back by once, this many degrees at 0 % on screen.
    static constexpr double MaximumTurnDegrees = 25;

    static std::shared_ptr<NBMapBubbleView> create(const plat::Rect& frame);
    explicit NBMapBubbleView(const plat::Rect& frame = {});
    ~NBMapBubbleView() override;

    const std::shared_ptr<plat::MapView>& mapView() const { return m_mapView; }
    /// The round clip around the map, with the border in the tint colour.
    const std::shared_ptr<plat::View>& roundView() const { return m_roundView; }
    const std::shared_ptr<NBTintedLabel>& temperatureBubble() const { return m_temperatureBubble; }
    const std::shared_ptr<plat::ImageView>& weatherIconBubble() const { return m_weatherIconBubble; }

    const std::shared_ptr<const NBLocation>& location() const { return m_location; }
    /// Centres the map on the place (100 km each way, each span at most 5 degrees), its only pin.
    void setLocation(std::shared_ptr<const NBLocation> location);
    const std::shared_ptr<NBTileOverlay>& tileOverlay() const { return m_tileOverlay; }
    /// The one overlay of the map from now on.
    void setTileOverlay(std::shared_ptr<NBTileOverlay> overlay);
    float overlayOpacity() const { return m_overlayOpacity; }
    /// Sets the renderer's alpha only when the value changes.
    void setOverlayOpacity(float opacity);
    /// Turns and scales the bubble's parts for `percent` (0 to 100) of the card on screen.
    void setPercentOnScreen(float percent);

    /// The map's legal text, the first label among the map's subviews; none without one.
    std::shared_ptr<plat::Label> mapAttributionView() const;
    /// Centres the legal text along the bottom of the round map, raised where the circle is too
    /// narrow for it, so it reads whole.
    void moveMapAttribution();
    /// Nothing for none; else the icon in the tint colour and the temperature in the user's unit.
    void configureViewForCurrentConditions(const NBCurrentConditions* conditions);
    /// The point on the rim at `angle` radians counter-clockwise from the right.
    plat::Point centerForBubbleOverlayAtAngle(float angle) const;

    /// The pin and the discs shrunk to nothing, ready to spring in.
    void prepareForPopInAnimation();
    void animatePopInWithCompletion(std::function<void()> completion = {});
    void animatePopOutWithCompletion(std::function<void()> completion = {});
    /// The pin's view and the two discs.
    std::vector<std::shared_ptr<plat::View>> popElements() const;

    void awakeFromNib() override { build(); }
    void tintColorDidChange() override;

    // plat::MapViewDelegate
    std::shared_ptr<plat::AnnotationView> viewForAnnotation(plat::MapView&, const std::shared_ptr<plat::Annotation>& annotation) override;
    std::shared_ptr<plat::OverlayRenderer> rendererForOverlay(plat::MapView&, const std::shared_ptr<plat::Overlay>& overlay) override;
    void didFinishRenderingMap(plat::MapView&, bool fullyRendered) override;

private:
    void build();

    std::shared_ptr<plat::View> m_roundView;
    std::shared_ptr<plat::MapView> m_mapView;
    std::shared_ptr<NBTintedLabel> m_temperatureBubble;
    std::shared_ptr<plat::ImageView> m_weatherIconBubble;
    std::shared_ptr<const NBLocation> m_location;
    std::shared_ptr<NBLocationAnnotation> m_annotation;
    std::shared_ptr<NBTileOverlay> m_tileOverlay;
    float m_overlayOpacity { 0 };
};
