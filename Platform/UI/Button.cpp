/*
 * Draws a control from three subviews: a background image, an image and a title label. Setters for
 * titles, colours and images fill tables keyed by control state, then call updateLooks, which
 * resolves the current state's entries into the subviews and asks for layout. State and tint
 * changes take the same path. Layout and sizing then measure what updateLooks put in place, so it
 * has to run before them.
 */
#include "Platform/UI/Button.h"

#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

#include <algorithm>
#include <cmath>

namespace plat {

std::shared_ptr<Button> Button::create(Type type) { return std::make_shared<Button>(type); }

// The subviews are made here but not added: nothing owns the button through a shared_ptr yet, so
// updateLooks adds them later.
Button::Button(Type type, const Rect& frame)
    : Control(frame)
    , m_type(type)
    , m_backgroundView(std::make_shared<ImageView>())
    , m_imageView(std::make_shared<ImageView>())
    , m_titleLabel(std::make_shared<Label>())
{
    setDrawsOwnContent(false);
    m_titleLabel->setFont(Font::system(type == Type::System ? 15 : 18));
    m_titleLabel->setTextColor(type == Type::System ? tintColor() : Color::white());
    m_titleLabel->setLineBreakMode(LineBreakMode::TruncateMiddle);
}

// Tries the exact state, then the state without its highlighted flag, then normal. No other flag
// is dropped singly: a state combining two other flags goes from its own entry straight to the
// normal one.
template<typename T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& table, unsigned state)
{
    for (unsigned candidate : { state, state & ~unsigned(ControlStateHighlighted), unsigned(ControlStateNormal) }) {
        if (auto it = table.find(candidate); it != table.end())
            return it->second;
    }
    return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, unsigned state)
{
    if (title)
        m_titles[state] = *title;
    else
        m_titles.erase(state);
    updateLooks();
}

std::optional<std::string> Button::titleForState(unsigned state) const { return lookup(m_titles, state); }

void Button::setAttributedTitle(std::optional<AttributedString> title, unsigned state)
{
    if (title)
        m_attributedTitles[state] = *title;
    else
        m_attributedTitles.erase(state);
    updateLooks();
}

std::optional<AttributedString> Button::attributedTitleForState(unsigned state) const { return lookup(m_attributedTitles, state); }

void Button::setTitleColor(std::optional<Color> color, unsigned state)
{
    if (color)
        m_titleColors[state] = *color;
    else
        m_titleColors.erase(state);
    updateLooks();
}

std::optional<Color> Button::titleColorForState(unsigned state) const { return lookup(m_titleColors, state); }

void Button::setImage(std::shared_ptr<const Image> image, unsigned state)
{
    // A null image erases the entry, so the table holds no null pointers and the state falls back
    // to another image.
    if (image)
        m_images[state] = std::move(image);
    else
        m_images.erase(state);
    updateLooks();
}

std::shared_ptr<const Image> Button::imageForState(unsigned state) const { return lookup(m_images, state).value_or(nullptr); }

void Button::setBackgroundImage(std::shared_ptr<const Image> image, unsigned state)
{
    if (image)
        m_backgroundImages[state] = std::move(image);
    else
        m_backgroundImages.erase(state);
    updateLooks();
}

std::shared_ptr<const Image> Button::backgroundImageForState(unsigned state) const
{
    return lookup(m_backgroundImages, state).value_or(nullptr);
}

void Button::setContentEdgeInsets(const EdgeInsets& insets)
{
    m_contentEdgeInsets = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets)
{
    m_titleEdgeInsets = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets)
{
    m_imageEdgeInsets = insets;
    setNeedsLayout();
}

void Button::stateDidChange() { updateLooks(); }
void Button::tintColorDidChange() { updateLooks(); }

