#pragma once

#include "Platform/UI/Label.h"
#include "Platform/UI/NibAwakable.h"

/// The data credit of a map product: small bold text, half black, with a white glow that keeps it
/// legible over land, sea and radar colours. Main thread only.
class NBMapAttributionLabel : public plat::Label
    , public plat::NibAwakable {
public:
    static std::shared_ptr<NBMapAttributionLabel> create(const plat::Rect& frame = {});
    explicit NBMapAttributionLabel(const plat::Rect& frame = {});

    /// Sets the text, drawn with the glow.
    void setText(std::string text);

    void awakeFromNib() override { setup(); }

private:
    void setup();
};
