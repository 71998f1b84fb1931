/*
 * Builds the attribution text from localized strings and lays the overlay out by hand. `loadView`
 * makes the views and the top margin, `viewDidLoad` fills them, and each layout pass measures the
 * text, may lower the margin and then sets the frames. The margin constraint's constant is the
 * state these steps share: `updateViewConstraints` writes it and `viewDidLayoutSubviews` reads it
 * back.
 */
#include "NecessaryEvils/Branding/NBOrvelleOverlayViewController.h"

#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/TextView.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBImageAdditions.h"

#include <cmath>

namespace {

// A missing key gives an empty string, so its line stays in the text as a blank one and the ranges
// computed from the string sizes still fit.
std::string orvelleText(const char* key)
{
    return plat::resources::localizedStringIfPresent(key).value_or("");
}

constexpr double orvelleCloseSide = 44;

}

std::shared_ptr<NBOrvelleOverlayViewController> NBOrvelleOverlayViewController::create()
{
    return std::make_shared<NBOrvelleOverlayViewController>();
}

plat::AttributedString NBOrvelleOverlayViewController::attributedAttributionString()
{
    std::string header = orvelleText("NimbrixOrvellePartnership") + "\n" + orvelleText("ProvidedByOrvelle") + "\n";
    // One leading tab for the list's heading, two for the entries below it. With the tab stops set
    // further down, the heading starts at 8 and the entries at 19.
    std::string list = "\t" + orvelleText("Bullet_SevenDayForecast") + "\n";
    for (const char* key : { "Including_colon", "Bullet_Temperature", "Bullet_Pressure", "Bullet_WindSpeed", "Bullet_WindDirection",
             "Bullet_PresentWeatherCode" })
        list += "\t\t" + orvelleText(key) + "\n";
    std::string footer = orvelleText("AllOtherDataProvidedByNimbrix");

    plat::ParagraphStyle whole;
    whole.paragraphSpacing = 7;
    whole.lineHeightMultiple = 1.1;
    plat::AttributedString text(header + list + footer,
        { .font = NBFont::lightAppFontOfSize(14), .foregroundColor = plat::Color::white(), .paragraphStyle = whole });

    // Starts from a fresh style, not from `whole`, so the list's style does not carry the
    // paragraph spacing of 7 that header and footer have.
    plat::ParagraphStyle listStyle;
    listStyle.alignment = plat::TextAlignment::Natural;
    listStyle.lineHeightMultiple = 1.1;
    listStyle.tabStops = { 8, 19, 27, 38 };
    // The range starts where the header ends. This and the footer's range hold only while the text
    // is joined as header, list, footer and no part changes after the joining.
    text.addAttributes({ .foregroundColor = plat::Color::white().withAlpha(0.7), .paragraphStyle = listStyle }, { header.size(), list.size() });

    plat::ParagraphStyle footerStyle = whole;
    footerStyle.paragraphSpacingBefore = 7;
    text.addAttributes({ .paragraphStyle = footerStyle }, { header.size() + list.size(), footer.size() });
    return text;
}

void NBOrvelleOverlayViewController::loadView()
{
    auto view = plat::View::create();
    // Over the stopped scene, a night-sky veil keeps the white text readable.
    view->setBackgroundColor(NBColor::nightSkyColor().withAlpha(0.92));
    auto text = plat::TextView::create();
    text->setBackgroundColor(plat::Color::clear());
    view->addSubview(text);
    auto close = plat::Button::create(plat::Button::Type::Custom);
    view->addSubview(close);
    // The members are weak, so the view tree has to keep both views alive; they must be subviews
    // before the local pointers go.
    m_textView = text;
    m_closeButton = close;
    m_textViewTopMargin = plat::LayoutConstraint::create({ .firstItem = text, .firstAttribute = plat::LayoutAttribute::Top,
        .secondItem = view, .secondAttribute = plat::LayoutAttribute::Top, .constant = InitialTextTopMargin, .identifier = "textViewTopMargin" });
    setView(view);
}

void NBOrvelleOverlayViewController::viewDidLoad()
{
    NBPresentableViewController::viewDidLoad();
    auto text = textView();
    text->setTextContainerInset({});
    text->setAttributedText(attributedAttributionString());
    auto close = closeButton();
    close->setImage(nb_tintedImageNamed("close_icon"));
    close->setTintColor(plat::Color::white());
    // `shared_from_this` needs a controller that a `shared_ptr` already owns, which is why it is
    // made through `create`.
    close->addTarget(std::static_pointer_cast<NBOrvelleOverlayViewController>(shared_from_this()),
        [](NBOrvelleOverlayViewController& self) { self.closeButtonTapped(); }, plat::ControlEventTouchUpInside);
}

void NBOrvelleOverlayViewController::updateViewConstraints()
{
    NBPresentableViewController::updateViewConstraints();
    auto text = textView();
    if (!text)
        return;
    const auto& container = text->textContainer();
    // The text wraps inside the container's padding on both sides, so the measured width leaves it
    // out; measuring at the full width could give too few lines.
    double width = text->bounds().size.width - 2 * container.lineFragmentPadding;
    double height = std::ceil(plat::TextLayout::measure(text->attributedText(), std::max(0.0, width)).height);
    // The margin at which the text just ends above the bottom margin. In a view 480 high, a text
    // of 450 gives 480 - 450 - 10 = 20, below 64, so the margin becomes 20; a text of 300 gives
    // 170 and the margin stays 64.
    double margin = view()->bounds().size.height - height - TextBottomMargin;
    if (margin < m_textViewTopMargin->constant())
        m_textViewTopMargin->setConstant(margin);
}

void NBOrvelleOverlayViewController::viewDidLayoutSubviews()
{
    NBPresentableViewController::viewDidLayoutSubviews();
    plat::Rect bounds = view()->bounds();
    auto text = textView();
    // The text's width first: the margin is measured at it.
    text->setFrame({ 20, text->frame().origin.y, bounds.size.width - 40, text->frame().size.height });
    updateViewConstraints();
    // Read only after the update above, which may just have lowered it. The height then fills what
    // is left: with a top of 20 in a view 480 high, 450.
    double top = m_textViewTopMargin->constant();
    text->setFrame({ 20, top, bounds.size.width - 40, std::max(0.0, bounds.size.height - top - TextBottomMargin) });
    closeButton()->setFrame({ bounds.size.width - orvelleCloseSide - 6, 20, orvelleCloseSide, orvelleCloseSide });
}

void NBOrvelleOverlayViewController::closeButtonTapped()
{
    if (auto presenter = presentationController())
        presenter->dismissViewController();
}
