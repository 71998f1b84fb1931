#pragma once

#include "Platform/UI/View.h"

#include <memory>

/// A view whose background colour follows its tint colour.
class NBTintedBackgroundView : public plat::View {
public:
    static std::shared_ptr<NBTintedBackgroundView> create(const plat::Rect& frame = {});
    using plat::View::View;
    void tintColorDidChange() override;
};
