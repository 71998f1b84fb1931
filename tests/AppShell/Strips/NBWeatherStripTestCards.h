#pragma once

#include "AppShell/Launch/NBFactoryProtocols.h"
#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "AppShell/Strips/NBWeatherStripViewController.h"

#include "Platform/UI/View.h"
#include "UIToolkit/NBSky.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace veldrin::test {

/// A card of a location page standing in for the product card of its number: its view is as tall
/// as the page's estimate for that number, with a reorder handle along its top, and it writes down
/// every hook the page drives ("place", "activate", ...) and counts the changes of its sky.
class NBWeatherStripTestCard final : public NBStripViewCellViewController
    , public NBSkyFollowing {
public:
    static constexpr const char* ClassName = "NBWeatherStripTestCard";
    static constexpr double HandleHeight = 40;

    explicit NBWeatherStripTestCard(CreationKey key)
        : NBStripViewCellViewController(key)
    {
    }

    const char* className() const override { return ClassName; }

    std::int64_t cardNumber { -1 };
    bool reorderable { true };
    std::vector<std::string> hooks;
    int rebinds { 0 };
    int skyChanges { 0 };

    double height() const { return NBWeatherStripViewController::estimatedHeightForCardNumber(cardNumber); }

    void loadView() override
    {
        auto view = plat::View::create({ 0, 0, 320, height() });
        view->setBackgroundColor(plat::Color::fromRGB(0.1 * double(cardNumber), 0.5, 0.8));
        m_handle = plat::View::create({ 0, 0, 320, HandleHeight });
        m_handle->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
        m_handle->setUserInteractionEnabled(false);
        view->addSubview(m_handle);
        setView(view);
    }

    void setUserLocation(std::shared_ptr<NBUserLocation> userLocation) override
    {
        NBStripViewCellViewController::setUserLocation(std::move(userLocation));
        ++rebinds;
    }
    void stripViewCellWillBePlacedInStrip() override
    {
        NBStripViewCellViewController::stripViewCellWillBePlacedInStrip();
        hooks.push_back("place");
    }
    void loadData() override
    {
        NBStripViewCellViewController::loadData();
        hooks.push_back("load");
    }
    void stripViewCellWillActivate() override { hooks.push_back("activate"); }
    void stripViewCellWillDeactivate() override { hooks.push_back("deactivate"); }
    void stripViewCellPersistLayout() override { hooks.push_back("persist"); }
    void skyDidChange() override { ++skyChanges; }
    void tearDownStripViewCell() override { hooks.push_back("tear down"); }
    bool isReorderable() const override { return reorderable; }
    std::shared_ptr<plat::View> reorderHandle() const override { return m_handle; }

    int count(const std::string& hook) const { return int(std::count(hooks.begin(), hooks.end(), hook)); }

private:
    std::shared_ptr<plat::View> m_handle;
};

/// The card factory of the pages' tests: makes test cards, except for the numbers it declines, and
/// keeps count of every card it made (and a weak link to it, to see it go).
class NBWeatherStripTestCardFactory final : public NBStripViewCellViewControllerFactory {
public:
    std::set<std::int64_t> declined;
    /// The card number of each card made, in the order they were made.
    std::vector<std::int64_t> constructions;
    std::vector<std::weak_ptr<NBWeatherStripTestCard>> made;

    Card landingScreenViewControllerWithUserLocation(const Location& l, const ResizeDelegate& r) override { return make(0, l, r); }
    Card lookingAheadViewControllerWithUserLocation(const Location& l, const ResizeDelegate& r) override { return make(1, l, r); }
    Card weatherBubblesViewControllerWithUserLocation(const Location& l, const ResizeDelegate& r) override { return make(2, l, r); }
    Card hourlyForecastViewControllerWithUserLocation(const Location& l, const ResizeDelegate& r) override { return make(3, l, r); }
    Card dailyForecastViewControllerWithUserLocation(const Location& l, const ResizeDelegate& r) override { return make(4, l, r); }
    Card sunAndMoonViewControllerWithUserLocation(const Location& l, const ResizeDelegate& r) override { return make(5, l, r); }
    Card mapViewControllerWithUserLocation(const Location& l, const ResizeDelegate& r) override { return make(6, l, r); }

    /// How many of the cards made are still alive.
    int alive() const
    {
        return int(std::count_if(made.begin(), made.end(), [](const auto& card) { return !card.expired(); }));
    }

private:
    Card make(std::int64_t number, const Location& userLocation, const ResizeDelegate& resizeDelegate)
    {
        if (declined.contains(number))
            return nullptr;
        auto card = NBStripViewCellViewController::create<NBWeatherStripTestCard>(resizeDelegate.lock(), nullptr, {}, userLocation);
        card->cardNumber = number;
        constructions.push_back(number);
        made.push_back(card);
        return card;
    }
};

}
