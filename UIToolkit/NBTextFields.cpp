/*
 * Draws one-line placeholders and sets up the search and text fields that use them. Both fields
 * override the placeholder hook and hand their own font and colour to one free function, which
 * does the text layout. A search field made in code also gets a magnifier as its left view.
 */
#include "UIToolkit/NBTextFields.h"

#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UI/Button.h"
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
    // One line at the rect's width keeps a long placeholder from wrapping and upsetting the height
    // measured below.
    options.maximumNumberOfLines = 1;
    plat::TextLayout layout(plat::AttributedString(placeholder, attributes), options);
    const double height = layout.size().height;
    // Half the spare height goes above the text, rounded down to a whole point: a rect 31 high
    // with text 18 high gives 6.5, drawn at 6.
    layout.draw(context, { rect.origin.x, std::floor((rect.size.height - height) / 2) });
}

// NBSearchField

std::shared_ptr<NBSearchField> NBSearchField::create(const plat::Rect& frame)
{
    auto field = std::make_shared<NBSearchField>(frame);
    field->setUp();
    return field;
}

std::shared_ptr<NBSearchField> NBSearchField::createFromNib(const plat::Rect& frame)
{
    // Unlike create, this does not call setUp, so the field comes back without the magnifier.
    return std::make_shared<NBSearchField>(frame);
}

void NBSearchField::setUp()
{
    // The height is read from the bounds at this moment, so the field needs its frame before setUp
    // runs.
    auto glass = plat::Label::create({ { 0, 0 }, { 30, bounds().size.height } });
    glass->setText("🔍");
    glass->setTextAlignment(plat::TextAlignment::Center);
    glass->setFont(plat::Font::system(20));
    setLeftView(glass);
    setLeftViewMode(plat::TextFieldViewMode::Always);
}

void NBSearchField::drawPlaceholderInRect(const plat::Rect& rect, plat::GraphicsContext& context)
{
    if (auto text = placeholder())
        nb_drawPlaceholder(*text, font(), plat::Color::fromWhite(1, 0.8), rect, context);
}

// NBTextField

std::shared_ptr<NBTextField> NBTextField::create(const plat::Rect& frame)
{
    return std::make_shared<NBTextField>(frame);
}

void NBTextField::layoutSubviews()
{
    // The base layout goes first so that the loop sees the subviews as that pass leaves them.
    plat::TextField::layoutSubviews();
    // The platform's clear button is the one button that is neither side view.
    for (const auto& subview : subviews()) {
        auto button = std::dynamic_pointer_cast<plat::Button>(subview);
        if (!button || subview == leftView() || subview == rightView())
            continue;
        button->setImage(plat::Image::named("Search_TextCancelCircle"), plat::ControlStateNormal);
        button->setImage(nullptr, plat::ControlStateHighlighted);
    }
}

void NBTextField::drawPlaceholderInRect(const plat::Rect& rect, plat::GraphicsContext& context)
{
    if (auto text = placeholder())
        nb_drawPlaceholder(*text, font(), textColor().withAlpha(0.5), rect, context);
}
