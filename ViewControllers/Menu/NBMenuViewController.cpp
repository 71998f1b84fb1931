/*
 * Builds the side menu from a property list and runs it as a table of folding sections. The
 * definition is loaded, checked and localized once. After that, what the table shows follows from
 * the section models, the toggle values kept by item ID, and the table's own selection, which
 * decides whether a section with a master item is unfolded. A tap folds or unfolds the governed
 * section, changes the toggle value, redraws the affected rows and then runs the item's action.
 * Each appearance rereads the preferences and notes the units, which are compared again when the
 * menu disappears.
 */
#include "ViewControllers/Menu/NBMenuViewController.h"

#include "AppShell/Presentation/NBAnalyticsReporting.h"
#include "AppShell/Services/NBRefreshReloading.h"
#include "AppShell/Services/NBiCloudController.h"
#include "Locations/NBUserLocation.h"
#include "Locations/NBUserLocationsController.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/LocalizedFormat.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/TextUtilities.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Location/LocationManager.h"
#include "Platform/UI/Label.h"
#include "UIToolkit/NBBundleAdditions.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBColorShading.h"
#include "UIToolkit/NBPlainPanel.h"
#include "UIToolkit/NBLocalizationUtilities.h"
#include "ViewControllers/Menu/NBDebugEnabling.h"
#include "ViewControllers/NBPlainPanelSky.h"
#include "ViewControllers/Menu/NBMenuItem.h"
#include "ViewControllers/Menu/NBMenuSection.h"
#include "ViewControllers/Menu/NBSimpleMenuItemCell.h"
#include "ViewControllers/Menu/NBSimpleMenuSubItemCell.h"
#include "ViewControllers/Menu/NBToggleMenuItemCell.h"
#include "ViewControllers/Menu/NBToggleMenuSubItemCell.h"

#include <algorithm>
#include <cmath>
#include <regex>

namespace {

// These must match the IDs in the menu definition. A section or item whose ID has no rule falls
// back to the general behaviour, so a renamed debug section would no longer be tied to the debug
// controller.
constexpr const char* menuDebugSectionID = "DebugSection";
constexpr const char* menuLaunchToCurrentID = "LaunchToCurrent";
/// How near the bottom an unfolded section may start before the menu scrolls it into view.
constexpr double menuUnfoldScrollMargin = 50;

// A null item names the section alone, in which case the item index is ignored.
std::string menuItemName(const NBMenuSection& section, std::size_t sectionIndex, const NBMenuItem* item, std::size_t itemIndex)
{
    std::string name = "section " + std::to_string(sectionIndex) + " (\"" + section.identifier().value_or("") + "\")";
    if (item)
        name += ", item " + std::to_string(itemIndex) + " (\"" + item->identifier().value_or("") + "\")";
    return name;
}

void reportMenuDataProblem(const std::string& problem)
{
    plat::log::error("MenuData: " + problem);
}

}

// The keys are item IDs of the menu definition and the numbers are the values compared with the
// stored launch mode in loadSettings.
const std::map<std::string, std::int32_t>& NBMenuViewController::launchModes()
{
    static const std::map<std::string, std::int32_t> modes = {
        { "LaunchToLastViewed", 0 },
        { "LaunchToCurrent", 1 },
        { "LaunchToFavorite", 2 },
    };
    return modes;
}

// A missing file and an unreadable one are reported differently but end the same way: no data is
// passed on and the menu is made without sections.
std::shared_ptr<NBMenuViewController> NBMenuViewController::create()
{
    std::optional<plat::PropertyList> menuData;
    if (auto path = plat::resources::pathForResource(MenuDataName, MenuDataType)) {
        menuData = plat::PropertyList::readFile(*path);
        if (!menuData)
            reportMenuDataProblem("the file " + path->string() + " is not a readable property list; the menu is empty");
    } else {
        reportMenuDataProblem("no menu definition among the resources; the menu is empty");
    }
    return createWithMenuData(menuData);
}

std::shared_ptr<NBMenuViewController> NBMenuViewController::createWithMenuData(const std::optional<plat::PropertyList>& menuData)
{
    auto menu = std::shared_ptr<NBMenuViewController>(new NBMenuViewController(menuData));
    // Done after construction because shared_from_this works only once a shared pointer owns the
    // object, which is not yet so inside the constructor.
    menu->setupActionBlocks();
    return menu;
}

NBMenuViewController::NBMenuViewController(const std::optional<plat::PropertyList>& menuData)
    : m_userPreferences(NBUserPreferences::sharedUserPreferences())
    , m_unitPreferences(NBUnitPreferences::sharedPreferences())
{
    // The order matters: the checks and the localization work on loaded sections. Localizing
    // replaces each key by its text in place, so it must run once; a second run would look up
    // translated texts as if they were keys.
    loadMenuSections(menuData);
    checkMenuSections();
    localizeMenuItems();
    setupSectionActiveBlocks();
    setupMenuItemSelectableBlocks();
}

NBMenuViewController::~NBMenuViewController() = default;

