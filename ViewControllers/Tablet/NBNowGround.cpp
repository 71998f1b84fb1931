#include "ViewControllers/Tablet/NBNowGround.h"

#include "UIToolkit/NBColorShading.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <algorithm>
#include <cmath>

namespace {

// The light of each byte value of a colour component.
const std::array<double, 256>& nowLinearComponents()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> linear {};
        for (std::size_t value = 0; value < linear.size(); ++value)
            linear[value] = nb_linearComponent(double(value) / 255);
        return linear;
    }();
    return table;
}

// The relative luminance of a premultiplied ARGB32 point, as `nb_relativeLuminance` measures the
// colour `plat::Image::pixelColor` reads from it: for an opaque one, three look-ups and the same
// sums.
double nowLuminance(std::uint32_t point)
{
    const std::uint32_t alpha = point >> 24;
    if (alpha == 0xff) {
        const auto& linear = nowLinearComponents();
        return 0.2126 * linear[(point >> 16) & 0xff] + 0.7152 * linear[(point >> 8) & 0xff] + 0.0722 * linear[point & 0xff];
    }
    if (alpha == 0)
        return nb_relativeLuminance(plat::Color::clear());
    const double a = alpha;
    const auto channel = [&](int shift) { return std::min(1.0, ((point >> shift) & 0xff) / a); };
    return nb_relativeLuminance({ channel(16), channel(8), channel(0), a / 255 });
}

// Each byte the rounded mean of the four pixels' bytes: what drawing a picture at half its scale
// makes of them (the shrinking by area weighs each half of a point alike).
std::uint32_t nowMeanOfFour(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    constexpr std::uint32_t evenBytes = 0x00ff00ff;
    const auto mean = [&](int shift) {
        const std::uint32_t sums = (a >> shift & evenBytes) + (b >> shift & evenBytes) + (c >> shift & evenBytes) + (d >> shift & evenBytes);
        return ((sums + 0x00020002) >> 2 & evenBytes) << shift;
    };
    return mean(0) | mean(8);
}

}

std::shared_ptr<const NBNowGround> NBNowGround::fromPicture(const plat::Image& picture)
{
    return std::make_shared<const NBNowGround>(CreationKey {}, picture);
}

NBNowGround::NBNowGround(CreationKey, const plat::Image& picture)
{
    // The usual picture, two pixels a point: each point the mean of its four pixels, read here at
    // once instead of through a drawing, which shrinks a whole screen through scratch bitmaps several
    // times its size.
    if (picture.scale() == 2 && picture.pixelWidth() % 2 == 0 && picture.pixelHeight() % 2 == 0) {
        m_width = picture.pixelWidth() / 2;
        m_height = picture.pixelHeight() / 2;
        m_points.resize(std::size_t(m_width) * std::size_t(m_height));
        auto point = m_points.begin();
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                *point++ = nowMeanOfFour(picture.pixel(2 * x, 2 * y), picture.pixel(2 * x + 1, 2 * y), picture.pixel(2 * x, 2 * y + 1),
                    picture.pixel(2 * x + 1, 2 * y + 1));
            }
        }
        return;
    }
    auto context = plat::GraphicsContext::create(picture.size(), 1);
    if (!context)
        return;
    context->drawImage(picture, plat::Rect { { 0, 0 }, picture.size() });
    const auto copy = context->takeImage();
    if (!copy)
        return;
    m_width = copy->pixelWidth();
    m_height = copy->pixelHeight();
    m_points.resize(std::size_t(m_width) * std::size_t(m_height));
    auto point = m_points.begin();
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x)
            *point++ = copy->pixel(x, y);
    }
}

std::optional<double> NBNowGround::brightestTenthUnder(const plat::Rect& rect) const
{
    const int x0 = std::max(0, int(std::floor(rect.minX()))), y0 = std::max(0, int(std::floor(rect.minY())));
    const int x1 = std::min(m_width, int(std::ceil(rect.maxX()))), y1 = std::min(m_height, int(std::ceil(rect.maxY())));
    if (x0 >= x1 || y0 >= y1)
        return std::nullopt;
    for (std::size_t i = 0; i < m_answersKept; ++i) {
        const Answer& kept = m_answers[i];
        if (kept.x0 == x0 && kept.y0 == y0 && kept.x1 == x1 && kept.y1 == y1)
            return kept.brightest;
    }
    m_under.resize(std::size_t(x1 - x0) * std::size_t(y1 - y0));
    auto under = m_under.begin();
    for (int y = y0; y < y1; ++y) {
        const auto row = m_points.begin() + std::ptrdiff_t(y) * m_width;
        under = std::transform(row + x0, row + x1, under, nowLuminance);
    }
    const auto brightest = m_under.begin() + std::ptrdiff_t(double(m_under.size() - 1) * 0.9);
    std::nth_element(m_under.begin(), brightest, m_under.end());
    m_answers[m_nextAnswer] = { x0, y0, x1, y1, *brightest };
    m_nextAnswer = (m_nextAnswer + 1) % KeptAnswers;
    m_answersKept = std::min(m_answersKept + 1, KeptAnswers);
    return *brightest;
}

std::function<std::optional<double>(const plat::Rect&)> NBNowGround::measure(std::shared_ptr<const NBNowGround> ground)
{
    if (!ground)
        return nullptr;
    return [ground = std::move(ground)](const plat::Rect& rect) { return ground->brightestTenthUnder(rect); };
}
