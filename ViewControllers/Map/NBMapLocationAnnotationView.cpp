/*
 * Builds a map pin that switches between a bubble with temperature and weather icon and a small
 * dot, and wraps it in an annotation view. The factory loads the pin from a nib made in code, and
 * setup then attaches the tap and opens the bubble. Both a tap and the first opening go through
 * setExpanded, which records the state before it starts the cross-fade. Temperature and icon
 * setters store their value and update the subviews if these exist.
 */
#include "ViewControllers/Map/NBMapLocationAnnotationView.h"

#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBImageAdditions.h"
#include "UIToolkit/NBWeatherIconUtilities.h"

#include "Platform/Graphics/Image.h"
#include "Platform/Map/AnnotationView.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NibRegistry.h"
#include "Platform/UI/TapGestureRecognizer.h"

void NBMapLocationAnnotationView::registerNib()
{
    // Nothing is loaded here: the block describes how the pin is put together. Subviews are added
    // from back to front, so the shadow lies under the bubble, and the text and icon lie over it.
    plat::NibRegistry::registerNib(NibName, [](plat::Nib& nib) {
        // The bubble is 72 × 50 with its point at the bottom middle; the shadow lies under the point.
        auto pin = std::make_shared<NBMapLocationAnnotationView>(plat::Rect { 0, 0, 72, 50 });
        pin->m_shadowImageView = plat::ImageView::create(plat::Image::named("mapAnnotationSecondaryPinShadow"));
        pin->m_shadowImageView->setFrame({ 26, 44, 20, 10 });
        pin->addSubview(pin->m_shadowImageView);
        pin->m_backgroundImageView = plat::ImageView::create();
        pin->m_backgroundImageView->setFrame({ 0, 0, 72, 50 });
        // Bottom keeps a picture at its own size on the lower edge, so the small dot sits at the
        // same foot as the bubble when the pin folds.
        pin->m_backgroundImageView->setContentMode(plat::ContentMode::Bottom);
        pin->addSubview(pin->m_backgroundImageView);
        pin->m_temperatureLabel = plat::Label::create({ 4, 4, 38, 32 });
        pin->m_temperatureLabel->setFont(NBFont::mediumAppFontOfSize(17));
        pin->m_temperatureLabel->setTextColor(plat::Color::white());
        pin->m_temperatureLabel->setTextAlignment(plat::TextAlignment::Center);
        pin->m_temperatureLabel->setAdjustsFontSizeToFitWidth(true);
        // Long text may shrink to 0.6 of the 17-point font, that is 10.2 points, before it is cut.
        pin->m_temperatureLabel->setMinimumScaleFactor(0.6);
        pin->addSubview(pin->m_temperatureLabel);
        pin->m_weatherIconImageView = plat::ImageView::create();
        pin->m_weatherIconImageView->setFrame({ 42, 7, 26, 26 });
        pin->m_weatherIconImageView->setContentMode(plat::ContentMode::ScaleAspectFit);
        pin->addSubview(pin->m_weatherIconImageView);
        nib.addTopLevelObject(pin);
    });
}

std::shared_ptr<plat::AnnotationView> NBMapLocationAnnotationView::mapLocationAnnotationViewWithAnnotation(
    std::shared_ptr<plat::Annotation> annotation, std::string reuseIdentifier)
{
    // Registers the nib on first use, so callers need not do it beforehand.
    if (!plat::NibRegistry::hasNib(NibName))
        registerNib();
    auto nib = plat::NibRegistry::load(NibName);
    auto pin = nib ? nib->lastTopLevelObject<NBMapLocationAnnotationView>() : nullptr;
    auto view = plat::AnnotationView::create(std::move(annotation), std::move(reuseIdentifier));
    // Without a pin the caller still gets a usable annotation view, but an empty one, and
    // pinInAnnotationView then has no pin to find.
    if (!pin)
        return view;
    auto size = pin->bounds().size;
    view->setFrame({ 0, 0, size.width, size.height });
    // An annotation view is centred on its coordinate. For the 50-point pin the offset is -25,
    // which lifts the view until its bottom edge meets the coordinate.
    view->setCenterOffset({ 0, -size.height / 2 });
    view->addSubview(pin);
    return view;
}