void NBMenuViewController::loadMenuSections(const std::optional<plat::PropertyList>& menuData)
{
    if (!menuData)
        return;
    const plat::PropertyList* sections = menuData->find("MenuSections");
    if (!menuData->isDictionary() || !sections || !sections->isArray()) {
        reportMenuDataProblem("no \"MenuSections\" list in the menu definition; the menu is empty");
        return;
    }
    std::size_t index = 0;
    for (const auto& entry : *sections->asArray()) {
        if (auto fields = entry.asDictionary()) {
            m_menuSections.push_back(std::make_shared<NBMenuSection>(*fields));
        } else {
            reportMenuDataProblem("section " + std::to_string(index) + " is not a dictionary; it is left out");
        }
        // Counts left-out entries too, so the message gives the place in the file. Later reports
        // count the kept sections: if entry 0 is dropped, entry 1 of the file is section 0 from
        // there on.
        ++index;
    }
}

void NBMenuViewController::checkMenuSections()
{
    // All IDs are gathered before anything is checked, because a section or group may name an item
    // that comes later in the file.
    std::set<std::string> itemIDs;
    for (const auto& section : m_menuSections) {
        for (const auto& item : section->menuItems().value_or(std::vector<std::shared_ptr<NBMenuItem>> {})) {
            if (item->identifier())
                itemIDs.insert(*item->identifier());
        }
    }
    for (std::size_t sectionIndex = 0; sectionIndex < m_menuSections.size(); ++sectionIndex) {
        const auto& section = *m_menuSections[sectionIndex];
        const auto& master = section.masterItemIdentifier();
        // This only reports. The section stays hidden because isMenuSectionActive finds no path
        // for the master item.
        if (master && !master->empty() && !itemIDs.contains(*master))
            reportMenuDataProblem(menuItemName(section, sectionIndex, nullptr, 0) + ": its master item \"" + *master + "\" is not in the file; the section never shows");
        const auto items = menuItemsInSection(sectionIndex);
        for (std::size_t itemIndex = 0; itemIndex < items.size(); ++itemIndex) {
            // The list is a copy, but its entries point to the menu's own items, so clearing the
            // toggle flag below takes effect on the model.
            auto& item = *items[itemIndex];
            for (const auto& member : item.otherItemsInGroup().value_or(std::vector<std::string> {})) {
                if (!itemIDs.contains(member))
                    reportMenuDataProblem(menuItemName(section, sectionIndex, &item, itemIndex) + ": its group names \"" + member + "\", which is not in the file");
            }
            // A tap on a toggle moves to the next option: with none there is nothing to move to.
            if (item.toggleOptions() && item.toggleOptions()->empty()) {
                reportMenuDataProblem(menuItemName(section, sectionIndex, &item, itemIndex) + ": its option list is empty; it is not a toggle");
                item.setToggle(false);
            }
        }
    }
    // A section shows only while its master item's section shows: a chain of masters that comes
    // back to where it started would never end.
    for (std::size_t start = 0; start < m_menuSections.size(); ++start) {
        // Each walk goes from a section to the section holding its master item. If section 1 has
        // its master in 2 and section 2 has its master in 1, the walk from 1 goes 2, 1 and marks
        // 1; the walk from 2 marks 2. A section 3 with its master in 2 goes 2, 1, 2 and stops
        // unmarked, yet it stays hidden because its master's section is never active.
        std::set<std::size_t> seen { start };
        std::size_t current = start;
        bool cyclic = false;
        while (true) {
            const auto& master = m_menuSections[current]->masterItemIdentifier();
            auto path = master && !master->empty() ? indexPathForItemID(*master) : std::nullopt;
            if (!path)
                break;
            current = path->section;
            if (current == start) {
                cyclic = true;
                break;
            }
            // A loop further on that does not come back here.
            if (!seen.insert(current).second)
                break;
        }
        if (cyclic) {
            // isMenuSectionActive refuses these sections before it follows their masters; that
            // refusal is what ends its recursion.
            m_cyclicSections.insert(start);
            reportMenuDataProblem(menuItemName(*m_menuSections[start], start, nullptr, 0) + ": its master items lead back to it; the section never shows");
        }
    }
}

void NBMenuViewController::localizeMenuItems()
{
    for (const auto& section : m_menuSections) {
        for (const auto& item : section->menuItems().value_or(std::vector<std::shared_ptr<NBMenuItem>> {})) {
            item->setTextLabel(localizedStringForKey(item->textLabel()));
            item->setDetailTextLabel(localizedStringForKey(item->detailTextLabel()));
            if (auto& options = item->toggleOptions()) {
                for (auto& option : *options)
                    option.setName(localizedStringForKey(option.name()));
            }
        }
    }
}

void NBMenuViewController::setupSectionActiveBlocks()
{
    // The debug section shows only while the debug controller allows it; without one, never.
    m_sectionActiveBlocks[menuDebugSectionID] = [this](const NBMenuSection&) { return m_debugController && m_debugController->isEnabled(); };
}

