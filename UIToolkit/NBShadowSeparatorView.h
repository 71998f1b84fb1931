#pragma once

#include "UIToolkit/NBSeparatorView.h"

#include <memory>

/// A separator that fills its height with a faint white line over a soft shadow along its top.
/// Its looks are set when it comes from a nib.
class NBShadowSeparatorView : public NBSeparatorView {
public:
    static std::shared_ptr<NBShadowSeparatorView> createFromNib(const plat::Rect& frame = {});
    using NBSeparatorView::NBSeparatorView;
    void awakeFromNib() override;
};
