#include "Platform/Scene/SpriteCompositing.h"

#include "Platform/Graphics/WideInstructions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <utility>
#include <vector>

namespace plat {

namespace {

// Filter weights have 7 bits, as in the general painter: 128 is the whole of one pixel.
constexpr int WeightOne = 128;

struct SpriteSample {
    int first; // the left (or upper) of the two pixels sampled
    int weight; // the share of the second, 0…127
};

// The two pixels around `position` (pixel centres at half-integers) and the second one's share,
// cut to 7 bits as the general painter does.
SpriteSample spriteSampleAt(double position)
{
    double left = std::floor(position - 0.5);
    int weight = std::min(static_cast<int>((position - 0.5 - left) * WeightOne), WeightOne - 1);
    return { static_cast<int>(std::clamp(left, -1e9, 1e9)), weight };
}

// Scratch rows, kept between calls: a row of the picture blended between two of its rows (16 bits
// a channel, a pixel of padding each side for the repeated edges), and each frame column's sample.
struct alignas(16) SpriteWeights {
    std::int32_t pair[4]; // (first's share, second's) as two 16-bit halves, four times over
};

struct SpriteScratch {
    std::vector<std::uint16_t> blendedRow;
    std::vector<int> columnFirst;
    std::vector<SpriteWeights> columnWeights;
};

// The scratch a row is painted from, held in registers rather than read again through the thread's storage.
struct SpriteColumns {
    const std::uint16_t* blendedRow;
    const int* first;
    const SpriteWeights* weights;
    bool added; // the pixels are added to the frame's (and held at white) instead of laid over them
};

thread_local SpriteScratch spriteScratch;

inline __m128i spriteMultiplyUn8(__m128i x, __m128i a)
{
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Two frame pixels (16 bits a channel) with two filtered picture pixels laid over them, or added.
inline __m128i spriteOver(__m128i source, __m128i below, bool added)
{
    if (added)
        return _mm_adds_epu16(source, below);
    __m128i sourceAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    __m128i remaining = _mm_xor_si128(sourceAlpha, _mm_set1_epi16(0xFF));
    return _mm_adds_epu16(source, spriteMultiplyUn8(below, remaining));
}

// Two neighbouring blended pixels (16 bits a channel, the left one first) weighed by their shares
// (`weights`: first's and second's as two 16-bit halves, four times over): one filtered pixel.
inline __m128i spriteWeighPair(__m128i pair, __m128i weights)
{
    __m128i interleaved = _mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8));
    return _mm_srli_epi32(_mm_madd_epi16(interleaved, weights), 14);
}

// The filtered pixel of frame column `i`: the two blended-row pixels around it, weighed.
inline __m128i spriteColumnPixel(const SpriteColumns& columns, int i)
{
    return spriteWeighPair(_mm_loadu_si128(reinterpret_cast<const __m128i*>(columns.blendedRow + (columns.first[i] + 1) * 4)),
        _mm_load_si128(reinterpret_cast<const __m128i*>(columns.weights[i].pair)));
}

// Two picture rows to blend, with their shares, the sprite's alpha (0xFFFF: opaque) and tint
// (16-bit fractions, blue, green, red, then 0 for alpha: how much of each channel goes, and how
// much of the tint's colour times the pixel's alpha comes).
struct SpriteRows {
    const std::uint32_t* top;
    const std::uint32_t* bottom;
    int topWeight;
    int bottomWeight;
    int opacity;
    bool tinted;
    std::uint16_t tintMix[4];
    std::uint16_t tintColor[4];
};

// The two picture rows frame row `y` of an upright sprite blends, with their shares: `rows` with
// the rows filled in.
inline SpriteRows spriteRowsAt(const SpriteRows& rows, const SpritePixels& picture, const UprightPlacement& placement, int y)
{
    const SpriteSample row = spriteSampleAt((y + 0.5) * placement.scaleY + placement.offsetY);
    SpriteRows placed = rows;
    placed.top = picture.pixels + std::clamp(row.first, 0, picture.height - 1) * picture.stride;
    placed.bottom = picture.pixels + std::clamp(row.first + 1, 0, picture.height - 1) * picture.stride;
    placed.topWeight = WeightOne - row.weight;
    placed.bottomWeight = row.weight;
    return placed;
}

// Four 16-bit lanes as one word.
inline std::uint64_t spriteLanes(const std::uint16_t (&lanes)[4])
{
    return std::uint64_t(lanes[0]) | std::uint64_t(lanes[1]) << 16 | std::uint64_t(lanes[2]) << 32 | std::uint64_t(lanes[3]) << 48;
}

// Blends one pixel of each row (zero-extended to 16 bits a channel) as `rows` say.
inline __m128i spriteBlendPixels(const SpriteRows& rows, __m128i upper, __m128i lower)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i both = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(upper, zero), _mm_set1_epi16(static_cast<short>(rows.topWeight))),
        _mm_mullo_epi16(_mm_unpacklo_epi8(lower, zero), _mm_set1_epi16(static_cast<short>(rows.bottomWeight))));
    if (rows.opacity < 0xFFFF)
        both = _mm_mulhi_epu16(both, _mm_set1_epi16(static_cast<short>(rows.opacity)));
    if (rows.tinted) {
        const __m128i mix = _mm_set1_epi64x(static_cast<long long>(spriteLanes(rows.tintMix)));
        const __m128i color = _mm_set1_epi64x(static_cast<long long>(spriteLanes(rows.tintColor)));
        __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(both, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        both = _mm_add_epi16(_mm_sub_epi16(both, _mm_mulhi_epu16(both, mix)), _mm_mulhi_epu16(alpha, color));
    }
    return both;
}