void NBMenuViewController::setupMenuItemSelectableBlocks()
{
    // "When in use", the authorisation the app asks for, counts as much as "always".
    m_itemSelectableBlocks[menuLaunchToCurrentID] = [](const NBMenuItem&) {
        using Status = plat::AuthorizationStatus;
        // Asked anew on every call, so a permission changed while the app runs counts the next
        // time the row is drawn or touched. Not yet determined is accepted as well, so the row can
        // be tapped before the user has answered.
        const Status status = plat::LocationManager::authorizationStatus();
        return plat::LocationManager::locationServicesEnabled()
            && (status == Status::NotDetermined || status == Status::AuthorizedAlways || status == Status::AuthorizedWhenInUse);
    };
}

// Texts.

std::string NBMenuViewController::localizedStringForKey(const std::optional<std::string>& key)
{
    // None becomes an empty string, so after localization every item text is present but possibly
    // empty; code that looks for a missing text must test for emptiness.
    if (!key)
        return {};
    if (*key == "Contact Support")
        return NBLocalizationUtilities::localizedStringForKey("ContactUs_Abbr20", "Contact Support");
    // The degree sign is put in front of the translated letter, so "C" becomes "°C" where the
    // translation is also "C".
    if (*key == "C" || *key == "F")
        return plat::localizedFormat("°%@", { plat::resources::localizedStringIfPresent(*key).value_or("") });
    // The placeholder stays for the display to fill.
    if (*key == "Version {Version}")
        return plat::localizedFormat("%@ {Version}", { plat::resources::localizedStringIfPresent("Version").value_or("") });
    // A key without a translation gives an empty text, not the key itself.
    return plat::resources::localizedStringIfPresent(*key).value_or("");
}

std::optional<std::string> NBMenuViewController::stringByReplacingPlaceholdersInString(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    // One pass from left to right over innermost brace pairs: "{A} ({B})" holds two placeholders,
    // and a value that itself contains braces is never searched again.
    static const std::regex placeholder(R"(\{([^{}]*)\})");
    std::string result;
    auto last = text->cbegin();
    // Copies the text between matches unchanged and puts the value in place of each match. With
    // version 4.2, "Version {Version}" becomes "Version 4.2": "Version " is copied, then the value
    // is added, and nothing is left for the final append.
    for (std::sregex_iterator it(text->cbegin(), text->cend(), placeholder), end; it != end; ++it) {
        result.append(last, (*it)[0].first);
        result += valueForStringPlaceholderWithName((*it)[1].str());
        last = (*it)[0].second;
    }
    result.append(last, text->cend());
    return result;
}

std::string NBMenuViewController::valueForStringPlaceholderWithName(const std::string& name)
{
    // Other names give an empty string, so an unknown placeholder disappears from the text, braces
    // included.
    if (name == "Version")
        return nb_appVersion().value_or("");
    return {};
}

// Model queries.

std::vector<std::shared_ptr<NBMenuItem>> NBMenuViewController::menuItemsInSection(std::size_t section) const
{
    if (section >= m_menuSections.size())
        return {};
    // A missing list reads as an empty one. The vector is a copy, but the items in it are shared
    // with the section.
    return m_menuSections[section]->menuItems().value_or(std::vector<std::shared_ptr<NBMenuItem>> {});
}

bool NBMenuViewController::isHeaderInSection(std::size_t section) const
{
    return section < m_menuSections.size() && m_menuSections[section]->headerHeight() > 0;
}

// Turns a table row into an item by leaving out the header row. With a header and three items, row
// 0 is the header and gives none, rows 1 to 3 give items 0 to 2, and row 4 is the footer and gives
// none. Callers therefore read none as "not an item row".
std::shared_ptr<NBMenuItem> NBMenuViewController::menuItemAtIndexPath(const plat::IndexPath& indexPath) const
{
    const bool header = isHeaderInSection(indexPath.section);
    if (header && indexPath.row() == 0)
        return nullptr;
    const std::size_t index = indexPath.row() - (header ? 1 : 0);
    const auto items = menuItemsInSection(indexPath.section);
    return index < items.size() ? items[index] : nullptr;
}

// The reverse of menuItemAtIndexPath: the header row is added back, so item 2 of a section with a
// header is row 3. The first match in file order wins when an ID occurs twice. A folded section is
// searched too, so the path may name a row the table does not have now; check it with isRowOnTable
// before using it on the table.
std::optional<plat::IndexPath> NBMenuViewController::indexPathForItemID(const std::string& identifier) const
{
    for (std::size_t section = 0; section < m_menuSections.size(); ++section) {
        const auto items = menuItemsInSection(section);
        for (std::size_t index = 0; index < items.size(); ++index) {
            if (items[index]->identifier() == identifier)
                return plat::IndexPath { index + (isHeaderInSection(section) ? 1 : 0), section };
        }
    }
    return std::nullopt;
}

// Sections are searched in file order and the first one naming this item as its master is
// returned.
std::optional<std::size_t> NBMenuViewController::sectionGovernedByItemID(const std::string& identifier) const
{
    for (std::size_t section = 0; section < m_menuSections.size(); ++section) {
        if (m_menuSections[section]->masterItemIdentifier() == identifier)
            return section;
    }
    return std::nullopt;
}

bool NBMenuViewController::isSectionHeaderCellAtIndexPath(const plat::IndexPath& indexPath) const
{
    return isHeaderInSection(indexPath.section) && indexPath.row() == 0;
}

