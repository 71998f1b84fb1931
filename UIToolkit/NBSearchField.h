#pragma once

#include "Platform/UI/TextField.h"
#include "UIToolkit/NBViewOrigin.h"

#include <memory>
#include <string>

/// A search field with a magnifying-glass glyph on its left and a light placeholder (white at
/// 0.8, centred vertically). It lies on the search screen's plain veil: its text and placeholder
/// read by their own colours, without a shadow.
class NBSearchField : public plat::TextField {
public:
    static std::shared_ptr<NBSearchField> create(const plat::Rect& frame = {});
    static std::shared_ptr<NBSearchField> createFromNib(const plat::Rect& frame = {});
    using plat::TextField::TextField;

    virtual void awakeFromNib() { setUp(); }
    void drawPlaceholderInRect(const plat::Rect& rect, plat::GraphicsContext& context) override;

private:
    void setUp();
};

/// Draws a placeholder in `font` and `color` across the rectangle, centred vertically on whole
/// points. Shared by the two fields.
void nb_drawPlaceholder(const std::string& placeholder, const plat::Font& font, const plat::Color& color,
    const plat::Rect& rect, plat::GraphicsContext& context);
