#pragma once

#include "Platform/UI/View.h"

#include <string>

namespace plat {

class CollectionViewLayoutAttributes;

/// A view a collection view recycles: a cell, a supplementary view (a section header, a day label)
/// or a decoration view (a selection indicator). Made by the builder registered for its reuse
/// identifier (decoration views: for their kind); one that leaves the visible rectangle waits in
/// its identifier's queue, and `prepareForReuse` runs when it is handed out again.
class CollectionReusableView : public View {
public:
    explicit CollectionReusableView(const Rect& frame = {})
        : View(frame)
    {
    }

    /// Set by the collection view when it makes the view; empty for a view made elsewhere.
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }

    /// Called before a recycled view is handed out again: reset what the previous item left.
    virtual void prepareForReuse() { }
    /// Called after the collection view has applied `attributes` (geometry, alpha, hidden).
    virtual void applyLayoutAttributes(const CollectionViewLayoutAttributes&) { }

private:
    friend class CollectionViewReusePool;
    std::string m_reuseIdentifier;
};

}
