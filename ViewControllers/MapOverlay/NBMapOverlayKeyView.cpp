/*
 * Draws a map legend: a line of three small titles, then a stack of images with text over them.
 * The setters store a value and ask for a redraw; new descriptions also ask the parent for a
 * layout, since they decide the natural size. Measuring and drawing walk the same list with the
 * same gaps, so a change of spacing in one has to be made in the other.
 */
#include "ViewControllers/MapOverlay/NBMapOverlayKeyView.h"

#include "UIToolkit/NBFont.h"

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/TextLayout.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<NBMapOverlayKeyView> NBMapOverlayKeyView::create(const plat::Rect& frame)
{
    return std::make_shared<NBMapOverlayKeyView>(frame);
}

NBMapOverlayKeyView::NBMapOverlayKeyView(const plat::Rect& frame)
    : plat::View(frame)
{
    setBackgroundColor(std::nullopt);
    setDrawsOwnContent(true);
}

plat::Font NBMapOverlayKeyView::topLabelsFont()
{
    return NBFont::lightAppFontOfSize(12);
}

void NBMapOverlayKeyView::setLeftLabelTitle(std::string title)
{
    m_leftLabelTitle = std::move(title);
    setNeedsDisplay();
}

void NBMapOverlayKeyView::setMiddleLabelTitle(std::string title)
{
    m_middleLabelTitle = std::move(title);
    setNeedsDisplay();
}

void NBMapOverlayKeyView::setRightLabelTitle(std::string title)
{
    m_rightLabelTitle = std::move(title);
    setNeedsDisplay();
}

void NBMapOverlayKeyView::setMiddleLabelOffset(float offset)
{
    m_middleLabelOffset = offset;
    setNeedsDisplay();
}

void NBMapOverlayKeyView::setOverlayKeyDescriptions(std::vector<NBMapOverlayKeyDescription> descriptions)
{
    m_overlayKeyDescriptions = std::move(descriptions);
    setNeedsDisplay();
    // The owner reads the new natural size when it lays the panel out again.
    if (auto parent = superview())
        parent->setNeedsLayout();
}

void NBMapOverlayKeyView::configureWithOverlayKeyMetadata(const NBMapOverlayKeyMetadata* metadata)
{
    // An empty legend stands in for null, so clearing runs the same setters with their redraw and
    // layout requests.
    static const NBMapOverlayKeyMetadata none;
    const NBMapOverlayKeyMetadata& source = metadata ? *metadata : none;
    setLeftLabelTitle(source.leftLabelTitle);
    setMiddleLabelTitle(source.middleLabelTitle);
    setRightLabelTitle(source.rightLabelTitle);
    setMiddleLabelOffset(source.middleLabelOffset);
    setOverlayKeyDescriptions(source.keyDescriptions);
}

plat::Size NBMapOverlayKeyView::intrinsicContentSize() const
{
    double width = 0;
    // With a line height of 14.3 and two images 20 high: 15 + 4, then 22 and 22, less the last gap
    // of 2, gives 61.
    double height = std::ceil(topLabelsFont().lineHeight()) + 4;
    for (auto& description : m_overlayKeyDescriptions) {
        auto image = plat::Image::named(description.imageName);
        plat::Size size = image ? image->size() : plat::Size {};
        width = std::max(width, size.width);
        height += size.height + 2;
    }
    // The gap lies between images, so the one counted after the last is taken back; an empty list
    // has none to take.
    if (!m_overlayKeyDescriptions.empty())
        height -= 2;
    return { width, height };
}

void NBMapOverlayKeyView::drawRect(const plat::Rect&, plat::GraphicsContext& context)
{
    plat::TextAttributes top { .font = topLabelsFont(), .foregroundColor = plat::Color::fromRGB(0, 0, 0, 0.8) };
    // The text box ends 200 points past the view's right edge whatever x is, which leaves a long
    // title room beyond the bounds.
    auto drawTop = [&](const std::string& text, double x) {
        if (!text.empty())
            context.drawText(plat::AttributedString(text, top), { x, 0, bounds().width() - x + 200, 100 });
    };
    drawTop(m_leftLabelTitle, 0);
    drawTop(m_middleLabelTitle, m_middleLabelOffset);
    plat::Size right = plat::TextLayout::measure(plat::AttributedString(m_rightLabelTitle, top));
    // A title 30 wide in a view 280 wide starts at 250.
    drawTop(m_rightLabelTitle, bounds().width() - right.width);

    // The entries start below the right title's line (the line's height when it is empty).
    double rightHeight = m_rightLabelTitle.empty() ? topLabelsFont().lineHeight() : right.height;
    double y = std::ceil(rightHeight) + 4;
    for (auto& description : m_overlayKeyDescriptions) {
        auto image = plat::Image::named(description.imageName);
        double height = image ? image->size().height : 0;
        if (image)
            context.drawImage(*image, plat::Point { 0, y });
        if (image && !description.title.empty()) {
            // The image's height serves as the font size, so the title grows with its scale: an
            // image 14 high gets 14 point text.
            plat::TextAttributes entry { .font = NBFont::regularAppFontOfSize(height),
                .foregroundColor = plat::Color::fromRGB(89 / 255.0, 89 / 255.0, 89 / 255.0, 1),
                .shadow = plat::TextShadow { .offset = { 0.5, 0.5 }, .blur = 0, .color = plat::Color::fromRGB(1, 1, 1, 0.8) } };
            context.drawText(plat::AttributedString(description.title, entry), { 1.5, y - 2, bounds().width(), height + 8 });
        }
        // An entry without an image still moves on by the gap of 2, just as it is counted in the
        // natural size.
        y += height + 2;
    }
}
