// veldrin-assets: draws the app's named images into a folder ("<name>@2x.png"), or lays them all
// out on one contact sheet.
//
//   veldrin-assets --output DIR [--stamp FILE]
//   veldrin-assets --contact-sheet FILE.png

#include "tools/assets/AssetCatalog.h"
#include "tools/assets/ContactSheet.h"

#include "Platform/Graphics/Image.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: veldrin-assets --output DIR [--stamp FILE] | --contact-sheet FILE.png\n");
    return 2;
}

}

int main(int argc, char** argv)
{
    std::string output, stamp, sheet;
    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        if (index + 1 >= argc)
            return usage();
        const std::string value = argv[++index];
        if (option == "--output")
            output = value;
        else if (option == "--stamp")
            stamp = value;
        else if (option == "--contact-sheet")
            sheet = value;
        else
            return usage();
    }
    if (output.empty() == sheet.empty())
        return usage();

    plat::Error error;
    if (!sheet.empty()) {
        auto image = assets::contactSheet(assets::catalog());
        if (!image || !image->writePNG(sheet, &error)) {
            std::fprintf(stderr, "veldrin-assets: cannot write %s: %s\n", sheet.c_str(), error.localizedDescription().c_str());
            return 1;
        }
        return 0;
    }
    if (!assets::writeAll(assets::catalog(), output, &error)) {
        std::fprintf(stderr, "veldrin-assets: %s\n", error.localizedDescription().c_str());
        return 1;
    }
    // The stamp is written last, so a run that failed half-way is repeated by the next build.
    if (!stamp.empty()) {
        std::ofstream file(stamp, std::ios::trunc);
        file << assets::catalog().size() << " images\n";
        if (!file) {
            std::fprintf(stderr, "veldrin-assets: cannot write %s\n", stamp.c_str());
            return 1;
        }
    }
    return 0;
}
