#pragma once

#include <memory>
#include <vector>

namespace plat {
class Image;
}

namespace assets {

struct Asset;

/// Every asset in a grid, each over a backdrop that suits it (white glyphs on sky blue, coloured
/// ones on a light grey) with its name below, for a person to look over the whole family at once.
std::shared_ptr<const plat::Image> contactSheet(const std::vector<Asset>&, double scale = 2);

}
