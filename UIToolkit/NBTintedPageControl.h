#pragma once

#include "Platform/UI/PageControl.h"

#include <memory>

/// A page control whose current-page dot is drawn in the view's tint colour, following every
/// change of the tint (its own or one inherited from above).
class NBTintedPageControl : public plat::PageControl {
public:
    static std::shared_ptr<NBTintedPageControl> create(const plat::Rect& frame = {});
    using plat::PageControl::PageControl;
    void tintColorDidChange() override;
};
