#pragma once

#include "AppShell/Navigation/NBDeckMenu.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/ViewController.h"
#include "UIToolkit/NBSky.h"
#include "ViewControllers/Menu/NBMenuTableView.h"
#include "ViewControllers/Menu/NBToggleMenuItemCell.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class NBAnalyticsReporting;
class NBDebugEnabling;
class NBMenuItem;
class NBMenuSection;
class NBPresentationController;
class NBRefreshReloading;
class NBUnitPreferences;
class NBUserLocationsController;
class NBUserPreferences;

/// The side menu: the left panel of the deck, one table built from the menu definition
/// ("MenuData.plist" in the resources). It keeps a toggle value per item that has one, folds
/// sections in and out under their master items, and runs one action per item identifier from
/// `actionBlocks`: units and launch preferences written, the share sheet, the tour, the rating
/// prompt, the support mail, the terms and privacy pages and the debug controller's actions.
///
/// Every appearance rereads the preferences into the toggle values and snapshots the five unit
/// settings; when the menu disappears after a real unit change, every screen reloads from the cache
/// and the unit settings go to the cloud store.
///
/// A faulty definition is reported once when the menu is made (the section and item named): a
/// missing or malformed file gives an empty menu, an empty option list counts as no toggle, and a
/// section whose master items lead back to it never shows. Main thread only.
class NBMenuViewController final : public plat::ViewController
    , public plat::TableViewDataSource
    , public NBMenuTableViewDelegate
    , public NBToggleMenuItemCellDelegate
    , public NBDeckMenu {
public:
    using ActionBlock = std::function<void(const std::shared_ptr<NBMenuItem>& item, std::optional<double> toggleValue)>;
    using SectionActiveRule = std::function<bool(const NBMenuSection&)>;
    using ItemSelectableRule = std::function<bool(const NBMenuItem&)>;

    static constexpr const char* MenuDataName = "MenuData";
    static constexpr const char* MenuDataType = "plist";
    static constexpr const char* SectionHeaderFooterReuseIdentifier = "SectionHeaderFooter";
    static constexpr double RowHeight = 50;
    /// The tint of the menu's chosen and tinted texts on its panel for the day or night sky. The
    /// app's tint is too dark for either panel: by night the menu takes it half way to white, by
    /// day the panel's tint (`NBPlainPanel::colorOfTint`), so a chosen unit or a unit row's value
    /// stands out on both, beside the white of the others.
    static plat::Color tintForSky(NBSky sky);
    /// The launch modes of the three launch items, as the user preference stores them.
    static const std::map<std::string, std::int32_t>& launchModes();

    /// Reads the menu definition from the resources.
    static std::shared_ptr<NBMenuViewController> create();
    /// With a definition already read; none is a missing definition.
    static std::shared_ptr<NBMenuViewController> createWithMenuData(const std::optional<plat::PropertyList>& menuData);
    ~NBMenuViewController() override;

    // NBDeckMenu
    void setDeckViewController(std::weak_ptr<NBDeckViewController> deck) override { m_deckViewController = std::move(deck); }
    void setICloudController(std::weak_ptr<NBiCloudController> controller) override { m_iCloudController = std::move(controller); }
    std::shared_ptr<NBDeckViewController> deckViewController() const { return m_deckViewController.lock(); }
    std::shared_ptr<NBiCloudController> iCloudController() const { return m_iCloudController.lock(); }

    std::shared_ptr<NBRefreshReloading> refreshController() const { return m_refreshController.lock(); }
    void setRefreshController(std::weak_ptr<NBRefreshReloading> controller) { m_refreshController = std::move(controller); }
    /// None reports nothing.
    const std::shared_ptr<NBAnalyticsReporting>& googleAnalyticsController() const { return m_googleAnalyticsController; }
    void setGoogleAnalyticsController(std::shared_ptr<NBAnalyticsReporting> controller) { m_googleAnalyticsController = std::move(controller); }
    const std::shared_ptr<NBUserLocationsController>& userLocationsController() const { return m_userLocationsController; }
    void setUserLocationsController(std::shared_ptr<NBUserLocationsController> controller) { m_userLocationsController = std::move(controller); }
    const std::shared_ptr<NBPresentationController>& presentationController() const { return m_presentationController; }
    void setPresentationController(std::shared_ptr<NBPresentationController> controller) { m_presentationController = std::move(controller); }
    /// None keeps the debug section hidden.
    const std::shared_ptr<NBDebugEnabling>& debugController() const { return m_debugController; }
    void setDebugController(std::shared_ptr<NBDebugEnabling> controller) { m_debugController = std::move(controller); }

    const std::shared_ptr<NBMenuTableView>& tableView() const { return m_tableView; }
    /// The sky the menu's panel stands for, day or night, as the scene shows the location on
    /// display (`nb_plainPanelSky`): the panel takes its colour for it (`NBPlainPanel::color`).
    NBSky sky() const { return m_sky; }
    const std::vector<std::shared_ptr<NBMenuSection>>& menuSections() const { return m_menuSections; }
    const std::map<std::string, double>& toggleValues() const { return m_toggleValues; }
    std::optional<double> toggleValueForItemID(const std::string& identifier) const;
    void setToggleValue(const std::string& identifier, double value) { m_toggleValues[identifier] = value; }
    const std::map<std::string, ActionBlock>& actionBlocks() const { return m_actionBlocks; }
    void setActionBlock(const std::string& identifier, ActionBlock block) { m_actionBlocks[identifier] = std::move(block); }
    const std::shared_ptr<NBUserPreferences>& userPreferences() const { return m_userPreferences; }
    const std::shared_ptr<NBUnitPreferences>& unitPreferences() const { return m_unitPreferences; }

    // Model queries.
    std::vector<std::shared_ptr<NBMenuItem>> menuItemsInSection(std::size_t section) const;
    /// None for a header row, the footer row and any row past the items.
    std::shared_ptr<NBMenuItem> menuItemAtIndexPath(const plat::IndexPath& indexPath) const;
    /// The first row whose item has the identifier, whether its section shows now or not.
    std::optional<plat::IndexPath> indexPathForItemID(const std::string& identifier) const;
    std::optional<std::size_t> sectionGovernedByItemID(const std::string& identifier) const;
    bool isHeaderInSection(std::size_t section) const;
    bool isSectionHeaderCellAtIndexPath(const plat::IndexPath& indexPath) const;
    bool isSectionFooterCellAtIndexPath(const plat::IndexPath& indexPath) const;
    bool isMenuSectionActive(std::size_t section) const;
    bool isItemActiveAtIndexPath(const plat::IndexPath& indexPath) const;
    bool isItemSelectableAtIndexPath(const plat::IndexPath& indexPath) const;
    std::vector<std::string> toggleOptionNamesForItemAtIndexPath(const plat::IndexPath& indexPath) const;
    /// For an item with options, the first option holding its toggle value (none when none does);
    /// without options, the toggle value itself (0 when there is none).
    std::optional<std::int64_t> selectedToggleOptionIndexForItemAtIndexPath(const plat::IndexPath& indexPath) const;
    bool isToggleOptionEnabled(std::optional<std::int64_t> index, const plat::IndexPath& forItemAtIndexPath) const;
    bool isToggleGroupItemAtIndexPath(const plat::IndexPath& indexPath) const;
    void invokeActionBlockForItemAtIndexPath(const plat::IndexPath& indexPath);
    void loadSettings();
    bool shouldReload() const;

    // Texts.
    static std::string localizedStringForKey(const std::optional<std::string>& key);
    static std::optional<std::string> stringByReplacingPlaceholdersInString(const std::optional<std::string>& text);
    static std::string valueForStringPlaceholderWithName(const std::string& name);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // plat::TableViewDataSource
    std::size_t numberOfSectionsInTableView(plat::TableView&) override;
    std::size_t numberOfRowsInSection(plat::TableView&, std::size_t section) override;
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView&, const plat::IndexPath&) override;
    // NBMenuTableViewDelegate
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, const plat::IndexPath&) override;
    std::shared_ptr<plat::View> backgroundViewForSection(NBMenuTableView&, std::size_t section) override;
    bool shouldHighlightRowAtIndexPath(plat::TableView&, const plat::IndexPath&) override;
    void didSelectRowAtIndexPath(plat::TableView&, const plat::IndexPath&) override;
    void didDeselectRowAtIndexPath(plat::TableView&, const plat::IndexPath&) override;
    // NBToggleMenuItemCellDelegate
    void toggleMenuItemCell(NBToggleMenuItemCell& cell, std::size_t didSelectToggleItemIndex) override;

