/*
 * Shows a two-row summary of coming precipitation, a title with the street address above an icon
 * with a phrase, under one touch target. The nib builder creates the subviews, the two configure
 * methods fill in text, image and icon width, and layoutSubviews turns these into frames. The
 * constant of the icon's width constraint is the link between them: configuring sets it and layout
 * reads it to place the phrase. Each configure method writes to its own row, so they can be called
 * in either order.
 */
#include "Widgets/NBPrecipioWidgetView.h"

#include "Locations/NBUserLocation.h"
#include "Locations/PlacemarkAdditions.h"
#include "NBKit/Model/NBPrecipioForecast.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/NibRegistry.h"
#include "Platform/UI/Screen.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBLocalizationUtilities.h"
#include "UIToolkit/NBWeatherIconUtilities.h"
#include "Widgets/NBPrecipioWidgetViewDelegate.h"

#include <algorithm>

namespace {

// Inset is the margin at both sides. The title row runs from 8 to 28 and the phrase row starts at
// 31, which leaves a gap of 3 between them.
constexpr double Inset = 15;
constexpr double TitleTop = 8;
constexpr double TitleHeight = 20;
constexpr double PhraseTop = 31;
constexpr double IconGap = 8;

}

// The nib "NBPrecipioWidgetView", as code: the title, the address label, the icon with its width
// constraint, the phrase label and a touch target over the whole panel.
struct NBPrecipioWidgetViewNib {
    static void build(plat::Nib& nib)
    {
        // The screen's width is just a starting size. The flexible-width mask lets the panel
        // follow its container, and layoutSubviews works from the actual bounds.
        double width = plat::Screen::mainBounds().size.width;
        auto panel = std::make_shared<NBPrecipioWidgetView>(plat::Rect { 0, 0, width, NBPrecipioWidgetView::NibHeight });
        panel->setAutoresizingMask(plat::AutoresizingFlexibleWidth);

        panel->m_titleLabel = plat::Label::create();
        panel->m_titleLabel->setText(plat::resources::localizedString("Precipio"));
        panel->m_titleLabel->setFont(NBFont::mediumAppFontOfSize(14));
        panel->m_titleLabel->setTextColor(plat::Color::white());
        panel->addSubview(panel->m_titleLabel);

        panel->m_streetAddressLabel = plat::Label::create();
        panel->m_streetAddressLabel->setFont(NBFont::lightAppFontOfSize(14));
        panel->m_streetAddressLabel->setTextColor(plat::Color::fromWhite(1, 0.7));
        panel->m_streetAddressLabel->setLineBreakMode(plat::LineBreakMode::TruncateTail);
        // The dashes stand in until a name is known; the configure methods put the same
        // placeholder back when they have nothing to show.
        panel->m_streetAddressLabel->setText("--");
        panel->addSubview(panel->m_streetAddressLabel);

        panel->m_precipioIconImageView = plat::ImageView::create();
        panel->m_precipioIconImageView->setContentMode(plat::ContentMode::ScaleAspectFit);
        panel->m_precipioIconImageView->setClipsToBounds(true);
        panel->addSubview(panel->m_precipioIconImageView);
        // Starts at zero, so the icon takes no room until a forecast that is not all dry arrives.
        panel->m_precipioIconWidthConstraint = plat::LayoutConstraint::create({
            .firstItem = panel->m_precipioIconImageView,
            .firstAttribute = plat::LayoutAttribute::Width,
            .constant = 0,
            .identifier = "precipioIconWidth",
        });

        panel->m_precipioSummaryLabel = plat::Label::create();
        panel->m_precipioSummaryLabel->setFont(NBFont::lightAppFontOfSize(15));
        panel->m_precipioSummaryLabel->setTextColor(plat::Color::white());
        panel->m_precipioSummaryLabel->setLineBreakMode(plat::LineBreakMode::TruncateTail);
        panel->m_precipioSummaryLabel->setText("--");
        panel->addSubview(panel->m_precipioSummaryLabel);

        // Added after the other subviews, so it lies on top of them and receives touches anywhere
        // on the panel.
        panel->m_button = plat::Button::create();
        panel->m_button->setAccessibilityIdentifier("Precipio Widget Panel");
        panel->addSubview(panel->m_button);
        std::weak_ptr<NBPrecipioWidgetView> weak = panel;
        // The target is passed weakly because the panel holds the button; a strong reference back
        // would keep both alive.
        panel->m_button->addTarget(weak, [](NBPrecipioWidgetView& view) { view.goToPrecipio(); }, plat::ControlEventTouchUpInside);

        nib.addTopLevelObject(panel);
    }
};

void NBPrecipioWidgetView::registerNib()
{
    // A local static is initialized once, even with concurrent callers, so repeated calls register
    // the nib a single time. The comma expression merely gives the variable a value.
    static const bool registered = (plat::NibRegistry::registerNib(NibName, NBPrecipioWidgetViewNib::build), true);
    (void)registered;
}

