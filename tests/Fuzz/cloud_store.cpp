// The cloud key-value store's file, as another device (or anything else) may have left it: the
// store opens over it, and what it writes when it synchronizes reads back the same.

#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/Services/UbiquitousKeyValueStore.h"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto folder = veldrin::fuzz::home() / "cloud";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    std::ofstream(folder / plat::UbiquitousKeyValueStore::FileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    plat::PropertyList::Dictionary written;
    {
        auto store = plat::UbiquitousKeyValueStore::open(folder);
        store->setString("fuzz", "value");
        veldrin::fuzz::check(store->synchronize(), "the store writes its file");
        written = store->dictionaryRepresentation();
    }
    auto reopened = plat::UbiquitousKeyValueStore::open(folder);
    reopened->synchronize();
    veldrin::fuzz::check(reopened->stringForKey("fuzz") == "value", "what the store wrote reads back");
    veldrin::fuzz::check(reopened->dictionaryRepresentation() == written, "the whole dictionary reads back the same");
    return 0;
}
