/*
 * Shows one of two images by handing it to the layer as contents. The setters and a change of tint
 * colour all end in update, which works out image and tint afresh.
 */
#include "Platform/UI/ImageView.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/Layer.h"

namespace plat {

std::shared_ptr<ImageView> ImageView::create(std::shared_ptr<const Image> image)
{
    Rect frame = image ? Rect({ 0, 0 }, image->size()) : Rect();
    auto view = std::make_shared<ImageView>(frame);
    view->setImage(std::move(image));
    return view;
}

ImageView::ImageView(const Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
    setDrawsOwnContent(false);
}

void ImageView::setImage(std::shared_ptr<const Image> image)
{
    m_image = std::move(image);
    update();
}

void ImageView::setHighlightedImage(std::shared_ptr<const Image> image)
{
    m_highlightedImage = std::move(image);
    update();
}

void ImageView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void ImageView::update()
{
    // Highlighting without a highlighted image keeps the normal one.
    auto shown = m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
    layer()->setContents(shown);
    bool tinted = shown && shown->renderingMode() == ImageRenderingMode::AlwaysTemplate;
    // Passing nullopt clears the tint left by an earlier template image.
    layer()->setContentsTint(tinted ? std::optional(tintColor()) : std::nullopt);
}

void ImageView::tintColorDidChange() { update(); }

// Measured from the normal image even while highlighted, so highlighting doesn't alter the layout.
Size ImageView::sizeThatFits(Size) const { return m_image ? m_image->size() : Size {}; }

Size ImageView::intrinsicContentSize() const
{
    return m_image ? m_image->size() : Size { noIntrinsicMetric(), noIntrinsicMetric() };
}

}
