/*
 * Adding an annotation and filling its view are separate steps. The refresh methods put
 * annotations on the map, and viewForAnnotation then tells the two pins apart by comparing
 * pointers with m_primaryAnnotation and m_secondaryAnnotation, so a member has to be set before
 * its annotation is added. A tap starts a place lookup, whose answer sets the secondary location,
 * asks for its conditions and rebuilds that pin. Visibility under the options panel is worked out
 * from the views' current frames, so it has to be updated again whenever pins, panel or map move.
 */
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"

#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBLocation.h"
#include "NBKit/Services/NBLocationService.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Map/AnnotationView.h"
#include "Platform/Map/MapView.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "ViewControllers/Map/NBMapLocationAnnotationView.h"
#include "ViewControllers/Map/NBSecondaryMapAnnotationView.h"
#include "ViewControllers/MapOverlay/NBMapOptionsPulldownView.h"
#include "ViewControllers/MapOverlay/NBMapOverlayOptionsView.h"

#include <algorithm>

// The radar screen's pins: the location's own with its conditions, and the point the user taps,
// looked up and shown with its conditions; those the options panel lies over are hidden.

// MARK: Pins

void NBMapOverlayViewController::refreshPrimaryAnnotation()
{
    auto map = mapView();
    const auto& location = m_userLocation ? m_userLocation->location() : std::nullopt;
    if (!map || !location)
        return;
    // An annotation still on the map is kept and only its view gets the current conditions. Its
    // coordinate stays as it was, so a pin for another location appears only once the old
    // annotation has been taken off the map.
    if (m_primaryAnnotation) {
        auto annotations = map->annotations();
        if (std::find(annotations.begin(), annotations.end(), m_primaryAnnotation) != annotations.end()) {
            // Without a view there is nothing to update yet; viewForAnnotation applies the same
            // conditions when the map asks for one.
            if (auto view = map->viewForAnnotation(m_primaryAnnotation))
                configureAnnotationView(*view, *m_primaryAnnotation, m_primaryCurrentConditions);
            return;
        }
    }
    m_primaryAnnotation = std::make_shared<NBLocationAnnotation>(std::make_shared<NBLocation>(*location));
    map->addAnnotation(m_primaryAnnotation);
}

// Rebuilds the tapped point's pin from scratch: whatever is neither the location's own pin nor the
// user's position goes, and a new annotation is added if there is a secondary location. With none,
// the call just clears the old pin.
void NBMapOverlayViewController::refreshSecondaryAnnotation()
{
    auto map = mapView();
    if (!map)
        return;
    std::vector<std::shared_ptr<plat::Annotation>> others;
    for (const auto& annotation : map->annotations()) {
        if (annotation != m_primaryAnnotation && !std::dynamic_pointer_cast<plat::UserLocation>(annotation))
            others.push_back(annotation);
    }
    map->removeAnnotations(others);
    m_secondaryAnnotation.reset();
    if (m_secondaryLocation) {
        m_secondaryAnnotation = std::make_shared<NBLocationAnnotation>(m_secondaryLocation);
        map->addAnnotation(m_secondaryAnnotation);
    }
}

void NBMapOverlayViewController::updateAnnotationsUnderOptions()
{
    auto map = mapView();
    auto pulldown = optionsPulldownView();
    auto panel = optionsView();
    if (!map || !pulldown || !panel)
        return;
    // Only the part of the panel inside the pull-down's bounds counts as covering. If that part is
    // empty, the pins are all shown.
    plat::Rect covered = pulldown->convertRectTo(panel->frame().intersection(pulldown->bounds()), map.get());
    for (const auto& annotation : map->annotations()) {
        auto view = map->viewForAnnotation(annotation);
        if (!view)
            continue;
        // A view's frame is in its superview's coordinates, so it is converted to the map's before
        // being compared with the covered area.
        auto frame = view->superview() ? view->superview()->convertRectTo(view->frame(), map.get()) : view->frame();
        bool hidden = false;
        if (!covered.isEmpty() && frame.intersects(covered)) {
            auto point = map->convertCoordinate(annotation->coordinate(), map.get());
            auto under = frame.intersection(covered);
            // Hidden if the pin's coordinate is covered, or at least half of its frame's area. For
            // a 40 by 40 frame, an overlap of 40 by 20 gives 800 * 2 >= 1600 and hides it; 40 by
            // 19 gives 1520 and does not.
            hidden = covered.contains(point) || under.width() * under.height() * 2 >= frame.width() * frame.height();
        }
        float alpha = hidden ? 0.0f : 1.0f;
        // A pin already at its target alpha starts no new animation, so frequent calls are
        // harmless to it.
        if (view->alpha() != alpha)
            plat::View::animate(PinFadeDuration, [view, alpha] { view->setAlpha(alpha); });
    }
}

