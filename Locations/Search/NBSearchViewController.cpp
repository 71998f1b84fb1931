/*
 * Runs the search screen: it builds the views in code, hands the typed text to its behaviour
 * object (m_delegate) and lists the answers. Two fields decide what the table shows. While
 * m_loading is set there is one spinner row; otherwise m_searchResults gives no rows when absent,
 * one no-results row when empty, and a row per result when filled. The behaviour ends loading by
 * calling setSearchResults, and until then keystrokes are not forwarded and rows cannot be picked.
 * Calls into the behaviour may close the screen, so strong references are held while they run.
 */
#include "Locations/Search/NBSearchViewController.h"

#include "Locations/NBUserLocationsController.h"
#include "Locations/Search/NBEasterEggChecking.h"
#include "Locations/Search/NBLocationSearchCell.h"
#include "Locations/Search/NBPinpointSelectorCell.h"
#include "Locations/Search/NBSearchViewControllerDelegate.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Location/LocationManager.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Storyboard.h"
#include "Platform/UI/TableViewCell.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBSearchField.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "UIToolkit/NBTouchPassthroughView.h"

#include <cctype>
#include <cmath>

namespace {

// The screen's frame: the status bar's band, then a 44-point bar holding the field, the GPS button
// and the close button, then the results.
constexpr double statusBarBand = 20;
constexpr double barHeight = 44;
constexpr double buttonSide = 44;
constexpr double fieldMargin = 10;
constexpr double fieldHeight = 30;
// The field's left view: the magnifying glass at x 7 in a 35 x 30 box.
constexpr plat::Size glassBox { 35, 30 };
constexpr double glassX = 7;
constexpr double dimmedGlassAlpha = 0.4;

constexpr plat::Color fieldBackground = plat::Color::fromWhite(1, 0.18);
constexpr plat::Color separatorColor = plat::Color::fromWhite(1, 0.25);

// Bytes from 0x80 up are parts of multi-byte characters in UTF-8 text. Ruling them out keeps a
// name that starts or ends with an accented letter whole.
bool isTrimmed(unsigned char c) { return c < 0x80 && (std::isspace(c) || std::ispunct(c)); }

// A template image is drawn in the view's tint colour. A name without an image gives null, which
// callers pass on.
std::shared_ptr<const plat::Image> templateImageNamed(std::string_view name)
{
    auto image = plat::Image::named(name);
    return image ? image->withRenderingMode(plat::ImageRenderingMode::AlwaysTemplate) : nullptr;
}

}

std::shared_ptr<NBSearchViewController> NBSearchViewController::create()
{
    // The observers need a weak pointer to the screen, which exists only once a shared_ptr owns
    // it, so they are added here and not in the constructor.
    auto screen = std::shared_ptr<NBSearchViewController>(new NBSearchViewController());
    // Keyboard changes are followed for the screen's whole life, loaded view or not.
    std::weak_ptr<NBSearchViewController> weakScreen = screen;
    // One handler serves showing and hiding, since only the keyboard's end frame matters. It
    // captures the screen weakly, because a strong capture would let the notification center keep
    // the screen alive.
    auto follow = [weakScreen](const plat::Notification& notification) {
        auto self = weakScreen.lock();
        auto frame = notification.value<plat::Rect>(plat::TextField::KeyboardFrameEndUserInfoKey);
        if (self && frame)
            self->keyboardWillChange(*frame);
    };
    auto& center = plat::NotificationCenter::defaultCenter();
    screen->m_keyboardWillShow = center.addObserver(plat::TextField::KeyboardWillShowNotification, follow);
    screen->m_keyboardWillHide = center.addObserver(plat::TextField::KeyboardWillHideNotification, follow);
    return screen;
}

std::shared_ptr<NBSearchViewController> NBSearchViewController::fromStoryboard(plat::Storyboard& storyboard)
{
    // Gives null when the storyboard's initial scene builds some other kind of view controller.
    return std::dynamic_pointer_cast<NBSearchViewController>(storyboard.instantiateInitialViewController());
}

NBSearchViewController::NBSearchViewController() = default;

NBSearchViewController::~NBSearchViewController() = default;

// shared_from_this yields a base class pointer, so it is cast back to this class. It needs an
// existing shared owner and must not be called from the constructor or destructor.
std::shared_ptr<NBSearchViewController> NBSearchViewController::self()
{
    return std::static_pointer_cast<NBSearchViewController>(shared_from_this());
}

