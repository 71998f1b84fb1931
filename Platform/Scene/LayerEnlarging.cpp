#include "Platform/Scene/LayerEnlarging.h"

#include "Platform/Graphics/WideInstructions.h"

#include <algorithm>
#include <immintrin.h>

namespace plat {

namespace {

// One frame pixel of a layer laid over: `near` and `far` the layer's rows (see below), `x` the
// frame column.
inline void enlargePixelOver(const std::uint32_t* nearLine, const std::uint32_t* farLine, int layerWidth, int x, std::uint32_t* out)
{
    constexpr std::uint32_t Lanes = 0x00FF00FF;
    const int nearColumn = std::min(x >> 1, layerWidth - 1);
    const int farColumn = std::clamp((x & 1) ? (x >> 1) + 1 : (x >> 1) - 1, 0, layerWidth - 1);
    const std::uint32_t a = nearLine[nearColumn], b = nearLine[farColumn], c = farLine[nearColumn], d = farLine[farColumn];
    if ((a | b | c | d) == 0)
        return;
    // Two channels at a time, each in 16 bits: 16 × 255 and the rounding fit.
    const std::uint32_t low = (((a & Lanes) * 9 + ((b & Lanes) + (c & Lanes)) * 3 + (d & Lanes) + 0x00080008) >> 4) & Lanes;
    const std::uint32_t high = ((((a >> 8) & Lanes) * 9 + (((b >> 8) & Lanes) + ((c >> 8) & Lanes)) * 3 + ((d >> 8) & Lanes) + 0x00080008) >> 4) & Lanes;
    const std::uint32_t source = low | (high << 8);
    const std::uint32_t remaining = 255 - (source >> 24);
    if (remaining == 0) {
        *out = source;
        return;
    }
    // Over: what is below, weighed by what the layer leaves of it, rounded as x / 255 is.
    const std::uint32_t below = *out;
    std::uint32_t belowLow = (below & Lanes) * remaining + 0x00800080;
    belowLow = ((belowLow + ((belowLow >> 8) & Lanes)) >> 8) & Lanes;
    std::uint32_t belowHigh = ((below >> 8) & Lanes) * remaining + 0x00800080;
    belowHigh = ((belowHigh + ((belowHigh >> 8) & Lanes)) >> 8) & Lanes;
    *out = source + (belowLow | (belowHigh << 8));
}

// Frame pixels laid over by the layer, each channel in 16 bits: `near` and `far` the two layer rows
// worked out across (3 · layer[k] + layer[k ∓ 1]); down, 3 · near + far, plus 8, over 16 (the 9, 3,
// 3, 1 of one pixel alone, rounded alike); then laid over what `below` holds with the same
// rounding of x / 255. Answers the pixels, packed back to 8 bits.
inline __m128i enlargedOver(__m128i nearAcross, __m128i farAcross, __m128i below)
{
    const __m128i source = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(nearAcross, _mm_add_epi16(nearAcross, nearAcross)), farAcross), _mm_set1_epi16(8)), 4);
    // Each pixel's alpha in all four of its channels.
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF);
    __m128i kept = _mm_add_epi16(_mm_mullo_epi16(below, _mm_sub_epi16(_mm_set1_epi16(255), alpha)), _mm_set1_epi16(0x80));
    kept = _mm_srli_epi16(_mm_add_epi16(kept, _mm_srli_epi16(kept, 8)), 8);
    return _mm_add_epi16(source, kept);
}

// 3 · centre + side in each 16-bit channel.
inline __m128i across(__m128i centre, __m128i side)
{
    return _mm_add_epi16(_mm_add_epi16(centre, _mm_add_epi16(centre, centre)), side);
}

// The frame pixels 2k and 2k + 1, whose layer pixels k − 1 (or k, at the left edge) … k + 1 lie in
// the layer.
inline void enlargePairOver(const std::uint32_t* nearLine, const std::uint32_t* farLine, int k, std::uint32_t* out)
{
    const std::uint32_t nearLeft = nearLine[k > 0 ? k - 1 : 0], nearMiddle = nearLine[k], nearRight = nearLine[k + 1];
    const std::uint32_t farLeft = farLine[k > 0 ? k - 1 : 0], farMiddle = farLine[k], farRight = farLine[k + 1];
    if ((nearLeft | nearMiddle | nearRight | farLeft | farMiddle | farRight) == 0)
        return;
    const __m128i zero = _mm_setzero_si128();
    const __m128i nearSides = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(nearLeft)), _mm_cvtsi32_si128(int(nearRight))), zero);
    const __m128i farSides = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(farLeft)), _mm_cvtsi32_si128(int(farRight))), zero);
    const __m128i nearAcross = across(_mm_unpacklo_epi8(_mm_set1_epi32(int(nearMiddle)), zero), nearSides);
    const __m128i farAcross = across(_mm_unpacklo_epi8(_mm_set1_epi32(int(farMiddle)), zero), farSides);
    const __m128i below = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out)), zero);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(enlargedOver(nearAcross, farAcross, below), zero));
}

