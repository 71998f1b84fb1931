#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/Geometry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class GraphicsContext;
class Image;
}

namespace assets {

/// One named image of the app: its size in points and the code that draws it into a transparent
/// context of that size. The catalog is the one place that lists every image the app looks up by
/// name; a new image is one more row.
struct Asset {
    std::string name;
    plat::Size size;
    std::function<void(plat::GraphicsContext&)> draw;
    /// White glyphs meant for a dark or coloured backdrop (shown on one in the contact sheet).
    bool isWhiteGlyph { false };
};

/// Every named image, in a stable order (weather icons, coloured weather icons, precipitation,
/// controls, the location bar's glyphs, the refresh control's frames).
const std::vector<Asset>& catalog();
/// The catalog's row for `name`, if there is one.
const Asset* findAsset(const std::string& name);

/// The asset drawn at `scale` pixels per point; nullptr when its size has no pixels.
std::shared_ptr<const plat::Image> render(const Asset&, double scale = 2);

/// Draws every asset and writes "<name>@2x.png" into `directory` (made when missing). Stops at the
/// first file that cannot be written and reports it.
bool writeAll(const std::vector<Asset>&, const std::filesystem::path& directory, plat::Error* = nullptr);

// The parts of the catalog, for the catalog and its tests.
std::vector<Asset> weatherIconAssets();
std::vector<Asset> precipitationAssets();
std::vector<Asset> controlAssets();
std::vector<Asset> locationBarAssets();
std::vector<Asset> brandingAssets();
std::vector<Asset> refreshAssets();
std::vector<Asset> landingAssets();
std::vector<Asset> sunAndMoonAssets();
std::vector<Asset> dailyAssets();
std::vector<Asset> hourlyAssets();
std::vector<Asset> widgetAssets();
std::vector<Asset> bubblesAssets();
std::vector<Asset> menuAssets();
std::vector<Asset> tabletAssets();
std::vector<Asset> sceneAssets();
std::vector<Asset> onboardingAssets();
std::vector<Asset> mapAssets();
std::vector<Asset> easterEggAssets();
std::vector<Asset> shareAssets();

}
