// The SDL2 side of the presenter: one window at the screen's point size showing the frames drawn
// at the device scale; the mouse is the finger, the keyboard types into the field that edits, and
// while none does a few keys drive the app's life cycle (`WindowInput`).
//
// Every frame is drawn by cairo into our own bitmap, so the window needs no renderer of SDL's: the
// changed part of a frame is scaled into the window's own surface and only that part is sent to
// the display. An accelerated renderer would bring in OpenGL (on a machine without a GPU, Mesa's
// software one: about 85 MiB and a window destroyed and made again) for a copy that costs us less.

#include "Platform/UI/Presenter.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/DynamicLibrary.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Memory.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/StartupTrace.h"
#include "Platform/Graphics/CairoBridge.h"
#include "Platform/Graphics/CairoSupport.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Resample.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/ScreenRenderer.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/WindowInput.h"
#include "Platform/UI/WindowVisibility.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <cairo.h>
#include <emmintrin.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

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

// SDL and the forty libraries it brings (X11, Wayland, sound servers and their codecs) are loaded
// by the thread that opens the window, while the main thread builds the app, and never by a
// headless run: by the dynamic loader before `main`, they held up everything.
struct SDLLibrary {
    decltype(&::SDL_SetHint) SetHint;
    decltype(&::SDL_Init) Init;
    decltype(&::SDL_Quit) Quit;
    decltype(&::SDL_GetError) GetError;
    decltype(&::SDL_CreateWindow) CreateWindow;
    decltype(&::SDL_DestroyWindow) DestroyWindow;
    decltype(&::SDL_GetWindowSize) GetWindowSize;
    decltype(&::SDL_GetWindowSurface) GetWindowSurface;
    decltype(&::SDL_UpdateWindowSurfaceRects) UpdateWindowSurfaceRects;
    decltype(&::SDL_GetWindowWMInfo) GetWindowWMInfo;
    decltype(&::SDL_PollEvent) PollEvent;
    decltype(&::SDL_PumpEvents) PumpEvents;
    decltype(&::SDL_HasEvents) HasEvents;
    decltype(&::SDL_GetMouseState) GetMouseState;
    decltype(&::SDL_LockSurface) LockSurface;
    decltype(&::SDL_UnlockSurface) UnlockSurface;
    decltype(&::SDL_MapRGB) MapRGB;
    decltype(&::SDL_EventState) EventState;
    decltype(&::SDL_TLSCleanup) TLSCleanup;
    decltype(&::SDL_StartTextInput) StartTextInput;
    decltype(&::SDL_StopTextInput) StopTextInput;
    decltype(&::SDL_SetTextInputRect) SetTextInputRect;
    decltype(&::SDL_GetClipboardText) GetClipboardText;
    decltype(&::SDL_free) free;
};

// Set once by `loadSDL`, before any window exists; every other use of SDL comes after.
const SDLLibrary* sdl = nullptr;

// Loads the library once; false with the reason in `failure` when it can't be.
bool loadSDL(std::string& failure)
{
    static std::once_flag once;
    static std::string reason;
    std::call_once(once, [] {
        DynamicLibrary library("libSDL2-2.0.so.0");
        auto loaded = std::make_unique<SDLLibrary>();
        library.bind(loaded->SetHint, "SDL_SetHint");
        library.bind(loaded->Init, "SDL_Init");
        library.bind(loaded->Quit, "SDL_Quit");
        library.bind(loaded->GetError, "SDL_GetError");
        library.bind(loaded->CreateWindow, "SDL_CreateWindow");
        library.bind(loaded->DestroyWindow, "SDL_DestroyWindow");
        library.bind(loaded->GetWindowSize, "SDL_GetWindowSize");
        library.bind(loaded->GetWindowSurface, "SDL_GetWindowSurface");
        library.bind(loaded->UpdateWindowSurfaceRects, "SDL_UpdateWindowSurfaceRects");
        library.bind(loaded->GetWindowWMInfo, "SDL_GetWindowWMInfo");
        library.bind(loaded->PollEvent, "SDL_PollEvent");
        library.bind(loaded->PumpEvents, "SDL_PumpEvents");
        library.bind(loaded->HasEvents, "SDL_HasEvents");
        library.bind(loaded->GetMouseState, "SDL_GetMouseState");
        library.bind(loaded->LockSurface, "SDL_LockSurface");
        library.bind(loaded->UnlockSurface, "SDL_UnlockSurface");
        library.bind(loaded->MapRGB, "SDL_MapRGB");
        library.bind(loaded->EventState, "SDL_EventState");
        library.bind(loaded->TLSCleanup, "SDL_TLSCleanup");
        library.bind(loaded->StartTextInput, "SDL_StartTextInput");
        library.bind(loaded->StopTextInput, "SDL_StopTextInput");
        library.bind(loaded->SetTextInputRect, "SDL_SetTextInputRect");
        library.bind(loaded->GetClipboardText, "SDL_GetClipboardText");
        library.bind(loaded->free, "SDL_free");
        if (library.failure().empty())
            sdl = loaded.release();
        else
            reason = "cannot load SDL2: " + library.failure();
    });
    if (!sdl)
        failure = reason;
    return sdl != nullptr;
}