private:
    explicit NBMenuViewController(const std::optional<plat::PropertyList>& menuData);
    void loadMenuSections(const std::optional<plat::PropertyList>& menuData);
    void checkMenuSections();
    void localizeMenuItems();
    void setupSectionActiveBlocks();
    void setupMenuItemSelectableBlocks();
    /// Fills `actionBlocks`; run once, by the factory, as soon as the screen is owned.
    void setupActionBlocks();
    /// The share row: after the menu has closed, the GIF of the overlay on top when it makes one,
    /// otherwise a screenshot, in the share sheet over the deck.
    void share();
    void updateBackgroundColor();
    void snapshotUnitSettings();
    bool isRowOnTable(const plat::IndexPath& indexPath) const;
    std::shared_ptr<plat::TableViewCell> sectionHeaderFooterCell(std::size_t section);

    std::weak_ptr<NBDeckViewController> m_deckViewController;
    std::weak_ptr<NBiCloudController> m_iCloudController;
    std::weak_ptr<NBRefreshReloading> m_refreshController;
    std::shared_ptr<NBAnalyticsReporting> m_googleAnalyticsController;
    std::shared_ptr<NBUserLocationsController> m_userLocationsController;
    std::shared_ptr<NBPresentationController> m_presentationController;
    std::shared_ptr<NBDebugEnabling> m_debugController;
    std::shared_ptr<NBUserPreferences> m_userPreferences;
    std::shared_ptr<NBUnitPreferences> m_unitPreferences;

    std::shared_ptr<NBMenuTableView> m_tableView;
    // The sky of the location on display, which the menu's panel shows.
    NBSky m_sky { NBSky::Day };
    std::vector<std::shared_ptr<NBMenuSection>> m_menuSections;
    /// Sections whose chain of master items leads back to themselves: never active.
    std::set<std::size_t> m_cyclicSections;
    std::map<std::string, double> m_toggleValues;
    std::map<std::string, ActionBlock> m_actionBlocks;
    std::map<std::string, SectionActiveRule> m_sectionActiveBlocks;
    std::map<std::string, ItemSelectableRule> m_itemSelectableBlocks;

    int m_initialUnitSystemType { 0 };
    int m_initialWindSpeedUnit { 0 };
    int m_initialPrecipitationUnitSystem { 0 };
    int m_initialPressureUnit { 0 };
    int m_initialWindDirectionUnit { 0 };
};