// Blends picture column `from` into the place of column `to` (also the edge copies past the picture).
inline void spriteBlendColumn(const SpriteRows& rows, std::uint16_t* blended, int to, int from)
{
    __m128i both = spriteBlendPixels(rows, _mm_cvtsi32_si128(static_cast<int>(rows.top[from])), _mm_cvtsi32_si128(static_cast<int>(rows.bottom[from])));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(blended + to * 4), both);
}

// Blends picture columns `from` to `to` (both included) of the two rows into `blended`, 16 bits a
// channel, scaled by the sprite's alpha and tinted.
void spriteBlendRowsBaseline(const SpriteRows& rows, std::uint16_t* blended, int from, int to)
{
    int c = from;
    for (; c + 1 <= to; c += 2) {
        __m128i both = spriteBlendPixels(rows, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows.top + c)),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows.bottom + c)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blended + c * 4), both);
    }
    if (c == to)
        spriteBlendColumn(rows, blended, c, c);
}

// Lays the filtered pixels of frame columns `from` up to `to` over the frame's row.
void spritePaintRowBaseline(const SpriteColumns& columns, std::uint32_t* out, int from, int to)
{
    const __m128i zero = _mm_setzero_si128();
    int i = from;
    for (; i + 1 < to; i += 2) {
        __m128i source = _mm_packs_epi32(spriteColumnPixel(columns, i), spriteColumnPixel(columns, i + 1));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(source, zero)) == 0xFFFF)
            continue;
        __m128i below = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + i)), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(spriteOver(source, below, columns.added), zero));
    }
    if (i < to) {
        __m128i source = _mm_packs_epi32(spriteColumnPixel(columns, i), zero);
        __m128i below = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(out[i])), zero);
        out[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(spriteOver(source, below, columns.added), zero)));
    }
}

#define SPRITE_WIDE __attribute__((target("avx2")))

// Two columns' filtered pixels, the first in the low half: each half's two neighbours interleaved
// and weighed.
SPRITE_WIDE inline __m256i spriteColumnPixelsWide(const SpriteColumns& columns, int i, int j)
{
    auto load = [&](const void* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    __m256i pairs = _mm256_inserti128_si256(_mm256_castsi128_si256(load(columns.blendedRow + (columns.first[i] + 1) * 4)),
        load(columns.blendedRow + (columns.first[j] + 1) * 4), 1);
    __m256i weights = _mm256_inserti128_si256(_mm256_castsi128_si256(load(columns.weights[i].pair)), load(columns.weights[j].pair), 1);
    __m256i interleaved = _mm256_unpacklo_epi16(pairs, _mm256_srli_si256(pairs, 8));
    return _mm256_srli_epi32(_mm256_madd_epi16(interleaved, weights), 14);
}

// Four filtered pixels, in order with 16 bits a channel, laid over (or added to) the four frame
// pixels at `out`.
SPRITE_WIDE inline void spriteLayFourWide(__m256i source, bool added, std::uint32_t* out)
{
    __m256i below = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out)));
    if (!added) {
        __m256i sourceAlpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(source, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(below, _mm256_xor_si256(sourceAlpha, _mm256_set1_epi16(0xFF))), _mm256_set1_epi16(128));
        below = _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
    }
    __m256i packed = _mm256_packus_epi16(_mm256_adds_epu16(source, below), _mm256_setzero_si256());
    packed = _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
}

// How many bytes of blended rows the wide painter fills before it paints them (see there).
constexpr std::size_t SpriteBlendedBytes = 8192;

// Which of four 32-bit lanes are the first `count` (0…4).
SPRITE_WIDE inline __m128i spriteFirstLanes(int count)
{
    return _mm_cmpgt_epi32(_mm_set1_epi32(count), _mm_setr_epi32(0, 1, 2, 3));
}

