// The floor the app's start-up is measured against: the smallest honest program that opens the
// app's window and shows one frame of text drawn the app's way (pango and cairo at scale 2, scaled
// into the window's own surface, no OpenGL). It then sleeps until the window is closed.

#include <SDL.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>

// Draws one frame off screen at twice the window's size, averages it down into SDL's window
// surface, shows it and then blocks on events. Redraws need no new drawing, because the window
// surface keeps the averaged pixels. A failure to start SDL or to open the window returns 2, a
// normal close 0.
int main()
{
    // Set before the window surface exists, since SDL reads the hint when it creates that surface;
    // "0" keeps it in software.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 2;
    const int width = 320, height = 568, scale = 2;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
    if (!window)
        return 2;

    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale);
    cairo_t* cr = cairo_create(frame);
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgb(cr, 0.27, 0.69, 0.89);
    cairo_paint(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Inter 28");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "Boulder 41°", -1);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 24, 120);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    // Cairo may still hold drawing back, so it must be flushed before the pixels are read
    // directly.
    cairo_surface_flush(frame);

    SDL_Surface* surface = SDL_GetWindowSurface(window);
    const auto* pixels = cairo_image_surface_get_data(frame);
    const int stride = cairo_image_surface_get_stride(frame);
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h && y < height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w && x < width; ++x) {
            std::uint32_t r = 0, g = 0, b = 0;
            for (int dy = 0; dy < scale; ++dy) {
                const auto* in = reinterpret_cast<const std::uint32_t*>(pixels + (y * scale + dy) * stride) + x * scale;
                for (int dx = 0; dx < scale; ++dx) {
                    r += (in[dx] >> 16) & 0xFF;
                    g += (in[dx] >> 8) & 0xFF;
                    b += in[dx] & 0xFF;
                }
            }
            // Each sum holds scale × scale = 4 samples, so the divisor has to change with `scale`:
            // two white and two black samples give 510 / 4 = 127. Alpha can be dropped because the
            // paint above made the frame opaque.
            out[x] = SDL_MapRGB(surface->format, std::uint8_t(r / 4), std::uint8_t(g / 4), std::uint8_t(b / 4));
        }
    }
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window);

    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT)
            break;
        // An uncovered window gets the finished surface again.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            SDL_UpdateWindowSurface(window);
    }
    cairo_surface_destroy(frame);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
