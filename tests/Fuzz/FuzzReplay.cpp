// Replays fuzz inputs without fuzzing: each file of the given folders goes once through one
// target's entry point, in this one process, so the corpus and every input that once crashed
// run with the normal build under ctest. A finding aborts the process, naming the file first.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define VELDRIN_FUZZ_TARGET(name) extern "C" int veldrin_fuzz_##name(const std::uint8_t*, std::size_t);
#include "FuzzTargets.inc"
#undef VELDRIN_FUZZ_TARGET

namespace {

struct Target {
    const char* name;
    int (*run)(const std::uint8_t*, std::size_t);
};

const Target targets[] = {
#define VELDRIN_FUZZ_TARGET(name) { #name, veldrin_fuzz_##name },
#include "FuzzTargets.inc"
#undef VELDRIN_FUZZ_TARGET
};

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: FuzzReplay TARGET [FOLDER|FILE]...\n");
        return 2;
    }
    const Target* target = nullptr;
    for (const auto& t : targets)
        if (std::strcmp(t.name, argv[1]) == 0)
            target = &t;
    if (!target) {
        std::fprintf(stderr, "FuzzReplay: no target %s\n", argv[1]);
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (int i = 2; i < argc; ++i) {
        std::error_code error;
        if (std::filesystem::is_directory(argv[i], error)) {
            for (const auto& entry : std::filesystem::directory_iterator(argv[i], error))
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                    files.push_back(entry.path());
        } else if (std::filesystem::exists(argv[i], error))
            files.push_back(argv[i]);
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<char> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "%s: %s\n", target->name, file.filename().c_str());
        target->run(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
    std::printf("%s: %zu inputs replayed\n", target->name, files.size());
    return 0;
}
