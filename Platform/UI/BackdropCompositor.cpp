#include "Platform/UI/BackdropCompositor.h"

#include "Platform/Foundation/Memory.h"
#include "Platform/Graphics/CairoBridge.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Resample.h"
#include "Platform/Graphics/WideInstructions.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"

#include <cairo.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

bool backdropPlainMove(const AffineTransform& t) { return t.a == 1 && t.d == 1 && t.b == 0 && t.c == 0; }

bool backdropSameRect(const Rect& a, const Rect& b)
{
    constexpr double Tolerance = 1e-6;
    return std::abs(a.minX() - b.minX()) < Tolerance && std::abs(a.minY() - b.minY()) < Tolerance && std::abs(a.maxX() - b.maxX()) < Tolerance
        && std::abs(a.maxY() - b.maxY()) < Tolerance;
}

// Whether `layer` hides all that is painted before it in a frame of `roots` the size of `screen`
// and could be left out of what is drawn over it (see `findBackdrop`).
bool canBeBackdrop(const Layer& layer, const std::vector<const Layer*>& roots, const Rect& screen)
{
    auto shown = layer.presentationLayer();
    auto delegate = shown->delegate().lock();
    if (!delegate || !delegate->drawsLayerContent() || !delegate->drawsOpaqueContent() || !layer.sublayers().empty() || shown->contents()
        || (shown->backgroundColor() && shown->backgroundColor()->alpha > 0) || shown->borderWidth() > 0 || shown->cornerRadius() > 0)
        return false;
    // Backdrop coordinates to those of the level reached, going up.
    AffineTransform toLevel;
    for (const Layer* level = &layer; level;) {
        auto levelShown = level->presentationLayer();
        const bool shadowed = levelShown->shadowOpacity() > 0 && levelShown->shadowColor().alpha > 0;
        if (levelShown->isHidden() || levelShown->opacity() < 1 || levelShown->mask() || level->isMask() || shadowed
            || levelShown->transitionFraction() || level->hasAnimations())
            return false;
        if (level != &layer && levelShown->masksToBounds() && !levelShown->bounds().contains(toLevel.apply(shown->bounds())))
            return false;
        const AffineTransform placement = levelShown->drawnTransformToSuperlayer();
        if (!backdropPlainMove(placement))
            return false;
        toLevel = toLevel.concat(placement);
        if (std::find(roots.begin(), roots.end(), level) != roots.end())
            return backdropSameRect(toLevel.apply(shown->bounds()), screen);
        level = level->superlayer().get();
    }
    return false;
}

// A row of premultiplied pixels `over` laid over `beneath` into `out` (which may be `beneath`),
// with the integer maths of cairo's painter: each channel over + beneath · (255 − over's alpha)
// / 255, rounded as it rounds. What lies over a backdrop is mostly clear, and where it is, the
// backdrop's pixels are taken as they are.
void backdropLayOver(const std::uint32_t* over, const std::uint32_t* beneath, std::uint32_t* out, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i channelMax = _mm_set1_epi16(0xFF);
    const __m128i half = _mm_set1_epi16(0x80);
    // Each channel of `x` (16 bits a channel) times `a` / 255, rounded.
    auto multiply = [&](__m128i x, __m128i a) {
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    auto remaining = [&](__m128i pixels) {
        __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        return _mm_xor_si128(alpha, channelMax);
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + i));
        const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(beneath + i));
        const __m128i alphas = _mm_and_si128(source, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), below);
            continue;
        }
        __m128i low = multiply(_mm_unpacklo_epi8(below, zero), remaining(_mm_unpacklo_epi8(source, zero)));
        __m128i high = multiply(_mm_unpackhi_epi8(below, zero), remaining(_mm_unpackhi_epi8(source, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_adds_epu8(source, _mm_packus_epi16(low, high)));
    }
    for (; i < count; ++i) {
        const __m128i source = _mm_cvtsi32_si128(static_cast<int>(over[i]));
        const __m128i below = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(beneath[i])), zero);
        const __m128i blended = multiply(below, remaining(_mm_unpacklo_epi8(source, zero)));
        out[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_adds_epu8(source, _mm_packus_epi16(blended, zero))));
    }
}

#pragma GCC push_options
#pragma GCC target("avx2")

