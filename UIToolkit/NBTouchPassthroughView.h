#pragma once

#include "Platform/UI/View.h"

#include <memory>

/// A container that hands touches landing on itself (not on a subview) to `targetSubview`.
class NBTouchPassthroughView : public plat::View {
public:
    static std::shared_ptr<NBTouchPassthroughView> create(const plat::Rect& frame = {});
    using plat::View::View;

    std::shared_ptr<plat::View> targetSubview() const { return m_targetSubview.lock(); }
    void setTargetSubview(const std::shared_ptr<plat::View>& view) { m_targetSubview = view; }

    std::shared_ptr<plat::View> hitTest(plat::Point point) override;

private:
    std::weak_ptr<plat::View> m_targetSubview;
};
