#include "tools/weather-service/PngEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace weather::png {

namespace {

// The compressor and buffers stay with the thread: setting up a compressor, and touching fresh
// pages for a quarter-megabyte image, cost more than compressing it.
class Compressor {
public:
    Compressor()
    {
        // Level 1: the tiles are smooth, so even the fastest matching finds the long repeats.
        m_ready = deflateInit2(&m_stream, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Compressor()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    std::vector<std::uint8_t>& filtered() { return m_filtered; }

    /// The zlib stream of `filtered()`; empty when compression fails.
    const std::vector<std::uint8_t>& compress()
    {
        m_output.clear();
        if (!m_ready || deflateReset(&m_stream) != Z_OK)
            return m_output;
        m_output.resize(deflateBound(&m_stream, static_cast<uLong>(m_filtered.size())));
        m_stream.next_in = m_filtered.data();
        m_stream.avail_in = static_cast<uInt>(m_filtered.size());
        m_stream.next_out = m_output.data();
        m_stream.avail_out = static_cast<uInt>(m_output.size());
        int result = deflate(&m_stream, Z_FINISH);
        m_output.resize(result == Z_STREAM_END ? m_stream.total_out : 0);
        return m_output;
    }

private:
    z_stream m_stream {};
    bool m_ready { false };
    std::vector<std::uint8_t> m_filtered;
    std::vector<std::uint8_t> m_output;
};

void appendBigEndian(std::string& out, std::uint32_t value)
{
    const char bytes[4] = { static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
        static_cast<char>(value) };
    out.append(bytes, 4);
}

void appendChunk(std::string& out, const char (&type)[5], const std::uint8_t* data, std::size_t length)
{
    appendBigEndian(out, static_cast<std::uint32_t>(length));
    std::size_t start = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data), length);
    auto crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), static_cast<uInt>(length + 4));
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

}

std::string encode(const std::uint8_t* pixels, int width, int height, Channels channels)
{
    thread_local Compressor compressor;
    const auto bytesPerPixel = static_cast<std::size_t>(channels);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;

    // Each row with the "Sub" filter: the difference to the pixel on the left, which is small and
    // repetitive across the smooth gradients of a tile.
    auto& filtered = compressor.filtered();
    filtered.resize((rowBytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * rowBytes;
        std::uint8_t* out = filtered.data() + static_cast<std::size_t>(y) * (rowBytes + 1);
        out[0] = 1;
        std::memcpy(out + 1, row, std::min(bytesPerPixel, rowBytes));
        for (std::size_t i = bytesPerPixel; i < rowBytes; ++i)
            out[1 + i] = static_cast<std::uint8_t>(row[i] - row[i - bytesPerPixel]);
    }
    const auto& compressed = compressor.compress();
    if (compressed.empty())
        return {};

    std::string png;
    png.reserve(compressed.size() + 64);
    png.append("\x89PNG\r\n\x1a\n", 8);
    std::uint8_t header[13] = {};
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
        header[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
    }
    header[8] = 8;                                          // bits a channel
    header[9] = channels == Channels::RGBA ? 6 : 4;         // colour type
    appendChunk(png, "IHDR", header, sizeof header);       // compression, filter, interlace: 0
    appendChunk(png, "IDAT", compressed.data(), compressed.size());
    appendChunk(png, "IEND", nullptr, 0);
    return png;
}

}