std::shared_ptr<NBMapLocationAnnotationView> NBMapLocationAnnotationView::pinInAnnotationView(const plat::View& annotationView)
{
    auto& subviews = annotationView.subviews();
    // Relies on the pin being the last subview: adding another view after it would make the cast
    // return null.
    return subviews.empty() ? nullptr : std::dynamic_pointer_cast<NBMapLocationAnnotationView>(subviews.back());
}

NBMapLocationAnnotationView::NBMapLocationAnnotationView(const plat::Rect& frame)
    : plat::View(frame)
{
}

void NBMapLocationAnnotationView::setup()
{
    m_tap = plat::TapGestureRecognizer::create();
    // Needs the pin to be owned by a shared_ptr already, so this work cannot move into the
    // constructor. The target is weak because the pin owns the recogniser, and a strong reference
    // back would keep both alive.
    auto self = std::static_pointer_cast<NBMapLocationAnnotationView>(shared_from_this());
    m_tap->addTarget(std::weak_ptr(self), [](NBMapLocationAnnotationView& pin, plat::GestureRecognizer&) { pin.tapped(); });
    addGestureRecognizer(m_tap);
    setExpanded(true);
}

void NBMapLocationAnnotationView::didMoveToWindow()
{
    plat::View::didMoveToWindow();
    // The drop moves the transform and not the frame, so the position that the map gives the view
    // stays untouched.
    setTransform(plat::AffineTransform::makeTranslation(0, -DropHeight));
    plat::View::animate(DropDuration, [this] { setTransform({}); });
}

void NBMapLocationAnnotationView::tapped()
{
    setExpanded(!isExpanded());
}

void NBMapLocationAnnotationView::setTemperature(NBWeatherMeasurements temperature)
{
    m_temperature = std::move(temperature);
    auto value = m_temperature.nb_measurementForCurrentUnitPreference().value();
    // A missing measurement clears the text, and a formatted "21" becomes "21°".
    if (m_temperatureLabel)
        m_temperatureLabel->setText(value ? NBFormatterFactory::temperatureStringWithNumber(*value) + "°" : std::string());
}

void NBMapLocationAnnotationView::setWeatherIcon(std::int32_t icon)
{
    m_weatherIcon = icon;
    if (m_weatherIconImageView)
        m_weatherIconImageView->setImage(NBWeatherIconUtilities::imageForWeatherIcon(icon));
}

void NBMapLocationAnnotationView::setExpanded(bool expanded)
{
    // Recorded before the guard and the animation, because the completion block below reads it to
    // learn the latest state.
    m_expanded = expanded;
    if (!m_backgroundImageView)
        return;
    auto picture = expanded ? nb_tintedImageNamed("mapAnnotationMainPin") : plat::Image::named("mapAnnotationSmallPin");
    plat::View::transition(*m_backgroundImageView, FoldDuration, { .transitionCrossDissolve = true },
        [&] { m_backgroundImageView->setImage(picture); });

    std::vector<std::shared_ptr<plat::View>> details { m_temperatureLabel, m_weatherIconImageView, m_shadowImageView };
    // Views must be visible for a fade to show, so they are unhidden first and put at the opposite
    // end: alpha 0 when unfolding, 1 when folding.
    for (auto& view : details) {
        view->setHidden(false);
        view->setAlpha(expanded ? 0 : 1);
    }
    std::weak_ptr<NBMapLocationAnnotationView> weak = std::static_pointer_cast<NBMapLocationAnnotationView>(shared_from_this());
    // This block captures locals by reference and so must run before animate returns. The
    // completion comes later and therefore holds its own copy of the list and a weak pin.
    plat::View::animate(FoldDuration, [&] {
        for (auto& view : details)
            view->setAlpha(expanded ? 1 : 0);
    }, [weak, details](bool) {
        auto self = weak.lock();
        // A later fold or unfold decides; only the latest state counts.
        if (!self)
            return;
        // Uses the current state, not the one this call was given: if the pin is folded and
        // quickly unfolded, the fold's completion finds m_expanded true and leaves the details
        // visible.
        for (auto& view : details)
            view->setHidden(!self->m_expanded);
    });
}
