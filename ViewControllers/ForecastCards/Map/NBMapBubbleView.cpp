/*
 * Draws a round map with a pin, a weather tile layer and two discs on its rim, and moves them as
 * the card scrolls. The view is assembled once, after a shared pointer owns it, because it
 * registers itself as the map's delegate. Location, overlay and opacity are stored here and pushed
 * to the map, which calls back for the pin's view and the overlay's renderer; the stored opacity
 * links the two directions. The pop animations and the scrolling effect act on one shared list of
 * elements, the discs and the pin.
 */
#include "ViewControllers/ForecastCards/Map/NBMapBubbleView.h"

#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBLocation.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Map/AnnotationView.h"
#include "Platform/Map/MapTypes.h"
#include "Platform/Map/MapView.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "UIToolkit/NBTintedLabel.h"
#include "UIToolkit/NBWeatherIconUtilities.h"
#include "ViewControllers/Map/NBLocationAnnotation.h"
#include "ViewControllers/Map/NBPointerAnnotationView.h"
#include "ViewControllers/Map/NBTileOverlay.h"
#include "ViewControllers/Map/NBTileOverlayRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Assembly is a separate step because it calls shared_from_this, which works once a shared_ptr
// owns the object, not inside the constructor. A bubble made by the constructor alone has no map
// or discs until awakeFromNib.
std::shared_ptr<NBMapBubbleView> NBMapBubbleView::create(const plat::Rect& frame)
{
    auto bubble = std::make_shared<NBMapBubbleView>(frame);
    bubble->build();
    return bubble;
}

NBMapBubbleView::NBMapBubbleView(const plat::Rect& frame)
    : plat::View(frame)
{
}

NBMapBubbleView::~NBMapBubbleView()
{
    // mapView() hands out shared ownership, so the map can outlive the bubble; it is left without
    // a delegate then.
    if (m_mapView)
        m_mapView->setDelegate({});
}

// The bubble as its nib makes it: the round map filling the bubble, then the two discs on its rim.
void NBMapBubbleView::build()
{
    // Both create and awakeFromNib come here, and a second run would add a second map and second
    // discs.
    if (m_mapView)
        return;
    auto self = std::static_pointer_cast<NBMapBubbleView>(shared_from_this());
    // The map draws itself, and a layer's clip holds only its sublayers: the map lies in a round
    // clipping view that carries the border. Not rasterized: the map's tiles arrive after its
    // first drawing, and a cached picture of that drawing would hide them.
    m_roundView = plat::View::create(bounds());
    auto layer = m_roundView->layer();
    // Half the width gives a full circle as long as the bubble is square.
    layer->setCornerRadius(bounds().width() / 2);
    layer->setMasksToBounds(true);
    layer->setBorderWidth(BorderWidth);
    layer->setBorderColor(tintColor());
    addSubview(m_roundView);
    m_mapView = plat::MapView::create(m_roundView->bounds());
    m_mapView->setDelegate(std::weak_ptr<plat::MapViewDelegate>(self));
    // The base map's credit lies on the radar's greens and reds as much as on land and sea: the
    // halo of its grey keeps it legible on all of them.
    NBSkyTextHalo::apply(*m_mapView->attributionLabel(), m_mapView->attributionLabel()->textColor());
    m_roundView->addSubview(m_mapView);

    m_temperatureBubble = NBTintedLabel::create({ 0, 0, TemperatureDiscSize, TemperatureDiscSize });
    m_temperatureBubble->setUseShadow(false);
    m_temperatureBubble->setBackgroundColor(plat::Color::white());
    m_temperatureBubble->layer()->setCornerRadius(TemperatureDiscSize / 2);
    m_temperatureBubble->setFont(NBFont::regularAppFontOfSize(25));
    m_temperatureBubble->setTextAlignment(plat::TextAlignment::Center);
    m_temperatureBubble->setAdjustsFontSizeToFitWidth(true);
    // Long temperatures may shrink to 0.8 of the font size, from 25 down to 20 points, before they
    // no longer fit.
    m_temperatureBubble->setMinimumScaleFactor(0.8);
    m_temperatureBubble->setClipsToBounds(true);
    addSubview(m_temperatureBubble);

    m_weatherIconBubble = std::make_shared<plat::ImageView>(plat::Rect { 0, 0, IconDiscSize, IconDiscSize });
    m_weatherIconBubble->layer()->setCornerRadius(IconDiscSize / 2);
    // The app's weather icons are larger than the disc: fitted, not cropped.
    m_weatherIconBubble->setContentMode(plat::ContentMode::ScaleAspectFit);
    m_weatherIconBubble->setBackgroundColor(plat::Color::white());
    m_weatherIconBubble->setClipsToBounds(true);
    addSubview(m_weatherIconBubble);

    // The angles are 150 and 127 degrees. In a bubble 200 wide the temperature disc's centre falls
    // at (100 - 86.6, 100 - 50) = (13.4, 50), left of the centre and above it.
    m_temperatureBubble->setCenter(centerForBubbleOverlayAtAngle(TemperatureDiscAngle));
    m_weatherIconBubble->setCenter(centerForBubbleOverlayAtAngle(IconDiscAngle));
    // Centres on the rim are seldom whole numbers, so the corners are rounded to whole points and
    // the sizes kept: in that bubble the disc's corner moves from (-14.6, 22) to (-15, 22). This
    // is done before any transform is set, while frame and centre still agree.
    for (const auto& disc : { std::static_pointer_cast<plat::View>(m_temperatureBubble), std::static_pointer_cast<plat::View>(m_weatherIconBubble) }) {
        auto f = disc->frame();
        disc->setFrame({ std::round(f.minX()), std::round(f.minY()), f.width(), f.height() });
    }
}

