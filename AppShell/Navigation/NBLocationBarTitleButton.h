#pragma once

#include "Platform/UI/Button.h"

#include <memory>

/// The location bar's title: a button whose title gets one point more above and below than the
/// platform would give it, so the descenders of a shrunk name are not clipped, and whose image (the
/// GPS arrow) keeps its size: its edge insets move it by half their difference, as they would move
/// an image centred in the inset rect, instead of squeezing it.
class NBLocationBarTitleButton final : public plat::Button {
public:
    static std::shared_ptr<NBLocationBarTitleButton> create(const plat::Rect& frame = {});
    explicit NBLocationBarTitleButton(const plat::Rect& frame = {});

    plat::Rect titleRectForContentRect(const plat::Rect& contentRect) const override;
    plat::Rect imageRectForContentRect(const plat::Rect& contentRect) const override;
};
