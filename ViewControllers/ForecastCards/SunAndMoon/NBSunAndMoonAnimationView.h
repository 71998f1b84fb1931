#pragma once

#include "Platform/Graphics/BezierPath.h"
#include "Platform/UI/NibAwakable.h"
#include "Platform/UI/View.h"
#include "Animations/NBSunCourse.h"

#include <memory>
#include <optional>

namespace plat {
class GraphicsContext;
class Image;
class ImageView;
class Layer;
class LayerDelegate;
class ShapeLayer;
}

/// The small sky scene of the sun and moon card: two white clouds in the bottom corners, a white
/// sun that rises on the left of a large arc, a fading copy of it that travels over the top to the
/// right, the moon in the day's phase rising on the right to meet it, and a faint drifting cloud.
/// The sun and moon live in a container masked so that they pass behind the corner clouds.
///
/// The scene is built once (`awakeFromNib`, or `setupSublayers` for a view made in code) at the
/// size the view has then, and hidden; the card plays it with `startAnimation` and hides it again
/// with `resetAnimation`. Every animation is a key-path animation on a layer, so the timeline can be
/// read back from the layers and is drawn at any time of the run loop's clock. Main thread only.
///
/// Geometry: the arc is the circle of radius 150 around (the bounds' middle x, 175); angles are
/// degrees, 0 pointing right and growing clockwise on screen (270 is the top).
class NBSunAndMoonAnimationView : public plat::View
    , public plat::NibAwakable {
public:
    static constexpr double ArcCenterY = 175;
    static constexpr double ArcRadius = 150;
    /// The arc is travelled at 16 degrees a second.
    static constexpr double SecondsPerDegree = 0.0625;

    static constexpr const char* CloudImageName = "SunandMoon_AnimationCloud";
    static constexpr const char* FloatingCloudImageName = "SunandMoon_AnimationFloatingCloud";
    static constexpr const char* FullMoonImageName = "SunandMoon_AnimationFullMoon";

    static std::shared_ptr<NBSunAndMoonAnimationView> create(const plat::Rect& frame);
    explicit NBSunAndMoonAnimationView(const plat::Rect& frame = {});

    /// Builds the scene, then hides it.
    void awakeFromNib() override;
    /// Builds the layers and the two cloud views at the view's current size (once).
    void setupSublayers();
    /// Shows the scene and plays it from now, replacing any animation still on its layers.
    void startAnimation();
    /// Hides the scene: the drifting cloud, the container and the cloud views lose their animations
    /// and are hidden; the sun and moon inside the container keep theirs.
    void resetAnimation();

    /// The phase number of the day's moon (0 waning gibbous ... 7 full, -1 not recognised).
    int moonPhase() const { return m_moonPhase; }
    /// Stores the phase and draws the moon for it.
    void setMoonPhase(int phase);

    /// How the day's sun goes, for the next `startAnimation`: it rises on the left and its fading
    /// copy crosses the sky (the default); in polar night neither shows, the sun staying below the
    /// horizon; at midnight sun it is up at its resting place from the start, never rising or
    /// setting, and its copy crosses the sky. The moon and the clouds play the same in every case.
    NBSunCourse sunCourse() const { return m_sunCourse; }
    void setSunCourse(NBSunCourse course) { m_sunCourse = course; }

    /// The moon for `phase`: the full-moon image for a full moon and for any phase without a lit
    /// area of its own (-1, unknown numbers), else that area as a white shape at the image's size
    /// and scale (nothing at all for a new moon). None when the full-moon image is missing.
    static std::shared_ptr<const plat::Image> imageForMoonPhase(int phase);
    /// The lit part of the moon in a `size` square; none for a full moon and any phase the table
    /// does not know, which are drawn as the whole image. The new moon has an empty rectangle.
    static std::optional<plat::BezierPath> pathForMoonPhase(int phase, plat::Size size);
    /// The container's mask: opaque white over the container's bounds, with the two corner clouds'
    /// outlines cut out. The mask layer draws it when the scene is drawn, so a card out of view
    /// holds no bitmap of it.
    void drawCelestialBodyMask(plat::GraphicsContext& context) const;
    /// The arc from `startAngle` to `endAngle` (degrees), clockwise when the end is larger; writes
    /// the time it takes at 16 degrees a second into `duration` when given.
    plat::BezierPath arcPathFromStartAngle(double startAngle, double endAngle, double* duration) const;

    // The scene's parts, for the card and its tests.
    const std::shared_ptr<plat::Layer>& backgroundCloudLayer() const { return m_backgroundCloudLayer; }
    const std::shared_ptr<plat::Layer>& celestialBodyContainerLayer() const { return m_celestialBodyContainerLayer; }
    const std::shared_ptr<plat::ShapeLayer>& sunLayer() const { return m_sunLayer; }
    const std::shared_ptr<plat::ShapeLayer>& fadingSunLayer() const { return m_fadingSunLayer; }
    const std::shared_ptr<plat::Layer>& moonLayer() const { return m_moonLayer; }
    const std::shared_ptr<plat::ImageView>& leftCloudImageView() const { return m_leftCloudImageView; }
    const std::shared_ptr<plat::ImageView>& rightCloudImageView() const { return m_rightCloudImageView; }

private:
    int m_moonPhase { -1 };
    NBSunCourse m_sunCourse { NBSunCourse::RisesOrSets };
    bool m_isSetUp { false };
    std::shared_ptr<plat::Layer> m_backgroundCloudLayer;
    std::shared_ptr<plat::Layer> m_celestialBodyContainerLayer;
    std::shared_ptr<plat::ShapeLayer> m_sunLayer;
    std::shared_ptr<plat::ShapeLayer> m_fadingSunLayer;
    std::shared_ptr<plat::Layer> m_moonLayer;
    std::shared_ptr<plat::ImageView> m_leftCloudImageView;
    std::shared_ptr<plat::ImageView> m_rightCloudImageView;
    // Draws the container's mask; the mask layer refers to it weakly.
    std::shared_ptr<plat::LayerDelegate> m_maskDrawing;
};
