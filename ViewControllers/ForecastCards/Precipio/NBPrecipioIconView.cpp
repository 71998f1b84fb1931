/*
 * Shows one minute either as a precipitation image or as its short phrase, in two subviews that
 * fill the same bounds. Both start hidden, and configureForPrecipioMinute reveals at most one of
 * them.
 */
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioIconView.h"

#include "NBKit/Model/NBPrecipioMinute.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBWeatherIconUtilities.h"

// Make the view through here: the constructor alone leaves both subviews null, and layoutSubviews
// and configureForPrecipioMinute use them unchecked.
std::shared_ptr<NBPrecipioIconView> NBPrecipioIconView::create(const plat::Rect& frame)
{
    auto view = std::make_shared<NBPrecipioIconView>(frame);
    view->setup();
    return view;
}

NBPrecipioIconView::NBPrecipioIconView(const plat::Rect& frame)
    : plat::View(frame)
{
}

void NBPrecipioIconView::setup()
{
    // The view lies over the wheel's centre and must not take touches meant for the wheel.
    setUserInteractionEnabled(false);
    m_imageView = plat::ImageView::create();
    m_imageView->setFrame(bounds());
    m_imageView->setContentMode(plat::ContentMode::ScaleAspectFit);
    m_imageView->setHidden(true);
    addSubview(m_imageView);
    m_label = plat::Label::create(bounds());
    m_label->setTextColor(plat::Color::white());
    m_label->setTextAlignment(plat::TextAlignment::Center);
    m_label->setFont(NBFont::lightAppFontOfSize(15));
    m_label->setNumberOfLines(3);
    m_label->setHidden(true);
    addSubview(m_label);
}

void NBPrecipioIconView::layoutSubviews()
{
    m_imageView->setFrame(bounds());
    m_label->setFrame(bounds());
}

void NBPrecipioIconView::configureForPrecipioMinute(const NBPrecipioMinute* minute)
{
    if (!minute) {
        m_imageView->setHidden(true);
        m_label->setHidden(true);
        return;
    }
    m_label->setText(minute->shortPhrase().value_or(std::string()));
    // Type 0 shows the phrase; any other type shows the image chosen by type and threshold. Each
    // branch sets both hidden flags, so nothing remains from the previous minute.
    if (minute->precipitationType() != 0) {
        m_label->setHidden(true);
        m_imageView->setImage(NBWeatherIconUtilities::largeImageForPrecipitationType(minute->precipitationType(), minute->threshold(), false));
        m_imageView->setHidden(false);
    } else {
        m_label->setHidden(false);
        m_imageView->setHidden(true);
    }
}
