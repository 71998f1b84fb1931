// The SDL2 side of the presenter: one window at the screen's point size showing the frames drawn
// at the device scale; the mouse is the finger and a few keys drive the app's life cycle.
//
// Every frame is drawn by cairo into our own bitmap, so the window needs no renderer of SDL's: the
// changed part of a frame is scaled into the window's own surface and only that part is sent to
// the display. An accelerated renderer would bring in OpenGL (on a machine without a GPU, Mesa's
// software one: about 85 MiB and a window destroyed and made again) for a copy that costs us less.

#include "Platform/UI/Presenter.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/CairoBridge.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/ScreenRenderer.h"
#include "Platform/UI/Window.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace plat {

namespace {

/// A frame's pixels as cairo keeps them: premultiplied ARGB32, rows `stride` bytes apart.
struct FramePixels {
    const std::uint8_t* data { nullptr };
    int width { 0 };
    int height { 0 };
    int stride { 0 };

    explicit FramePixels(const Image& image)
    {
        auto* surface = cairo::surface(image);
        cairo_surface_flush(surface);
        data = cairo_image_surface_get_data(surface);
        width = cairo_image_surface_get_width(surface);
        height = cairo_image_surface_get_height(surface);
        stride = cairo_image_surface_get_stride(surface);
    }
    const std::uint32_t* row(int y) const { return reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride); }
};

/// The rectangle, in frame pixels, where two frames of one size differ; none when they are alike.
std::optional<SDL_Rect> changedRect(const FramePixels& now, const FramePixels* before)
{
    if (!before || before->width != now.width || before->height != now.height)
        return SDL_Rect { 0, 0, now.width, now.height };
    int top = -1, bottom = -1;
    const auto rowBytes = std::size_t(now.width) * 4;
    for (int y = 0; y < now.height; ++y) {
        if (std::memcmp(now.row(y), before->row(y), rowBytes) != 0) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    if (top < 0)
        return std::nullopt;
    int left = now.width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const auto* a = now.row(y);
        const auto* b = before->row(y);
        int x = 0;
        while (x < left && a[x] == b[x])
            ++x;
        left = std::min(left, x);
        x = now.width - 1;
        while (x > right && a[x] == b[x])
            --x;
        right = std::max(right, x);
    }
    return SDL_Rect { left, top, right - left + 1, bottom - top + 1 };
}

/// Packs a premultiplied pixel for the window: the frame is the whole screen and opaque, so its
/// colour is taken as it is, with full alpha.
std::uint32_t packed(const SDL_PixelFormat& format, std::uint32_t argb)
{
    return SDL_MapRGB(&format, std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb));
}

/// Draws the part `rect` (frame pixels) of the frame into the window's surface, scaled to its
/// size: pixel for pixel when the sizes agree, the average of each square of frame pixels when
/// the frame has a whole multiple of the window's (the usual: a scale-2 frame in a window of
/// points), the nearest frame pixel otherwise. Answers the part of the surface it changed.
SDL_Rect drawIntoSurface(const FramePixels& frame, const SDL_Rect& rect, SDL_Surface& surface)
{
    const int factorX = frame.width / std::max(1, surface.w), factorY = frame.height / std::max(1, surface.h);
    const bool whole = factorX >= 1 && factorX == factorY && frame.width == surface.w * factorX && frame.height == surface.h * factorY;
    const bool fast = SDL_BYTESPERPIXEL(surface.format->format) == 4 && surface.format->Rmask == 0xFF0000 && surface.format->Gmask == 0xFF00
        && surface.format->Bmask == 0xFF;
    SDL_Rect out;
    if (whole) {
        out.x = rect.x / factorX;
        out.y = rect.y / factorY;
        out.w = (rect.x + rect.w + factorX - 1) / factorX - out.x;
        out.h = (rect.y + rect.h + factorY - 1) / factorY - out.y;
    } else {
        out = { 0, 0, surface.w, surface.h };
    }
    if (SDL_MUSTLOCK(&surface))
        SDL_LockSurface(&surface);
    const int area = whole ? factorX * factorY : 1;
    for (int y = out.y; y < out.y + out.h; ++y) {
        auto* target = reinterpret_cast<std::uint8_t*>(surface.pixels) + std::ptrdiff_t(y) * surface.pitch;
        for (int x = out.x; x < out.x + out.w; ++x) {
            std::uint32_t pixel;
            if (whole) {
                std::uint32_t r = 0, g = 0, b = 0;
                for (int dy = 0; dy < factorY; ++dy) {
                    const auto* source = frame.row(y * factorY + dy) + x * factorX;
                    for (int dx = 0; dx < factorX; ++dx) {
                        r += (source[dx] >> 16) & 0xFF;
                        g += (source[dx] >> 8) & 0xFF;
                        b += source[dx] & 0xFF;
                    }
                }
                pixel = ((r / area) << 16) | ((g / area) << 8) | (b / area);
            } else {
                int sx = std::min(frame.width - 1, x * frame.width / std::max(1, surface.w));
                int sy = std::min(frame.height - 1, y * frame.height / std::max(1, surface.h));
                pixel = frame.row(sy)[sx];
            }
            if (fast) {
                reinterpret_cast<std::uint32_t*>(target)[x] = pixel | 0xFF000000u;
            } else {
                std::uint32_t value = packed(*surface.format, pixel);
                std::memcpy(target + std::ptrdiff_t(x) * surface.format->BytesPerPixel, &value, surface.format->BytesPerPixel);
            }
        }
    }
    if (SDL_MUSTLOCK(&surface))
        SDL_UnlockSurface(&surface);
    return out;
}

}

