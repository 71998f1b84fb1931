// Layer::drawContent lives apart from the model so that the model links without the drawing code.

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Layer.h"

namespace plat {

// Paints a layer's own content back to front: background colour, contents image, then the
// delegate's drawing. The test for content checks the same three sources as the drawing, so a
// source added to one must be added to the other, or the renderer skips it.
bool Layer::hasContent() const
{
    if ((m_backgroundColor && m_backgroundColor->alpha > 0) || m_contents)
        return true;
    auto delegate = m_delegate.lock();
    return delegate && delegate->drawsLayerContent();
}

void Layer::drawContent(GraphicsContext& context) const
{
    const Rect& bounds = m_bounds;
    if (m_backgroundColor && m_backgroundColor->alpha > 0) {
        context.setFillColor(*m_backgroundColor);
        if (m_cornerRadius > 0)
            context.fill(BezierPath::roundedRect(bounds, m_cornerRadius));
        else
            context.fillRect(bounds);
    }
    if (m_contents) {
        GraphicsContext::StateSaver saver(context);
        // Without masking, a corner radius rounds only the background fill and the image keeps
        // square corners.
        if (m_cornerRadius > 0 && m_masksToBounds)
            context.clip(BezierPath::roundedRect(bounds, m_cornerRadius));
        Rect placed = contentRect(m_contentsGravity, m_contents->size(), bounds);
        // A tint set on an image in another rendering mode is ignored.
        bool tint = m_contentsTint && m_contents->renderingMode() == ImageRenderingMode::AlwaysTemplate;
        if (tint)
            context.drawImage(*m_contents->tinted(*m_contentsTint), placed);
        else
            context.drawImage(*m_contents, placed);
    }
    // The locked pointer keeps the delegate alive through its drawing; an expired one draws
    // nothing.
    if (auto delegate = m_delegate.lock(); delegate && delegate->drawsLayerContent()) {
        GraphicsContext::StateSaver saver(context);
        delegate->drawLayer(*this, context);
    }
}

}
