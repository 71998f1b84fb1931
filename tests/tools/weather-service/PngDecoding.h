#pragma once

#include <cairo.h>

#include <cstring>
#include <string>

namespace veldrin::test {

/// Reads PNG bytes with cairo, as the app's image loading does (premultiplied ARGB). The caller
/// destroys the surface; a broken stream gives a surface in an error status.
inline cairo_surface_t* decodePNG(const std::string& png)
{
    struct Reader {
        const std::string& bytes;
        std::size_t offset = 0;
    } reader { png };
    return cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
            auto* r = static_cast<Reader*>(closure);
            if (r->offset + length > r->bytes.size())
                return CAIRO_STATUS_READ_ERROR;
            std::memcpy(data, r->bytes.data() + r->offset, length);
            r->offset += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader);
}

}