// Decided by exclusion: neither the header nor an item. A row past the end would pass as well, so
// ask only about rows the table has.
bool NBMenuViewController::isSectionFooterCellAtIndexPath(const plat::IndexPath& indexPath) const
{
    return !isSectionHeaderCellAtIndexPath(indexPath) && !menuItemAtIndexPath(indexPath);
}

// Works up the chain of masters together with isItemActiveAtIndexPath: the master item must be
// selected and its own section must be active in turn. Only then is the section's own rule asked,
// if there is one. An empty master ID counts as no master.
bool NBMenuViewController::isMenuSectionActive(std::size_t sectionIndex) const
{
    if (sectionIndex >= m_menuSections.size() || m_cyclicSections.contains(sectionIndex))
        return false;
    const auto& section = *m_menuSections[sectionIndex];
    const auto& master = section.masterItemIdentifier();
    if (master && !master->empty()) {
        auto path = indexPathForItemID(*master);
        if (!path || !isItemActiveAtIndexPath(*path))
            return false;
    }
    if (section.identifier()) {
        if (auto rule = m_sectionActiveBlocks.find(*section.identifier()); rule != m_sectionActiveBlocks.end())
            return rule->second(section);
    }
    return true;
}

bool NBMenuViewController::isItemActiveAtIndexPath(const plat::IndexPath& indexPath) const
{
    // Selection lives in the table alone, so until the view is loaded no item is active and every
    // section with a master counts as folded.
    if (!isMenuSectionActive(indexPath.section) || !m_tableView)
        return false;
    const auto selected = m_tableView->indexPathsForSelectedRows();
    return std::find(selected.begin(), selected.end(), indexPath) != selected.end();
}

bool NBMenuViewController::isItemSelectableAtIndexPath(const plat::IndexPath& indexPath) const
{
    auto item = menuItemAtIndexPath(indexPath);
    if (!item)
        return false;
    if (item->identifier()) {
        // A rule replaces the item's own flags instead of adding to them: with a rule present,
        // neither the selectable nor the toggle flag is looked at.
        if (auto rule = m_itemSelectableBlocks.find(*item->identifier()); rule != m_itemSelectableBlocks.end())
            return rule->second(*item);
    }
    return item->isSelectable() || item->isToggle();
}

std::optional<double> NBMenuViewController::toggleValueForItemID(const std::string& identifier) const
{
    auto found = m_toggleValues.find(identifier);
    return found == m_toggleValues.end() ? std::nullopt : std::optional(found->second);
}

std::vector<std::string> NBMenuViewController::toggleOptionNamesForItemAtIndexPath(const plat::IndexPath& indexPath) const
{
    auto item = menuItemAtIndexPath(indexPath);
    if (item && item->toggleOptions()) {
        std::vector<std::string> names;
        for (const auto& option : *item->toggleOptions())
            names.push_back(option.name().value_or(""));
        return names;
    }
    // The order is fixed: an item without options stores 0 for Off and 1 for On and uses that
    // number as an index into this list.
    return { localizedStringForKey("Off_UC_Abbr3"), localizedStringForKey("On_UC_Abbr3") };
}

std::optional<std::int64_t> NBMenuViewController::selectedToggleOptionIndexForItemAtIndexPath(const plat::IndexPath& indexPath) const
{
    auto item = menuItemAtIndexPath(indexPath);
    if (!item)
        return std::nullopt;
    std::optional<double> value = item->identifier() ? toggleValueForItemID(*item->identifier()) : std::nullopt;
    // Without options the stored number is itself the index, so 1.0 gives 1, and an item with no
    // stored value counts as Off.
    if (!item->toggleOptions())
        return value ? static_cast<std::int64_t>(std::trunc(*value)) : 0;
    if (!value)
        return std::nullopt;
    const auto& options = *item->toggleOptions();
    // With options the stored number is an option's value and has to be searched for: for values
    // 2, 5 and 7, a stored 5 gives index 1. A value that matches no option gives none, so no
    // option is shown as chosen.
    for (std::size_t index = 0; index < options.size(); ++index) {
        if (options[index].value() == *value)
            return static_cast<std::int64_t>(index);
    }
    return std::nullopt;
}

bool NBMenuViewController::isToggleOptionEnabled(std::optional<std::int64_t> index, const plat::IndexPath& forItemAtIndexPath) const
{
    auto item = menuItemAtIndexPath(forItemAtIndexPath);
    if (item && item->toggleOptions())
        return true;
    // Without options the two are Off and On: only On is drawn as enabled.
    return index != 0;
}

// An empty list also makes the item a group member; only a definition without the list does not.
bool NBMenuViewController::isToggleGroupItemAtIndexPath(const plat::IndexPath& indexPath) const
{
    auto item = menuItemAtIndexPath(indexPath);
    return item && item->otherItemsInGroup().has_value();
}