// Strips whitespace and ASCII punctuation from both ends and leaves the inside alone: " ,St.
// Louis, MO. " becomes "St. Louis, MO". A text of nothing but such characters becomes empty, since
// both loops stop where the ends meet.
std::string NBSearchViewController::trimmedSearchText(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isTrimmed(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && isTrimmed(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

void NBSearchViewController::setShouldShowCancelButton(bool show)
{
    // Kept in a field as well, because the button does not exist before the view loads;
    // viewDidLoad applies the stored value then.
    m_shouldShowCancelButton = show;
    if (auto button = closeButton())
        button->setHidden(!show);
}

void NBSearchViewController::setSearchResults(std::optional<std::vector<NBSearchResult>> results)
{
    // Both fields change before the reload, because the table asks for its row count and cells
    // from them. An absent list empties the table, while an empty one brings up the no-results
    // row.
    m_searchResults = std::move(results);
    m_loading = false;
    if (auto table = tableView())
        table->reloadData();
}

// The screen's views, as its storyboard scene lays them out.
void NBSearchViewController::loadView()
{
    const plat::Rect screenBounds = plat::Screen::mainBounds();
    const double width = screenBounds.width();
    auto view = plat::View::create(screenBounds);
    view->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    view->setBackgroundColor(NBSkyTextHalo::OverlayVeil);
    // White glyphs and names: the app's tint would sink into the veil.
    view->setTintColor(plat::Color::white());

    // On a 320-point screen the field is at y 20 + (44 - 30) / 2 = 27 and is 320 - 10 - 88 - 4 =
    // 218 points wide. It ends at 228, 4 points short of the GPS button at 232.
    auto field = NBSearchField::createFromNib({ fieldMargin, statusBarBand + (barHeight - fieldHeight) / 2,
        width - fieldMargin - 2 * buttonSide - 4, fieldHeight });
    field->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    field->setBackgroundColor(fieldBackground);
    field->layer()->setCornerRadius(4);
    field->setTextColor(plat::Color::white());
    field->setFont(NBFont::lightAppFontOfSize(18));
    field->setClearButtonMode(plat::TextFieldViewMode::WhileEditing);
    view->addSubview(field);

    auto gps = plat::Button::create();
    gps->setFrame({ width - 2 * buttonSide, statusBarBand, buttonSide, buttonSide });
    gps->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin);
    gps->setImage(plat::Image::named("search_gps_icon"));
    view->addSubview(gps);

    auto spinner = plat::ActivityIndicatorView::create(plat::ActivityIndicatorView::Style::White);
    // The spinner sits exactly where the GPS button is, because it takes the button's place while
    // a position is being looked for.
    spinner->setCenter(gps->center());
    spinner->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin);
    view->addSubview(spinner);

    auto close = plat::Button::create();
    close->setFrame({ width - buttonSide, statusBarBand, buttonSide, buttonSide });
    close->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin);
    close->setImage(plat::Image::named("close_icon"));
    view->addSubview(close);

    const double top = statusBarBand + barHeight;
    // The half-point line fills the bar's last half point, from 63.5 to 64, so it does not overlap
    // the table that starts at 64.
    auto line = plat::View::create({ 0, top - 0.5, width, 0.5 });
    line->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    line->setBackgroundColor(separatorColor);
    view->addSubview(line);

    auto container = NBTouchPassthroughView::create({ 0, top, width, screenBounds.height() - top });
    container->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    view->addSubview(container);
    auto table = plat::TableView::create(container->bounds());
    table->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    table->setBackgroundColor(std::nullopt);
    table->setRowHeight(RowHeight);
    table->setSeparatorColor(separatorColor);
    // The prototype cells.
    table->registerCellBuilder([] { return NBLocationSearchCell::create(); }, LocationSearchCellIdentifier);
    table->registerCellBuilder([] { return NBPinpointSelectorCell::create(); }, PinpointSearchCellIdentifier);
    container->addSubview(table);

    // The controls and the table get the screen weakly: the screen owns its views, and strong
    // references back would form a cycle that never frees either.
    auto screen = self();
    field->setDelegate(std::weak_ptr<plat::TextFieldDelegate>(screen));
    field->addTarget(std::weak_ptr(screen), &NBSearchViewController::textFieldEditingChanged, plat::ControlEventEditingChanged);
    gps->addTarget(std::weak_ptr(screen), &NBSearchViewController::gpsButtonTapped, plat::ControlEventTouchUpInside);
    close->addTarget(std::weak_ptr(screen), &NBSearchViewController::closeButtonTapped, plat::ControlEventTouchUpInside);
    table->setDataSource(std::weak_ptr<plat::TableViewDataSource>(screen));
    table->setDelegate(std::weak_ptr<plat::TableViewDelegate>(screen));

    m_tableView = table;
    m_tableContainerView = container;
    m_gpsButton = gps;
    m_gpsSpinner = spinner;
    m_searchTextField = field;
    m_closeButton = close;
    setView(view);
}

