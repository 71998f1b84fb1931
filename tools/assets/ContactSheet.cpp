/*
 * Lays the given assets out in a fixed-width grid and returns the sheet as one image. The sheet's
 * height follows from the number of assets, and each cell is filled left to right, top to bottom:
 * backdrop, then art, then name. The art comes from render() at the sheet's own scale, so an asset
 * is drawn with the same pixel density as the sheet around it.
 */
#include "tools/assets/ContactSheet.h"

#include "tools/assets/AssetCatalog.h"

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <algorithm>
#include <cmath>

namespace assets {

namespace {

constexpr int columns = 10;
constexpr double cellWidth = 112;
constexpr double artHeight = 68;
constexpr double labelHeight = 14;
constexpr double cellHeight = artHeight + labelHeight;
constexpr double gutter = 4;

}

std::shared_ptr<const plat::Image> contactSheet(const std::vector<Asset>& assets, double scale)
{
    // Rounds up to whole rows: 23 assets give (23 + 9) / 10 = 3. An empty list still gets one
    // blank row.
    const int rows = std::max(1, static_cast<int>((assets.size() + columns - 1) / columns));
    const plat::Size size { columns * (cellWidth + gutter) + gutter, rows * (cellHeight + gutter) + gutter };
    auto context = plat::GraphicsContext::create(size, scale, true);
    if (!context)
        return nullptr;
    context->fillAll(plat::Color::fromWhite(0.35));

    plat::ParagraphStyle centred;
    centred.alignment = plat::TextAlignment::Center;
    centred.lineBreakMode = plat::LineBreakMode::TruncateMiddle;
    plat::TextAttributes label;
    label.font = plat::Font::system(7.5);
    label.foregroundColor = plat::Color::white();
    label.paragraphStyle = centred;

    for (std::size_t index = 0; index < assets.size(); ++index) {
        const Asset& asset = assets[index];
        // The leading gutter makes the margin. Index 23 falls in column 3, row 2, so x = 4 + 3 *
        // 116 = 352 and y = 4 + 2 * 86 = 176.
        const double x = gutter + (index % columns) * (cellWidth + gutter);
        const double y = gutter + (index / columns) * (cellHeight + gutter);
        const plat::Rect art(x, y, cellWidth, artHeight);
        context->setFillColor(asset.isWhiteGlyph ? plat::Color::fromHex(0x2F7DB5) : plat::Color::fromHex(0xF1F4F6));
        context->fillRect(art);
        // An asset that cannot be rendered gets a red block and keeps its label, so one failure
        // doesn't cost the whole sheet.
        if (auto image = render(asset, scale)) {
            const plat::Size drawn = image->size();
            context->drawImage(*image, plat::Point { std::round(art.midX() - drawn.width / 2), std::round(art.midY() - drawn.height / 2) });
        } else {
            context->setFillColor(plat::Color::fromRGB(1, 0, 0));
            context->fillRect(art.insetBy(30, 20));
        }
        context->drawText(plat::AttributedString(asset.name, label), plat::Rect(x, y + artHeight + 2, cellWidth, labelHeight - 2));
    }
    return context->takeImage();
}

}