// The frame pixels 2k … 2k + 7, whose layer pixels k − 1 … k + 4 lie in the layer.
inline void enlargeEightOver(const std::uint32_t* nearLine, const std::uint32_t* farLine, int k, std::uint32_t* out)
{
    auto load = [](const std::uint32_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    const __m128i nearLeft = load(nearLine + k - 1), nearMiddle = load(nearLine + k), nearRight = load(nearLine + k + 1);
    const __m128i farLeft = load(farLine + k - 1), farMiddle = load(farLine + k), farRight = load(farLine + k + 1);
    const __m128i zero = _mm_setzero_si128();
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_or_si128(nearLeft, nearRight), nearMiddle), _mm_or_si128(_mm_or_si128(farLeft, farRight), farMiddle));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xFFFF)
        return;
    // Two layer pixels k, k + 1 (low) and k + 2, k + 3 (high) a time: their left and right frame
    // pixels, then those interleaved as the frame has them.
    for (int part = 0; part < 2; ++part) {
        auto widen = [&](__m128i v) { return part == 0 ? _mm_unpacklo_epi8(v, zero) : _mm_unpackhi_epi8(v, zero); };
        const __m128i nearCentre = widen(nearMiddle), farCentre = widen(farMiddle);
        const __m128i leftNear = across(nearCentre, widen(nearLeft)), rightNear = across(nearCentre, widen(nearRight));
        const __m128i leftFar = across(farCentre, widen(farLeft)), rightFar = across(farCentre, widen(farRight));
        std::uint32_t* at = out + 4 * part;
        const __m128i belowPixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i first = enlargedOver(_mm_unpacklo_epi64(leftNear, rightNear), _mm_unpacklo_epi64(leftFar, rightFar),
            _mm_unpacklo_epi8(belowPixels, zero));
        const __m128i second = enlargedOver(_mm_unpackhi_epi64(leftNear, rightNear), _mm_unpackhi_epi64(leftFar, rightFar),
            _mm_unpackhi_epi8(belowPixels, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(first, second));
    }
}

// The wide painter, with the 256-bit integer instructions; used only where the
// processor has them.
#pragma GCC push_options
#pragma GCC target("avx2")

// `enlargedOver` in each half of the wide registers.
inline __m256i enlargedOverWide(__m256i nearAcross, __m256i farAcross, __m256i below)
{
    const __m256i source = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_add_epi16(nearAcross, _mm256_add_epi16(nearAcross, nearAcross)), farAcross), _mm256_set1_epi16(8)),
        4);
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(source, 0xFF), 0xFF);
    __m256i kept = _mm256_add_epi16(_mm256_mullo_epi16(below, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha)), _mm256_set1_epi16(0x80));
    kept = _mm256_srli_epi16(_mm256_add_epi16(kept, _mm256_srli_epi16(kept, 8)), 8);
    return _mm256_add_epi16(source, kept);
}

