#pragma once

#include "Platform/UI/TextField.h"

#include <memory>

/// A text field with the app's clear button and a placeholder in its text colour at half alpha.
class NBTextField : public plat::TextField {
public:
    static std::shared_ptr<NBTextField> create(const plat::Rect& frame = {});
    using plat::TextField::TextField;

    void layoutSubviews() override;
    void drawPlaceholderInRect(const plat::Rect& rect, plat::GraphicsContext& context) override;
};
