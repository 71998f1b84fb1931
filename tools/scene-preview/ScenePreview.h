#pragma once

#include "Animations/NBSkyBrightness.h"
#include "Platform/Graphics/Geometry.h"

#include <memory>

class NBCurrentConditionsNode;
class NBTimeOfDayBackgroundNode;

namespace plat {
class GraphicsContext;
class Image;
class Scene;
class SceneView;
}

namespace scenepreview {

/// One location's weather layer over its sky, as the app's scene shows it, at the phone's size,
/// on the run loop's manual clock with the random source seeded: the same arguments draw the same
/// pixels. Used by `veldrin-scene` and the scene benchmark.
class WeatherPreview {
public:
    static constexpr plat::Size PhoneSize { 320, 568 };

    /// The icon's row (0…44) by day or by night, clock at 0; `blurred` adds the overlay blur.
    WeatherPreview(int icon, bool night, bool blurred = false, plat::Size size = PhoneSize);
    ~WeatherPreview();

    /// Runs the scene's frames for `seconds` of simulated time, `frameSeconds` apart.
    void advance(double seconds, double frameSeconds = 1.0 / 60);
    /// Composes the frame into `context` as the scene view draws it.
    void draw(plat::GraphicsContext& context);
    /// The frame at `scale` pixels per point.
    std::shared_ptr<const plat::Image> render(double scale = 2);

    const std::shared_ptr<plat::Scene>& scene() const { return m_scene; }
    const std::shared_ptr<plat::SceneView>& view() const { return m_view; }
    const std::shared_ptr<NBCurrentConditionsNode>& conditions() const { return m_conditions; }

private:
    std::shared_ptr<plat::Scene> m_scene;
    std::shared_ptr<plat::SceneView> m_view;
    std::shared_ptr<NBTimeOfDayBackgroundNode> m_sky;
    std::shared_ptr<NBCurrentConditionsNode> m_conditions;
    double m_time { 0 };
};

/// Every icon, day and night side by side, each after `seconds`, small and labelled with its
/// number and name.
std::shared_ptr<const plat::Image> contactSheet(double seconds);

/// How bright the day sky of every icon shows, measured on its frame ten seconds in: the darkest
/// and the brightest ground of a word (the 5th and the 95th percentile of the frame's luminance
/// over cells of 8 points, where a snowflake or a raindrop is lost in the sky round it), as the app
/// reads them (`NBSkyBrightness`).
NBSkyBrightness::Table daySkyBrightness();

}