void Button::updateLooks()
{
    if (!m_built) {
        // Subviews join once the button is owned by a shared_ptr.
        if (weak_from_this().expired())
            return;
        // Set before the subviews are added, so a nested call to updateLooks would not add them
        // twice. The order below puts the background beneath the image and the title.
        m_built = true;
        addSubview(m_backgroundView);
        addSubview(m_imageView);
        addSubview(m_titleLabel);
    }
    unsigned current = state();
    // An attributed title wins over a plain one even when it comes from the normal state and the
    // plain one was set for exactly this state, because its fallback is finished first.
    if (auto attributed = attributedTitleForState(current))
        m_titleLabel->setAttributedText(*attributed);
    else
        m_titleLabel->setText(titleForState(current).value_or(""));
    Color color = titleColorForState(current).value_or(m_type == Type::System ? tintColor() : Color::white());
    // Dims an explicit title colour as well as the tint: alpha 1 becomes 0.2.
    if (m_type == Type::System && isHighlighted())
        color = color.withAlpha(color.alpha * 0.2);
    // Disabled grey replaces the colour found above, including one set for the state.
    if (m_type == Type::System && !isEnabled())
        color = Color::fromWhite(0.5, 0.5);
    m_titleLabel->setTextColor(color);
    m_imageView->setImage(imageForState(current));
    // Checks the exact state, not the fallback: an image set for the highlighted state shows at
    // full strength, while a normal image borrowed for it is dimmed to 0.7.
    m_imageView->setAlpha(m_adjustsImageWhenHighlighted && isHighlighted() && !m_images.count(current) ? 0.7 : 1);
    m_backgroundView->setImage(backgroundImageForState(current));
    setNeedsLayout();
}

// Measures what the label holds now rather than the title tables, and gives a zero size for empty
// text.
Size Button::titleSize() const
{
    if (m_titleLabel->text().empty())
        return {};
    return TextLayout::measure(m_titleLabel->displayedText());
}

Size Button::imageSize() const
{
    auto image = currentImage();
    return image ? image->size() : Size {};
}

Rect Button::contentRectForBounds(const Rect& bounds) const { return bounds.inset(m_contentEdgeInsets); }

Rect Button::imageRectForContentRect(const Rect& content) const
{
    Size image = imageSize();
    Size title = titleSize();
    double total = image.width + title.width;
    // Centres image and title as one block: content 100 wide with an image of 20 and a title of 50
    // starts the image at 15 and the title at 35.
    double x = content.x() + (content.width() - total) / 2;
    double y = content.y() + (content.height() - image.height) / 2;
    Rect rect { x, y, image.width, image.height };
    return rect.inset(m_imageEdgeInsets);
}

Rect Button::titleRectForContentRect(const Rect& content) const
{
    Size image = imageSize();
    Size title = titleSize();
    // The title gives up width to the image: in content 100 wide, an image of 20 cuts a title of
    // 200 to 80. The floor of zero keeps the width from going negative when the image alone is
    // wider than the content.
    double width = std::min(title.width, std::max(0.0, content.width() - image.width));
    double total = image.width + width;
    double x = content.x() + (content.width() - total) / 2 + image.width;
    double y = content.y() + (content.height() - title.height) / 2;
    Rect rect { x, y, width, title.height };
    return rect.inset(m_titleEdgeInsets);
}

void Button::layoutSubviews()
{
    // Catches a button that has had no successful updateLooks since it became owned; without it
    // the subviews would never join.
    if (!m_built)
        updateLooks();
    m_backgroundView->setFrame(bounds());
    Rect content = contentRectForBounds(bounds());
    m_imageView->setFrame(imageRectForContentRect(content));
    m_titleLabel->setFrame(titleRectForContentRect(content));
}

// Ignores the size offered. An image of 20 by 20, a title of 50.3 by 18 and content insets of 4 on
// each side give 78.3 by 28, rounded up to 79 by 28 so the title is not cut. A background image
// sets a minimum size; title and image insets do not count.
Size Button::sizeThatFits(Size) const
{
    Size image = imageSize();
    Size title = titleSize();
    double width = image.width + title.width + m_contentEdgeInsets.left + m_contentEdgeInsets.right;
    double height = std::max(image.height, title.height) + m_contentEdgeInsets.top + m_contentEdgeInsets.bottom;
    if (auto background = backgroundImageForState(state())) {
        width = std::max(width, background->size().width);
        height = std::max(height, background->size().height);
    }
    return { std::ceil(width), std::ceil(height) };
}

}