// Blends picture columns `from` to `to` (both included) of the two rows into `blended` as the
// baseline does, four columns at a time; the last four's columns past `to` are read as clear and
// written so: `blended` holds three columns more past `to`.
SPRITE_WIDE inline void spriteBlendRowsWhole(const SpriteRows& rows, std::uint16_t* blended, int from, int to, __m256i topWeight,
    __m256i bottomWeight, __m256i opacity, __m256i tintMix, __m256i tintColor)
{
    const bool translucent = rows.opacity < 0xFFFF;
    for (int c = from; c <= to; c += 4) {
        __m128i upperPixels, lowerPixels;
        if (c + 3 <= to) {
            upperPixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.top + c));
            lowerPixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.bottom + c));
        } else {
            const __m128i lanes = spriteFirstLanes(to + 1 - c);
            upperPixels = _mm_maskload_epi32(reinterpret_cast<const int*>(rows.top + c), lanes);
            lowerPixels = _mm_maskload_epi32(reinterpret_cast<const int*>(rows.bottom + c), lanes);
        }
        __m256i both = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(upperPixels), topWeight),
            _mm256_mullo_epi16(_mm256_cvtepu8_epi16(lowerPixels), bottomWeight));
        if (translucent)
            both = _mm256_mulhi_epu16(both, opacity);
        if (rows.tinted) {
            __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(both, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            both = _mm256_add_epi16(_mm256_sub_epi16(both, _mm256_mulhi_epu16(both, tintMix)), _mm256_mulhi_epu16(alpha, tintColor));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(blended + c * 4), both);
    }
}

// Lays the filtered pixels of a frame row's `width` columns over it (or adds them) four at a time,
// the last one to three through a mask: `columns` holds three columns more past `width`, sampling
// pixels of the blended row.
SPRITE_WIDE inline void spritePaintRowWhole(const SpriteColumns& columns, std::uint32_t* out, int width)
{
    int i = 0;
    for (; i + 3 < width; i += 4) {
        __m256i source = _mm256_packs_epi32(spriteColumnPixelsWide(columns, i, i + 2), spriteColumnPixelsWide(columns, i + 1, i + 3));
        if (_mm256_testz_si256(source, source))
            continue;
        spriteLayFourWide(source, columns.added, out + i);
    }
    if (i == width)
        return;
    __m256i source = _mm256_packs_epi32(spriteColumnPixelsWide(columns, i, i + 2), spriteColumnPixelsWide(columns, i + 1, i + 3));
    if (_mm256_testz_si256(source, source))
        return;
    const __m128i lanes = spriteFirstLanes(width - i);
    __m256i below = _mm256_cvtepu8_epi16(_mm_maskload_epi32(reinterpret_cast<const int*>(out + i), lanes));
    if (!columns.added) {
        __m256i sourceAlpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(source, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(below, _mm256_xor_si256(sourceAlpha, _mm256_set1_epi16(0xFF))), _mm256_set1_epi16(128));
        below = _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
    }
    __m256i packed = _mm256_packus_epi16(_mm256_adds_epu16(source, below), _mm256_setzero_si256());
    packed = _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0));
    _mm_maskstore_epi32(reinterpret_cast<int*>(out + i), lanes, _mm256_castsi256_si128(packed));
}

