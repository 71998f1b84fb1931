// The object cache reading a damaged file: a miss or some bytes, never a crash; and after a new
// value is written over it, the cache reads that value back.

#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/Storage/ObjectCache.h"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto folder = veldrin::fuzz::home() / "cache";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    const std::string key = "weather/current/335315";
    std::vector<std::uint8_t> value { 'b', 'p', 'l', 'i', 's', 't' };
    {
        auto cache = plat::ObjectCache::create("fuzz", folder);
        cache->setObject(std::make_shared<plat::ArchivedBytes>(value), key);
        cache->flush();
        // The stored file replaced by the input, as a crash or a disk fault might leave it.
        std::ofstream(cache->fileForKey(key), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        auto cache = plat::ObjectCache::create("fuzz", folder);
        if (auto object = cache->objectForKey(key))
            veldrin::fuzz::check(dynamic_cast<const plat::ArchivedBytes*>(object.get()) != nullptr, "a stored value reads as bytes");
        cache->setObject(std::make_shared<plat::ArchivedBytes>(value), key);
        cache->flush();
    }
    auto cache = plat::ObjectCache::create("fuzz", folder);
    auto object = std::dynamic_pointer_cast<const plat::ArchivedBytes>(cache->objectForKey(key));
    veldrin::fuzz::check(object && object->bytes() == value, "a value written over a damaged file reads back");
    return 0;
}
