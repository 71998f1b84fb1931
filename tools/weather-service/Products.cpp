/*
 * Holds the fixed table of map overlays and finds an entry by its exact, case-sensitive code.
 */
#include "tools/weather-service/Products.h"

#include <array>

namespace weather {

const OverlayProduct* overlayProduct(std::string_view code)
{
    // Static storage keeps the returned pointer valid for the whole run. The numbers are south,
    // north, west and east limits in degrees, then the deepest zoom level.
    static constexpr std::array<OverlayProduct, 9> products { {
        { "l2radar", true, 24.0, 50.0, -125.0, -66.0, 10 },
        { "canrad", true, 41.5, 70.0, -141.0, -52.0, 10 },
        { "worldsat", false, -85.0, 85.0, -180.0, 180.0, 8 },
        { "satconus", false, 20.0, 55.0, -130.0, -60.0, 8 },
        { "eurorad", true, 34.0, 72.0, -25.0, 45.0, 10 },
        { "nordicrad", true, 54.0, 72.0, 4.0, 32.0, 10 },
        { "nweurorad", true, 42.0, 62.0, -12.0, 20.0, 10 },
        { "japanrad", true, 24.0, 46.0, 122.0, 146.0, 10 },
        { "spainrad", true, 35.0, 44.5, -10.0, 4.5, 10 },
    } };
    for (const auto& product : products)
        if (product.code == code)
            return &product;
    return nullptr;
}

}
