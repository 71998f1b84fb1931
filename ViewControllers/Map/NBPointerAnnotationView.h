#pragma once

#include "Platform/Map/AnnotationView.h"

/// The map card's plain pointer pin: "map_pointer" in the tint colour, its bottom middle on the
/// coordinate. Main thread only.
class NBPointerAnnotationView : public plat::AnnotationView {
public:
    static std::shared_ptr<NBPointerAnnotationView> create(std::shared_ptr<plat::Annotation> annotation, std::string reuseIdentifier);
    NBPointerAnnotationView(std::shared_ptr<plat::Annotation> annotation, std::string reuseIdentifier);
};
