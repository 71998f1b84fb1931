#pragma once

#include "AppShell/Launch/NBAssembly.h"
#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBFactoryProtocols.h"
#include "AppShell/Strips/NBStripViewCellViewController.h"

#include <functional>
#include <memory>
#include <string>

class NBPresentationController;
class NBRefreshDelegate;

/// The seven cards of a location page. It serves as the card factory of every page.
///
/// Every card definition has `abstractStripViewCellViewControllerWithResizeDelegate` as parent:
/// the card is made with the request's resize delegate and location, the shared presentation
/// controller and the refresh coordinator as refresh delegate, then gets its own kind's properties.
/// The card kinds arrive with their classes; until then a factory call answers none.
class NBStripViewCellViewControllerAssembly final : public NBAssembly
    , public NBStripViewCellViewControllerFactory {
public:
    const char* name() const override { return "NBStripViewCellViewControllerAssembly"; }

    // NBStripViewCellViewControllerFactory
    Card landingScreenViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override { return nullptr; }
    Card lookingAheadViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override { return nullptr; }
    Card weatherBubblesViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override { return nullptr; }
    Card hourlyForecastViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override { return nullptr; }
    Card dailyForecastViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override { return nullptr; }
    Card sunAndMoonViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override { return nullptr; }
    Card mapViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override { return nullptr; }

    /// The parent definition, never requested alone: a new `CardClass` (per request, named
    /// `definition` with the request's arguments) built as every card is, then `properties`.
    template<class CardClass>
    std::shared_ptr<CardClass> abstractStripViewCellViewControllerWithResizeDelegate(const ResizeDelegate& resizeDelegate,
        const Location& userLocation, const std::string& definition, const std::function<void(CardClass&)>& properties = {})
    {
        return make<CardClass>(keyWithArguments(definition, { resizeDelegate.lock().get(), userLocation.get() }),
            [&] {
                return NBStripViewCellViewController::create<CardClass>(resizeDelegate.lock(), cardPresentationController(),
                    cardRefreshDelegate(), userLocation);
            },
            properties);
    }

private:
    void registerDefinitions() override { }
    /// nav.`presentationController`.
    std::shared_ptr<NBPresentationController> cardPresentationController();
    /// nav.`refreshController`.
    std::weak_ptr<NBRefreshDelegate> cardRefreshDelegate();
};
