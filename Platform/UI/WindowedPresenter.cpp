// The SDL2 side of the presenter: one window at the screen's point size showing the frames drawn
// at the device scale; the mouse is the finger and a few keys drive the app's life cycle.

#include "Platform/UI/Presenter.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/ScreenRenderer.h"
#include "Platform/UI/Window.h"

#include <SDL.h>

#include <cstdio>

namespace plat {

bool Presenter::runWindowed(const Options&, bool&)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    Rect screen = Screen::mainBounds();
    double scale = Screen::mainScale();
    SDL_Window* window = SDL_CreateWindow("Veldrin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(screen.width()),
        int(screen.height()), SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return false;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    int pixelWidth = int(screen.width() * scale), pixelHeight = int(screen.height() * scale);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pixelWidth, pixelHeight);

    ScreenRenderer screenRenderer;
    std::shared_ptr<const Image> shown;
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
        if (!image || image == shown)
            return;
        shown = image;
        // Premultiplied ARGB32 rows; SDL blends nothing here, the frame is the whole screen.
        std::vector<std::uint32_t> row(std::size_t(image->pixelWidth()));
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < std::min(pixelHeight, image->pixelHeight()); ++y) {
                auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + std::ptrdiff_t(y) * pitch);
                for (int x = 0; x < std::min(pixelWidth, image->pixelWidth()); ++x)
                    out[x] = image->pixel(x, y) | 0xFF000000u;
            }
            SDL_UnlockTexture(texture);
        }
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    });
    loop.run();
    frame->invalidate();
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return true;
}

}