// The whole of `compositeUpright` on processors with the 256-bit integer instructions, every row in
// one go: no call, no switch of instruction sets and no narrower loop for a row's last pixels,
// which in a small sprite (a snow flake, a rain drop, ten pixels or so a row) cost as much as the
// rest. The same pixels as the baseline painter.
SPRITE_WIDE void spriteCompositeUprightWide(const SpritePixels& picture, const UprightPlacement& placement, const SpritePixels& frame,
    int x0, int y0, int x1, int y1, int opacity, bool added, const SpriteRows& rowsTemplate)
{
    const int w = picture.width;
    const int columns = x1 - x0;
    // Three columns more than painted, sampling the last one's pixels, for the last four's mask.
    auto& scratch = spriteScratch;
    const std::size_t sampled = static_cast<std::size_t>(columns) + 3;
    if (scratch.columnFirst.size() < sampled) {
        scratch.columnFirst.resize(sampled);
        scratch.columnWeights.resize(sampled);
    }
    int* columnFirst = scratch.columnFirst.data();
    SpriteWeights* columnWeights = scratch.columnWeights.data();
    int firstNeeded = w, lastNeeded = -1;
    for (int i = 0; i < columns; ++i) {
        SpriteSample sample = spriteSampleAt((x0 + i + 0.5) * placement.scaleX + placement.offsetX);
        int first = std::clamp(sample.first, -1, w - 1);
        columnFirst[i] = first;
        const std::int32_t pair = (sample.weight << 16) | (WeightOne - sample.weight);
        columnWeights[i] = { { pair, pair, pair, pair } };
        firstNeeded = std::min(firstNeeded, first);
        lastNeeded = std::max(lastNeeded, first + 1);
    }
    for (int i = columns; i < columns + 3; ++i) {
        columnFirst[i] = columnFirst[columns - 1];
        columnWeights[i] = { { 0, 0, 0, 0 } };
    }
    // Each blended row holds picture columns −1 to w + 2: the edge copies either side, and three
    // past the last for the four blended at a time. Rows are blended a few at a time before they
    // are painted: a row read back at once, in pieces, from the wide stores just made would wait
    // for them (in a narrow sprite, for most of its time).
    const std::size_t rowSize = static_cast<std::size_t>(w + 4) * 4;
    const int rowsAtOnce = static_cast<int>(std::clamp<std::size_t>(SpriteBlendedBytes / (rowSize * sizeof(std::uint16_t)), 1, 8));
    if (scratch.blendedRow.size() < rowSize * rowsAtOnce)
        scratch.blendedRow.resize(rowSize * rowsAtOnce);

    const __m256i opacityLanes = _mm256_set1_epi16(static_cast<short>(opacity));
    const __m256i tintMix = _mm256_set1_epi64x(static_cast<long long>(spriteLanes(rowsTemplate.tintMix)));
    const __m256i tintColor = _mm256_set1_epi64x(static_cast<long long>(spriteLanes(rowsTemplate.tintColor)));
    const int from = std::max(firstNeeded, 0), to = std::min(lastNeeded, w - 1);
    for (int first = y0; first < y1; first += rowsAtOnce) {
        const int last = std::min(y1, first + rowsAtOnce);
        for (int y = first; y < last; ++y) {
            std::uint16_t* blended = scratch.blendedRow.data() + rowSize * (y - first) + 4; // blended[c * 4] is picture column c
            const SpriteRows rows = spriteRowsAt(rowsTemplate, picture, placement, y);
            spriteBlendRowsWhole(rows, blended, from, to, _mm256_set1_epi16(static_cast<short>(rows.topWeight)),
                _mm256_set1_epi16(static_cast<short>(rows.bottomWeight)), opacityLanes, tintMix, tintColor);
            if (firstNeeded < 0)
                spriteBlendColumn(rows, blended, -1, 0);
            if (lastNeeded > w - 1)
                spriteBlendColumn(rows, blended, w, w - 1);
        }
        for (int y = first; y < last; ++y) {
            const SpriteColumns painted { scratch.blendedRow.data() + rowSize * (y - first), columnFirst, columnWeights, added };
            spritePaintRowWhole(painted, frame.pixels + y * frame.stride + x0, columns);
        }
    }
    _mm256_zeroupper();
}

}

void compositeUpright(const SpritePixels& picture, const UprightPlacement& placement, const SpritePixels& frame,
    int x0, int y0, int x1, int y1, double alpha, SpriteCompositing compositing, const SpriteTint* tint, SpriteInstructions instructions)
{
    const bool wide = instructions == SpriteInstructions::Widest && processorHasAvx2();
    const int w = picture.width, h = picture.height;
    const int columns = x1 - x0;
    // The sprite's alpha scales the blended rows (16 bits of it: finer than the frame's 8).
    const int opacity = static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 0xFFFF));
    if (w <= 0 || h <= 0 || columns <= 0 || y1 <= y0 || opacity == 0)
        return;

    SpriteRows rowsTemplate {};
    rowsTemplate.opacity = opacity;
    if (tint && tint->mix > 0) {
        auto fraction = [](double v) { return static_cast<std::uint16_t>(std::lround(std::clamp(v, 0.0, 1.0) * 0xFFFF)); };
        const double mix = std::clamp(tint->mix, 0.0, 1.0);
        rowsTemplate.tinted = true;
        const double colour[3] = { tint->blue, tint->green, tint->red };
        for (int k = 0; k < 3; ++k) {
            rowsTemplate.tintMix[k] = fraction(mix);
            rowsTemplate.tintColor[k] = fraction(colour[k] * mix);
        }
    }
    if (wide) {
        spriteCompositeUprightWide(picture, placement, frame, x0, y0, x1, y1, opacity, compositing == SpriteCompositing::Add, rowsTemplate);
        return;
    }

    auto& scratch = spriteScratch;
    scratch.columnFirst.resize(columns);
    scratch.columnWeights.resize(columns);
    int firstNeeded = w, lastNeeded = -1;
    for (int i = 0; i < columns; ++i) {
        SpriteSample sample = spriteSampleAt((x0 + i + 0.5) * placement.scaleX + placement.offsetX);
        // Past the edges both pixels sampled are the edge pixel: index −1 and w hold copies of it.
        int first = std::clamp(sample.first, -1, w - 1);
        scratch.columnFirst[i] = first;
        const std::int32_t pair = (sample.weight << 16) | (WeightOne - sample.weight);
        scratch.columnWeights[i] = { { pair, pair, pair, pair } };
        firstNeeded = std::min(firstNeeded, first);
        lastNeeded = std::max(lastNeeded, first + 1);
    }
    scratch.blendedRow.resize(static_cast<std::size_t>(w + 2) * 4);
    std::uint16_t* blended = scratch.blendedRow.data() + 4; // blended[c * 4] is picture column c
    const SpriteColumns painted { scratch.blendedRow.data(), scratch.columnFirst.data(), scratch.columnWeights.data(),
        compositing == SpriteCompositing::Add };

    for (int y = y0; y < y1; ++y) {
        const SpriteRows rows = spriteRowsAt(rowsTemplate, picture, placement, y);
        // Picture columns from firstNeeded to lastNeeded, then the edge copies.
        const int from = std::max(firstNeeded, 0), to = std::min(lastNeeded, w - 1);
        spriteBlendRowsBaseline(rows, blended, from, to);
        if (firstNeeded < 0)
            spriteBlendColumn(rows, blended, -1, 0);
        if (lastNeeded > w - 1)
            spriteBlendColumn(rows, blended, w, w - 1);
        spritePaintRowBaseline(painted, frame.pixels + y * frame.stride + x0, 0, columns);
    }
}

