/*
 * Styles a text field's clear button and draws its placeholder. Each layout pass restyles whatever
 * button it finds among the subviews, so no pointer to it is kept; the placeholder goes through
 * the drawing helper that the search field also uses.
 */
#include "UIToolkit/NBTextField.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "UIToolkit/NBSearchField.h"

std::shared_ptr<NBTextField> NBTextField::create(const plat::Rect& frame)
{
    return std::make_shared<NBTextField>(frame);
}

void NBTextField::layoutSubviews()
{
    plat::TextField::layoutSubviews();
    // The platform's clear button is the one button that is neither side view.
    for (const auto& subview : subviews()) {
        auto button = std::dynamic_pointer_cast<plat::Button>(subview);
        // A side view may itself be a button, so both are told apart by identity and keep their
        // own images.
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
