/*
 * Loads a picture, redraws it with a clear border and blurs the result into a new texture.
 */
#include "Animations/Quorlith/NBTextureAdditions.h"

#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Scene/Texture.h"

#include <algorithm>

std::shared_ptr<plat::Texture> nb_blurredTextureWithName(std::string_view name, int blurLevel)
{
    auto texture = plat::Texture::named(name);
    auto image = texture->image();
    if (!image)
        return texture;
    // Levels below 0 count as 0, which gives the picture unblurred and without a border.
    double radius = 10.0 * std::max(0, blurLevel);
    if (radius <= 0)
        return plat::Texture::fromImage(image);
    // Clear room around the picture for the blur to spread into.
    double margin = 3 * radius;
    plat::Size size = image->size();
    // At level 1 a 100 × 50 picture gets a margin of 30 and becomes 160 × 110; keeping the image's
    // scale keeps its sharpness.
    auto context = plat::GraphicsContext::create({ size.width + 2 * margin, size.height + 2 * margin }, image->scale());
    context->drawImage(*image, plat::Point { margin, margin });
    auto padded = context->makeImage();
    return plat::Texture::fromImage(plat::blurredImage(*padded, { .radius = radius }));
}