void NBMenuViewController::invokeActionBlockForItemAtIndexPath(const plat::IndexPath& indexPath)
{
    auto item = menuItemAtIndexPath(indexPath);
    if (!item || !item->identifier())
        return;
    auto action = m_actionBlocks.find(*item->identifier());
    if (action == m_actionBlocks.end() || !action->second)
        return;
    // Both the action and the controller are held for the length of the call, so an action that
    // replaces its own entry or lets go of the menu does not destroy what is still running.
    auto block = action->second;
    auto protector = shared_from_this();
    block(item, toggleValueForItemID(*item->identifier()));
}

// Fills the toggle values from the preferences, under the IDs of the items that show them. The
// launch items work as a radio group: with mode 1 stored, "LaunchToCurrent" gets 1 and the other
// two get 0.
void NBMenuViewController::loadSettings()
{
    m_toggleValues["UnitSystem"] = m_unitPreferences->unitSystem();
    m_toggleValues["WindSpeed"] = m_unitPreferences->windSpeedUnit();
    m_toggleValues["Measurement"] = m_unitPreferences->precipitationUnitSystem();
    m_toggleValues["Pressure"] = m_unitPreferences->pressureUnit();
    m_toggleValues["WindDirection"] = m_unitPreferences->windDirectionUnit();
    for (const auto& [identifier, mode] : launchModes())
        m_toggleValues[identifier] = m_userPreferences->launchToLocationMode() == mode ? 1 : 0;
    m_toggleValues["NotificationsForFavoriteLocation"] = m_userPreferences->areWeatherNotificationsEnabled() ? 1 : 0;
}

// Compares the five unit settings with those noted when the menu appeared. A unit changed and
// changed back counts as no change, and the launch mode and notifications play no part.
bool NBMenuViewController::shouldReload() const
{
    return m_unitPreferences->unitSystem() != m_initialUnitSystemType || m_unitPreferences->windSpeedUnit() != m_initialWindSpeedUnit
        || m_unitPreferences->precipitationUnitSystem() != m_initialPrecipitationUnitSystem
        || m_unitPreferences->pressureUnit() != m_initialPressureUnit || m_unitPreferences->windDirectionUnit() != m_initialWindDirectionUnit;
}

// Must run at every appearance; otherwise a change made in an earlier visit would count again when
// the menu next disappears.
void NBMenuViewController::snapshotUnitSettings()
{
    m_initialUnitSystemType = m_unitPreferences->unitSystem();
    m_initialWindSpeedUnit = m_unitPreferences->windSpeedUnit();
    m_initialPrecipitationUnitSystem = m_unitPreferences->precipitationUnitSystem();
    m_initialPressureUnit = m_unitPreferences->pressureUnit();
    m_initialWindDirectionUnit = m_unitPreferences->windDirectionUnit();
}

// Life cycle.

void NBMenuViewController::loadView()
{
    ViewController::loadView();
    m_tableView = NBMenuTableView::create(view()->bounds());
}

void NBMenuViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(NBPlainPanel::color(m_sky));
    view()->setTintColor(tintForSky(m_sky));
    m_tableView->setFrame(view()->bounds());
    m_tableView->setBackgroundColor(plat::Color::clear());
    m_tableView->setSeparatorStyle(plat::TableView::SeparatorStyle::None);
    m_tableView->setRowHeight(RowHeight);
    m_tableView->setScrollsToTop(false);
    // Each unfolded section depends on its master row staying selected. With single selection, a
    // tap on another row would take that selection away and the section would lose its rows.
    m_tableView->setAllowsMultipleSelection(true);
    // No separator lines below the last row.
    m_tableView->setTableFooterView(plat::View::create());
    // Each reuse identifier must equal a type string of the menu definition, because
    // cellForRowAtIndexPath asks for cells by that string. A type not registered here gets a plain
    // cell with a title.
    m_tableView->registerCellBuilder([] { return NBSimpleMenuItemCell::create(); }, NBSimpleMenuItemCell::ReuseIdentifier);
    m_tableView->registerCellBuilder([] { return NBToggleMenuItemCell::create(); }, NBToggleMenuItemCell::ReuseIdentifier);
    m_tableView->registerCellBuilder([] { return NBSimpleMenuSubItemCell::create(); }, NBSimpleMenuSubItemCell::ReuseIdentifier);
    m_tableView->registerCellBuilder([] { return NBToggleMenuSubItemCell::create(); }, NBToggleMenuSubItemCell::ReuseIdentifier);
    m_tableView->registerCellBuilder([] { return NBSimpleMenuSubItemCell::create(NBSimpleMenuSubItemCell::HeadingReuseIdentifier); },
        NBSimpleMenuSubItemCell::HeadingReuseIdentifier);
    auto self = std::static_pointer_cast<NBMenuViewController>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<plat::TableViewDataSource>(self));
    m_tableView->setMenuDelegate(std::static_pointer_cast<NBMenuTableViewDelegate>(self));
    view()->addSubview(m_tableView);
}

void NBMenuViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    m_tableView->setFrame(view()->bounds());
}

// The sky is worked out before either colour because both derive from it; without a locations
// controller it is asked for with no location.
void NBMenuViewController::updateBackgroundColor()
{
    // The sky of the location on display, as the scene shows it from its stored forecast whatever
    // its age: opening the menu asks the network for nothing.
    m_sky = nb_plainPanelSky(m_userLocationsController ? m_userLocationsController->activeUserLocation() : nullptr);
    view()->setBackgroundColor(NBPlainPanel::color(m_sky));
    view()->setTintColor(tintForSky(m_sky));
}

