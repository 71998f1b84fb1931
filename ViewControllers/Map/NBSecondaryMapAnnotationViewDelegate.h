#pragma once

#include "Platform/Graphics/Geometry.h"

class NBSecondaryMapAnnotationView;

/// What the tapped-point pin asks of and tells the overlay screen. Main thread only.
class NBSecondaryMapAnnotationViewDelegate {
public:
    virtual ~NBSecondaryMapAnnotationViewDelegate() = default;
    /// The delete button was pressed.
    virtual void didSelectDeleteOnSecondaryMapAnnotationView(NBSecondaryMapAnnotationView&) = 0;
    /// The side (0 right of the pin, 1 left of it) on which an element of `size` is to show.
    virtual int secondaryMapAnnotationView(NBSecondaryMapAnnotationView&, plat::Size presentationSideForElementWithSize, int preferredSide) = 0;
};