// SDL reports a window iconified or unmapped, not one covered all over by others: that the X
// server tells only the clients that ask for it, on the window's own connection, which SDL reads.
// The X library is SDL's own, loaded with it.
struct X11Library {
    decltype(&::XGetWindowAttributes) GetWindowAttributes;
    decltype(&::XSelectInput) SelectInput;
};

const X11Library* x11Library()
{
    static const X11Library* library = [] {
        DynamicLibrary x11("libX11.so.6");
        auto loaded = std::make_unique<X11Library>();
        x11.bind(loaded->GetWindowAttributes, "XGetWindowAttributes");
        x11.bind(loaded->SelectInput, "XSelectInput");
        return x11.failure().empty() ? loaded.release() : nullptr;
    }();
    return library;
}

/// Asks the X server to tell whether the window is covered, with the events SDL asked for, and
/// SDL to hand its X events over (as SDL_SYSWMEVENT). False on another window system.
bool watchForCovering(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const X11Library* x11 = x11Library();
    if (!x11 || !sdl->GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    XWindowAttributes attributes;
    if (!x11->GetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return false;
    x11->SelectInput(info.info.x11.display, info.info.x11.window, attributes.your_event_mask | VisibilityChangeMask);
    sdl->EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

/// Packs a premultiplied pixel for the window: the frame is the whole screen and opaque, so its
/// colour is taken as it is, with full alpha.
std::uint32_t packed(const SDL_PixelFormat& format, std::uint32_t argb)
{
    return sdl->MapRGB(&format, std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb));
}

/// The bounding box of the pixels a draw changed in the window's surface.
struct SurfaceChange {
    int left { INT_MAX }, top { INT_MAX }, right { -1 }, bottom { -1 };

    void add(int x, int y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    std::optional<SDL_Rect> rect() const
    {
        if (right < 0)
            return std::nullopt;
        return SDL_Rect { left, top, right - left + 1, bottom - top + 1 };
    }
};

/// How many frame pixels a side make one of the window's surface, when the frame is a whole
/// multiple of it alike both ways (the usual: a scale-2 frame in a window of points); 0 otherwise.
int wholeFactor(const FramePixels& frame, const SDL_Surface& surface)
{
    const int factorX = frame.width / std::max(1, surface.w), factorY = frame.height / std::max(1, surface.h);
    return factorX >= 1 && factorX == factorY && frame.width == surface.w * factorX && frame.height == surface.h * factorY ? factorX : 0;
}

/// The parts of the window's surface that frame pixels `parts` land in (all of it when none, or
/// when the frame is not a whole multiple of the surface).
std::vector<SDL_Rect> surfaceRegions(const FramePixels& frame, const SDL_Surface& surface, const std::optional<std::vector<Rect>>& parts)
{
    const int factor = wholeFactor(frame, surface);
    if (!parts || !factor)
        return { SDL_Rect { 0, 0, surface.w, surface.h } };
    std::vector<SDL_Rect> regions;
    for (const Rect& part : *parts) {
        int left = std::clamp(int(std::floor(part.minX() / factor)), 0, surface.w);
        int top = std::clamp(int(std::floor(part.minY() / factor)), 0, surface.h);
        int right = std::clamp(int(std::ceil(part.maxX() / factor)), 0, surface.w);
        int bottom = std::clamp(int(std::ceil(part.maxY() / factor)), 0, surface.h);
        if (right > left && bottom > top)
            regions.push_back({ left, top, right - left, bottom - top });
    }
    return regions;
}

/// Whether the four frame pixels at `frame`, made opaque, are the surface's four at `surface`.
bool sameFourOpaque(const std::uint32_t* frame, const std::uint32_t* surface)
{
    const __m128i shown = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(frame)), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(shown, _mm_loadu_si128(reinterpret_cast<const __m128i*>(surface)))) == 0xFFFF;
}

/// The first column from `from` up to `to` where the frame's pixel, made opaque, differs from the
/// surface's; `to` when none does.
int firstOpaqueDifference(const std::uint32_t* frame, const std::uint32_t* surface, int from, int to)
{
    int x = from;
    while (x + 4 <= to && sameFourOpaque(frame + x, surface + x))
        x += 4;
    while (x < to && (frame[x] | 0xFF000000u) == surface[x])
        ++x;
    return x;
}

/// The last column before `to` where they differ, given that column `from` does.
int lastOpaqueDifference(const std::uint32_t* frame, const std::uint32_t* surface, int from, int to)
{
    int x = to;
    while (x - 4 > from && sameFourOpaque(frame + x - 4, surface + x - 4))
        x -= 4;
    while ((frame[x - 1] | 0xFF000000u) == surface[x - 1])
        --x;
    return x - 1;
}

/// Draws the frame into the window's surface, scaled to its size: pixel for pixel when the sizes
/// agree, the average of each square of frame pixels when the frame has a whole multiple of the
/// window's (the usual: a scale-2 frame in a window of points), the nearest frame pixel otherwise.
/// Only `regions` of the surface are drawn (the frame differs from the one shown nowhere else),
/// and of them only pixels that differ from what the surface holds are written; answers the parts
/// of the surface that changed. The surface is the frame shown, so no copy of the frame before is
/// kept to compare with, and the renderer draws each frame into the bitmap of the one before.
std::vector<SDL_Rect> drawIntoSurface(const FramePixels& frame, SDL_Surface& surface, const std::vector<SDL_Rect>& regions)
{
    const int factor = wholeFactor(frame, surface);
    const bool fast = SDL_BYTESPERPIXEL(surface.format->format) == 4 && surface.format->Rmask == 0xFF0000 && surface.format->Gmask == 0xFF00
        && surface.format->Bmask == 0xFF;
    std::vector<SDL_Rect> changed;
    if (SDL_MUSTLOCK(&surface))
        sdl->LockSurface(&surface);
    std::vector<std::uint32_t> line(std::size_t(surface.w));
    for (const SDL_Rect& region : regions) {
        SurfaceChange change;
        const int x0 = region.x, x1 = region.x + region.w;
        if ((factor == 1 || factor == 2) && fast) {
            // The usual cases, a frame of the window's pixels, or a scale-2 frame in a window of
            // points with the factor known to the compiler: the same as below, several times
            // faster. A row (a frame row as it stands, or one shrunk into `line`) is compared with
            // the surface's where it stands; only the changed span is written.
            for (int y = region.y; y < region.y + region.h; ++y) {
                const auto* upper = frame.row(y * factor);
                const auto* lower = frame.row(y * factor + factor - 1);
                auto* target = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(surface.pixels) + std::ptrdiff_t(y) * surface.pitch);
                const std::uint32_t* shown = upper;
                if (factor == 2) {
                    shrinkRowByTwo(upper + 2 * x0, lower + 2 * x0, x1 - x0, line.data() + x0);
                    shown = line.data();
                }
                // Made opaque as below.
                const int left = firstOpaqueDifference(shown, target, x0, x1);
                if (left == x1)
                    continue;
                const int right = lastOpaqueDifference(shown, target, left, x1);
                for (int x = left; x <= right; ++x)
                    target[x] = shown[x] | 0xFF000000u;
                change.add(left, y);
                change.add(right, y);
            }
        } else {
            const int area = factor ? factor * factor : 1;
            for (int y = region.y; y < region.y + region.h; ++y) {
                auto* target = reinterpret_cast<std::uint8_t*>(surface.pixels) + std::ptrdiff_t(y) * surface.pitch;
                for (int x = x0; x < x1; ++x) {
                    std::uint32_t pixel;
                    if (factor) {
                        std::uint32_t r = 0, g = 0, b = 0;
                        for (int dy = 0; dy < factor; ++dy) {
                            const auto* source = frame.row(y * factor + dy) + x * factor;
                            for (int dx = 0; dx < factor; ++dx) {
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
                    std::uint32_t value = fast ? (pixel | 0xFF000000u) : packed(*surface.format, pixel);
                    auto* place = target + std::ptrdiff_t(x) * surface.format->BytesPerPixel;
                    if (std::memcmp(place, &value, surface.format->BytesPerPixel) != 0) {
                        std::memcpy(place, &value, surface.format->BytesPerPixel);
                        change.add(x, y);
                    }
                }
            }
        }
        if (auto rect = change.rect())
            changed.push_back(*rect);
    }
    if (SDL_MUSTLOCK(&surface))
        sdl->UnlockSurface(&surface);
    return changed;
}

/// What a screen that has gone still no longer needs: the window shows the last frame, so the
/// renderer's copy of it goes (the next frame is drawn whole), and the heap gives back the pages
/// that the frames, bitmaps and parsed answers of the busy spell freed. glibc keeps a freed block
/// resident until it is trimmed, and a page bitmap is 2.7 MiB: a few swipes would otherwise hold
/// tens of MiB.
void settle(ScreenRenderer& renderer, std::weak_ptr<const Image>& shown)
{
    shown.reset();
    renderer.releaseLastFrame();
    memory::returnFreedPages();
}

/// The window's mouse and keyboard, handed to the app (`screen`: the screen's bounds in points,
/// which the window shows whole).
WindowInput windowInput(SDL_Window* window, const Rect& screen, RunLoop& loop)
{
    // Points of the screen per window coordinate, each way.
    auto scale = [window, screen] {
        int w = 1, h = 1;
        sdl->GetWindowSize(window, &w, &h);
        return Size { screen.width() / std::max(1, w), screen.height() / std::max(1, h) };
    };
    WindowInput::Hooks hooks;
    hooks.toPoints = [scale](int x, int y) {
        const Size s = scale();
        return Point { x * s.width, y * s.height };
    };
    hooks.pointer = [scale] {
        int x = 0, y = 0;
        sdl->GetMouseState(&x, &y);
        const Size s = scale();
        return Point { x * s.width, y * s.height };
    };
    hooks.clipboardText = [] {
        // SDL's copy, ours to free; empty when the clipboard holds no text.
        std::string text;
        if (char* copy = sdl->GetClipboardText()) {
            text = copy;
            sdl->free(copy);
        }
        return text;
    };
    hooks.setTextInput = [scale](std::optional<Rect> field) {
        if (!field) {
            sdl->StopTextInput();
            return;
        }
        const Size s = scale();
        const SDL_Rect area { int(std::lround(field->x() / s.width)), int(std::lround(field->y() / s.height)),
            int(std::lround(field->width() / s.width)), int(std::lround(field->height() / s.height)) };
        sdl->SetTextInputRect(&area);
        sdl->StartTextInput();
    };
    hooks.command = [&loop](WindowInput::Command command) {
        switch (command) {
        case WindowInput::Command::Background: Application::shared().enterBackground(); break;
        case WindowInput::Command::Foreground: Application::shared().enterForeground(); break;
        case WindowInput::Command::MemoryWarning: Application::shared().simulateMemoryWarning(); break;
        case WindowInput::Command::Quit: loop.stop(); break;
        }
    };
    return WindowInput(std::move(hooks));
}

/// SDL turns SIGINT and SIGTERM into a quit event, found the next time it looks at its events; a
/// loop asleep until the display has input would never look. A handler put in front of SDL's own
/// also writes to this pipe, which the input watcher watches: the loop wakes, finds the quit event
/// and ends. A signal whose handler is not SDL's (the default one ends the process anyway) is left
/// alone.
int quitSignalPipe[2] = { -1, -1 };
struct sigaction handlersBeforeOurs[2]; // SIGINT, SIGTERM

void wakeForQuitSignal(int number)
{
    const int savedErrno = errno;
    handlersBeforeOurs[number == SIGTERM].sa_handler(number);
    [[maybe_unused]] auto written = ::write(quitSignalPipe[1], "s", 1);
    errno = savedErrno;
}

void wakeForQuitSignals()
{
    if (quitSignalPipe[0] >= 0 || ::pipe2(quitSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    for (int number : { SIGINT, SIGTERM }) {
        auto& before = handlersBeforeOurs[number == SIGTERM];
        if (::sigaction(number, nullptr, &before) != 0 || (before.sa_flags & SA_SIGINFO) || before.sa_handler == SIG_DFL
            || before.sa_handler == SIG_IGN)
            continue;
        struct sigaction ours {};
        ours.sa_handler = wakeForQuitSignal;
        ::sigemptyset(&ours.sa_mask);
        ours.sa_flags = SA_RESTART;
        ::sigaction(number, &ours, nullptr);
    }
}

/// Wakes the main loop when the X server has something for the window, so the loop can sleep
/// instead of polling for input. The thread only watches the connection's socket for data; SDL
/// reads it on the main thread. After each wake it waits to be armed again, once the main thread
/// has taken in everything that arrived. While the main thread draws a frame it is disarmed: what
/// arrives meanwhile (the answers to the frame's own requests, which the main thread waits for and
/// reads itself) is taken in as the frame ends, and wakes nobody.
class InputWatcher {
public:
    /// None when the window's display has no socket to watch (not X11): then input is polled.
    static std::unique_ptr<InputWatcher> forWindow(SDL_Window* window, std::function<void()> onInput)
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!sdl->GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
            return nullptr;
        int stop[2];
        if (::pipe2(stop, O_CLOEXEC) != 0)
            return nullptr;
        return std::unique_ptr<InputWatcher>(new InputWatcher(ConnectionNumber(info.info.x11.display), stop, std::move(onInput)));
    }

    ~InputWatcher()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        [[maybe_unused]] auto written = ::write(m_stop[1], "x", 1);
        m_thread.join();
        ::close(m_stop[0]);
        ::close(m_stop[1]);
    }

    /// Main thread: everything that arrived was taken in; watch for more.
    void arm()
    {
        {
            std::lock_guard lock(m_mutex);
            m_armed = true;
        }
        m_changed.notify_all();
    }

    /// Main thread: a frame is being drawn, which takes in what arrives until it arms this again.
    void disarm()
    {
        std::lock_guard lock(m_mutex);
        m_armed = false;
    }

private:
    InputWatcher(int connection, int stop[2], std::function<void()> onInput)
        : m_connection(connection)
        , m_stop { stop[0], stop[1] }
        , m_onInput(std::move(onInput))
        , m_thread([this] { run(); })
    {
    }

    void run()
    {
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_armed || m_stopping; });
                if (m_stopping)
                    return;
            }
            pollfd watched[3] = { { .fd = m_connection, .events = POLLIN }, { .fd = m_stop[0], .events = POLLIN },
                { .fd = quitSignalPipe[0], .events = POLLIN } };
            if (::poll(watched, 3, -1) < 0 && errno != EINTR)
                return;
            if (watched[1].revents)
                return;
            if (watched[2].revents) {
                char drained[16];
                while (::read(quitSignalPipe[0], drained, sizeof drained) > 0) { }
            }
            if (watched[0].revents || watched[2].revents) {
                {
                    std::lock_guard lock(m_mutex);
                    // Data the main thread reads itself while it draws: no wake. A quit signal
                    // always wakes it, as its pipe is drained here.
                    const bool forUs = m_armed || watched[2].revents;
                    m_armed = false;
                    if (!forUs)
                        continue;
                }
                m_onInput();
            }
        }
    }

    int m_connection;
    int m_stop[2];
    std::function<void()> m_onInput;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed { false };
    bool m_stopping { false };
    std::thread m_thread;
};

}