void NBSearchViewController::viewDidLoad()
{
    NBPresentableViewController::viewDidLoad();
    auto table = tableView();
    table->setSeparatorInset({});
    table->setAccessibilityIdentifier(TableAccessibilityIdentifier);
    tableContainerView()->setTargetSubview(table);

    auto field = searchTextField();
    const std::string placeholder = plat::resources::localizedString("Search_Abbr10");
    field->setPlaceholder(placeholder);
    field->setAccessibilityLabel(placeholder);

    auto close = closeButton();
    // The same image as in loadView, now as a template so that it follows the view's white tint.
    close->setImage(templateImageNamed("close_icon"));
    close->setHidden(!m_shouldShowCancelButton);
    auto gps = gpsButton();
    if (auto image = gps->currentImage())
        gps->setImage(image->withRenderingMode(plat::ImageRenderingMode::AlwaysTemplate));

    auto box = plat::View::create({ { 0, 0 }, glassBox });
    box->setUserInteractionEnabled(false);
    auto glass = plat::ImageView::create(templateImageNamed("FLE_MagnifyingGlass"));
    glass->sizeToFit();
    const plat::Size size = glass->bounds().size;
    // Rounding down keeps the glass on a whole point: an image 15 points high gets y 7 instead of
    // 7.5.
    glass->setFrame({ glassX, std::floor((glassBox.height - size.height) / 2), size.width, size.height });
    box->addSubview(glass);
    field->setLeftView(box);
    field->setLeftViewMode(plat::TextFieldViewMode::Always);
    m_magnifyingGlass = glass;

    // The field takes the focus once the view is set up, so the user can type without tapping it
    // first.
    field->becomeFirstResponder();
}

void NBSearchViewController::keyboardWillChange(const plat::Rect& keyboardEndFrame)
{
    auto table = tableView();
    if (!table)
        return;
    // The overlap is measured against the table's bounds, so pending layout has to be finished
    // first.
    view()->layoutIfNeeded();
    const plat::Rect keyboard = table->convertRectFrom(keyboardEndFrame, nullptr);
    // With an unscrolled table 416 points high and a keyboard starting at 200 in its coordinates,
    // the overlap is 216 points and becomes the bottom inset, so the last rows can scroll clear of
    // the keyboard. A hidden keyboard lies below the table, which gives 0 and takes the inset away
    // again.
    const plat::Rect covered = table->bounds().intersection(keyboard);
    const double height = covered.isNull() ? 0 : covered.height();
    // The current insets are read first and only the bottom is replaced, so the other three sides
    // keep their values.
    plat::EdgeInsets inset = table->contentInset();
    inset.bottom = height;
    table->setContentInset(inset);
    plat::EdgeInsets indicatorInset = table->scrollIndicatorInsets();
    indicatorInset.bottom = height;
    table->setScrollIndicatorInsets(indicatorInset);
}

// Typing and the return key.

void NBSearchViewController::textFieldEditingChanged(plat::Control&)
{
    auto field = searchTextField();
    if (!field)
        return;
    // Comes before the loading check, so the glass follows the field even for keystrokes that are
    // not forwarded.
    if (auto glass = magnifyingGlassView())
        glass->setAlpha(field->text().empty() ? 1 : dimmedGlassAlpha);
    if (m_loading || !m_delegate || !m_delegate->respondsToUpdatedTextField())
        return;
    // Must be set before the call. A behaviour may answer at once through setSearchResults, which
    // clears the flag, and setting it afterwards would leave the screen loading with nothing under
    // way.
    m_loading = true;
    // The behaviour may close the screen or be replaced during the call. The two locals keep both
    // objects alive until it returns.
    auto keep = self();
    auto behaviour = m_delegate;
    behaviour->searchViewControllerUpdatedTextFieldWithString(*this, trimmedSearchText(field->text()));
}