// Takes the annotation off the map but leaves the member that holds it set. A non-null member
// therefore does not mean the pin is on the map, which is why refreshPrimaryAnnotation searches
// the map's annotations as well.
void NBMapOverlayViewController::removeAnnotationForLocation(const std::shared_ptr<NBLocationAnnotation>& annotation)
{
    auto map = mapView();
    if (!map || !annotation)
        return;
    auto annotations = map->annotations();
    if (std::find(annotations.begin(), annotations.end(), annotation) != annotations.end())
        map->removeAnnotation(annotation);
}

std::shared_ptr<plat::AnnotationView> NBMapOverlayViewController::viewForAnnotation(plat::MapView& map, const std::shared_ptr<plat::Annotation>& annotation)
{
    // Once the map has placed the new view: whether the panel lies over it.
    plat::dispatchAsyncMain([weakSelf = std::weak_ptr(self())] {
        if (auto screen = weakSelf.lock())
            screen->updateAnnotationsUnderOptions();
    });
    if (!annotation || std::dynamic_pointer_cast<plat::UserLocation>(annotation))
        return nullptr;
    if (annotation == m_primaryAnnotation) {
        auto view = map.dequeueReusableAnnotationView(LocationAnnotationIdentifier);
        // A reused view may still belong to an earlier annotation, so it is bound to this one
        // before being configured.
        if (view)
            view->setAnnotation(annotation);
        else
            view = NBMapLocationAnnotationView::mapLocationAnnotationViewWithAnnotation(annotation, LocationAnnotationIdentifier);
        configureAnnotationView(*view, *m_primaryAnnotation, m_primaryCurrentConditions);
        return view;
    }
    if (annotation == m_secondaryAnnotation) {
        auto view = std::dynamic_pointer_cast<NBSecondaryMapAnnotationView>(map.dequeueReusableAnnotationView(SecondaryAnnotationIdentifier));
        if (view)
            view->setAnnotation(annotation);
        else
            view = NBSecondaryMapAnnotationView::create(annotation, SecondaryAnnotationIdentifier);
        view->setDelegate(std::weak_ptr<NBSecondaryMapAnnotationViewDelegate>(self()));
        // A reused view may still have its banner open; a pin starts with it closed.
        view->setShowingBanner(false);
        configureAnnotationView(*view, *m_secondaryAnnotation, m_secondaryCurrentConditions);
        return view;
    }
    return nullptr;
}

// The branch depends on the annotation's address, not its content. Without conditions the
// location's pin keeps what it shows, while the tapped point's pin falls back to the place name.
void NBMapOverlayViewController::configureAnnotationView(plat::AnnotationView& view, const NBLocationAnnotation& annotation,
    const std::shared_ptr<const NBCurrentConditions>& conditions)
{
    if (&annotation == m_primaryAnnotation.get()) {
        auto pin = NBMapLocationAnnotationView::pinInAnnotationView(view);
        if (pin && conditions) {
            pin->setTemperature(conditions->temperature());
            pin->setWeatherIcon(conditions->weatherIcon());
        }
        return;
    }
    auto* pin = dynamic_cast<NBSecondaryMapAnnotationView*>(&view);
    if (!pin || !annotation.location())
        return;
    if (conditions)
        pin->configureForLocation(*annotation.location(), *conditions);
    else
        pin->setLocationName(annotation.location()->preferredName());
}

