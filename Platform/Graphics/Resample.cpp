#include "Platform/Graphics/Resample.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace plat {

namespace {

constexpr int WeightBits = 14;
constexpr std::uint32_t WeightOne = 1u << WeightBits;

// The source pixels each target pixel covers along an axis, and how much of each: target pixel o
// takes `count[o]` weights from `weights[offset[o]]` on, for source pixels from `first[o]` on.
struct Taps {
    std::vector<int> first, count, offset;
    std::vector<std::uint16_t> weights;
};

// Each weight is the step between the rounded running totals of the shares, so the weights sum
// to exactly one (a flat colour stays exactly that colour) and none goes below zero, however many
// source pixels a target pixel takes in.
Taps tapsFor(int source, const ResampleAxis& axis)
{
    Taps taps;
    auto size = static_cast<std::size_t>(axis.size);
    taps.first.reserve(size);
    taps.count.reserve(size);
    taps.offset.reserve(size);
    taps.weights.reserve(size * static_cast<std::size_t>(std::min(double(source), std::ceil(axis.step) + 1)));
    for (int o = 0; o < axis.size; ++o) {
        double from = axis.start + o * axis.step, to = from + axis.step;
        // Beyond the edges the edge pixel repeats: it takes in the area outside.
        double inFrom = std::clamp(from, 0.0, double(source)), inTo = std::clamp(to, 0.0, double(source));
        int first = std::min(static_cast<int>(inFrom), source - 1);
        int last = std::max(first, std::min(static_cast<int>(std::ceil(inTo)), source) - 1);
        double before = std::max(0.0, std::min(to, 0.0) - from), after = std::max(0.0, to - std::max(from, double(source)));
        std::size_t offset = taps.weights.size();
        double total = 0;
        std::uint32_t given = 0;
        for (int i = first; i <= last; ++i) {
            double share = std::max(0.0, std::min(inTo, i + 1.0) - std::max(inFrom, double(i)));
            if (i == first)
                share += before;
            if (i == last)
                share += after;
            total += share;
            auto upTo = i == last ? WeightOne : std::min(WeightOne, static_cast<std::uint32_t>(total / axis.step * WeightOne + 0.5));
            upTo = std::max(upTo, given);
            taps.weights.push_back(static_cast<std::uint16_t>(upTo - given));
            given = upTo;
        }
        taps.first.push_back(first);
        taps.count.push_back(last - first + 1);
        taps.offset.push_back(static_cast<int>(offset));
    }
    return taps;
}

}

void resampleByArea(const std::uint32_t* source, int sourceWidth, int sourceHeight, int sourceStride, bool opaqueSource,
    std::uint32_t* target, int targetStride, ResampleAxis across, ResampleAxis down)
{
    int targetWidth = across.size, targetHeight = down.size;
    if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0 || !(across.step > 0) || !(down.step > 0)
        || !std::isfinite(across.start) || !std::isfinite(down.start))
        return;
    auto columns = tapsFor(sourceWidth, across);
    auto rows = tapsFor(sourceHeight, down);
    // Both passes run along whole lines of channel values, which the compiler turns into vector
    // code; in between, the half-done picture is turned on its side.
    constexpr std::size_t alphaByte = std::endian::native == std::endian::little ? 3 : 0;
    const std::size_t sourceValues = static_cast<std::size_t>(sourceWidth) * 4;
    std::vector<std::uint32_t> sums(std::max(sourceValues, static_cast<std::size_t>(targetHeight) * 4));

    // Down: source rows combine into target rows; the channels keep 8 extra bits.
    // Scratch space every value of which is written before it is read.
    std::unique_ptr<std::uint16_t[]> shrunkRows(new std::uint16_t[sourceValues * static_cast<std::size_t>(targetHeight)]);
    const auto* sourceBytes = reinterpret_cast<const std::uint8_t*>(source);
    for (int y = 0; y < targetHeight; ++y) {
        auto o = static_cast<std::size_t>(y);
        std::fill_n(sums.begin(), sourceValues, 0u);
        for (int k = 0; k < rows.count[o]; ++k) {
            std::uint32_t weight = rows.weights[static_cast<std::size_t>(rows.offset[o] + k)];
            const std::uint8_t* in = sourceBytes + static_cast<std::ptrdiff_t>(rows.first[o] + k) * sourceStride * 4;
            for (std::size_t i = 0; i < sourceValues; ++i)
                sums[i] += in[i] * weight;
        }
        std::uint16_t* out = shrunkRows.get() + static_cast<std::size_t>(y) * sourceValues;
        for (std::size_t i = 0; i < sourceValues; ++i)
            out[i] = static_cast<std::uint16_t>((sums[i] + 32) >> 6);
        if (opaqueSource)
            for (std::size_t i = alphaByte; i < sourceValues; i += 4)
                out[i] = 255 << 8;
    }

    // On its side: column x of the shrunk rows becomes line x.
    const std::size_t lineValues = static_cast<std::size_t>(targetHeight) * 4;
    std::unique_ptr<std::uint16_t[]> lines(new std::uint16_t[lineValues * static_cast<std::size_t>(sourceWidth)]);
    for (int y = 0; y < targetHeight; ++y)
        for (int x = 0; x < sourceWidth; ++x)
            std::copy_n(shrunkRows.get() + static_cast<std::size_t>(y) * sourceValues + static_cast<std::size_t>(x) * 4, 4,
                lines.get() + static_cast<std::size_t>(x) * lineValues + static_cast<std::size_t>(y) * 4);

    // Across: the lines combine into target columns, written back upright.
    auto* targetBytes = reinterpret_cast<std::uint8_t*>(target);
    constexpr std::uint32_t half = 1u << 21;
    for (int x = 0; x < targetWidth; ++x) {
        auto o = static_cast<std::size_t>(x);
        std::fill_n(sums.begin(), lineValues, 0u);
        for (int k = 0; k < columns.count[o]; ++k) {
            std::uint32_t weight = columns.weights[static_cast<std::size_t>(columns.offset[o] + k)];
            const std::uint16_t* in = lines.get() + static_cast<std::size_t>(columns.first[o] + k) * lineValues;
            for (std::size_t i = 0; i < lineValues; ++i)
                sums[i] += in[i] * weight;
        }
        for (int y = 0; y < targetHeight; ++y) {
            std::uint8_t* out = targetBytes + (static_cast<std::ptrdiff_t>(y) * targetStride + x) * 4;
            const std::uint32_t* value = sums.data() + static_cast<std::size_t>(y) * 4;
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<std::uint8_t>((value[c] + half) >> 22);
        }
    }
}

}