bool NBSearchViewController::textFieldShouldReturn(plat::TextField& field)
{
    auto keep = self();
    // Set without looking at its current value: the return key starts a full search even while a
    // suggestion search is loading. The reload then puts the spinner row in place of the old
    // results before the behaviour is asked.
    m_loading = true;
    if (auto table = tableView())
        table->reloadData();
    const std::string text = trimmedSearchText(field.text());
    // A text claimed here is not sent to the behaviour. Without an easter egg controller nothing
    // is claimed.
    const bool claimed = m_easterEggsController && m_easterEggsController->isEasterEgg(text);
    if (!claimed && m_delegate) {
        auto behaviour = m_delegate;
        behaviour->searchViewControllerRequestsSearchWithString(*this, text);
    }
    field.resignFirstResponder();
    return true;
}

// The table.

std::size_t NBSearchViewController::numberOfRowsInSection(plat::TableView&, std::size_t)
{
    // These tests must keep the same order as those in cellForRowAtIndexPath. If the two
    // disagreed, the behaviour could be asked for a row that has no result behind it.
    if (m_loading)
        return 1;
    if (!m_searchResults)
        return 0;
    return m_searchResults->empty() ? 1 : m_searchResults->size();
}

std::shared_ptr<plat::TableViewCell> NBSearchViewController::loadingCell(plat::TableView& table)
{
    // loadView registers no builder for this identifier, so the cell is made here when the table
    // has none to reuse.
    auto cell = table.dequeueReusableCellWithIdentifier(LoadingCellIdentifier);
    if (!cell) {
        cell = plat::TableViewCell::create(plat::TableViewCell::Style::Default, LoadingCellIdentifier);
        cell->setSelectionStyle(plat::TableViewCell::SelectionStyle::None);
        cell->setAccessoryView(nullptr);
        // The cell gets its row size before the spinner is centred, because the centre is computed
        // from the content view's bounds.
        cell->setFrame({ 0, 0, table.bounds().width(), RowHeight });
        auto& content = cell->contentView();
        auto spinner = plat::ActivityIndicatorView::create(plat::ActivityIndicatorView::Style::White);
        spinner->setCenter(content->bounds().center());
        // Keeps its place in the middle when the cell resizes.
        spinner->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin | plat::AutoresizingFlexibleRightMargin
            | plat::AutoresizingFlexibleTopMargin | plat::AutoresizingFlexibleBottomMargin);
        content->addSubview(spinner);
        spinner->startAnimating();
    }
    return cell;
}

std::shared_ptr<plat::TableViewCell> NBSearchViewController::noResultsCell(plat::TableView& table)
{
    auto cell = table.dequeueReusableCellWithIdentifier(NoResultsCellIdentifier);
    // The styling is done once per cell, while the text is set below for new and reused cells
    // alike.
    if (!cell) {
        cell = plat::TableViewCell::create(plat::TableViewCell::Style::Default, NoResultsCellIdentifier);
        cell->setSelectionStyle(plat::TableViewCell::SelectionStyle::None);
        auto& label = cell->textLabel();
        label->setFont(NBFont::lightAppFontOfSize(20));
        label->setTextColor(plat::Color::white());
        label->setTextAlignment(plat::TextAlignment::Center);
        label->setAdjustsFontSizeToFitWidth(true);
    }
    cell->textLabel()->setText(plat::resources::localizedString("NoResults"));
    return cell;
}

std::shared_ptr<plat::TableViewCell> NBSearchViewController::cellForRowAtIndexPath(plat::TableView& table, const plat::IndexPath& indexPath)
{
    if (m_loading)
        return loadingCell(table);
    if (m_searchResults && m_searchResults->empty())
        return noResultsCell(table);
    if (!m_delegate)
        return nullptr;
    auto keep = self();
    auto behaviour = m_delegate;
    return behaviour->searchViewControllerSearchResultCellForIndexPath(*this, indexPath);
}

void NBSearchViewController::willDisplayCell(plat::TableView&, plat::TableViewCell& cell, const plat::IndexPath&)
{
    // Clears the cell's own background so that the overlay's veil shows behind the rows.
    cell.setBackgroundColor(plat::Color::clear());
}

