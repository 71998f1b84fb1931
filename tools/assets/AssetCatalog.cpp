/*
 * Joins the part lists into one list of named images and turns its rows into pixels. The first
 * call to catalog() does the joining, and findAsset() searches that shared result. Nothing is
 * drawn until render() runs an asset's draw function on a new context, which writeAll() has it do
 * for one asset after another, saving each as a PNG.
 */
#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <system_error>

namespace assets {

const std::vector<Asset>& catalog()
{
    // Built on the first call and then kept, so the pointers findAsset() hands out stay valid
    // across later calls.
    static const std::vector<Asset> assets = [] {
        std::vector<Asset> all = weatherIconAssets();
        // One line per part, so parts added side by side don't collide.
        for (auto* part : {
                 precipitationAssets,
                 controlAssets,
                 locationBarAssets,
                 refreshAssets,
                 landingAssets,
                 sunAndMoonAssets,
                 dailyAssets,
                 hourlyAssets,
                 widgetAssets,
                 bubblesAssets,
                 menuAssets,
                 tabletAssets,
                 sceneAssets,
                 onboardingAssets,
                 mapAssets,
                 brandingAssets,
                 easterEggAssets,
                 shareAssets,
             }) {
            auto more = part();
            all.insert(all.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        }
        return all;
    }();
    return assets;
}

const Asset* findAsset(const std::string& name)
{
    // Linear scan for an exact match; if two rows shared a name, the earlier one would win.
    for (const auto& asset : catalog()) {
        if (asset.name == name)
            return &asset;
    }
    return nullptr;
}

std::shared_ptr<const plat::Image> render(const Asset& asset, double scale)
{
    auto context = plat::GraphicsContext::create(asset.size, scale);
    if (!context)
        return nullptr;
    asset.draw(*context);
    return context->takeImage();
}

bool writeAll(const std::vector<Asset>& assets, const std::filesystem::path& directory, plat::Error* error)
{
    std::error_code created;
    std::filesystem::create_directories(directory, created);
    // Set only on failure: a directory that already exists is not an error.
    if (created) {
        if (error)
            *error = plat::Error::make(plat::Image::ErrorDomain, plat::Image::WriteFailed,
                "cannot make " + directory.string() + ": " + created.message());
        return false;
    }
    for (const auto& asset : assets) {
        // Uses the default scale of 2 to match the "@2x" suffix, so 18 × 18 points become 36 × 36
        // pixels.
        auto image = render(asset);
        if (!image) {
            if (error)
                *error = plat::Error::make(plat::Image::ErrorDomain, plat::Image::InvalidSize, "\"" + asset.name + "\" has no pixels");
            return false;
        }
        // Files written before a failure stay in the directory.
        if (!image->writePNG(directory / (asset.name + "@2x.png"), error))
            return false;
    }
    return true;
}

}