// By day the panel's own rule adapts the tint to the sky. By night the tint is mixed evenly with
// white, so a component of 0.2 becomes 0.6.
plat::Color NBMenuViewController::tintForSky(NBSky sky)
{
    const plat::Color& tint = NBColor::appTintColor();
    if (!sky.isNight())
        return NBPlainPanel::colorOfTint(tint, sky);
    // Half way to white.
    return nb_colorOver(plat::Color::white(), tint, 0.5);
}

void NBMenuViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Read before the table is reloaded further down, so the rows are drawn with the current
    // preferences and not with values from the last visit.
    loadSettings();
    updateBackgroundColor();
    snapshotUnitSettings();

    // Rows selected before stay selected, so open sections stay open: each master row is selected
    // again before the section it unfolds is counted anew.
    auto selected = m_tableView->indexPathsForSelectedRows();
    // Sorted by section and then by row, so a master in an earlier section is restored before the
    // selected rows of the section it unfolds.
    std::sort(selected.begin(), selected.end(), [](const plat::IndexPath& a, const plat::IndexPath& b) {
        return std::pair(a.section, a.row()) < std::pair(b.section, b.row());
    });
    m_tableView->reloadData();
    for (const auto& path : selected) {
        // Row counts depend on the selection, so a selected row in a section still folded does not
        // exist yet. With rows (0,2) and (1,1) selected and (0,2) the master of section 1,
        // selecting (0,2) and reloading section 1 brings back its rows, and (1,1) then passes this
        // test.
        if (!isRowOnTable(path))
            continue;
        m_tableView->selectRowAtIndexPath(path, false, plat::TableView::ScrollPosition::None);
        auto item = menuItemAtIndexPath(path);
        if (auto governed = item && item->identifier() ? sectionGovernedByItemID(*item->identifier()) : std::nullopt)
            m_tableView->reloadSections({ *governed }, plat::TableView::RowAnimation::None);
    }

    if (m_googleAnalyticsController)
        m_googleAnalyticsController->captureScreenViewForViewController(*this);
}

// Does nothing more unless a unit differs from the one noted at appearance. Both controllers are
// held weakly, and either step is left out when its controller is gone.
void NBMenuViewController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    if (!shouldReload())
        return;
    if (auto refresh = m_refreshController.lock())
        refresh->initiateReloadFromCacheForAllRefreshablesWithAnimation(true);
    if (auto cloud = m_iCloudController.lock())
        cloud->syncSettingsToiCloud();
}

// The section is tested first, so the table is never asked for the row count of a section it does
// not have.
bool NBMenuViewController::isRowOnTable(const plat::IndexPath& indexPath) const
{
    return indexPath.section < m_tableView->numberOfSections() && indexPath.row() < m_tableView->numberOfRowsInSection(indexPath.section);
}

// Table.

std::size_t NBMenuViewController::numberOfSectionsInTableView(plat::TableView&)
{
    // Folded sections are counted too and simply have no rows, so a table section number is always
    // an index into the section models.
    return m_menuSections.size();
}

std::size_t NBMenuViewController::numberOfRowsInSection(plat::TableView&, std::size_t section)
{
    if (!isMenuSectionActive(section))
        return 0;
    const auto& menuSection = *m_menuSections[section];
    // An active section with four items, a header and a footer has six rows; the header and footer
    // add a row only when their height is above 0.
    return menuItemsInSection(section).size() + (menuSection.headerHeight() > 0 ? 1 : 0) + (menuSection.footerHeight() > 0 ? 1 : 0);
}

// The order of the tests matters: a row without an item that is not the header can only be the
// footer, and below that test the item may be used freely. Only shaded sections have the lower
// rows, 30 for a heading, 44 with a detail text and 40 without; an empty detail text counts as
// none.
std::optional<double> NBMenuViewController::heightForRowAtIndexPath(plat::TableView& table, const plat::IndexPath& indexPath)
{
    const auto& section = *m_menuSections.at(indexPath.section);
    if (isSectionHeaderCellAtIndexPath(indexPath))
        return section.headerHeight();
    auto item = menuItemAtIndexPath(indexPath);
    if (!item)
        return section.footerHeight();
    if (!section.hasShading())
        return table.rowHeight();
    if (item->type() == NBMenuItem::HeadingLabel)
        return 30;
    return item->detailTextLabel().value_or("").empty() ? 40 : 44;
}

std::shared_ptr<plat::TableViewCell> NBMenuViewController::sectionHeaderFooterCell(std::size_t section)
{
    auto cell = m_tableView->dequeueReusableCellWithIdentifier(SectionHeaderFooterReuseIdentifier);
    if (!cell) {
        cell = plat::TableViewCell::create(plat::TableViewCell::Style::Default, SectionHeaderFooterReuseIdentifier);
        // The line sits out of sight.
        cell->setSeparatorInset(plat::EdgeInsets { .top = 0, .left = 320, .bottom = 0, .right = 0 });
        cell->setBackgroundColor(plat::Color::clear());
        cell->setSelectionStyle(plat::TableViewCell::SelectionStyle::None);
    }
    // Set on every use, since a reused cell may come from a section of the other kind. A shaded
    // section already has the same faint white behind all its rows, so its header and footer stay
    // clear and do not add a second layer.
    cell->contentView()->setBackgroundColor(m_menuSections[section]->hasShading() ? plat::Color::clear() : plat::Color::fromWhite(1, 0.05));
    return cell;
}

