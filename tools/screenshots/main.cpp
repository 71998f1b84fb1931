// veldrin-shrink-png: writes a PNG reduced by a factor, filtered so that text and thin lines stay
// readable, for the README's pictures of the screens.
//   veldrin-shrink-png IN.png OUT.png FACTOR     (0 < FACTOR <= 1)

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

int fail(const char* message, const char* detail)
{
    std::fprintf(stderr, "veldrin-shrink-png: %s%s\n", message, detail);
    return 1;
}

}

int main(int argc, char** argv)
{
    if (argc != 4)
        return fail("usage: veldrin-shrink-png IN.png OUT.png FACTOR", "");
    char* end = nullptr;
    const double factor = std::strtod(argv[3], &end);
    if (end == argv[3] || *end != '\0' || !(factor > 0 && factor <= 1))
        return fail("the factor is a number above 0 and at most 1, not ", argv[3]);

    Surface source(cairo_image_surface_create_from_png(argv[1]));
    if (cairo_surface_status(source.get()) != CAIRO_STATUS_SUCCESS)
        return fail("can't read ", argv[1]);
    const int width = std::max(1, static_cast<int>(std::lround(cairo_image_surface_get_width(source.get()) * factor)));
    const int height = std::max(1, static_cast<int>(std::lround(cairo_image_surface_get_height(source.get()) * factor)));

    Surface reduced(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    cairo_t* cr = cairo_create(reduced.get());
    cairo_scale(cr, factor, factor);
    cairo_set_source_surface(cr, source.get(), 0, 0);
    // The good filter averages every source pixel under a reduced one, where the default samples.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);

    if (cairo_surface_write_to_png(reduced.get(), argv[2]) != CAIRO_STATUS_SUCCESS)
        return fail("can't write ", argv[2]);
    return 0;
}
