/*
 * Holds the picture and the placing data of one annotation's view. A new annotation or offset asks
 * the superview for layout, while a new image resizes the view and asks for a redraw.
 */
#include "Platform/Map/AnnotationView.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Map/Annotation.h"

namespace plat {

std::shared_ptr<AnnotationView> AnnotationView::create(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier)
{
    return std::make_shared<AnnotationView>(std::move(annotation), std::move(reuseIdentifier));
}

AnnotationView::AnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier)
    : View()
    , m_annotation(std::move(annotation))
    , m_reuseIdentifier(std::move(reuseIdentifier))
{
    setBackgroundColor(std::nullopt);
}

void AnnotationView::setAnnotation(std::shared_ptr<Annotation> annotation)
{
    m_annotation = std::move(annotation);
    if (auto map = superview())
        map->setNeedsLayout();
}

void AnnotationView::setImage(std::shared_ptr<const Image> image)
{
    m_image = std::move(image);
    // Clearing the image keeps the old size; the redraw then paints nothing.
    if (m_image) {
        Rect b = bounds();
        b.size = m_image->size();
        setBounds(b);
    }
    setNeedsDisplay();
}

void AnnotationView::setCenterOffset(Point offset)
{
    // An equal offset returns here, so repeated calls cost the map no layout.
    if (offset == m_centerOffset)
        return;
    m_centerOffset = offset;
    if (auto map = superview())
        map->setNeedsLayout();
}

void AnnotationView::drawRect(const Rect&, GraphicsContext& context)
{
    if (m_image)
        context.drawImage(*m_image, bounds());
}

}
