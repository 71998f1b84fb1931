#pragma once

#include "Platform/UI/Label.h"

#include <memory>
#include <string>

/// A pill-shaped label: masked to a rounded rectangle whose corner radius is half its height, and
/// 10 points wider than its text.
class NBRoundedLabel : public plat::Label {
public:
    static std::shared_ptr<NBRoundedLabel> create(const plat::Rect& frame = {});
    using plat::Label::Label;

    /// Sets the text and fits the label to it.
    void setText(std::string text);
    /// Fits the text, then widens the frame by 10 points.
    void sizeToFit();
    void layoutSubviews() override;
};
