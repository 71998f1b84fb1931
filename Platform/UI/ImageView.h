#pragma once

#include "Platform/UI/View.h"

namespace plat {

class Image;

/// Shows an image placed by the content mode (scale to fill by default). Template images are
/// drawn in the view's tint colour, and follow it when it changes.
class ImageView : public View {
public:
    static std::shared_ptr<ImageView> create(std::shared_ptr<const Image> image = nullptr);
    explicit ImageView(const Rect& frame = {});

    const std::shared_ptr<const Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<const Image> image);
    const std::shared_ptr<const Image>& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::shared_ptr<const Image> image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void tintColorDidChange() override;

private:
    void update();

    std::shared_ptr<const Image> m_image;
    std::shared_ptr<const Image> m_highlightedImage;
    bool m_highlighted { false };
};

}