struct Presenter::OpeningWindow {
    std::thread thread;
    SDL_Window* window { nullptr };
    std::string error;

    // The window, once open; null when it could not be (`error` says why).
    SDL_Window* wait()
    {
        if (thread.joinable())
            thread.join();
        return window;
    }

    ~OpeningWindow()
    {
        // A start that ended before the loop took the window closes what was opened.
        if (wait()) {
            sdl->DestroyWindow(window);
            sdl->Quit();
        }
    }

    // On the opening thread.
    void open(const Rect& screen)
    {
        if (!loadSDL(error))
            return;
        StartupTrace::mark("window library loaded");
        // Before the window exists: without it SDL makes an OpenGL context behind the window surface.
        sdl->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // SDL keeps the screen saver off while a window is open, as a game or a film wants: it asks
        // the session's bus to hold it off as it starts (a call whose answer it waits for), and
        // pokes the saver every half minute after. A weather app lets the screen rest.
        sdl->SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        if (sdl->Init(SDL_INIT_VIDEO) != 0) {
            error = sdl->GetError();
            return;
        }
        StartupTrace::mark("window system started");
        window = sdl->CreateWindow("Veldrin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(screen.width()), int(screen.height()),
            SDL_WINDOW_SHOWN);
        if (!window) {
            error = sdl->GetError();
            sdl->Quit();
            return;
        }
        // The surface frames are drawn into (a shared-memory image of the display's) is made here
        // too, not at the first frame; SDL keeps it with the window. The first frame writes all
        // of it, and the first touch of each of its pages is slow, on our side and on the display
        // server's, which maps the image anew: this thread pays both, writing the zeros the
        // surface holds already and showing them in the window, which is black until the first
        // frame anyway. The first frame's own update then takes a millisecond, not a dozen.
        if (SDL_Surface* surface = sdl->GetWindowSurface(window); surface && surface->pixels) {
            std::memset(surface->pixels, 0, std::size_t(surface->pitch) * std::size_t(surface->h));
            const SDL_Rect whole { 0, 0, surface->w, surface->h };
            sdl->UpdateWindowSurfaceRects(window, &whole, 1);
        }
    }
};

