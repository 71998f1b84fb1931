#include "tools/weather-service/TileTexture.h"

#include "tools/weather-service/Mixing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace weather::tiles {

namespace {

constexpr double textureKmPerDegree = 111.32;
constexpr double textureRadians = std::numbers::pi / 180.0;
// The structures drift east with the weather. One speed everywhere: speeds that differ by
// latitude would shear the field more with every year since 1970, into streaks.
constexpr double driftKmh = 25.0;
// How fast the structures change shape, in hours per unit of the noise's time axis.
constexpr double evolutionHours = 2.5;
// Storm cells: one may stand in each square of this size, for one life after another.
constexpr double cellSpacingKm = 50.0;

// One mixing round over the lattice point: the texture asks for hundreds of thousands a tile.
std::uint64_t hash(std::uint64_t seed, std::int64_t a, std::int64_t b, std::int64_t c, std::uint64_t salt)
{
    return mix(seed * 0xD1B54A32D192ED03ull + salt * 0xABC98388FB8FAC03ull + static_cast<std::uint64_t>(a) * 0x8CB92BA72F3D8DD7ull
        + static_cast<std::uint64_t>(b) * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(c) * 0xF1357AEA2E62A9C5ull);
}

double unit(std::uint64_t h) { return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0); }

double fade(double t) { return t * t * (3 - 2 * t); }

}

TileTexture::TileTexture(std::uint64_t seed, UnixTime at)
    : m_seed(seed)
    , m_hours(static_cast<double>(at) / 3600.0)
{
}

TileTexture::Plane TileTexture::plane(double latitude, double longitude) const
{
    return { longitude * textureKmPerDegree * std::cos(latitude * textureRadians) - driftKmh * m_hours, latitude * textureKmPerDegree };
}

double TileTexture::noise(double x, double y, double z, std::uint64_t salt) const
{
    // Value noise on a unit lattice, -1..1, smooth in both directions. Time does not get a
    // dimension of its own (twice the lattice points): it slides each octave its own way, so
    // the octaves' sum changes shape as it goes.
    x += 0.61 * z;
    y -= 0.37 * z;
    double fx = std::floor(x), fy = std::floor(y);
    auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy);
    double tx = fade(x - fx), ty = fade(y - fy);
    auto at = [&](int dx, int dy) { return unit(hash(m_seed, ix + dx, iy + dy, 0, salt)) * 2 - 1; };
    double a = at(0, 0), b = at(1, 0), c = at(0, 1), d = at(1, 1);
    double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

double TileTexture::fractal(double x, double y, double wavelengthKm, int octaves, double detailKm, std::uint64_t salt) const
{
    double sum = 0, norm = 0, amplitude = 1, wavelength = wavelengthKm;
    for (int k = 0; k < octaves; ++k) {
        norm += amplitude;
        // An octave fades out as its waves shrink towards two samples: left out, not aliased.
        double kept = std::clamp((wavelength / std::max(detailKm, 1e-6) - 2.0) / 2.0, 0.0, 1.0);
        if (kept > 0)
            sum += amplitude * kept * noise(x / wavelength, y / wavelength, m_hours / evolutionHours * (k % 2 ? -1.0 : 1.0), salt + static_cast<std::uint64_t>(k));
        amplitude *= 0.5;
        wavelength *= 0.5;
    }
    return sum / norm;
}

const TileTexture::Cell& TileTexture::cellOf(std::int64_t gx, std::int64_t gy) const
{
    auto slot = static_cast<std::size_t>((static_cast<std::uint64_t>(gx) * 73856093u) ^ (static_cast<std::uint64_t>(gy) * 19349663u)) % m_cells.size();
    Remembered& remembered = m_cells[slot];
    if (remembered.valid && remembered.gx == gx && remembered.gy == gy)
        return remembered.cell;
    remembered = Remembered { gx, gy, true, {} };
    Cell& cell = remembered.cell;
    // Twelve bits of a hash, as a fraction.
    auto part = [](std::uint64_t h, int which) { return static_cast<double>((h >> (12 * which)) & 0xfff) / 4096.0; };
    // Each square's cells live one after another, each life of its own length.
    std::uint64_t square = hash(m_seed, gx, gy, 0, 0x5c0e);
    double period = 1.5 + 2.0 * part(square, 0);
    double age = m_hours / period + part(square, 1);
    double life = std::floor(age);
    std::uint64_t h = hash(m_seed, gx, gy, static_cast<std::int64_t>(life), 0x5c0f);
    if (part(h, 0) > 0.6)
        return cell;
    cell.present = true;
    cell.radius = 7.0 + 12.0 * part(h, 1);
    cell.x = (static_cast<double>(gx) + part(h, 2)) * cellSpacingKm;
    cell.y = (static_cast<double>(gy) + part(h, 3)) * cellSpacingKm;
    cell.strength = (0.35 + 0.65 * part(h, 4)) * std::sin(std::numbers::pi * (age - life));
    return cell;
}

double TileTexture::cells(const Plane& p, double detailKm) const
{
    auto gx = static_cast<std::int64_t>(std::floor(p.x / cellSpacingKm));
    auto gy = static_cast<std::int64_t>(std::floor(p.y / cellSpacingKm));
    double strongest = 0;
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            const Cell& cell = cellOf(gx + dx, gy + dy);
            if (!cell.present)
                continue;
            double d2 = ((p.x - cell.x) * (p.x - cell.x) + (p.y - cell.y) * (p.y - cell.y)) / (cell.radius * cell.radius);
            if (d2 > 9)
                continue;
            // Cells much smaller than the samples would only flicker from sample to sample.
            double shown = std::clamp(cell.radius / std::max(detailKm, 1e-6) - 0.5, 0.0, 1.0);
            strongest = std::max(strongest, cell.strength * shown * std::exp(-d2));
        }
    }
    return strongest;
}

double TileTexture::stormStructure(double latitude, double longitude, double detailKm) const
{
    Plane p = plane(latitude, longitude);
    // Warped a little, so cells and bands have ragged, uneven shapes rather than ellipses.
    constexpr double warpKm = 16.0;
    Plane q { p.x + warpKm * fractal(p.x, p.y, 70.0, 1, detailKm, 0x3a01), p.y + warpKm * fractal(p.x, p.y, 70.0, 1, detailKm, 0x3a02) };
    // Broad bands running south-west to north-east, longer than wide: the stratiform rain, from
    // light at their edges to moderate along their middle.
    constexpr double angle = 55.0 * textureRadians;
    double along = q.x * std::cos(angle) + q.y * std::sin(angle);
    double across = -q.x * std::sin(angle) + q.y * std::cos(angle);
    double bands = 0.5 + 0.5 * std::clamp(1.8 * fractal(along / 1.7, across, 170.0, 4, detailKm, 0xba4d), -1.0, 1.0);
    // Cores stand mostly in the bands; small-scale roughness frays every edge.
    double cores = cells(q, detailKm) * (0.35 + 0.65 * bands);
    double roughness = fractal(p.x, p.y, 18.0, 1, detailKm, 0x70f1);
    return std::clamp(0.65 * bands - 0.05 + cores + 0.12 * roughness, 0.0, 1.0);
}

double TileTexture::cloudTexture(double latitude, double longitude, double detailKm) const
{
    Plane p = plane(latitude, longitude);
    return std::clamp(2.4 * fractal(p.x, p.y, 130.0, 5, detailKm, 0xc1d7), -1.0, 1.0);
}

}
