// The previous app generation's keyed archives: the reader and the two legacy models read any
// bytes without crashing, and a file the reader takes resolves to values we can write as a
// property list and read back.

#include "tests/Fuzz/FuzzSupport.h"

#include "Locations/Migration/NBLegacyAppModel.h"
#include "Locations/Migration/NBLegacyUnitsModel.h"
#include "Platform/Foundation/LegacyKeyedArchive.h"
#include "Platform/Foundation/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    veldrin::fuzz::home();
    auto archive = plat::LegacyKeyedArchive::fromBytes(veldrin::fuzz::bytes(data, size));
    if (!archive)
        return 0;
    plat::PropertyList values(archive->values());
    veldrin::fuzz::check(plat::PropertyList::fromBytes(values.toBinary()).has_value(), "resolved values read back once written");
    if (auto copy = plat::LegacyKeyedArchive::fromBytes(veldrin::fuzz::bytes(data, size))) {
        if (auto model = NBLegacyAppModel::decode(*copy))
            (void)model->description();
    }
    if (auto copy = plat::LegacyKeyedArchive::fromBytes(veldrin::fuzz::bytes(data, size)))
        NBLegacyUnitsModel::decode(*copy);
    return 0;
}