namespace {

// Picture coordinates in 16.16 fixed point, as the general painter steps through them.
constexpr double TurnedFixedOne = 65536;

// The picture's pixel (x, y), clear outside it.
inline std::uint32_t turnedTexel(const SpritePixels& picture, int x, int y)
{
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
        return 0;
    return picture.pixels[y * picture.stride + x];
}

// The columns of a frame row from `x0` up to `x1` whose place, `start` + `step` · x in 16.16 fixed
// point, may fall from a pixel before the picture's first up to its last (`size` pixels), with a
// column more each way: outside them a pixel samples nothing of it. Each pixel is still checked on
// its own.
std::pair<int, int> turnedColumnsReaching(std::int64_t start, std::int64_t step, int size, int x0, int x1)
{
    const double low = -TurnedFixedOne, high = size * TurnedFixedOne;
    if (step == 0)
        return start >= low && start < high ? std::pair { x0, x1 } : std::pair { x0, x0 };
    double from = (low - double(start)) / double(step), to = (high - double(start)) / double(step);
    if (from > to)
        std::swap(from, to);
    const double first = std::max<double>(x0, std::floor(from) - 1), last = std::min<double>(x1, std::ceil(to) + 1);
    return first < last ? std::pair { static_cast<int>(first), static_cast<int>(last) } : std::pair { x0, x0 };
}

// How far from a turned picture's centre a place may lie and still sample a pixel that isn't clear,
// beyond the picture's reach. The pixels sampled lie less than a pixel away each way, so less
// than √2 away, and such a pixel's own centre lies within the reach less half a pixel: a place
// more than the reach and a pixel away samples clear pixels alone. Half a pixel more covers the
// fixed point's rounding.
constexpr double TurnedReachMargin = 1.5;

// The columns of a frame row from `x0` up to `x1` whose place (less half a pixel, `start` + `step`
// · x in 16.16 fixed point, as the painters step) may sample a visible pixel of a `width` × `height`
// picture that reaches `reach` from its centre, with a column more each way.
std::pair<int, int> turnedColumnsNear(std::int64_t startX, std::int64_t startY, std::int64_t stepX, std::int64_t stepY, int width, int height,
    double reach, int x0, int x1)
{
    if (!std::isfinite(reach))
        return { x0, x1 };
    // The place less the centre, s + d · x, in pixels, within r of it.
    const double sx = double(startX) / TurnedFixedOne + 0.5 - width / 2.0, sy = double(startY) / TurnedFixedOne + 0.5 - height / 2.0;
    const double dx = double(stepX) / TurnedFixedOne, dy = double(stepY) / TurnedFixedOne;
    const double r = reach + TurnedReachMargin;
    const double a = dx * dx + dy * dy, b = sx * dx + sy * dy, c = sx * sx + sy * sy - r * r;
    if (a == 0)
        return c <= 0 ? std::pair { x0, x1 } : std::pair { x0, x0 };
    const double discriminant = b * b - a * c;
    if (discriminant < 0)
        return { x0, x0 };
    const double root = std::sqrt(discriminant);
    const double first = std::max<double>(x0, std::floor((-b - root) / a) - 1), last = std::min<double>(x1, std::ceil((-b + root) / a) + 2);
    return first < last ? std::pair { static_cast<int>(first), static_cast<int>(last) } : std::pair { x0, x0 };
}

// `pixels` (32 bits a lane) in the order of `lanes`, each broadcast over the four of a 128-bit half:
// lanes k and j as the two halves.
SPRITE_WIDE inline __m256i turnedHalves(__m256i pixels, int k, int j)
{
    return _mm256_permutevar8x32_epi32(pixels, _mm256_setr_epi32(k, k, k, k, j, j, j, j));
}

// Four frame pixels from the pairs of picture pixels their places sample (upper row and lower,
// one pair a 64-bit lane, in column order) and their weights (32 bits a pixel, of eight, from
// lane `k` on; a row's as the bytes (−share of the lower, share of the lower), a column's as the
// 16-bit pair (share of the left, share of the right)): filtered, scaled by the sprite's alpha and
// laid over (or added to) the frame's, as the one-pixel painter does.
SPRITE_WIDE inline void turnedPaintFourWide(__m256i upperPairs, __m256i lowerPairs, __m256i rowWeights, __m256i columnWeights, int k, int opacity,
    bool added, std::uint32_t* out)
{
    const __m256i zero = _mm256_setzero_si256();
    // Pixels k and k + 2 in one register, k + 1 and k + 3 in the other: packing them puts all four
    // in order. Each channel of the upper pixel and the lower side by side, weighed: upper · 128
    // + (lower − upper) · share, which is upper · (128 − share) + lower · share.
    __m256i filtered[2];
    for (int half = 0; half < 2; ++half) {
        const __m256i rows = half ? _mm256_unpackhi_epi8(upperPairs, lowerPairs) : _mm256_unpacklo_epi8(upperPairs, lowerPairs);
        const __m256i upper = half ? _mm256_unpackhi_epi8(upperPairs, zero) : _mm256_unpacklo_epi8(upperPairs, zero);
        const int first = k + half, second = k + half + 2;
        __m256i both = _mm256_add_epi16(_mm256_slli_epi16(upper, 7), _mm256_maddubs_epi16(rows, turnedHalves(rowWeights, first, second)));
        if (opacity < 0xFFFF)
            both = _mm256_mulhi_epu16(both, _mm256_set1_epi16(static_cast<short>(opacity)));
        const __m256i interleaved = _mm256_unpacklo_epi16(both, _mm256_srli_si256(both, 8));
        filtered[half] = _mm256_srli_epi32(_mm256_madd_epi16(interleaved, turnedHalves(columnWeights, first, second)), 14);
    }
    spriteLayFourWide(_mm256_packs_epi32(filtered[0], filtered[1]), added, out);
}

// The two neighbouring pixels at each of four places, `index` from `pixels`: one 64-bit lane a
// pair, the left pixel low. Read one by one, which on the processor measured is faster than its
// gathering instructions (and those are slower still on some others).
SPRITE_WIDE inline __m256i turnedPairsAt(const std::uint32_t* pixels, const std::int32_t* index)
{
    auto pair = [&](int lane) {
        long long both;
        std::memcpy(&both, pixels + index[lane], sizeof both);
        return both;
    };
    return _mm256_setr_epi64x(pair(0), pair(1), pair(2), pair(3));
}

// A mask of eight 32-bit lanes as four 64-bit ones, those of pixels 0-3 (`half` 0) or 4-7.
SPRITE_WIDE inline __m256i turnedPairMask(__m256i mask, int half)
{
    return _mm256_cvtepi32_epi64(half ? _mm256_extracti128_si256(mask, 1) : _mm256_castsi256_si128(mask));
}

// Pairs read from the picture's first two columns moved one place right where the place lies a
// column before the first (clear, then the first), and those read from its last two moved one
// place left where it lies on the last (the last, then clear): 64-bit lanes, the left pixel low.
SPRITE_WIDE inline __m256i turnedPairsAtEdges(__m256i pairs, __m256i beforeFirst, __m256i onLast)
{
    pairs = _mm256_blendv_epi8(pairs, _mm256_slli_epi64(pairs, 32), beforeFirst);
    return _mm256_blendv_epi8(pairs, _mm256_srli_epi64(pairs, 32), onLast);
}

// Paints the row's columns from `x` up to `end`, eight at a time, as the one-pixel painter does:
// a place whose pixels lie partly past the picture's edges samples clear there, and a run of fewer
// than eight at the end is painted through a copy. Places and weights in 32-bit lanes: the caller
// keeps them in range.
SPRITE_WIDE void turnedPaintRowWide(const SpritePixels& picture, std::int64_t startX, std::int64_t startY, std::int64_t stepX, std::int64_t stepY,
    int x, int end, int opacity, bool added, std::uint32_t* out)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i laneStepX = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int>(stepX)));
    const __m256i laneStepY = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int>(stepY)));
    const __m256i zero = _mm256_setzero_si256(), before = _mm256_set1_epi32(-1);
    const __m256i lastLeft = _mm256_set1_epi32(picture.width - 2), lastTop = _mm256_set1_epi32(picture.height - 2);
    const __m256i pastLeft = _mm256_set1_epi32(picture.width - 1), pastTop = _mm256_set1_epi32(picture.height - 1);
    const __m256i stride = _mm256_set1_epi32(static_cast<int>(picture.stride));
    const __m256i weightMask = _mm256_set1_epi32(0x7F), byteMask = _mm256_set1_epi32(0xFF), one = _mm256_set1_epi32(WeightOne);
    for (; x < end; x += 8) {
        const int count = std::min(8, end - x);
        const __m256i u = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(startX + stepX * x)), laneStepX);
        const __m256i v = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(startY + stepY * x)), laneStepY);
        const __m256i left = _mm256_srai_epi32(u, 16), top = _mm256_srai_epi32(v, 16);
        // The pairs read from places held inside the picture: where a pixel's own lie there, they
        // are its pairs.
        const __m256i readLeft = _mm256_min_epi32(_mm256_max_epi32(left, zero), lastLeft);
        const __m256i readTop = _mm256_min_epi32(_mm256_max_epi32(top, zero), lastTop);
        alignas(32) std::int32_t index[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(index), _mm256_add_epi32(_mm256_mullo_epi32(readTop, stride), readLeft));
        __m256i upper[2] = { turnedPairsAt(picture.pixels, index), turnedPairsAt(picture.pixels, index + 4) };
        __m256i lower[2] = { turnedPairsAt(picture.pixels + picture.stride, index), turnedPairsAt(picture.pixels + picture.stride, index + 4) };
        const __m256i inside = _mm256_and_si256(_mm256_cmpeq_epi32(left, readLeft), _mm256_cmpeq_epi32(top, readTop));
        if (_mm256_movemask_epi8(inside) != -1) {
            // A place a pixel before the picture's first column (or row) samples clear there and
            // the first where the pair read has it; one on its last, the last and clear past it.
            // Places farther out sample nothing; lanes past the run are painted into the copy only.
            const __m256i firstColumn = _mm256_cmpeq_epi32(left, before), lastColumn = _mm256_cmpeq_epi32(left, pastLeft);
            const __m256i firstRow = _mm256_cmpeq_epi32(top, before), lastRow = _mm256_cmpeq_epi32(top, pastTop);
            const __m256i outside = _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi32(before, left), _mm256_cmpgt_epi32(left, pastLeft)),
                _mm256_or_si256(_mm256_cmpgt_epi32(before, top), _mm256_cmpgt_epi32(top, pastTop)));
            for (int half = 0; half < 2; ++half) {
                const __m256i beforeFirst = turnedPairMask(firstColumn, half), onLastColumn = turnedPairMask(lastColumn, half);
                const __m256i up = turnedPairsAtEdges(upper[half], beforeFirst, onLastColumn);
                const __m256i down = turnedPairsAtEdges(lower[half], beforeFirst, onLastColumn);
                const __m256i aboveFirst = turnedPairMask(firstRow, half), onLast = turnedPairMask(lastRow, half);
                const __m256i gone = turnedPairMask(outside, half);
                upper[half] = _mm256_andnot_si256(_mm256_or_si256(aboveFirst, gone), _mm256_blendv_epi8(up, down, onLast));
                lower[half] = _mm256_andnot_si256(_mm256_or_si256(onLast, gone), _mm256_blendv_epi8(down, up, aboveFirst));
            }
        }
        // A clear stretch of the picture leaves the frame's pixels as they are.
        const __m256i any = _mm256_or_si256(_mm256_or_si256(upper[0], upper[1]), _mm256_or_si256(lower[0], lower[1]));
        if (_mm256_testz_si256(any, any))
            continue;
        const __m256i weightX = _mm256_and_si256(_mm256_srai_epi32(u, 9), weightMask);
        const __m256i weightY = _mm256_and_si256(_mm256_srai_epi32(v, 9), weightMask);
        // Each row's share as the byte pair (−share, share), twice over in a lane; each column's as
        // the 16-bit pair (first's share, second's).
        const __m256i rowWeight = _mm256_or_si256(_mm256_slli_epi32(weightY, 8), _mm256_and_si256(_mm256_sub_epi32(zero, weightY), byteMask));
        const __m256i rowWeights = _mm256_or_si256(rowWeight, _mm256_slli_epi32(rowWeight, 16));
        const __m256i columnWeights = _mm256_or_si256(_mm256_sub_epi32(one, weightX), _mm256_slli_epi32(weightX, 16));
        if (count == 8) {
            turnedPaintFourWide(upper[0], lower[0], rowWeights, columnWeights, 0, opacity, added, out + x);
            turnedPaintFourWide(upper[1], lower[1], rowWeights, columnWeights, 4, opacity, added, out + x + 4);
        } else {
            std::uint32_t run[8] = {};
            std::copy_n(out + x, count, run);
            turnedPaintFourWide(upper[0], lower[0], rowWeights, columnWeights, 0, opacity, added, run);
            turnedPaintFourWide(upper[1], lower[1], rowWeights, columnWeights, 4, opacity, added, run + 4);
            std::copy_n(run, count, out + x);
        }
    }
    _mm256_zeroupper();
}

}

