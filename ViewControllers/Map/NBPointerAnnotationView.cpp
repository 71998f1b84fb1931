/*
 * Makes an annotation view that shows one tinted picture and is anchored by its foot. The
 * constructor sets the anchor, then create sizes the view to the picture.
 */
#include "ViewControllers/Map/NBPointerAnnotationView.h"

#include "UIToolkit/NBImageAdditions.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Layer.h"

std::shared_ptr<NBPointerAnnotationView> NBPointerAnnotationView::create(std::shared_ptr<plat::Annotation> annotation, std::string reuseIdentifier)
{
    auto view = std::make_shared<NBPointerAnnotationView>(std::move(annotation), std::move(reuseIdentifier));
    auto image = nb_tintedImageNamed("map_pointer");
    // If the picture is missing, the view is still returned, with its bounds unchanged and no
    // image inside.
    if (image) {
        view->setBounds({ {}, image->size() });
        view->addSubview(plat::ImageView::create(image));
    }
    return view;
}

NBPointerAnnotationView::NBPointerAnnotationView(std::shared_ptr<plat::Annotation> annotation, std::string reuseIdentifier)
    : plat::AnnotationView(std::move(annotation), std::move(reuseIdentifier))
{
    // The point of the picture, its bottom middle, sits on the coordinate.
    layer()->setAnchorPoint({ 0.5, 1.0 });
}