std::shared_ptr<NBPrecipioWidgetView> NBPrecipioWidgetView::loadFromNib(plat::InterfaceObject owner)
{
    // Registering here means a caller can load the view without having called registerNib() first.
    registerNib();
    auto nib = plat::NibRegistry::load(NibName, std::move(owner));
    // The result is null when the nib does not load, so callers must check it.
    return nib ? nib->firstTopLevelObject<NBPrecipioWidgetView>() : nullptr;
}

void NBPrecipioWidgetView::awakeFromNib()
{
    // The widget's own background shows through.
    setBackgroundColor(plat::Color::clear());
}

void NBPrecipioWidgetView::configureForUserLocation(const NBUserLocation* userLocation)
{
    std::optional<std::string> name;
    if (userLocation && userLocation->pinpointLocation())
        name = nb_preferredName(*userLocation->pinpointLocation());
    // A null location, one without a placemark and a placemark without a preferred name all end
    // here with the placeholder.
    if (!name) {
        m_streetAddressLabel->setText("--");
        return;
    }
    // In English the label reads "for Pearl Street", in other languages ": Pearl Street".
    // layoutSubviews looks for that leading colon to choose the spacing, so a change to the prefix
    // must be made in both places.
    m_streetAddressLabel->setText((NBLocalizationUtilities::isCurrentLanguageEnglish() ? "for " : ": ") + *name);
    setNeedsLayout();
}

void NBPrecipioWidgetView::configureForPrecipioForecast(const NBPrecipioForecast* forecast)
{
    if (!forecast) {
        // An image from an earlier forecast stays set, but the view clips to its bounds and is now
        // zero wide, so none of it shows.
        m_precipioIconWidthConstraint->setConstant(0);
        m_precipioSummaryLabel->setText("--");
        setNeedsLayout();
        return;
    }
    // The service answers a place outside the forecast's coverage with an empty forecast: say so,
    // rather than leave the line blank as if something had failed to draw.
    if (forecast->intervals().empty() && !forecast->phrase()) {
        // Reached only when there are neither intervals nor a phrase; a forecast with a phrase but
        // no intervals goes on to the code below and shows its phrase.
        m_precipioIconWidthConstraint->setConstant(0);
        m_precipioSummaryLabel->setText(plat::resources::localizedString("PrecipioNotOfferedHere_phrase"));
        setNeedsLayout();
        return;
    }
    // An all-dry forecast gives up the icon's room, so the phrase moves to the left margin.
    m_precipioIconWidthConstraint->setConstant(forecast->isAllDry() ? 0 : IconWidth);
    // The icon shows the first minute that is not dry. With no such minute, or one of type 0, the
    // image is cleared so that an earlier forecast's icon does not linger.
    auto minute = forecast->firstNonDryPrecipitationType();
    m_precipioIconImageView->setImage(minute && minute->precipitationType() != 0
            ? NBWeatherIconUtilities::smallImageForPrecipitationType(minute->precipitationType(), minute->threshold(), false)
            : nullptr);
    m_precipioSummaryLabel->setText(forecast->phrase().value_or(std::string()));
    setNeedsLayout();
}

// The delegate is held weakly; with none alive, a press does nothing.
void NBPrecipioWidgetView::goToPrecipio()
{
    if (auto delegate = m_delegate.lock())
        delegate->precipioWidgetViewWasPressed(*this);
}

void NBPrecipioWidgetView::layoutSubviews()
{
    plat::Rect b = bounds();
    double width = b.size.width;
    // The title is measured first because the address starts where it ends.
    double titleWidth = m_titleLabel->sizeThatFits({ width, TitleHeight }).width;
    m_titleLabel->setFrame({ Inset, TitleTop, titleWidth, TitleHeight });
    // The address follows the title as one sentence: "Precipio for Pearl Street".
    double addressX = Inset + titleWidth + (m_streetAddressLabel->text().starts_with(":") ? 0 : 4);
    // With a title 60 wide on a panel 320 wide, the English address starts at 15 + 60 + 4 = 79 and
    // gets 320 - 15 - 79 = 226. A text with a leading colon starts at 75, directly after the
    // title. The lower bound of zero keeps a long title on a narrow panel from giving a negative
    // width.
    m_streetAddressLabel->setFrame({ addressX, TitleTop, std::max(0.0, width - Inset - addressX), TitleHeight });

    double iconWidth = m_precipioIconWidthConstraint->constant();
    // IconWidth doubles as the height of the row, so a visible icon's frame is square and a hidden
    // one keeps its height but has no width.
    m_precipioIconImageView->setFrame({ Inset, PhraseTop, iconWidth, IconWidth });
    // The gap is added only beside a visible icon; without one the phrase starts at 15, in line
    // with the title.
    double phraseX = Inset + iconWidth + (iconWidth > 0 ? IconGap : 0);
    m_precipioSummaryLabel->setFrame({ phraseX, PhraseTop, std::max(0.0, width - Inset - phraseX), IconWidth });
    m_button->setFrame(b);
}