void Presenter::prepareWindowEnvironment()
{
    // SDL connects to the session's message bus as it starts, for input methods and the screen
    // saver (the app uses neither). With no session bus named, the bus library launches one by
    // forking this process, by then tens of MiB: every page the app writes afterwards faults
    // again, a fifth of the first frame's time. Without a bus of the session's, SDL goes without.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

std::shared_ptr<Presenter::OpeningWindow> Presenter::openWindow()
{
    // About the heap the app holds once its first frame is drawn.
    constexpr std::size_t LaunchHeap = 12 << 20;

    // While SDL's forty libraries load, the dynamic loader holds its lock, and a thread that starts
    // another thread or first uses a `thread_local` with a destructor waits for it: the main
    // thread did, at the app's first date arithmetic (a per-thread calendar), its log writer and
    // the dispatch pool's threads, all made while the app is built. They are made first.
    log::flush();
    DispatchQueue::global()->async([] {});
    (void)Calendar::gregorian().daysBetween(Date::now(), Date::now());
    graphics::prefaultHeap(LaunchHeap);
    // The first frame is drawn into a bitmap of the screen's size, and so are the group of the
    // pages over the scene and the scene beneath them.
    const Size points = Screen::mainBounds().size;
    const double scale = Screen::mainScale();
    graphics::prepareSurfaces(int(std::ceil(points.width * scale)), int(std::ceil(points.height * scale)), 3);
    // The first date formatter loads the locale's calendar data, faulting in pages of ICU's
    // libraries, each of which waits for the memory map while SDL's libraries are being mapped.
    // A pool thread makes one now; ICU keeps that data for every thread.
    DispatchQueue::global()->async([] { (void)DateFormatter("yyyy-MM-dd", Locale::current()).format(Date::now()); });

    auto opening = std::make_shared<OpeningWindow>();
    Rect screen = Screen::mainBounds();
    // SDL is used by one thread at a time: this one until the main thread has joined it.
    opening->thread = std::thread([opening = opening.get(), screen] {
        opening->open(screen);
        // SDL keeps data of its own for each thread that calls it (the text of its last error,
        // among others), and lets it go only on threads it made itself, or at SDL_Quit for the
        // thread that quits: this thread's goes as the thread ends.
        if (sdl)
            sdl->TLSCleanup();
    });
    return opening;
}

bool Presenter::runWindowed(const Options&, OpeningWindow& opening, bool&)
{
    Rect screen = Screen::mainBounds();

    // A frame is drawn when something asks for one: input, a change to anything drawn, or an
    // animation that ran in the last frame; in between the loop sleeps. The state is shared with
    // the blocks that ask, which may still sit in the loop's queue when the window has gone.
    struct State {
        // None until the first frame: the loop runs from the start, so the work the launch queued
        // and the first frame's drawing go on while SDL starts on its thread.
        SDL_Window* window { nullptr };
        ScreenRenderer screenRenderer;
        // The frame on the window now, not held: the renderer draws the next one into its bitmap.
        std::weak_ptr<const Image> shown;
        std::uint64_t shownSerial { 0 };
        bool redrawAll { true };
        // The mouse and the keyboard, once the window is taken.
        std::optional<WindowInput> input;
        bool frameScheduled { false };
        bool settleScheduled { false };
        bool startupTrimScheduled { false };
        // Whether the window shows, told to the app's life cycle; nothing is drawn while it doesn't.
        WindowVisibility visibility;
        bool settledUnseen { false };
        TimeInterval lastFrame { -1 };
        std::unique_ptr<InputWatcher> watcher;
        std::function<void()> drawFrame;
        std::function<void(TimeInterval)> scheduleSettle;
    };
    auto state = std::make_shared<State>();
    std::weak_ptr<State> weakState = state;
    auto& loop = RunLoop::main();
    constexpr TimeInterval FrameInterval = 1.0 / 60;
    // How long the screen stays still before it lets go of what only moving frames need: long
    // enough to span the pauses within a gesture, short enough that a burst of work (the answers
    // of a refresh, an animation) is given back soon after it ends.
    constexpr TimeInterval StillInterval = 0.5;
    // Long enough after the first frame for the stored answers to be shown and the first fresh
    // ones to have come in on this machine.
    constexpr TimeInterval StartupTrimDelay = 2.0;
    // Where no input watcher wakes the loop, how often a window that shows nothing looks at its
    // events.
    constexpr TimeInterval UnseenPollInterval = 0.25;
    // At most one frame a refresh interval, however many ask.
    auto scheduleFrame = [weakState, &loop] {
        auto state = weakState.lock();
        if (!state || state->frameScheduled)
            return;
        state->frameScheduled = true;
        TimeInterval wait = std::max(0.0, state->lastFrame + FrameInterval - loop.clock().mediaTime());
        loop.scheduleAfter(wait, [weakState] {
            if (auto state = weakState.lock())
                state->drawFrame();
        });
    };
    auto handleInput = [&loop](State& state) {
        // Before SDL reads the display: keys pressed since a field began editing make text.
        state.input->followEditing();
        SDL_Event event;
        while (sdl->PollEvent(&event)) {
            switch (event.type) {
            case SDL_QUIT:
                loop.stop();
                break;
            case SDL_WINDOWEVENT:
                // A new or uncovered surface holds nothing of ours.
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED)
                    state.redrawAll = true;
                if (auto change = WindowVisibility::fromSDLWindowEvent(event.window.event); change && state.visibility.apply(*change))
                    state.redrawAll = true;
                break;
            case SDL_SYSWMEVENT:
                if (auto* message = event.syswm.msg; message && message->subsystem == SDL_SYSWM_X11
                    && message->msg.x11.event.type == VisibilityNotify) {
                    if (auto change = WindowVisibility::fromXVisibility(message->msg.x11.event.xvisibility.state);
                        change && state.visibility.apply(*change))
                        state.redrawAll = true;
                }
                break;
            default:
                state.input->handle(event);
                break;
            }
        }
    };
    auto show = [](State& state, const std::shared_ptr<const Image>& image) {
        if (!image || (image == state.shown.lock() && !state.redrawAll))
            return;
        SDL_Surface* surface = sdl->GetWindowSurface(state.window);
        if (!surface)
            return;
        FramePixels pixels(*image);
        // A frame drawn over the one on the window in parts differs from it nowhere else.
        auto parts = state.redrawAll ? std::nullopt : state.screenRenderer.redrawnOver(state.shownSerial);
        auto changed = drawIntoSurface(pixels, *surface, surfaceRegions(pixels, *surface, parts));
        state.shown = image;
        state.shownSerial = image->serial();
        // A new or uncovered window holds none of it, whatever its surface holds.
        if (std::exchange(state.redrawAll, false))
            changed = { SDL_Rect { 0, 0, surface->w, surface->h } };
        if (!changed.empty()) {
            sdl->UpdateWindowSurfaceRects(state.window, changed.data(), int(changed.size()));
            StartupTrace::finish("first frame drawn");
        }
    };
    // Once no frame followed the last one for a while; a frame drawn meanwhile puts it off.
    state->scheduleSettle = [weakState, &loop](TimeInterval wait) {
        auto state = weakState.lock();
        if (!state || state->settleScheduled)
            return;
        state->settleScheduled = true;
        loop.scheduleAfter(wait, [weakState, &loop] {
            auto state = weakState.lock();
            if (!state)
                return;
            state->settleScheduled = false;
            if (state->frameScheduled)
                return;
            TimeInterval still = loop.clock().mediaTime() - state->lastFrame;
            if (still < StillInterval)
                state->scheduleSettle(StillInterval - still);
            else
                settle(state->screenRenderer, state->shown);
        });
    };
    // After a frame was shown: the next one comes at once while something moves or input waits;
    // otherwise the loop sleeps until the input watcher or a change asks for one.
    auto afterShown = [scheduleFrame](State& state) {
        // Talking to the display may have brought in input meanwhile.
        sdl->PumpEvents();
        bool inputWaits = sdl->HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (inputWaits || state.screenRenderer.wasAnimating() || state.redrawAll || !state.watcher)
            scheduleFrame();
        else
            state.scheduleSettle(StillInterval);
        if (state.watcher)
            state.watcher->arm();
    };
    // Takes the window from its thread once the first frame is drawn, waiting for it if need be:
    // false when it could not be opened.
    auto takeWindow = [weakState, &opening, &loop, scheduleFrame, screen](State& state) {
        SDL_Window* window = opening.wait();
        if (!window) {
            std::fprintf(stderr, "cannot open a window: %s\n", opening.error.c_str());
            return false;
        }
        // The loop owns the window from here.
        opening.window = nullptr;
        state.window = window;
        // The frames are drawn at the screen's scale and shown scaled to the window's size.
        int width = 1, height = 1;
        sdl->GetWindowSize(window, &width, &height);
        Screen::setShownScale(width / std::max(1.0, screen.width()));
        // The frames after the first at the window's own scale, where they can be.
        state.screenRenderer.setShownScale(Screen::shownScale());
        StartupTrace::mark("window opened");
        state.input.emplace(windowInput(window, screen, loop));
        wakeForQuitSignals();
        watchForCovering(window);
        state.watcher = InputWatcher::forWindow(window, [weakState, &loop, scheduleFrame] {
            // On the watcher's thread: the frame is drawn on the main thread.
            loop.post([weakState, scheduleFrame] {
                if (weakState.lock())
                    scheduleFrame();
            });
        });
        return true;
    };
    bool opened = true;
    state->drawFrame = [weakState, &loop, &opened, scheduleFrame, handleInput, show, afterShown, takeWindow] {
        auto state = weakState.lock();
        if (!state)
            return;
        state->frameScheduled = false;
        state->lastFrame = loop.clock().mediaTime();
        if (state->watcher)
            state->watcher->disarm();
        if (state->window)
            handleInput(*state);
        if (state->window && !state->visibility.showsFrames()) {
            // Nothing of the window can be seen: no frame is drawn until the window system says it
            // shows again, which the input watcher wakes the loop for. What only frames need goes
            // at once.
            if (!std::exchange(state->settledUnseen, true))
                settle(state->screenRenderer, state->shown);
            if (state->watcher)
                state->watcher->arm();
            else
                loop.scheduleAfter(UnseenPollInterval, [weakState, scheduleFrame] {
                    if (weakState.lock())
                        scheduleFrame();
                });
            return;
        }
        state->settledUnseen = false;
        // Watched from before the frame: a change made while drawing asks for the next one.
        Layer::watchForChange(scheduleFrame);
        auto image = state->screenRenderer.render();
        if (!state->window && !takeWindow(*state)) {
            opened = false;
            loop.stop();
            return;
        }
        show(*state, image);
        if (!state->startupTrimScheduled && !state->shown.expired()) {
            // What start-up freed (parsed answers, the first layouts, the fonts' scratch) lies
            // at the heap's top, which frame memory keeps, while a scene animating behind the
            // pages never lets the screen settle: it is given back once, soon after the first
            // frame. Frames drawn since reuse blocks of their own.
            state->startupTrimScheduled = true;
            loop.scheduleAfter(StartupTrimDelay, [] {
                graphics::releasePreparedSurfaces();
                graphics::endLaunchHeap();
                memory::returnFreedPages();
            });
        }
        afterShown(*state);
    };
    scheduleFrame();
    loop.run();
    Layer::watchForChange(nullptr);
    Screen::setShownScale(std::nullopt);
    SDL_Window* window = state->window;
    state.reset();
    if (window) {
        sdl->DestroyWindow(window);
        sdl->Quit();
    }
    return opened;
}

}
