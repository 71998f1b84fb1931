#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/CollectionReusableView.h"

#include <memory>

namespace plat {
class Layer;
}

/// The selection-indicator layout's indicator: a shape in the tint colour behind the selected
/// item, round for a square item and a capsule for a taller one.
class NBCollectionSelectionIndicatorView : public plat::CollectionReusableView {
public:
    static std::shared_ptr<NBCollectionSelectionIndicatorView> create();
    NBCollectionSelectionIndicatorView();

    void applyLayoutAttributes(const plat::CollectionViewLayoutAttributes&) override;
    void tintColorDidChange() override;
};

/// A clear indicator carrying one tinted circle (40 points, 8 from the left and 33 from the top).
class NBCollectionSelectionHourlyIndicatorView : public NBCollectionSelectionIndicatorView {
public:
    /// The circle in the view's own coordinates; an hour cell of the same frame centres its icon on it.
    static constexpr plat::Rect CircleFrame { 8, 33, 40, 40 };

    static std::shared_ptr<NBCollectionSelectionHourlyIndicatorView> create();

    /// Made the first time attributes are applied; the view's layer tree owns it.
    std::shared_ptr<plat::Layer> circleLayer() const { return m_circleLayer.lock(); }

    void applyLayoutAttributes(const plat::CollectionViewLayoutAttributes&) override;
    void tintColorDidChange() override;

private:
    std::weak_ptr<plat::Layer> m_circleLayer;
};