void NBMapBubbleView::tintColorDidChange()
{
    plat::View::tintColorDidChange();
    // The border's colour was copied to the layer and does not follow the tint by itself. The tint
    // may also change before the round view is built.
    if (m_roundView)
        m_roundView->layer()->setBorderColor(tintColor());
}

plat::Point NBMapBubbleView::centerForBubbleOverlayAtAngle(float angle) const
{
    auto b = bounds();
    double r = b.width() / 2;
    // The sine is subtracted because y grows downwards on screen, while the angle turns
    // counter-clockwise.
    return { b.midX() + r * std::cos(angle), b.midY() - r * std::sin(angle) };
}

// Clears every annotation before adding the new one, so the map holds at most one pin. A null
// location removes the pin and leaves the region where it was.
void NBMapBubbleView::setLocation(std::shared_ptr<const NBLocation> location)
{
    m_location = std::move(location);
    if (!m_mapView)
        return;
    m_mapView->removeAnnotations(m_mapView->annotations());
    m_annotation.reset();
    if (!m_location)
        return;
    m_annotation = std::make_shared<NBLocationAnnotation>(m_location);
    auto region = plat::regionMakeWithDistance(m_annotation->coordinate(), RegionDistance, RegionDistance);
    // A degree of longitude shrinks towards the poles: at latitude 85 the 100 km span about 10
    // degrees, which are cut to 5.
    region.span.latitudeDelta = std::min(region.span.latitudeDelta, MaximumRegionSpan);
    region.span.longitudeDelta = std::min(region.span.longitudeDelta, MaximumRegionSpan);
    m_mapView->setRegion(region, false);
    m_mapView->addAnnotation(m_annotation);
}

// Replaces whatever overlays the map has; null leaves the bare base map. The new overlay's opacity
// comes from rendererForOverlay, not from here.
void NBMapBubbleView::setTileOverlay(std::shared_ptr<NBTileOverlay> overlay)
{
    m_tileOverlay = std::move(overlay);
    if (!m_mapView)
        return;
    m_mapView->removeOverlays(m_mapView->overlays());
    if (m_tileOverlay)
        m_mapView->addOverlay(m_tileOverlay);
}

void NBMapBubbleView::setOverlayOpacity(float opacity)
{
    if (opacity == m_overlayOpacity)
        return;
    // Stored even if there is no renderer yet, so that one made later starts with it. The initial
    // value is 0, which keeps an overlay invisible until an opacity is set.
    m_overlayOpacity = opacity;
    if (m_mapView && m_tileOverlay) {
        if (auto renderer = m_mapView->rendererForOverlay(m_tileOverlay))
            renderer->setAlpha(opacity);
    }
}

void NBMapBubbleView::setPercentOnScreen(float percent)
{
    // The missing share of the card as an angle in radians. At 60 percent it is 40 * 25 / 100 = 10
    // degrees: the map turns by 20 inside a bubble turned by -10, so it appears turned by 10, and
    // the discs and the pin are at 0.6 of their size. At 100 percent there is no turn and full
    // size. The percentage is not clamped here.
    double turn = (100.0 - percent) * MaximumTurnDegrees / 100.0 * std::numbers::pi / 180.0;
    if (m_mapView)
        m_mapView->layer()->setTransform(plat::AffineTransform::makeRotation(2 * turn));
    layer()->setTransform(plat::AffineTransform::makeRotation(-turn));
    auto scale = plat::AffineTransform::makeScale(percent / 100.0, percent / 100.0);
    for (const auto& element : popElements())
        element->layer()->setTransform(scale);
}

std::shared_ptr<plat::Label> NBMapBubbleView::mapAttributionView() const
{
    if (!m_mapView)
        return nullptr;
    // Looks at direct subviews alone and takes the first label.
    for (const auto& subview : m_mapView->subviews()) {
        if (auto label = std::dynamic_pointer_cast<plat::Label>(subview))
            return label;
    }
    return nullptr;
}

