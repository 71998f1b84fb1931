/*
 * Has giflib decode the whole file, then gathers loop count and delays from the extension blocks
 * it kept. The handle is closed on both ways out once it has opened.
 */
#include "tests/Support/GifFacts.h"

#include <gif_lib.h>

#include <cstring>

namespace veldrin::test {

std::optional<GifFacts> readGif(const std::filesystem::path& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return std::nullopt;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return std::nullopt;
    }
    GifFacts facts;
    facts.frames = gif->ImageCount;
    auto scan = [&](int count, ExtensionBlock* blocks) {
        // The loop count sits in the block after the NETSCAPE2.0 one, so the scan stops one short
        // of the end. Its low byte comes first: 0x2C then 0x01 gives 44 + 256 = 300.
        for (int i = 0; i + 1 < count; ++i)
            if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11
                && std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0 && blocks[i + 1].ByteCount >= 3)
                facts.loopCount = blocks[i + 1].Bytes[1] | (blocks[i + 1].Bytes[2] << 8);
    };
    scan(gif->ExtensionBlockCount, gif->ExtensionBlocks);
    for (int i = 0; i < gif->ImageCount; ++i) {
        scan(gif->SavedImages[i].ExtensionBlockCount, gif->SavedImages[i].ExtensionBlocks);
        // A frame without a control block adds no delay, so indexes into `delays` need not match
        // frame numbers.
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK)
            facts.delays.push_back(control.DelayTime);
    }
    DGifCloseFile(gif, &error);
    return facts;
}

}