inline __m256i loadEightWide(const std::uint32_t* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// Of each half's four pixels, the first two (`part` 0) or the last two, 16 bits a channel.
inline __m256i widenHalfWide(__m256i v, int part)
{
    const __m256i zero = _mm256_setzero_si256();
    return part == 0 ? _mm256_unpacklo_epi8(v, zero) : _mm256_unpackhi_epi8(v, zero);
}

inline __m256i acrossWide(__m256i centre, __m256i side)
{
    return _mm256_add_epi16(_mm256_add_epi16(centre, _mm256_add_epi16(centre, centre)), side);
}

// The frame pixels 2k … 2k + 15, whose layer pixels k − 1 … k + 8 lie in the layer: the eight
// above in each half of the wide registers, for layer pixels k … k + 3 and k + 4 … k + 7.
inline void enlargeSixteenOverWide(const std::uint32_t* nearLine, const std::uint32_t* farLine, int k, std::uint32_t* out)
{
    const __m256i nearLeft = loadEightWide(nearLine + k - 1), nearMiddle = loadEightWide(nearLine + k), nearRight = loadEightWide(nearLine + k + 1);
    const __m256i farLeft = loadEightWide(farLine + k - 1), farMiddle = loadEightWide(farLine + k), farRight = loadEightWide(farLine + k + 1);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(nearLeft, nearRight), nearMiddle),
        _mm256_or_si256(_mm256_or_si256(farLeft, farRight), farMiddle));
    if (_mm256_testz_si256(any, any))
        return;
    const __m256i zero = _mm256_setzero_si256();
    for (int part = 0; part < 2; ++part) {
        auto widen = [&](__m256i v) { return widenHalfWide(v, part); };
        const __m256i nearCentre = widen(nearMiddle), farCentre = widen(farMiddle);
        const __m256i leftNear = acrossWide(nearCentre, widen(nearLeft)), rightNear = acrossWide(nearCentre, widen(nearRight));
        const __m256i leftFar = acrossWide(farCentre, widen(farLeft)), rightFar = acrossWide(farCentre, widen(farRight));
        // The frame pixels 4 · part … + 3 in the low half, eight further in the high half.
        std::uint32_t* low = out + 4 * part;
        std::uint32_t* high = low + 8;
        const __m256i belowPixels = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))), _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
        const __m256i first = enlargedOverWide(_mm256_unpacklo_epi64(leftNear, rightNear), _mm256_unpacklo_epi64(leftFar, rightFar),
            _mm256_unpacklo_epi8(belowPixels, zero));
        const __m256i second = enlargedOverWide(_mm256_unpackhi_epi64(leftNear, rightNear), _mm256_unpackhi_epi64(leftFar, rightFar),
            _mm256_unpackhi_epi8(belowPixels, zero));
        const __m256i packed = _mm256_packus_epi16(first, second);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(low), _mm256_castsi256_si128(packed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(high), _mm256_extracti128_si256(packed, 1));
    }
}

#pragma GCC pop_options

// The painter's rows, sixteen frame pixels at a time with the wide instructions where the layer
// pixels they read lie in the layer, else eight, two, or one.
template <bool Wide>
[[gnu::always_inline]] inline void enlargeRowsOver(const SpritePixels& layer, const SpritePixels& frame, int x0, int y0, int x1, int y1)
{
    const int layerWidth = layer.width;
    for (int y = y0; y < y1; ++y) {
        const int nearRow = std::min(y >> 1, layer.height - 1);
        const int farRow = std::clamp((y & 1) ? (y >> 1) + 1 : (y >> 1) - 1, 0, layer.height - 1);
        const std::uint32_t* nearLine = layer.pixels + nearRow * layer.stride;
        const std::uint32_t* farLine = layer.pixels + farRow * layer.stride;
        std::uint32_t* out = frame.pixels + y * frame.stride;
        int x = x0;
        if (x & 1) {
            enlargePixelOver(nearLine, farLine, layerWidth, x, out + x);
            ++x;
        }
        // From an even pixel on, several at a time while their layer pixels lie in the layer.
        while (x < x1 - 1) {
            const int k = x >> 1;
            if constexpr (Wide) {
                if (k >= 1 && k + 8 <= layerWidth - 1 && x + 16 <= x1) {
                    enlargeSixteenOverWide(nearLine, farLine, k, out + x);
                    x += 16;
                    continue;
                }
            }
            if (k >= 1 && k + 4 <= layerWidth - 1 && x + 8 <= x1) {
                enlargeEightOver(nearLine, farLine, k, out + x);
                x += 8;
            } else if (k + 1 <= layerWidth - 1) {
                enlargePairOver(nearLine, farLine, k, out + x);
                x += 2;
            } else {
                break;
            }
        }
        for (; x < x1; ++x)
            enlargePixelOver(nearLine, farLine, layerWidth, x, out + x);
    }
}

#pragma GCC push_options
#pragma GCC target("avx2")

void enlargeLayerOverWide(const SpritePixels& layer, const SpritePixels& frame, int x0, int y0, int x1, int y1)
{
    enlargeRowsOver<true>(layer, frame, x0, y0, x1, y1);
    _mm256_zeroupper();
}

#pragma GCC pop_options

}

void enlargeLayerOver(const SpritePixels& layer, const SpritePixels& frame, int x0, int y0, int x1, int y1, SpriteInstructions instructions)
{
    if (layer.width <= 0 || layer.height <= 0 || x1 <= x0 || y1 <= y0)
        return;
    if (instructions == SpriteInstructions::Widest && processorHasAvx2())
        enlargeLayerOverWide(layer, frame, x0, y0, x1, y1);
    else
        enlargeRowsOver<false>(layer, frame, x0, y0, x1, y1);
}

}