void NBMapBubbleView::moveMapAttribution()
{
    auto label = mapAttributionView();
    if (!label) {
        plat::log::warning("Unable to find map attribution label");
        return;
    }
    auto b = m_mapView->bounds();
    auto f = label->frame();
    double y = f.minY();
    // The map is round: along its bottom the circle is narrower than the text, whose ends would be
    // cut. The text goes up to where the circle, inside its border, is wide enough for it.
    double radius = b.width() / 2 - BorderWidth - AttributionInset;
    double halfWidth = f.width() / 2;
    // A text as wide as the usable circle fits at no height; it is centred and keeps its y. It
    // also keeps the root's argument positive.
    if (halfWidth < radius) {
        double lowestBottom = b.midY() + std::sqrt(radius * radius - halfWidth * halfWidth);
        // The smaller y wins, so the text is raised but not lowered, and repeated calls leave it
        // in place.
        y = std::min(y, std::floor(lowestBottom - f.height()));
    }
    label->setFrame({ std::floor((b.width() - f.width()) * 0.5), y, f.width(), f.height() });
}

void NBMapBubbleView::configureViewForCurrentConditions(const NBCurrentConditions* conditions)
{
    if (!conditions)
        return;
    auto icon = NBWeatherIconUtilities::imageForWeatherIcon(conditions->weatherIcon());
    // A template image is drawn in the tint colour instead of its own colours. Without an icon the
    // disc is emptied, so no earlier icon stays behind.
    m_weatherIconBubble->setImage(icon ? icon->withRenderingMode(plat::ImageRenderingMode::AlwaysTemplate) : nullptr);
    auto value = conditions->temperature().nb_measurementForCurrentUnitPreference().value();
    // A missing temperature shows as "--°" rather than an old number.
    m_temperatureBubble->setText(value ? NBFormatterFactory::temperatureStringWithNumber(*value) + "\u00B0" : std::string("--\u00B0"));
}

// The pin joins when the map already has a view for it; before that the list holds just the two
// discs. It is built anew on each call, so callers see the current pin.
std::vector<std::shared_ptr<plat::View>> NBMapBubbleView::popElements() const
{
    std::vector<std::shared_ptr<plat::View>> elements { m_temperatureBubble, m_weatherIconBubble };
    if (m_mapView && m_annotation) {
        if (auto pin = m_mapView->viewForAnnotation(m_annotation))
            elements.push_back(pin);
    }
    return elements;
}

// Takes effect at once, without animation, and gives animatePopInWithCompletion its starting
// point.
void NBMapBubbleView::prepareForPopInAnimation()
{
    for (const auto& element : popElements())
        element->setTransform(plat::AffineTransform::makeScale(0, 0));
}

void NBMapBubbleView::animatePopInWithCompletion(std::function<void()> completion)
{
    auto elements = popElements();
    // The list is captured by value: these views stay alive during the animation, and a pin that
    // appears after the start is not part of it. Damping of 0.5 lets the elements overshoot before
    // they settle.
    plat::View::animateWithSpring(PopInDuration, 0, PopInDamping, 0, {}, [elements] {
        for (const auto& element : elements)
            element->setTransform(plat::AffineTransform::identity());
    }, [completion = std::move(completion)](bool) {
        // Runs whether or not the animation finished, as the flag passed in is ignored. An empty
        // completion is allowed.
        if (completion)
            completion();
    });
}

void NBMapBubbleView::animatePopOutWithCompletion(std::function<void()> completion)
{
    auto elements = popElements();
    // Full damping shrinks the elements without a bounce at the end.
    plat::View::animateWithSpring(PopOutDuration, 0, PopOutDamping, PopOutVelocity, {}, [elements] {
        for (const auto& element : elements)
            element->setTransform(plat::AffineTransform::makeScale(0, 0));
    }, [completion = std::move(completion)](bool) {
        if (completion)
            completion();
    });
}

std::shared_ptr<plat::AnnotationView> NBMapBubbleView::viewForAnnotation(plat::MapView& map, const std::shared_ptr<plat::Annotation>& annotation)
{
    // Null leaves the user's own location marker to the map.
    if (!annotation || std::dynamic_pointer_cast<plat::UserLocation>(annotation))
        return nullptr;
    // A reused view still carries its former annotation and must be given the new one.
    if (auto view = map.dequeueReusableAnnotationView(PointerAnnotationIdentifier)) {
        view->setAnnotation(annotation);
        return view;
    }
    return NBPointerAnnotationView::create(annotation, PointerAnnotationIdentifier);
}

std::shared_ptr<plat::OverlayRenderer> NBMapBubbleView::rendererForOverlay(plat::MapView&, const std::shared_ptr<plat::Overlay>& overlay)
{
    auto tileOverlay = std::dynamic_pointer_cast<NBTileOverlay>(overlay);
    if (!tileOverlay)
        return nullptr;
    auto renderer = NBTileOverlayRenderer::create(tileOverlay);
    // Overlays may be swapped often, and each gets a new renderer, so the current opacity is
    // handed over here.
    renderer->setAlpha(m_overlayOpacity);
    return renderer;
}

// Moves the text after partial renderings too, since the flag is not looked at.
void NBMapBubbleView::didFinishRenderingMap(plat::MapView&, bool)
{
    moveMapAttribution();
}
