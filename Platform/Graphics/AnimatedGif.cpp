/*
 * Encodes frames as an endlessly looping GIF with one palette for the whole animation, and hands
 * back the bytes of the finished file. The pixels are walked twice. The first pass reduces them to
 * 15-bit keys and counts these in a histogram, from which the palette and a table from key to
 * palette index are built. The second pass computes the keys again and looks them up in that table
 * while writing rows. Output goes to a temporary file that takes the target name only once it is
 * complete.
 */
#include "Platform/Graphics/AnimatedGif.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/FileWriting.h"
#include "Platform/Graphics/Image.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

namespace plat {

namespace {

constexpr const char* ErrorDomain = "plat.gif";
// Leaves one of the 256 table entries free, so no opaque colour can land on the transparent index.
constexpr int PaletteColors = 255; // index 255 is transparent
constexpr int TransparentIndex = 255;

// A pixel in 5 bits per channel (the quantiser's resolution), or none when mostly transparent.
std::optional<std::uint16_t> key(std::uint32_t px)
{
    std::uint32_t a = px >> 24;
    if (a < 128)
        return std::nullopt;
    // Divides the alpha back out, rounding to nearest: with alpha 128, a stored 64 gives (64 * 255
    // + 64) / 128 = 128, which becomes 16 in 5 bits. The cap matters when a channel exceeds its
    // alpha, as the result would otherwise spill into the neighbouring channel's bits.
    auto channel = [&](int shift) {
        std::uint32_t v = (((px >> shift) & 0xff) * 255 + a / 2) / a;
        return std::min<std::uint32_t>(v, 255) >> 3;
    };
    return static_cast<std::uint16_t>(channel(16) << 10 | channel(8) << 5 | channel(0));
}

// Channel 0 is the top five bits of the key (red), 1 the middle (green), 2 the lowest (blue).
int component(std::uint16_t k, int which)
{
    return (k >> (10 - 5 * which)) & 31;
}

struct Box {
    std::vector<std::pair<std::uint16_t, std::uint32_t>> colors; // key, count
};

// Median cut: split the box with the widest channel range at its weighted median until there
// are enough boxes.
std::vector<GifColorType> medianCut(const std::vector<std::uint32_t>& histogram)
{
    std::vector<Box> boxes(1);
    for (std::size_t k = 0; k < histogram.size(); ++k)
        if (histogram[k])
            boxes[0].colors.emplace_back(static_cast<std::uint16_t>(k), histogram[k]);
    while (static_cast<int>(boxes.size()) < PaletteColors) {
        int best = -1, bestChannel = 0, bestRange = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // A single colour cannot be split. Keys are distinct, so a box with two or more has a
            // range of at least 1 in some channel.
            if (boxes[i].colors.size() < 2)
                continue;
            for (int c = 0; c < 3; ++c) {
                auto [lo, hi] = std::minmax_element(boxes[i].colors.begin(), boxes[i].colors.end(),
                    [c](const auto& x, const auto& y) { return component(x.first, c) < component(y.first, c); });
                int range = component(hi->first, c) - component(lo->first, c);
                if (range > bestRange) {
                    best = static_cast<int>(i);
                    bestChannel = c;
                    bestRange = range;
                }
            }
        }
        // Every box is down to one colour, so the palette holds each used key exactly.
        if (best < 0)
            break;
        auto& colors = boxes[best].colors;
        std::sort(colors.begin(), colors.end(),
            [c = bestChannel](const auto& x, const auto& y) { return component(x.first, c) < component(y.first, c); });
        std::uint64_t total = 0;
        for (const auto& entry : colors)
            total += entry.second;
        std::uint64_t running = 0;
        std::size_t split = 1;
        // Stops one short of the end so that both halves keep a colour. Counts 5, 1, 2 split after
        // the first (5 * 2 >= 8); counts 1, 1, 6 never reach half and split before the last.
        for (std::size_t i = 0; i + 1 < colors.size(); ++i) {
            running += colors[i].second;
            split = i + 1;
            if (running * 2 >= total)
                break;
        }
        Box other;
        other.colors.assign(colors.begin() + static_cast<std::ptrdiff_t>(split), colors.end());
        // Must come before the push_back, which may reallocate the boxes and leave this reference
        // dangling.
        colors.resize(split);
        boxes.push_back(std::move(other));
    }
    std::vector<GifColorType> palette;
    for (const Box& box : boxes) {
        // Happens only when no pixel was opaque enough to count; the palette is then empty.
        if (box.colors.empty())
            continue;
        double sum[3] = { 0, 0, 0 };
        double weight = 0;
        for (const auto& [k, count] : box.colors) {
            // Uses the middle of the 8-wide bucket, so 0 stands for 4 and 31 for 252, weighted by
            // pixel count.
            for (int c = 0; c < 3; ++c)
                sum[c] += (component(k, c) * 8 + 4) * static_cast<double>(count);
            weight += count;
        }
        auto average = [&](int c) { return static_cast<GifByteType>(std::clamp(std::lround(sum[c] / weight), 0L, 255L)); };
        palette.push_back({ average(0), average(1), average(2) });
    }
    return palette;
}

// Compares bucket centres by squared distance, with green weighing most and blue least. The
// earliest entry wins a tie, and an empty palette gives 0.
int nearest(const std::vector<GifColorType>& palette, std::uint16_t k)
{
    int r = component(k, 0) * 8 + 4, g = component(k, 1) * 8 + 4, b = component(k, 2) * 8 + 4;
    int best = 0, bestDistance = 1 << 30;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        int dr = r - palette[i].Red, dg = g - palette[i].Green, db = b - palette[i].Blue;
        int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void fail(Error* error, std::string message)
{
    if (error)
        *error = Error::make(ErrorDomain, 1, std::move(message));
}

}

// The first frame sets the canvas size, and larger frames are cropped to it. Returns none on
// failure, filling `error` if one was passed.
std::optional<std::vector<std::uint8_t>> writeAnimatedGif(const std::filesystem::path& path,
    const std::vector<std::shared_ptr<const Image>>& frames, TimeInterval frameDelay, Error* error)
{
    if (frames.empty() || std::any_of(frames.begin(), frames.end(), [](const auto& f) { return !f; })) {
        fail(error, "an animated GIF needs at least one frame and no missing ones");
        return std::nullopt;
    }
    const int width = frames.front()->pixelWidth(), height = frames.front()->pixelHeight();
    // GIF stores its dimensions in 16 bits.
    if (width > 65535 || height > 65535) {
        fail(error, "frames too large for a GIF");
        return std::nullopt;
    }

    // Colours at 5 bits a channel: 32768 buckets.
    std::vector<std::uint32_t> histogram(1 << 15, 0);
    for (const auto& frame : frames)
        for (int y = 0; y < std::min(height, frame->pixelHeight()); ++y)
            for (int x = 0; x < std::min(width, frame->pixelWidth()); ++x)
                if (auto k = key(frame->pixel(x, y)))
                    ++histogram[*k];
    std::vector<GifColorType> palette = medianCut(histogram);
    // Matching once per used key spares a palette search for every pixel.
    std::vector<GifByteType> indexOf(histogram.size(), 0);
    for (std::size_t k = 0; k < histogram.size(); ++k)
        if (histogram[k])
            indexOf[k] = static_cast<GifByteType>(nearest(palette, static_cast<std::uint16_t>(k)));
    std::array<GifColorType, 256> colors {};
    std::copy(palette.begin(), palette.end(), colors.begin());

    auto temporary = graphics::temporaryPathBeside(path);
    int status = 0;
    // The `true` makes opening fail if the file already exists, instead of overwriting it.
    GifFileType* gif = EGifOpenFileName(temporary.c_str(), true, &status);
    if (!gif) {
        fail(error, std::string("cannot create the GIF file: ") + GifErrorString(status));
        return std::nullopt;
    }
    ColorMapObject* map = GifMakeMapObject(256, colors.data());
    bool ok = map != nullptr;
    // Selects GIF89a, which the extensions below need; it has to be set before the screen
    // descriptor writes the header.
    EGifSetGifVersion(gif, true);
    ok = ok && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    // The Netscape application block: loop count 0 loops forever.
    static const GifByteType netscape[] = { 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0' };
    // Sub-block id 1, then the count with its low byte first.
    static const GifByteType loop[] = { 1, 0, 0 };
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK;
    ok = ok && EGifPutExtensionBlock(gif, sizeof netscape, netscape) == GIF_OK;
    ok = ok && EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK;
    ok = ok && EGifPutExtensionTrailer(gif) == GIF_OK;

    GraphicsControlBlock control {};
    control.DisposalMode = DISPOSE_BACKGROUND; // each frame stands alone over a cleared canvas
    control.UserInputFlag = false;
    // GIF delays are in hundredths of a second: 0.1 becomes 10. NaN and infinity become 0, and
    // clamping before the cast keeps the value within 16 bits.
    double hundredths = std::isfinite(frameDelay) ? std::round(frameDelay * 100) : 0;
    control.DelayTime = static_cast<int>(std::clamp(hundredths, 0.0, 65535.0));
    control.TransparentColor = TransparentIndex;
    GifByteType controlBytes[4];
    std::size_t controlLength = EGifGCBToExtension(&control, controlBytes);

    std::vector<GifByteType> row(static_cast<std::size_t>(width));
    for (const auto& frame : frames) {
        if (!ok)
            break;
        // A control block applies only to the image after it, so it is repeated for each frame.
        // The null map selects the shared palette.
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(controlLength), controlBytes) == GIF_OK
            && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                auto k = key(frame->pixel(x, y));
                row[x] = k ? indexOf[*k] : TransparentIndex;
            }
            ok = EGifPutLine(gif, row.data(), width) == GIF_OK;
        }
    }
    if (map)
        GifFreeMapObject(map);
    int closeStatus = 0;
    // Closing also runs after an earlier error, to release the encoder; if it fails, the file may
    // be incomplete.
    if (EGifCloseFile(gif, &closeStatus) != GIF_OK)
        ok = false;

    std::optional<std::vector<std::uint8_t>> bytes;
    if (ok) {
        std::ifstream in(temporary, std::ios::binary);
        if (in)
            bytes.emplace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened leaves the stream failed, which clears `ok`.
        ok = in.good() || in.eof();
    }
    std::error_code ec;
    if (ok && bytes) {
        // Replaces the target only now, so an earlier failure leaves an existing file as it was.
        std::filesystem::rename(temporary, path, ec);
        ok = !ec;
    }
    if (!ok || !bytes) {
        std::filesystem::remove(temporary, ec);
        fail(error, "failed to finish the GIF file");
        return std::nullopt;
    }
    return bytes;
}

}