std::shared_ptr<plat::TableViewCell> NBMenuViewController::cellForRowAtIndexPath(plat::TableView&, const plat::IndexPath& indexPath)
{
    auto item = menuItemAtIndexPath(indexPath);
    if (!item)
        return sectionHeaderFooterCell(indexPath.section);

    const std::string typeString = item->typeString().value_or("");
    auto cell = m_tableView->dequeueReusableCellWithIdentifier(typeString);
    // The cell is reached through the fields interface, so one configuration serves every
    // registered kind; a cell without that interface gives null and is handled as a plain one.
    auto fields = std::dynamic_pointer_cast<NBMenuItemDataFields>(cell);
    if (!cell || !fields) {
        // A type no cell is registered for still shows its title.
        auto plain = cell ? cell : plat::TableViewCell::create(plat::TableViewCell::Style::Default, typeString);
        plain->setBackgroundColor(plat::Color::clear());
        plain->textLabel()->setTextColor(plat::Color::white());
        plain->textLabel()->setText(stringByReplacingPlaceholdersInString(item->textLabel()).value_or(""));
        return plain;
    }

    using Field = NBMenuItemDataFields::Field;
    // Worked out once here because several fields below need them, and the value text and its
    // enabled state must speak of the same index.
    const bool selectable = isItemSelectableAtIndexPath(indexPath);
    const auto names = toggleOptionNamesForItemAtIndexPath(indexPath);
    const auto selectedIndex = selectedToggleOptionIndexForItemAtIndexPath(indexPath);
    // Matches didSelectRowAtIndexPath, which deselects exactly the rows whose selection does not
    // persist.
    if (fields->answersMenuItemField(Field::Momentary))
        fields->setMomentary(!item->isSelectionPersistent());
    if (fields->answersMenuItemField(Field::TitleString))
        fields->setTitleString(stringByReplacingPlaceholdersInString(item->textLabel()));
    if (fields->answersMenuItemField(Field::SubtitleString))
        fields->setSubtitleString(stringByReplacingPlaceholdersInString(item->detailTextLabel()));
    if (fields->answersMenuItemField(Field::IconImage)) {
        auto image = item->iconName() ? plat::Image::named(*item->iconName()) : nullptr;
        fields->setIconImage(image ? image->withRenderingMode(plat::ImageRenderingMode::AlwaysTemplate) : nullptr);
    }
    if (fields->answersMenuItemField(Field::TitleTinted))
        fields->setTitleTinted(item->isTitleTinted());
    // Marks a row that could normally be tapped but is refused by its rule, such as
    // "LaunchToCurrent" with location services off. A plain label, neither selectable nor a
    // toggle, is not marked as disabled.
    if (fields->answersMenuItemField(Field::SelectionDisabled))
        fields->setSelectionDisabled(!selectable && (item->isSelectable() || item->isToggle()));
    if (fields->answersMenuItemField(Field::ToggleItemValues))
        fields->setToggleItemValues(names);
    if (fields->answersMenuItemField(Field::SelectedToggleItemIndex))
        fields->setSelectedToggleItemIndex(selectedIndex);
    if (fields->answersMenuItemField(Field::ToggleValue)) {
        std::optional<std::string> value;
        // The index may be none or lie outside the names: an item without options and a stored 3
        // has just two names, and then no value is shown.
        if (selectedIndex && *selectedIndex >= 0 && static_cast<std::size_t>(*selectedIndex) < names.size())
            value = plat::uppercase(names[static_cast<std::size_t>(*selectedIndex)], plat::Locale::current());
        fields->setToggleValue(value);
    }
    if (fields->answersMenuItemField(Field::ToggleValueEnabled))
        fields->setToggleValueEnabled(isToggleOptionEnabled(selectedIndex, indexPath));
    // Repeated for each row shown, so that a tap on one of the cell's options reaches
    // toggleMenuItemCell of this controller.
    if (auto toggleCell = std::dynamic_pointer_cast<NBToggleMenuItemCell>(cell))
        toggleCell->setDelegate(std::static_pointer_cast<NBToggleMenuItemCellDelegate>(
            std::static_pointer_cast<NBMenuViewController>(shared_from_this())));
    return cell;
}

// The table places and moves the view, so no frame is set here. It takes no touches, being there
// only to shade the area behind the rows.
std::shared_ptr<plat::View> NBMenuViewController::backgroundViewForSection(NBMenuTableView&, std::size_t section)
{
    if (section >= m_menuSections.size() || !m_menuSections[section]->hasShading())
        return nullptr;
    auto view = plat::View::create();
    view->setBackgroundColor(plat::Color::fromWhite(1, 0.05));
    view->setUserInteractionEnabled(false);
    return view;
}