Rect turnedPictureExtent(int width, int height, double reach, const AffineTransform& pictureToFrame)
{
    constexpr double Everywhere = 1e9;
    if (!std::isfinite(reach))
        return Rect(-Everywhere, -Everywhere, 2 * Everywhere, 2 * Everywhere);
    // The places within r of the centre fall on an ellipse of the frame.
    const double r = reach + TurnedReachMargin;
    const Point centre = pictureToFrame.apply(Point { width / 2.0, height / 2.0 });
    const double across = r * std::hypot(pictureToFrame.a, pictureToFrame.c), down = r * std::hypot(pictureToFrame.b, pictureToFrame.d);
    return Rect(centre.x - across, centre.y - down, 2 * across, 2 * down);
}

void compositeTurned(const SpritePixels& picture, const AffineTransform& frameToPicture, const SpritePixels& frame, int x0, int y0, int x1, int y1,
    double alpha, SpriteCompositing compositing, SpriteInstructions instructions)
{
    const int w = picture.width, h = picture.height;
    const int opacity = static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 0xFFFF));
    if (w <= 0 || h <= 0 || x1 <= x0 || y1 <= y0 || opacity == 0)
        return;
    const bool added = compositing == SpriteCompositing::Add;
    const __m128i zero = _mm_setzero_si128();
    SpriteRows rows {};
    rows.opacity = opacity;
    // Steps along a frame row, in fixed point: the same at every column, so a pixel's place comes
    // from its column alone, wherever the painted part starts.
    const std::int64_t stepX = std::llround(frameToPicture.a * TurnedFixedOne), stepY = std::llround(frameToPicture.b * TurnedFixedOne);
    // Eight places at a time in 32-bit lanes, for a picture whose places all fit in them (and
    // that has a pair of pixels each way to read).
    constexpr std::int64_t LaneLimit = std::int64_t(1) << 27;
    const bool wide = instructions == SpriteInstructions::Widest && processorHasAvx2() && w >= 2 && h >= 2 && w < 16384 && h < 16384
        && std::abs(stepX) < LaneLimit && std::abs(stepY) < LaneLimit && std::int64_t(h) * picture.stride < LaneLimit * 8;
    // One frame pixel, from its own place.
    auto paintAt = [&](int x, std::int64_t startX, std::int64_t startY, std::uint32_t* out) {
        const std::int64_t u = startX + stepX * x, v = startY + stepY * x;
        const std::int64_t left = u >> 16, top = v >> 16;
        if (left < -1 || top < -1 || left >= w || top >= h)
            return;
        const int ix = static_cast<int>(left), iy = static_cast<int>(top);
        const int weightX = static_cast<int>((u >> 9) & 0x7F), weightY = static_cast<int>((v >> 9) & 0x7F);
        __m128i upper, lower;
        if (ix >= 0 && iy >= 0 && ix + 1 < w && iy + 1 < h) {
            const std::uint32_t* at = picture.pixels + iy * picture.stride + ix;
            upper = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
            lower = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + picture.stride));
        } else {
            upper = _mm_set_epi32(0, 0, static_cast<int>(turnedTexel(picture, ix + 1, iy)), static_cast<int>(turnedTexel(picture, ix, iy)));
            lower = _mm_set_epi32(0, 0, static_cast<int>(turnedTexel(picture, ix + 1, iy + 1)), static_cast<int>(turnedTexel(picture, ix, iy + 1)));
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(upper, lower), zero)) == 0xFFFF)
            return;
        // The two rows blended (left pixel then right) and scaled by the sprite's alpha, then the
        // two columns weighed, as the upright painter does.
        rows.topWeight = WeightOne - weightY;
        rows.bottomWeight = weightY;
        __m128i both = spriteBlendPixels(rows, upper, lower);
        __m128i source = _mm_packs_epi32(spriteWeighPair(both, _mm_set1_epi32((weightX << 16) | (WeightOne - weightX))), zero);
        __m128i below = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(out[x])), zero);
        out[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(spriteOver(source, below, added), zero)));
    };
    for (int y = y0; y < y1; ++y) {
        // Column 0's place, less half a pixel: the upper-left of the four pixels around it.
        const double rowY = y + 0.5;
        const std::int64_t startX = std::llround((frameToPicture.a * 0.5 + frameToPicture.c * rowY + frameToPicture.tx - 0.5) * TurnedFixedOne);
        const std::int64_t startY = std::llround((frameToPicture.b * 0.5 + frameToPicture.d * rowY + frameToPicture.ty - 0.5) * TurnedFixedOne);
        std::uint32_t* out = frame.pixels + y * frame.stride;
        // Only the columns whose place may reach the picture both ways, near enough its centre for
        // what it shows, are gone through.
        const auto [fromX, toX] = turnedColumnsReaching(startX, stepX, w, x0, x1);
        const auto [fromY, toY] = turnedColumnsReaching(startY, stepY, h, fromX, toX);
        const auto [from, to] = turnedColumnsNear(startX, startY, stepX, stepY, w, h, picture.reach, fromY, toY);
        if (wide) {
            turnedPaintRowWide(picture, startX, startY, stepX, stepY, from, to, opacity, added, out);
            continue;
        }
        for (int x = from; x < to; ++x)
            paintAt(x, startX, startY, out);
    }
}

}
