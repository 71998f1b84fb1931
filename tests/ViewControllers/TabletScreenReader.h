#pragma once

#include "AppShell/Navigation/NBLocationLookupViewController.h"
#include "Platform/Map/AnnotationView.h"
#include "Platform/Map/MapView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "ViewControllers/ForecastCards/Landing/NBLandingScreenCircleView.h"
#include "ViewControllers/Map/NBMapLocationAnnotationView.h"
#include "ViewControllers/MapOverlay/NBMapOverlayViewController.h"
#include "ViewControllers/Tablet/NBDailyGraphCell.h"
#include "ViewControllers/Tablet/NBDailyGraphViewController.h"
#include "ViewControllers/Tablet/NBHourlyForecastGraphViewController.h"
#include "ViewControllers/Tablet/NBHourlyGraphCell.h"
#include "ViewControllers/Tablet/NBNavigationButtonsViewController.h"
#include "ViewControllers/Tablet/NBNavigationContainerViewController.h"
#include "ViewControllers/Tablet/NBNavigationController.h"
#include "ViewControllers/Tablet/NBNowViewController.h"

#include <memory>
#include <string>

namespace veldrin::test {

/// The text a label shows, attributed or plain.
inline std::string shownText(const plat::Label& label)
{
    if (auto text = label.attributedText())
        return text->string();
    return label.text();
}

/// The first view of type `T` in the tree under `root`, `root` itself included.
template<typename T>
std::shared_ptr<T> firstViewOfType(const std::shared_ptr<plat::View>& root)
{
    if (!root)
        return nullptr;
    if (auto found = std::dynamic_pointer_cast<T>(root))
        return found;
    for (const auto& subview : root->subviews()) {
        if (auto found = firstViewOfType<T>(subview))
            return found;
    }
    return nullptr;
}

/// Reads what the tablet's screens show off the screens themselves, in the container the app's
/// composition root made: a value a screen has not filled reads as "".
class TabletScreenReader {
public:
    explicit TabletScreenReader(NBNavigationContainerViewController& container)
        : m_container(container)
    {
    }

    NBNavigationContainerViewController& container() const { return m_container; }
    NBNavigationButtonsViewController& bar() const { return *m_container.navigationButtonsViewController(); }

    /// The screen of type `Screen` in the navigation stack, once its view is loaded.
    template<typename Screen>
    std::shared_ptr<Screen> screen() const
    {
        auto navigation = m_container.navigationController();
        if (!navigation)
            return nullptr;
        for (const auto& shown : navigation->viewControllers()) {
            if (auto found = std::dynamic_pointer_cast<Screen>(shown); found && found->isViewLoaded())
                return found;
        }
        return nullptr;
    }

    std::string nowCircle() const
    {
        auto now = screen<NBNowViewController>();
        return now && now->landingScreenCircleView() ? shownText(*now->landingScreenCircleView()->temperatureLabel()) : "";
    }
    /// The words the now screen shows in place of the weather while it has no location, read off
    /// the message in it; "" while none shows.
    std::string nowMessage() const
    {
        auto now = screen<NBNowViewController>();
        auto lookup = now ? now->locationLookupViewController() : nullptr;
        if (!lookup || !lookup->isViewLoaded() || lookup->view()->isHidden() || lookup->view()->superview() != now->view())
            return "";
        return shownText(*lookup->messageLabel());
    }
    /// The words `Screen` (a graph, say) shows in place of the weather while there is no location,
    /// read off the message over it; "" while none shows.
    template<typename Screen>
    std::string messageOn() const
    {
        auto shown = screen<Screen>();
        if (!shown)
            return "";
        for (const auto& view : shown->view()->subviews()) {
            if (view->accessibilityIdentifier() != "NBLocationLookupViewController" || view->isHidden())
                continue;
            auto label = firstViewOfType<plat::Label>(view);
            return label ? shownText(*label) : "";
        }
        return "";
    }
    std::string barTemperature() const { return bar().currentConditionsButton()->titleForState(plat::ControlStateNormal).value_or(""); }
    std::string mapBubble() const
    {
        auto overlay = m_container.mapOverlayViewController();
        if (!overlay || !overlay->mapView() || !overlay->primaryAnnotation())
            return "";
        auto pin = firstViewOfType<NBMapLocationAnnotationView>(overlay->mapView()->viewForAnnotation(overlay->primaryAnnotation()));
        return pin ? pin->temperatureLabel()->text() : "";
    }
    /// The first hour's temperature.
    std::string hourlyGraph() const
    {
        auto hourly = screen<NBHourlyForecastGraphViewController>();
        if (!hourly || hourly->hourlyForecasts().empty())
            return "";
        hourly->hourlyTableView()->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<NBHourlyGraphCell>(hourly->hourlyTableView()->cellForRowAtIndexPath({ 0, 0 }));
        return cell ? cell->temperatureLabel()->text() : "";
    }
    /// The first day's high.
    std::string dailyGraph() const
    {
        auto daily = screen<NBDailyGraphViewController>();
        if (!daily || daily->dailyForecasts().empty())
            return "";
        auto& days = *daily->dailyCollectionView();
        days.layoutIfNeeded();
        for (const auto& cell : days.visibleCells()) {
            auto path = days.indexPathForCell(*cell);
            if (auto day = std::dynamic_pointer_cast<NBDailyGraphCell>(cell); day && path && path->item == 0)
                return day->highLabel()->text();
        }
        return "";
    }

private:
    NBNavigationContainerViewController& m_container;
};

}
