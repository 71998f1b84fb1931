#pragma once

#include "AppShell/Navigation/NBLocationManagementController.h"
#include "ViewControllers/ForecastCards/NBDailyDetailsViewControllerLayoutModel.h"

#include <memory>
#include <optional>

/// The daily-details pager's location paging, which carries the shown page's choice (day, half,
/// indicator slot, scroll offset) to the pages of the other locations: a page made for the strip
/// gets `initialLayoutModel`; a page added as the locations grow, the pages left when the shown
/// page goes, and every page the user activates get the shown page's current choice.
///
/// "The shown page" is the page in view. A page without days has no choice to give: adding or
/// removing a location then hands the other pages none (their first day, the day half, the first
/// slot), while an activation changes nothing.
///
/// It is its own location-management delegate; it keeps the page factory it is given (the base
/// holds it weakly). Made with `create`; main thread only.
class NBDailyDetailsDataSource final : public NBLocationManagementController
    , public NBLocationListManagementControllerDelegate {
public:
    using LayoutModel = NBDailyDetailsViewControllerLayoutModel;
    using Page = NBLocationManagementController::Page;

    static std::shared_ptr<NBDailyDetailsDataSource> create();
    NBDailyDetailsDataSource();
    ~NBDailyDetailsDataSource() override;

    /// What the next page entering the strip receives; the opener's model at first.
    const std::optional<LayoutModel>& initialLayoutModel() const { return m_initialLayoutModel; }
    void setInitialLayoutModel(std::optional<LayoutModel> model) { m_initialLayoutModel = std::move(model); }

    /// Holds the factory strongly and makes it the base's page factory.
    void setPageFactory(std::shared_ptr<NBViewControllerHasUserLocationFactory> factory);
    const std::shared_ptr<NBViewControllerHasUserLocationFactory>& pageFactory() const { return m_pageFactory; }

    /// The page loads its data (stored at once, then fetched when due) and takes the shown page's
    /// choice, when that page has one.
    void activateViewController(const Page& page);

    // NBStripViewControllerDataSource
    Page viewControllerAtIndex(NBStripViewController& strip, std::size_t index) override;
    // NBStripViewControllerDelegate
    void willActivateViewController(NBStripViewController& strip, const Page& page) override;

    // NBLocationListManagementControllerDelegate
    void willPresentViewController(NBLocationManagementController&, const Page& page) override;
    void finishedNormalizingAroundViewController(NBLocationManagementController&, const Page& page) override;
    void willAddViewControllerToStrip(NBLocationManagementController&, const Page& page) override;
    void willRemoveViewControllerFromStrip(NBLocationManagementController&, const Page& page) override;

private:
    std::optional<LayoutModel> m_initialLayoutModel;
    std::shared_ptr<NBViewControllerHasUserLocationFactory> m_pageFactory;
};