void NBSearchViewController::didSelectRowAtIndexPath(plat::TableView&, const plat::IndexPath& indexPath)
{
    // The spinner row and the no-results row are real rows and can be tapped. The loading test
    // stops the first, and the range test stops the second: with an empty list, row 0 is not below
    // size 0.
    if (m_loading || !m_searchResults || indexPath.row() >= m_searchResults->size() || !m_delegate)
        return;
    auto keep = self();
    auto behaviour = m_delegate;
    // A copy, because the behaviour may call setSearchResults during the call. That replaces the
    // list, and a reference into it would dangle.
    const NBSearchResult item = (*m_searchResults)[indexPath.row()];
    behaviour->searchViewControllerDidSelectItem(*this, item);
}

// The buttons.

void NBSearchViewController::gpsButtonTapped(plat::Control&)
{
    auto controller = m_userLocationsController;
    if (!controller)
        return;
    // The spinner replaces the button until the answer comes, which also keeps a second tap from
    // starting another lookup meanwhile.
    if (auto spinner = gpsSpinner())
        spinner->startAnimating();
    if (auto button = gpsButton())
        button->setHidden(true);
    std::weak_ptr<NBSearchViewController> weakSelf = self();
    controller->startTrackingGeoLocationWithCompletionHandler(
        [weakSelf](const std::shared_ptr<NBUserLocation>& location, const std::optional<plat::Error>&) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // The location alone decides between success and failure; the error that comes with it
            // is not looked at, and showGpsError works out its own message.
            if (location) {
                // The saved list takes a copy: the GPS object stays the GPS location, and saving it
                // would leave an entry flagged as GPS that the next launch restores as an ordinary
                // location. The behaviour is handed the GPS object, as the GPS setter holds it.
                if (self->m_userLocationsController)
                    self->m_userLocationsController->saveCurrentGeoLocation();
                if (auto behaviour = self->m_delegate)
                    behaviour->searchViewControllerFoundCurrentGpsLocation(*self, location);
            } else {
                self->showGpsError();
            }
            // Reached after success and failure alike, so the button returns in both cases. The
            // behaviour may have closed the screen by now, but the locked pointer still keeps it
            // alive.
            if (auto spinner = self->gpsSpinner())
                spinner->stopAnimating();
            if (auto button = self->gpsButton())
                button->setHidden(false);
        });
}

void NBSearchViewController::showGpsError()
{
    const auto status = plat::LocationManager::authorizationStatus();
    // The message about a position that cannot be determined needs both the app's permission and
    // location services switched on. If either is missing, including a permission not yet decided,
    // the user is asked to turn location services on.
    const bool allowed = status == plat::AuthorizationStatus::AuthorizedAlways || status == plat::AuthorizationStatus::AuthorizedWhenInUse;
    const char* message = allowed && plat::LocationManager::locationServicesEnabled() ? "CannontDetermineYourCurrentLocation"
                                                                                      : "TurnOnLocationServices_phrase";
    plat::AlertView::create(plat::resources::localizedString("GPSError"), plat::resources::localizedString(message), {},
        plat::resources::localizedString("OK"))
        ->show();
}

void NBSearchViewController::closeButtonTapped(plat::Control&)
{
    dismissOverlay();
}

bool NBSearchViewController::accessibilityPerformEscape()
{
    // Without a close button the escape gesture must not close the screen either. Answering false
    // reports the gesture as not handled.
    if (!m_shouldShowCancelButton)
        return false;
    dismissOverlay();
    return true;
}

void NBSearchViewController::dismissOverlay()
{
    // Dismissing may release the presenter's last reference to the screen, and the search field is
    // still read after that.
    auto keep = self();
    // An embedded screen has no presenter: it stays, only the keyboard goes.
    if (auto presenter = presentationController())
        presenter->dismissViewController();
    if (auto field = searchTextField())
        field->resignFirstResponder();
}

void NBSearchViewController::viewControllerWillBeDismissed()
{
    auto keep = self();
    // The behaviour is told first, while the screen is still intact, so it can drop its pending
    // work. The focus is given up here as well for dismissals that do not come through
    // dismissOverlay.
    if (auto behaviour = m_delegate)
        behaviour->searchViewControllerWillBeDismissed(*this);
    if (auto field = searchTextField())
        field->resignFirstResponder();
}