void NBMapOverlayViewController::didSelectDeleteOnSecondaryMapAnnotationView(NBSecondaryMapAnnotationView&)
{
    removeAnnotationForLocation(m_secondaryAnnotation);
}

int NBMapOverlayViewController::secondaryMapAnnotationView(NBSecondaryMapAnnotationView& pin, plat::Size size, int preferredSide)
{
    auto frame = pin.frame();
    if (auto map = mapView(); map && pin.superview())
        frame = pin.superview()->convertRectTo(frame, view().get());
    // Side 0 puts the element to the right of the pin, any other value to the left. With a pin
    // ending at x = 300 in a view 320 wide, an element 120 wide would reach 420, so a preferred
    // side of 0 becomes 1. The opposite side is returned without being measured.
    double left = preferredSide == 0 ? frame.maxX() : frame.minX() - size.width;
    plat::Rect candidate { left, frame.minY(), size.width, size.height };
    if (view()->bounds().contains(candidate))
        return preferredSide;
    return preferredSide == 0 ? 1 : 0;
}

// MARK: Tapped point

bool NBMapOverlayViewController::gestureRecognizerShouldBegin(plat::GestureRecognizer& recognizer)
{
    if (&recognizer != m_tapGestureRecognizer.get())
        return true;
    auto map = mapView();
    if (map && m_secondaryAnnotation) {
        // While the pin shows its delete button, the map's tap does not begin, so it cannot choose
        // a new point.
        if (auto pin = std::dynamic_pointer_cast<NBSecondaryMapAnnotationView>(map->viewForAnnotation(m_secondaryAnnotation)))
            return !pin->isShowingDeleteButton();
    }
    return true;
}

bool NBMapOverlayViewController::shouldRecognizeSimultaneously(plat::GestureRecognizer& recognizer, plat::GestureRecognizer&)
{
    return &recognizer == m_dummyTapGestureRecognizer.get();
}

void NBMapOverlayViewController::handleTapAtPoint(plat::Point pointInMap)
{
    auto map = mapView();
    if (!map)
        return;
    auto coordinate = map->convertPoint(pointInMap, map.get());
    auto tapped = std::make_shared<NBLocation>();
    NBGeoPosition position;
    position.setLatitude(coordinate.latitude);
    position.setLongitude(coordinate.longitude);
    tapped->setGeoPosition(position);
    m_secondaryLocation = tapped;
    // Conditions of the previous point must not appear on the new pin.
    m_secondaryCurrentConditions.reset();

    if (m_locationService)
        m_locationService->cancel();
    m_locationService = NBLocationService::serviceWithLocationCoordinate({ coordinate.latitude, coordinate.longitude });
    std::weak_ptr weakSelf = self();
    std::weak_ptr weakService = m_locationService;
    m_locationService->retrieveLocationWithCompletionHandler([weakSelf, weakService](const NBEntity&, const std::optional<plat::Error>& error) {
        auto screen = weakSelf.lock();
        auto service = weakService.lock();
        // A later tap replaces m_locationService, so an answer from an earlier lookup no longer
        // matches and is dropped.
        if (!screen || !service || service != screen->m_locationService)
            return;
        auto location = error ? nullptr : service->location();
        screen->m_secondaryLocation = location ? std::make_shared<NBLocation>(*location) : nullptr;
        if (!screen->m_secondaryLocation) {
            screen->showNoLocationAlert();
        } else {
            screen->m_needsInitialSecondaryCurrentConditions = true;
            screen->refreshImmediately();
        }
        // Runs for both outcomes: a failed lookup removes the previous pin, and a found place gets
        // its pin at once, with just its name if no conditions are there yet.
        screen->refreshSecondaryAnnotation();
    });
}

void NBMapOverlayViewController::showNoLocationAlert()
{
    m_alert = plat::AlertView::create(std::nullopt, plat::resources::localizedString("NoLocationFoundTryAgain"), {},
        plat::resources::localizedString("OK"));
    m_alert->show();
}