bool Presenter::runWindowed(const Options&, bool&)
{
    // Before the window exists: without it SDL makes an OpenGL context behind the window surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    Rect screen = Screen::mainBounds();
    SDL_Window* window = SDL_CreateWindow("Veldrin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(screen.width()),
        int(screen.height()), SDL_WINDOW_SHOWN);
    if (!window) {
        std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return false;
    }

    ScreenRenderer screenRenderer;
    // The frame on the window now; the next one is compared with it to find what changed.
    std::shared_ptr<const Image> shown;
    bool redrawAll = true;
    bool mouseDown = false;
    auto& loop = RunLoop::main();
    auto toPoints = [&](int x, int y) {
        int w = 1, h = 1;
        SDL_GetWindowSize(window, &w, &h);
        return Point { x * screen.width() / w, y * screen.height() / h };
    };

    auto frame = Timer::createRepeating(1.0 / 60, [&] {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            auto key = Window::keyWindow();
            switch (event.type) {
            case SDL_QUIT:
                loop.stop();
                break;
            case SDL_WINDOWEVENT:
                // A new or uncovered surface holds nothing of ours.
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED)
                    redrawAll = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (key && event.button.button == SDL_BUTTON_LEFT) {
                    mouseDown = true;
                    key->touchDown(toPoints(event.button.x, event.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (key && mouseDown)
                    key->touchMove(toPoints(event.motion.x, event.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (key && mouseDown && event.button.button == SDL_BUTTON_LEFT) {
                    mouseDown = false;
                    key->touchUp(toPoints(event.button.x, event.button.y));
                }
                break;
            case SDL_KEYDOWN:
                switch (event.key.keysym.sym) {
                case SDLK_b: Application::shared().enterBackground(); break;
                case SDLK_f: Application::shared().enterForeground(); break;
                case SDLK_m: Application::shared().simulateMemoryWarning(); break;
                case SDLK_q:
                case SDLK_ESCAPE: loop.stop(); break;
                default: break;
                }
                break;
            default:
                break;
            }
        }
        auto image = screenRenderer.render();
        if (!image || (image == shown && !redrawAll))
            return;
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface)
            return;
        // The frame on the window is kept until it was compared with the new one.
        auto previous = std::exchange(shown, image);
        FramePixels now(*image);
        std::optional<FramePixels> before;
        if (previous && !redrawAll)
            before.emplace(*previous);
        redrawAll = false;
        auto changed = changedRect(now, before ? &*before : nullptr);
        if (!changed)
            return;
        SDL_Rect updated = drawIntoSurface(now, *changed, *surface);
        SDL_UpdateWindowSurfaceRects(window, &updated, 1);
    });
    loop.run();
    frame->invalidate();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return true;
}

}
