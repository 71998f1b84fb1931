#pragma once

#include "Platform/UI/View.h"

#include <memory>
#include <string>

namespace plat {

class Annotation;
class Image;

/// The view of one annotation on the map: the map places it with its centre on the annotation's
/// coordinate, moved by `centerOffset`, and keeps it there as the region changes. Views of
/// removed annotations wait in the map for reuse under their `reuseIdentifier`
/// (`MapView::dequeueReusableAnnotationView`). Main thread only.
class AnnotationView : public View {
public:
    static std::shared_ptr<AnnotationView> create(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier);
    AnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier);

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }

    const std::shared_ptr<Annotation>& annotation() const { return m_annotation; }
    virtual void setAnnotation(std::shared_ptr<Annotation> annotation);

    /// Drawn to fill the bounds; setting one sizes the view to it.
    const std::shared_ptr<const Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<const Image> image);

    /// Points from the annotation's place to the view's centre.
    Point centerOffset() const { return m_centerOffset; }
    void setCenterOffset(Point offset);

    /// Called when the map hands the view out again from its reuse pool.
    virtual void prepareForReuse() { }

    void drawRect(const Rect& rect, GraphicsContext& context) override;

private:
    std::shared_ptr<Annotation> m_annotation;
    std::string m_reuseIdentifier;
    std::shared_ptr<const Image> m_image;
    Point m_centerOffset;
};

}