// Each channel of `x` (16 bits a channel) times `a` / 255, rounded as `backdropLayOver` rounds.
inline __m256i backdropMultiplyWide(__m256i x, __m256i a)
{
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, a), _mm256_set1_epi16(0x80));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// 255 − each pixel's alpha, in all four of its 16-bit channels.
inline __m256i backdropRemainingWide(__m256i pixels)
{
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(pixels, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return _mm256_xor_si256(alpha, _mm256_set1_epi16(0xFF));
}

// Eight pixels at a time, as `backdropLayOver` lays them: the same integer maths in each 128-bit
// half. Answers how many pixels it laid, a multiple of eight; the rest are left to the caller.
int backdropLayOverWide(const std::uint32_t* over, const std::uint32_t* beneath, std::uint32_t* out, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(over + i));
        const __m256i below = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(beneath + i));
        if (_mm256_testz_si256(source, alphaMask)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), below);
            continue;
        }
        const __m256i low = backdropMultiplyWide(_mm256_unpacklo_epi8(below, zero), backdropRemainingWide(_mm256_unpacklo_epi8(source, zero)));
        const __m256i high = backdropMultiplyWide(_mm256_unpackhi_epi8(below, zero), backdropRemainingWide(_mm256_unpackhi_epi8(source, zero)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_adds_epu8(source, _mm256_packus_epi16(low, high)));
    }
    _mm256_zeroupper();
    return i;
}

#pragma GCC pop_options

// `over` laid over `beneath` into `out`, eight pixels at a time where the processor can.
void backdropLayRowOver(const std::uint32_t* over, const std::uint32_t* beneath, std::uint32_t* out, int count)
{
    const int laid = processorHasAvx2() ? backdropLayOverWide(over, beneath, out, count) : 0;
    backdropLayOver(over + laid, beneath + laid, out + laid, count - laid);
}

// `over` shrunk by `factor` into an image of `size` points at `scale`, drawn into `spare` when
// nothing else holds it.
std::shared_ptr<const Image> backdropShrunk(const Image& over, int factor, Size size, double scale, std::shared_ptr<const Image> spare)
{
    auto context = GraphicsContext::createReusing(std::move(spare), size, scale, true);
    cairo_surface_t* target = cairo_get_target(cairo::context(*context));
    cairo_surface_t* source = cairo::surface(over);
    cairo_surface_flush(source);
    cairo_surface_flush(target);
    shrinkByWholeFactor(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(source)), cairo_image_surface_get_stride(source) / 4,
        factor, reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target)), cairo_image_surface_get_stride(target) / 4,
        cairo_image_surface_get_width(target), cairo_image_surface_get_height(target));
    cairo_surface_mark_dirty(target);
    return context->takeImage();
}

}

BackdropCompositor::BackdropCompositor() = default;
BackdropCompositor::~BackdropCompositor() = default;

const Layer* BackdropCompositor::findBackdrop(const std::vector<const Layer*>& roots, Size size)
{
    const Rect screen { { 0, 0 }, size };
    for (auto& [layer, generation] : Layer::layersChangedInParts()) {
        if (canBeBackdrop(*layer, roots, screen))
            return layer.get();
    }
    return nullptr;
}

