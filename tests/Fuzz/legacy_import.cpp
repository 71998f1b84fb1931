// The one-time import on a hostile "unitsdata.archive": whatever the bytes, the import ends with
// the file imported (gone) or set aside under another name, so no launch tries it twice.

#include "tests/Fuzz/FuzzSupport.h"

#include "Locations/Migration/NBDataMigrationController.h"
#include "Platform/Foundation/Container.h"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    veldrin::fuzz::home();
    const auto documents = plat::Container::current().documents();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(documents, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    const auto file = documents / NBDataMigrationController::LegacySettingsFileName;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    NBDataMigrationController::create()->migrateLegacySettingsData();
    veldrin::fuzz::check(!std::filesystem::exists(file), "the import ends with its file imported or set aside");
    return 0;
}
