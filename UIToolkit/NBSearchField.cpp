/*
 * Gives a text field its left glyph and paints its placeholder. The code path installs the glyph
 * during creation, while the nib path leaves that to the awake call, so until then the field has
 * none. On drawing, the field passes its own font and a fixed translucent white to the shared
 * function, which lays the text out on one line and centres it.
 */
#include "UIToolkit/NBSearchField.h"

#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UI/Label.h"

#include <cmath>

void nb_drawPlaceholder(const std::string& placeholder, const plat::Font& font, const plat::Color& color,
    const plat::Rect& rect, plat::GraphicsContext& context)
{
    plat::TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = color;
    plat::TextLayout::Options options;
    options.width = rect.size.width;
    options.maximumNumberOfLines = 1;
    plat::TextLayout layout(plat::AttributedString(placeholder, attributes), options);
    const double height = layout.size().height;
    // Text 19 high in a rectangle 30 high starts at floor(5.5) = 5; rounding down keeps it off
    // half points.
    layout.draw(context, { rect.origin.x, std::floor((rect.size.height - height) / 2) });
}

std::shared_ptr<NBSearchField> NBSearchField::create(const plat::Rect& frame)
{
    auto field = std::make_shared<NBSearchField>(frame);
    field->setUp();
    return field;
}

std::shared_ptr<NBSearchField> NBSearchField::createFromNib(const plat::Rect& frame)
{
    return std::make_shared<NBSearchField>(frame);
}

void NBSearchField::setUp()
{
    auto glass = plat::Label::create({ { 0, 0 }, { 30, bounds().size.height } });
    glass->setText("🔍");
    glass->setTextAlignment(plat::TextAlignment::Center);
    glass->setFont(plat::Font::system(20));
    setLeftView(glass);
    setLeftViewMode(plat::TextFieldViewMode::Always);
}

void NBSearchField::drawPlaceholderInRect(const plat::Rect& rect, plat::GraphicsContext& context)
{
    constexpr plat::Color placeholderColor = plat::Color::fromWhite(1, 0.8);
    // A field without a placeholder draws nothing here.
    if (auto text = placeholder())
        nb_drawPlaceholder(*text, font(), placeholderColor, rect, context);
}