std::shared_ptr<const Image> BackdropCompositor::compose(LayerRenderer& renderer, const std::vector<const Layer*>& roots, const Layer& backdrop,
    double shownScale)
{
    const Size size = renderer.size();
    const int factor = static_cast<int>(std::lround(renderer.scale() / shownScale));
    const int width = static_cast<int>(std::ceil(size.width * shownScale - 1e-9));
    const int height = static_cast<int>(std::ceil(size.height * shownScale - 1e-9));
    auto shown = backdrop.presentationLayer();
    auto delegate = shown->delegate().lock();
    if (!delegate || factor < 1)
        return nullptr;

    // What lies over the backdrop, shrunk once each time it changes. Held still for long, the
    // renderer has let go of its frame and answers none while it stands: the shrunk copy does.
    auto over = renderer.renderOver(roots, backdrop);
    const TimeInterval now = Layer::currentMediaTime();
    bool overChanged = false;
    if (over) {
        if (over->pixelWidth() != width * factor || over->pixelHeight() != height * factor)
            return nullptr;
        overChanged = over->serial() != m_overSerial;
    } else if (!m_shrunkOver || !renderer.lastStats().reusedFrame || renderer.lastStats().redrawnOver != m_overSerial) {
        return nullptr;
    }
    if (overChanged) {
        m_shrunkOver = backdropShrunk(*over, factor, size, shownScale, std::exchange(m_shrunkOver, nullptr));
        m_overSerial = over->serial();
        m_overChangedAt = now;
        m_overLetGo = false;
    }
    over.reset();
    if (!m_overLetGo && now - m_overChangedAt >= OverStillBeforeLettingGo) {
        // The pages have held still while the backdrop moves on: the frame at the screen's scale
        // and the bitmaps it was drawn from would only pay off for a change in part of them.
        renderer.releaseStillFrame();
        m_overLetGo = true;
        memory::returnFreedPagesSoon();
    }

    const bool reusable = m_lastFrame && m_lastFrame.use_count() == 1 && m_backdrop == &backdrop && m_lastFrame->pixelWidth() == width
        && m_lastFrame->pixelHeight() == height && m_lastFrame->scale() == shownScale;
    // Nothing changed: the last frame stands (a frame asked for by input that changed nothing).
    if (reusable && !overChanged && m_backdropVersion == shown->contentVersion()) {
        m_redrawnOver = m_lastFrame->serial();
        m_redrawn.emplace();
        return m_lastFrame;
    }
    m_backdropVersion = shown->contentVersion();

    // The backdrop at the shown scale, and where it changed since the frame before showed it.
    auto content = delegate->layerContentImage(*shown, shownScale);
    if (!content || content->size() != shown->bounds().size)
        return nullptr;
    std::optional<std::vector<Rect>> damage;
    if (reusable && !overChanged && m_backdropSerial)
        damage = delegate->layerContentDamage(*shown, m_backdropSerial);
    m_backdropSerial = content->serial();
    m_backdrop = &backdrop;

    std::vector<Rect> parts;
    if (damage) {
        // Backdrop points to frame pixels: the backdrop lies over the screen by a plain move.
        const Point origin = shown->bounds().origin;
        for (const Rect& changed : *damage) {
            Rect placed = changed.offsetBy(-origin.x, -origin.y);
            int left = std::max(0, static_cast<int>(std::floor(placed.minX() * shownScale)));
            int top = std::max(0, static_cast<int>(std::floor(placed.minY() * shownScale)));
            int right = std::min(width, static_cast<int>(std::ceil(placed.maxX() * shownScale)));
            int bottom = std::min(height, static_cast<int>(std::ceil(placed.maxY() * shownScale)));
            if (right > left && bottom > top)
                parts.push_back(Rect(left, top, right - left, bottom - top));
        }
        m_redrawnOver = m_lastFrame->serial();
        if (parts.empty()) {
            m_redrawn = std::move(parts);
            return m_lastFrame;
        }
    }

    if (!damage)
        parts = { Rect(0, 0, width, height) };
    auto context = GraphicsContext::createReusing(std::exchange(m_lastFrame, nullptr), size, shownScale, true);
    cairo_surface_t* frame = cairo_get_target(cairo::context(*context));
    cairo_surface_t* backdropPixels = cairo::surface(*content);
    const bool enlarged = content->pixelWidth() != width || content->pixelHeight() != height;
    if (enlarged) {
        // A backdrop composed at fewer pixels (a soft sky) enlarged into the frame first.
        cairo_t* cr = cairo::context(*context);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        for (const Rect& part : parts)
            cairo_rectangle(cr, part.x(), part.y(), part.width(), part.height());
        cairo_clip(cr);
        cairo_scale(cr, double(width) / content->pixelWidth(), double(height) / content->pixelHeight());
        cairo_set_source_surface(cr, backdropPixels, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_surface_flush(frame);
    cairo_surface_t* overPixels = cairo::surface(*m_shrunkOver);
    cairo_surface_flush(overPixels);
    cairo_surface_flush(backdropPixels);
    auto rowOf = [](cairo_surface_t* surface, int y) {
        return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) + std::ptrdiff_t(y) * cairo_image_surface_get_stride(surface));
    };
    // In one pass, what lies over the backdrop laid over the backdrop's pixels as they are.
    for (const Rect& part : parts) {
        const int x = static_cast<int>(part.x()), columns = static_cast<int>(part.width());
        for (int y = static_cast<int>(part.y()); y < static_cast<int>(part.maxY()); ++y) {
            std::uint32_t* out = rowOf(frame, y) + x;
            backdropLayRowOver(rowOf(overPixels, y) + x, enlarged ? out : rowOf(backdropPixels, y) + x, out, columns);
        }
    }
    cairo_surface_mark_dirty(frame);
    // Let go of at once: the backdrop composes its next content into the same bitmap, over what
    // it holds, which this frame showed.
    content.reset();
    m_lastFrame = context->takeImage();
    if (damage)
        m_redrawn = std::move(parts);
    else
        m_redrawn.reset();
    return m_lastFrame;
}

void BackdropCompositor::releaseFrames()
{
    m_lastFrame.reset();
    m_shrunkOver.reset();
    m_overSerial = 0;
    m_overLetGo = false;
    m_backdropSerial = 0;
    m_backdropVersion = 0;
    m_redrawn.reset();
}

}
