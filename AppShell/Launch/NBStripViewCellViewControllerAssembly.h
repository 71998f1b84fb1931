#pragma once

#include "AppShell/Launch/NBAssembly.h"
#include "AppShell/Launch/NBComponentFactory.h"
#include "AppShell/Launch/NBFactoryProtocols.h"
#include "AppShell/Strips/NBStripViewCellViewController.h"

#include <array>
#include <cstdint>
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
///
/// The card classes live in a library above the shell (they derive from the shell's card base), so
/// each kind's definition is installed at start-up (`setCardDefinition`) by that library; a kind
/// with no definition answers none.
class NBStripViewCellViewControllerAssembly final : public NBAssembly
    , public NBStripViewCellViewControllerFactory {
public:
    const char* name() const override { return "NBStripViewCellViewControllerAssembly"; }

    /// Makes one kind of card for a request's location and resize delegate, usually through
    /// `abstractStripViewCellViewControllerWithResizeDelegate`.
    using CardDefinition = std::function<Card(NBStripViewCellViewControllerAssembly&, const Location&, const ResizeDelegate&)>;

    /// Installs the definition of the card kind with that number (the weather strip's card
    /// numbers, 0 to 6); a number outside them is a programming error.
    void setCardDefinition(std::int64_t cardNumber, CardDefinition definition);

    // NBStripViewCellViewControllerFactory
    Card landingScreenViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override;
    Card lookingAheadViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override;
    Card weatherBubblesViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override;
    Card hourlyForecastViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override;
    Card dailyForecastViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override;
    Card sunAndMoonViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override;
    Card mapViewControllerWithUserLocation(const Location&, const ResizeDelegate&) override;

    /// The other assemblies, for a card definition that injects their components.
    template<class A>
    A& cardCollaborator() const { return collaborator<A>(); }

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
    static constexpr std::size_t CardKindCount = 7;

    void registerDefinitions() override { }
    Card makeCard(std::int64_t cardNumber, const Location& userLocation, const ResizeDelegate& resizeDelegate);

    /// nav.`presentationController`.
    std::shared_ptr<NBPresentationController> cardPresentationController();
    /// nav.`refreshController`.
    std::weak_ptr<NBRefreshDelegate> cardRefreshDelegate();

    std::array<CardDefinition, CardKindCount> m_cardDefinitions;
};
