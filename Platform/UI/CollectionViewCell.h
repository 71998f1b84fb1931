#pragma once

#include "Platform/UI/View.h"

#include <string>

namespace plat {

class CollectionViewLayoutAttributes;

/// One item's view in a collection view. Cells are made by the builder registered for their reuse
/// identifier and recycled: a cell that scrolls out waits in its identifier's queue, and
/// `prepareForReuse` runs when it is handed out again. Subclasses put their content in
/// `contentView`, which always fills the cell.
class CollectionViewCell : public View {
public:
    static std::shared_ptr<CollectionViewCell> create(const Rect& frame = {});
    explicit CollectionViewCell(const Rect& frame = {});

    /// Set by the collection view when it makes the cell; empty for a cell made elsewhere.
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    /// Made with the cell and put in it on first use (a view takes subviews only once it is
    /// owned); the collection view installs it in every cell it makes.
    const std::shared_ptr<View>& contentView();

    /// Called before a recycled cell is handed out again: reset what the previous item left.
    virtual void prepareForReuse() { }
    /// Called after the collection view has applied `attributes` (geometry, alpha, hidden).
    virtual void applyLayoutAttributes(const CollectionViewLayoutAttributes&) { }

private:
    friend class CollectionView;
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
};

}