bool NBMenuViewController::shouldHighlightRowAtIndexPath(plat::TableView&, const plat::IndexPath& indexPath)
{
    return isItemSelectableAtIndexPath(indexPath);
}

// The steps depend on their order: the selection is settled first, as it decides what the governed
// section shows; then the toggle value changes and its rows are redrawn; the action comes last and
// receives the new value. A header or footer tap ends at once.
void NBMenuViewController::didSelectRowAtIndexPath(plat::TableView&, const plat::IndexPath& indexPath)
{
    auto item = menuItemAtIndexPath(indexPath);
    if (!item)
        return;
    auto protector = shared_from_this();
    if (!item->isSelectionPersistent())
        m_tableView->deselectRowAtIndexPath(indexPath, true);

    const std::string identifier = item->identifier().value_or("");
    if (auto governed = item->identifier() ? sectionGovernedByItemID(identifier) : std::nullopt) {
        // The tapped row is selected by now, so the section counts its rows and unfolds. This
        // works for a master whose selection persists; one that does not persist was deselected
        // just above and leaves the section folded.
        m_tableView->reloadSections({ *governed }, plat::TableView::RowAnimation::Automatic);
        const plat::Rect section = m_tableView->rectForSection(*governed);
        const plat::Rect visible = m_tableView->bounds();
        // With the table unscrolled and 600 high, a section starting at 560 is past the limit of
        // 550. If it ends at 800 the table scrolls to offset 200, which brings the section's end
        // to the lower edge. A section starting at 500 causes no scrolling.
        if (!section.isNull() && section.minY() >= visible.maxY() - menuUnfoldScrollMargin)
            m_tableView->setContentOffset({ 0, section.maxY() - m_tableView->bounds().height() }, true);
    }

    if (item->isToggle() && item->identifier()) {
        std::vector<plat::IndexPath> rows { indexPath };
        if (item->otherItemsInGroup()) {
            // A group works like radio buttons: the tapped item gets 1 and the others 0, so
            // tapping the chosen item again leaves it chosen.
            m_toggleValues[identifier] = 1;
            for (const auto& member : *item->otherItemsInGroup()) {
                m_toggleValues[member] = 0;
                // A member without a row on the table now has nothing to redraw.
                if (auto path = indexPathForItemID(member); path && isRowOnTable(*path))
                    rows.push_back(*path);
            }
        } else {
            const auto& options = item->toggleOptions();
            const std::size_t count = options ? options->size() : 2;
            if (count > 0) {
                const auto selected = selectedToggleOptionIndexForItemAtIndexPath(indexPath);
                // Moves on by one and wraps at the end: with option values 2, 5 and 7 and a stored
                // 7, index 2 leads to (2 + 1) % 3 = 0, and 2 is stored. When the stored value
                // matches no option, the first one is taken. Without options the count is 2 and
                // the index itself is stored, so 1 goes back to 0.
                const std::size_t next = selected && *selected >= 0 ? (static_cast<std::size_t>(*selected) + 1) % count : 0;
                m_toggleValues[identifier] = options ? (*options)[next].value() : static_cast<double>(next);
            }
        }
        // Needed because the cells hold copies of the values; changing the stored number alone
        // would leave the old text on screen.
        m_tableView->reloadRowsAtIndexPaths(rows, plat::TableView::RowAnimation::None);
    }

    invokeActionBlockForItemAtIndexPath(indexPath);
}

// The counterpart of the unfolding above: the master row is no longer selected, so the reload
// finds the section inactive and removes its rows.
void NBMenuViewController::didDeselectRowAtIndexPath(plat::TableView&, const plat::IndexPath& indexPath)
{
    auto item = menuItemAtIndexPath(indexPath);
    if (!item || !item->identifier())
        return;
    if (auto governed = sectionGovernedByItemID(*item->identifier()))
        m_tableView->reloadSections({ *governed }, plat::TableView::RowAnimation::Automatic);
}

// Handles a choice made directly on one of the cell's options, where didSelectRowAtIndexPath steps
// to the next one. The item is found through the cell's present row, so a cell that is no longer
// in the table is ignored.
void NBMenuViewController::toggleMenuItemCell(NBToggleMenuItemCell& cell, std::size_t didSelectToggleItemIndex)
{
    auto path = m_tableView->indexPathForCell(cell);
    auto item = path ? menuItemAtIndexPath(*path) : nullptr;
    if (!item || !item->identifier())
        return;
    // The same storage rule as for a tap on the row: the option's value when there are options,
    // otherwise the index, 0 for Off and 1 for On. An index beyond the options leaves the stored
    // value unchanged.
    if (const auto& options = item->toggleOptions()) {
        if (didSelectToggleItemIndex < options->size())
            m_toggleValues[*item->identifier()] = (*options)[didSelectToggleItemIndex].value();
    } else {
        m_toggleValues[*item->identifier()] = static_cast<double>(didSelectToggleItemIndex);
    }
    // Runs after the value is stored, because the action is handed whatever the toggle values hold
    // at that moment.
    invokeActionBlockForItemAtIndexPath(*path);
}
