/*
 * Draws an on/off button as a circle view with a state label over it, and lets the base class draw
 * the title below. The subviews are built once in the set-up step; after that, changes of
 * selection, highlight, tint or panel sky run through two update methods, one for the text and
 * ring colours and one for the circle's fill. The last seen selection and highlight are kept, so a
 * state change repaints just what it touches.
 */
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesOptionButton.h"

#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBPlainPanel.h"
#include "UIToolkit/NBSkyTextHalo.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<NBWeatherBubblesOptionButton> NBWeatherBubblesOptionButton::create(const plat::Rect& frame)
{
    // The set-up takes a weak pointer from shared_from_this, which needs an owning shared pointer,
    // so it runs here and not in the constructor.
    auto button = std::make_shared<NBWeatherBubblesOptionButton>(frame);
    button->setup();
    return button;
}

NBWeatherBubblesOptionButton::NBWeatherBubblesOptionButton(const plat::Rect& frame)
    : plat::Button(plat::Button::Type::Custom, frame)
{
}

plat::Font NBWeatherBubblesOptionButton::labelFont()
{
    return NBFont::lightAppFontWithMinSize(12, 12, 15);
}

void NBWeatherBubblesOptionButton::awakeFromNib()
{
    setup();
}

void NBWeatherBubblesOptionButton::setup()
{
    // Both create and awakeFromNib lead here; a second run would add a second circle and label.
    if (m_isSetUp)
        return;
    m_isSetUp = true;
    std::weak_ptr weakSelf = std::static_pointer_cast<NBWeatherBubblesOptionButton>(shared_from_this());
    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [weakSelf](const plat::Notification&) {
            if (auto self = weakSelf.lock())
                self->updateFonts();
        });
    setTitleColor(plat::Color::white(), plat::ControlStateNormal);

    const double width = bounds().width();
    m_circleView = plat::View::create({ 0, 0, width, width });
    m_circleView->setUserInteractionEnabled(false);
    m_circleView->layer()->setCornerRadius(width / 2);
    m_circleView->layer()->setBorderWidth(2);
    m_circleView->layer()->setBorderColor(currentTitleColor());
    addSubview(m_circleView);

    titleLabel()->setFont(labelFont());
    titleLabel()->setTextAlignment(plat::TextAlignment::Center);

    const double lineHeight = labelFont().lineHeight();
    // The label is centred on the circle, rounded down to a whole point: for a width of 64 and a
    // line of 15, 32 − 7.5 gives a top of 24.
    m_stateLabel = plat::Label::create({ 0, std::floor(width / 2 - lineHeight / 2), width, lineHeight });
    m_stateLabel->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    m_stateLabel->setFont(labelFont());
    m_stateLabel->setTextColor(currentTitleColor());
    m_stateLabel->setTextAlignment(plat::TextAlignment::Center);
    m_stateLabel->setShadowColor(plat::Color::black().withAlpha(0.3));
    m_stateLabel->setShadowOffset({ 0, 0.5 });
    addSubview(m_stateLabel);

    // stateDidChange compares with these, so they start from the state that the two calls below
    // paint.
    m_wasSelected = isSelected();
    m_wasHighlighted = isHighlighted();
    tintColorDidChange();
    updateCircleBackgroundColorAnimated(false);
}

plat::Color NBWeatherBubblesOptionButton::currentTitleColor() const
{
    return titleColorForState(state()).value_or(plat::Color::white());
}

void NBWeatherBubblesOptionButton::updateFonts()
{
    titleLabel()->setFont(labelFont());
    if (m_stateLabel)
        m_stateLabel->setFont(labelFont());
    setNeedsLayout();
}

void NBWeatherBubblesOptionButton::updateForSelectionState()
{
    // The label is made after the circle, so this one check covers both views when a state or tint
    // change comes before the set-up.
    if (!m_stateLabel)
        return;
    m_stateLabel->setText(plat::resources::localizedString(isSelected() ? "On_UC_Abbr3" : "Off_UC_Abbr3"));
    // The title under the circle lies on the panel and reads there by its colour; a chosen
    // option's state lies on the circle's light disc, in the tint's dark colour, which reads there.
    auto color = currentTitleColor();
    auto stateColor = isSelected() ? tintColor() : color;
    m_circleView->layer()->setBorderColor(stateColor);
    m_stateLabel->setTextColor(isSelected() ? NBSkyTextHalo::colorOnSky(stateColor, NBSky::Day) : stateColor);
}

void NBWeatherBubblesOptionButton::updateCircleBackgroundColorAnimated(bool animated)
{
    if (!m_circleView)
        return;
    // Highlight wins over selection: a pressed button takes the tint or the title colour at 0.8,
    // and OnBackdrop appears again once it is released.
    auto fill = isHighlighted() ? (isSelected() ? tintColor() : currentTitleColor()).withAlpha(0.8) : isSelected() ? OnBackdrop : plat::Color::clear();
    auto circle = m_circleView;
    if (animated)
        plat::View::animate(HighlightFadeDuration, [circle, fill] { circle->setBackgroundColor(fill); });
    else
        circle->setBackgroundColor(fill);
}

void NBWeatherBubblesOptionButton::stateDidChange()
{
    plat::Button::stateDidChange();
    bool selectionChanged = isSelected() != m_wasSelected;
    bool highlightChanged = isHighlighted() != m_wasHighlighted;
    // Both old values are replaced before any repainting, so a nested call would not see the same
    // change twice.
    m_wasSelected = isSelected();
    m_wasHighlighted = isHighlighted();
    if (selectionChanged) {
        updateForSelectionState();
        updateCircleBackgroundColorAnimated(false);
    }
    if (highlightChanged) {
        updateForSelectionState();
        // The press shows at once; the release fades out.
        updateCircleBackgroundColorAnimated(!isHighlighted());
    }
}

void NBWeatherBubblesOptionButton::tintColorDidChange()
{
    plat::Button::tintColorDidChange();
    // The titles lie on the overlay's panel: the tint in the colour that reads there.
    const plat::Color onPanel = NBPlainPanel::colorOfTint(tintColor(), m_panelSky, TitleContrast);
    // The selected title colour is set before updateForSelectionState, which reads the title
    // colour of the current state. The combined state is set as well, so a chosen title keeps its
    // colour while pressed.
    setTitleColor(onPanel, plat::ControlStateSelected);
    setTitleColor(onPanel, plat::ControlStateSelected | plat::ControlStateHighlighted);
    updateForSelectionState();
}

void NBWeatherBubblesOptionButton::setPanelSky(NBSky sky)
{
    if (sky == m_panelSky)
        return;
    m_panelSky = sky;
    tintColorDidChange();
}

plat::Rect NBWeatherBubblesOptionButton::contentRectForBounds(const plat::Rect& bounds) const
{
    const double width = bounds.width();
    const auto font = labelFont();
    double titleWidth = plat::TextLayout::measure(currentTitle().value_or(""), font).width;
    // A title of 70 on a width of 64 overflows by 6 on each side, giving x = −6 and a width of 76.
    // One of 80 would need 16 but is held to 14, giving a width of 92.
    double overflow = std::min(MaximumTitleOverflow, std::max(0.0, titleWidth - width));
    return { -overflow, width + TitleGap, width + 2 * overflow, font.lineHeight() };
}
