/*
 * Builds the tablet's settings form in code and ties its controls to the stored unit and user
 * preferences. The segment maps prepared when the view loads translate both ways: a stored value
 * picks the segment to show, and a tapped segment gives the value to store. Each change is written
 * to the preferences at once, so there is no separate save step. The units in force are noted when
 * the form is about to appear and compared when it has gone, and only a difference starts a reload
 * of the weather screens and a sync to the cloud. Layout is recomputed from the view's bounds on
 * each pass, so the form fits both orientations.
 */
#include "ViewControllers/Tablet/NBSettingsViewController.h"

#include "AppShell/Launch/NBClientSettings.h"
#include "AppShell/Services/NBRefreshReloading.h"
#include "AppShell/Services/NBiCloudController.h"
#include "AppShell/Services/Plauditor.h"
#include "Locations/Preferences/NBUserPreferences.h"
#include "NBKit/Model/NBUnitPreferences.h"
#include "NBKit/Model/NBUnitUtilities.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Foundation/TextUtilities.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/Slider.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "UIToolkit/NBWebViewController.h"
#include "ViewControllers/Onboarding/NBVideoTutorialViewController.h"

#include <algorithm>

namespace {

// The form: a column of labelled controls above two columns of buttons, centred on the screen.
// Where the screen is short (the tablet lying: its screens stand between the button bar and the
// ad-and-branding band) the rows and the gap between the two parts close up, down to their least,
// so the whole form stays on the screen.
constexpr double settingsColumnWidth = 600;
// Rows are laid out between this height and the least one below, depending on how much room the
// screen leaves.
constexpr double settingsRowHeight = 56;
// At this height a 32-point control still has 6 points of air above and below it.
constexpr double settingsLeastRowHeight = 44;
// The control takes what the label leaves of the column: 340 points when the column has its full
// 600.
constexpr double settingsLabelWidth = 260;
constexpr double settingsControlHeight = 32;
constexpr double settingsButtonHeight = 44;
constexpr double settingsButtonGap = 14;
constexpr double settingsSectionGap = 36;
constexpr double settingsLeastSectionGap = 20;
constexpr double settingsMargin = 20;
// Six buttons in two columns make three rows. The form's height is reckoned from this number, so
// it must change together with the button list in viewDidLayoutSubviews.
constexpr std::size_t settingsButtonRows = 3;

/// The system's orange, the form's tint.
constexpr plat::Color settingsTintColor = plat::Color::fromRGB(1, 0.5, 0);

/// The string table's text, or nothing: a missing key shows no key name on the form.
std::string settingsText(std::string_view key)
{
    return plat::resources::localizedStringIfPresent(key).value_or("");
}

// Replaces the control's segments altogether, so afterwards it has exactly as many as there are
// titles, whatever count it was created with.
void settingsSetSegments(plat::SegmentedControl& control, const std::vector<std::string>& titles)
{
    control.removeAllSegments();
    for (std::size_t i = 0; i < titles.size(); ++i)
        control.insertSegmentWithTitle(titles[i], i);
}

std::shared_ptr<plat::Label> settingsLabel(plat::View& parent)
{
    auto label = plat::Label::create();
    label->setFont(NBFont::regularAppFontOfSize(18));
    label->setTextColor(plat::Color::white());
    parent.addSubview(label);
    return label;
}

}

// The controller must be owned by a shared pointer, since loadView and the web page buttons call
// shared_from_this.
std::shared_ptr<NBSettingsViewController> NBSettingsViewController::create()
{
    return std::make_shared<NBSettingsViewController>(CreationKey {});
}

NBSettingsViewController::NBSettingsViewController(CreationKey) { }

NBSettingsViewController::~NBSettingsViewController() = default;

// Creates the views and wires their actions, but gives them no frames and no texts: frames come
// from viewDidLayoutSubviews, texts from setupLocalizations.
void NBSettingsViewController::loadView()
{
    auto view = plat::View::create(plat::Screen::mainBounds());
    view->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    // The controls get a weak target. They live in the view that this controller owns, so a strong
    // one would close a cycle and keep both alive.
    std::weak_ptr<NBSettingsViewController> weakSelf = std::static_pointer_cast<NBSettingsViewController>(shared_from_this());

    m_unitsLabel = settingsLabel(*view);
    m_windSpeedLabel = settingsLabel(*view);
    m_windDirectionLabel = settingsLabel(*view);
    m_measurementLabel = settingsLabel(*view);
    m_pressureLabel = settingsLabel(*view);
    m_launchToLocationLabel = settingsLabel(*view);
    m_backgroundImageOpacityLabel = settingsLabel(*view);

    // The segment counts the form starts with; the titles come with the localizations.
    auto segment = [&](std::size_t count) {
        // The segments start with empty titles. For wind speed and pressure the count given here
        // matters later, because setupLocalizations makes one title for each segment it finds; the
        // other controls get their count from a fixed title list.
        auto control = plat::SegmentedControl::create({}, std::vector<std::string>(count));
        // Titles in the tint; the selected one white on the tint's fill. The form's veil lets the
        // picture behind show through, pale sky and snow too: each title carries the halo of its
        // colour.
        control->setTitleTextAttributes({ .font = NBFont::regularAppFontOfSize(16), .shadow = NBSkyTextHalo::textShadowFor(settingsTintColor) },
            plat::SegmentedControl::TitleState::Normal);
        control->setTitleTextAttributes({ .font = NBFont::mediumAppFontOfSize(16), .foregroundColor = plat::Color::white(),
                                            .shadow = NBSkyTextHalo::textShadowFor(plat::Color::white()) },
            plat::SegmentedControl::TitleState::Selected);
        control->addTarget(weakSelf, &NBSettingsViewController::segmentedControlValueChanged, plat::ControlEventValueChanged);
        view->addSubview(control);
        return control;
    };
    // The counts agree with the entries in prepareSegmentMappings: three for wind speed and launch
    // location, two for the rest. A segment without an entry would store nothing when tapped.
    m_unitsSegment = segment(2);
    m_windSpeedSegment = segment(3);
    m_windDirectionSegment = segment(2);
    m_measurementSegment = segment(2);
    m_pressureSegment = segment(2);
    m_launchToLocationSegment = segment(3);

    auto slider = plat::Slider::create();
    // The stored opacity runs from fully clear to fully opaque.
    slider->setMinimumValue(0);
    slider->setMaximumValue(1);
    slider->addTarget(weakSelf, &NBSettingsViewController::backgroundImageSliderValueChanged, plat::ControlEventValueChanged);
    view->addSubview(slider);
    m_backgroundImageOpacitySlider = slider;

    // Takes the member function to run on a press, so the six buttons share one construction. The
    // small lambda given as the action adapts a handler that takes no sender.
    auto button = [&](void (NBSettingsViewController::*action)()) {
        auto control = plat::Button::create(plat::Button::Type::System);
        control->titleLabel()->setFont(NBFont::regularAppFontOfSize(18));
        // The titles take the tint, over the veiled picture as the segments' titles do.
        NBSkyTextHalo::apply(*control->titleLabel(), settingsTintColor);
        // Only the border's width is set here. Its colour is the view's tint, which viewDidLoad
        // sets after this method has run, so viewDidLayoutSubviews applies it.
        control->layer()->setBorderWidth(1);
        control->layer()->setCornerRadius(6);
        control->addTarget(weakSelf, [action](NBSettingsViewController& self) { (self.*action)(); }, plat::ControlEventTouchUpInside);
        view->addSubview(control);
        return control;
    };
    m_textSizeButton = button(&NBSettingsViewController::textSizePressed);
    m_tourButton = button(&NBSettingsViewController::tourPressed);
    m_rateOurAppButton = button(&NBSettingsViewController::rateOurAppPressed);
    m_contactSupportButton = button(&NBSettingsViewController::contactSupportPressed);
    m_termsOfUseButton = button(&NBSettingsViewController::termsOfUsePressed);
    m_privacyStatement = button(&NBSettingsViewController::privacyStatementPressed);
    setView(view);
}

// The order matters: the segment maps must be filled before setupLocalizations, which reads them
// for the wind speed and pressure titles. The preferences fetched here are what loadSettings, the
// snapshot and the change handlers work on. The selections themselves wait for viewWillAppear.
void NBSettingsViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Black at half opacity, so the picture behind the form is dimmed but still visible.
    view()->setBackgroundColor(plat::Color::fromWhite(0, 0.5));
    view()->setTintColor(settingsTintColor);
    // Must follow the line that sets the view's tint, since it reads the colour back from the
    // view.
    backgroundImageOpacitySlider()->setMinimumTrackTintColor(view()->tintColor());
    prepareSegmentMappings();
    m_unitPreferences = NBUnitPreferences::sharedPreferences();
    m_userPreferences = NBUserPreferences::sharedUserPreferences();
    setupLocalizations();
}

// Works out how far the form can open for the present height, then places the rows and the buttons
// from top to bottom with one running y.
void NBSettingsViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    const plat::Rect bounds = view()->bounds();
    // A screen narrower than 680 points shrinks the column so that 40 points stay free on each
    // side: 600 points wide gives a column of 520 starting at x 40.
    const double width = std::min(settingsColumnWidth, bounds.width() - 80);
    const double x = std::round((bounds.width() - width) / 2);
    const std::pair<std::shared_ptr<plat::Label>, std::shared_ptr<plat::View>> rows[] = {
        { unitsLabel(), unitsSegment() },
        { windSpeedLabel(), windSpeedSegment() },
        { windDirectionLabel(), windDirectionSegment() },
        { measurementLabel(), measurementSegment() },
        { pressureLabel(), pressureSegment() },
        { launchToLocationLabel(), launchToLocationSegment() },
        { backgroundImageOpacityLabel(), backgroundImageOpacitySlider() },
    };
    // Taken from the table above, so a row added there is counted in the heights without further
    // change.
    const double rowCount = static_cast<double>(std::size(rows));
    // Three buttons of 44 and two gaps of 14 make 160. This part keeps its size; only the rows and
    // the section gap give way.
    const double buttonsHeight = settingsButtonRows * settingsButtonHeight + (settingsButtonRows - 1) * settingsButtonGap;
    // With seven rows the least form is 308 + 20 + 160 = 488 points tall and the full one 392 + 36
    // + 160 = 588.
    const double leastHeight = rowCount * settingsLeastRowHeight + settingsLeastSectionGap + buttonsHeight;
    const double fullHeight = rowCount * settingsRowHeight + settingsSectionGap + buttonsHeight;
    // How far the rows and the gap open, from their least (0) to their full size (1).
    const double opening = std::clamp((bounds.height() - 2 * settingsMargin - leastHeight) / (fullHeight - leastHeight), 0.0, 1.0);
    // A view 578 points tall leaves 538 between the margins, so the opening is (538 - 488) / 100 =
    // 0.5, the rows are 50 and the gap is 28. From 628 points up the form has its full size, and
    // at 528 or less its least. Rounding down keeps the total from growing past the room that was
    // measured.
    const double rowHeight = std::floor(settingsLeastRowHeight + opening * (settingsRowHeight - settingsLeastRowHeight));
    const double sectionGap = std::floor(settingsLeastSectionGap + opening * (settingsSectionGap - settingsLeastSectionGap));
    const double formHeight = rowCount * rowHeight + sectionGap + buttonsHeight;
    // Centres the form, but never starts it above the top margin. In a view 768 points tall the
    // full form starts at (768 - 588) / 2 = 90.
    double y = std::round(std::max(settingsMargin, (bounds.height() - formHeight) / 2));
    for (const auto& [label, control] : rows) {
        // A row that lacks either view is skipped without advancing y, so the rows after it move
        // up and leave no hole.
        if (!label || !control)
            continue;
        label->setFrame({ x, y, settingsLabelWidth, rowHeight });
        // Centres the control in its row: 12 points down in a full row of 56, 6 in the least of
        // 44.
        control->setFrame({ x + settingsLabelWidth, y + std::round((rowHeight - settingsControlHeight) / 2), width - settingsLabelWidth,
            settingsControlHeight });
        y += rowHeight;
    }
    y += sectionGap;
    const std::shared_ptr<plat::Button> buttons[] = { textSizeButton(), tourButton(), rateOurAppButton(), contactSupportButton(),
        termsOfUseButton(), privacyStatement() };
    // Two buttons and the gap between them fill the column's width: 293 points each in a column of
    // 600.
    const double buttonWidth = (width - settingsButtonGap) / 2;
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        if (!buttons[i])
            continue;
        // The list runs left to right, then down: index 3 is column 1 of row 1, the right-hand
        // button of the second row.
        const double column = static_cast<double>(i % 2);
        const double row = static_cast<double>(i / 2);
        buttons[i]->setFrame({ x + column * (buttonWidth + settingsButtonGap), y + row * (settingsButtonHeight + settingsButtonGap), buttonWidth,
            settingsButtonHeight });
        // Set on each layout pass, when the view's tint is already in place.
        buttons[i]->layer()->setBorderColor(view()->tintColor());
    }
}

// Each map goes from a segment's index to the value kept in the preferences. The maps serve
// loadSettings, which searches them by value, and segmentedControlValueChanged, which looks them
// up by index. For wind speed and pressure they also decide the titles, so reordering an entry
// there moves its title with it.
void NBSettingsViewController::prepareSegmentMappings()
{
    m_indexToUnitSystem = { { 0, 0 }, { 1, 1 } };
    m_indexToWindSpeed = { { 0, 9 }, { 1, 8 }, { 2, 7 } };
    m_indexToWindDirection = { { 0, 98 }, { 1, 97 } };
    m_indexToMeasurement = { { 0, 99 }, { 1, 100 } };
    m_indexToPressure = { { 0, 12 }, { 1, 14 } };
    m_indexToLaunchToLocation = { { 0, 0 }, { 1, 1 }, { 2, 2 } };
}

// Fills in all the texts, and in doing so rebuilds the segments of each segmented control. It
// dereferences the views without checking them, so loadView must have run, and the maps must be
// ready.
void NBSettingsViewController::setupLocalizations()
{
    // Upper and lower case depend on the language, so the titles are cased by the user's locale.
    const auto locale = plat::Locale::current();
    const std::pair<std::shared_ptr<plat::Label>, const char*> labels[] = {
        { unitsLabel(), "units" },
        { windSpeedLabel(), "WindSpeed_Abbr14" },
        { windDirectionLabel(), "WindDirection_Abbr18" },
        { measurementLabel(), "Measurement" },
        { pressureLabel(), "Pressure_Abbr14" },
        { launchToLocationLabel(), "Launch_dash_toLocation" },
        { backgroundImageOpacityLabel(), "Background Image Opacity" },
    };
    for (const auto& [label, key] : labels)
        label->setText(settingsText(key));
    const std::pair<std::shared_ptr<plat::Button>, const char*> buttons[] = {
        { textSizeButton(), "Text Size" },
        { tourButton(), "Tour" },
        { rateOurAppButton(), "RateOurApp_Abbr15" },
        { contactSupportButton(), "ContactUs_Abbr20" },
        { termsOfUseButton(), "TermsOfUse_Abbr20" },
        { privacyStatement(), "PrivacyStatement_Abbr20" },
    };
    for (const auto& [button, key] : buttons)
        button->setTitle(settingsText(key));

    // Here the degree sign follows the letter.
    settingsSetSegments(*unitsSegment(), { settingsText("F") + "°", settingsText("C") + "°" });
    // The titles here and in the two controls below are written out in the order of their maps,
    // index 0 first. Changing the order in one place without the other would make a segment store
    // a value its title does not name.
    settingsSetSegments(*windDirectionSegment(),
        { plat::capitalized(settingsText("Degrees"), locale), plat::capitalized(settingsText("Cardinal"), locale) });
    settingsSetSegments(*measurementSegment(),
        { plat::uppercase(settingsText("in_mi"), locale), plat::uppercase(settingsText("km_cm_mm"), locale) });
    settingsSetSegments(*launchToLocationSegment(),
        { plat::capitalized(settingsText("LastViewed"), locale), plat::capitalized(settingsText("Current_Abbr14"), locale),
            plat::capitalized(settingsText("Favorite_Abbr12"), locale) });
    // The unit controls name each segment's unit by its short text.
    const std::pair<std::shared_ptr<plat::SegmentedControl>, const IndexMap*> unitControls[] = {
        { windSpeedSegment(), &m_indexToWindSpeed },
        { pressureSegment(), &m_indexToPressure },
    };
    // Goes by the number of segments the control already has, not by the size of the map. Wind
    // speed's segment 1, for example, finds unit 8 and shows its short text in capitals; a segment
    // with no entry gets an empty title.
    for (const auto& [control, map] : unitControls) {
        std::vector<std::string> titles;
        for (std::size_t segment = 0; segment < control->numberOfSegments(); ++segment) {
            auto unit = map->find(segment);
            titles.push_back(unit == map->end() ? std::string() : plat::uppercase(NBUnitUtilities::shortStringForUnitType(unit->second), locale));
        }
        // Done only after the loop, since it removes the very segments the loop counts.
        settingsSetSegments(*control, titles);
    }
}

// The reverse lookup, a plain search through a map of two or three entries. In the wind speed map
// the value 7 gives segment 2. A value that is not in the map gives 0, which callers cannot tell
// from a true match on the first segment, so the form then shows the first segment as selected.
std::size_t NBSettingsViewController::keyForValue(std::int32_t value, const IndexMap& dictionary)
{
    for (const auto& [key, stored] : dictionary) {
        if (stored == value)
            return key;
    }
    return 0;
}

// Brings the controls in line with the preferences and writes nothing itself. It runs before each
// appearance, and again after a change of unit system, which can alter several rows at once.
void NBSettingsViewController::loadSettings()
{
    // The controls exist only once the view is loaded, and the preferences are fetched in
    // viewDidLoad; before that there is nothing to show.
    if (!isViewLoaded() || !m_unitPreferences)
        return;
    unitsSegment()->setSelectedSegmentIndex(keyForValue(m_unitPreferences->unitSystem(), m_indexToUnitSystem));
    windSpeedSegment()->setSelectedSegmentIndex(keyForValue(m_unitPreferences->windSpeedUnit(), m_indexToWindSpeed));
    windDirectionSegment()->setSelectedSegmentIndex(keyForValue(m_unitPreferences->windDirectionUnit(), m_indexToWindDirection));
    measurementSegment()->setSelectedSegmentIndex(keyForValue(m_unitPreferences->precipitationUnitSystem(), m_indexToMeasurement));
    pressureSegment()->setSelectedSegmentIndex(keyForValue(m_unitPreferences->pressureUnit(), m_indexToPressure));
    launchToLocationSegment()->setSelectedSegmentIndex(keyForValue(m_userPreferences->launchToLocationMode(), m_indexToLaunchToLocation));
    backgroundImageOpacitySlider()->setValue(m_userPreferences->backgroundImageOpacity());
}

// Remembers the five unit settings that shouldReload compares. It needs the preferences from
// viewDidLoad, and it must run before the user can touch a control, or the first change would be
// taken for the starting state.
void NBSettingsViewController::snapshotUnitSettings()
{
    m_initialUnitSystemType = m_unitPreferences->unitSystem();
    m_initialWindSpeedUnit = m_unitPreferences->windSpeedUnit();
    m_initialPrecipitationUnitSystem = m_unitPreferences->precipitationUnitSystem();
    m_initialPressureUnit = m_unitPreferences->pressureUnit();
    m_initialWindDirectionUnit = m_unitPreferences->windDirectionUnit();
}

// Compares end states, not taps: switching the wind speed unit and then back again counts as no
// change. The launch location and the picture's opacity are not compared, so changing only those
// starts no reload.
bool NBSettingsViewController::shouldReload() const
{
    return m_unitPreferences
        && (m_unitPreferences->unitSystem() != m_initialUnitSystemType || m_unitPreferences->windSpeedUnit() != m_initialWindSpeedUnit
            || m_unitPreferences->precipitationUnitSystem() != m_initialPrecipitationUnitSystem
            || m_unitPreferences->pressureUnit() != m_initialPressureUnit || m_unitPreferences->windDirectionUnit() != m_initialWindDirectionUnit);
}

// Values are read anew on each appearance, so changes made to the preferences elsewhere show here,
// and the comparison starts afresh from them.
void NBSettingsViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    loadSettings();
    snapshotUnitSettings();
}

// Waiting until the form has gone gathers several changes of unit into one reload, instead of one
// for each tap.
void NBSettingsViewController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    if (!shouldReload())
        return;
    // Both controllers are held weakly; if one no longer exists, its step is skipped and the other
    // still runs.
    if (auto refresh = m_refreshController.lock())
        refresh->initiateReloadFromCacheForAllRefreshablesWithAnimation(true);
    // As the side menu does: without this a later merge from the cloud would bring the old units back.
    if (auto cloud = m_iCloudController.lock())
        cloud->syncSettingsToiCloud();
}

// The one handler of all six segmented controls. It finds out which control was touched by
// comparing addresses, turns the selected index into the stored value through that control's map,
// and writes it to the matching preference.
void NBSettingsViewController::segmentedControlValueChanged(plat::Control& sender)
{
    auto* control = dynamic_cast<plat::SegmentedControl*>(&sender);
    // The selection is optional: with no segment selected there is no value to store, and the
    // preference stays as it is.
    if (!control || !control->selectedSegmentIndex())
        return;
    const std::size_t index = *control->selectedSegmentIndex();
    // Gives nothing for an index the map lacks, so the branches below leave the preference
    // untouched rather than store a made-up value. Pressure's segment 1, for example, gives 14.
    auto value = [index](const IndexMap& map) -> std::optional<std::int32_t> {
        auto found = map.find(index);
        return found == map.end() ? std::nullopt : std::optional(found->second);
    };
    if (control == unitsSegment().get()) {
        if (auto system = value(m_indexToUnitSystem)) {
            m_unitPreferences->setUnitSystem(*system);
            // The system's defaults for the other units show at once.
            loadSettings();
        }
    } else if (control == windSpeedSegment().get()) {
        if (auto unit = value(m_indexToWindSpeed))
            m_unitPreferences->setWindSpeedUnit(*unit);
    } else if (control == windDirectionSegment().get()) {
        if (auto unit = value(m_indexToWindDirection))
            m_unitPreferences->setWindDirectionUnit(*unit);
    } else if (control == measurementSegment().get()) {
        if (auto unit = value(m_indexToMeasurement))
            m_unitPreferences->setPrecipitationUnitSystem(*unit);
    } else if (control == pressureSegment().get()) {
        if (auto unit = value(m_indexToPressure))
            m_unitPreferences->setPressureUnit(*unit);
    } else if (control == launchToLocationSegment().get()) {
        if (auto mode = value(m_indexToLaunchToLocation))
            m_userPreferences->setLaunchToLocationMode(*mode);
    }
}

// The slider's range of 0 to 1 is the range that is stored, so its value goes to the preference
// without scaling.
void NBSettingsViewController::backgroundImageSliderValueChanged(plat::Control& sender)
{
    if (auto* slider = dynamic_cast<plat::Slider*>(&sender))
        m_userPreferences->setBackgroundImageOpacity(static_cast<float>(slider->value()));
}

// Changes no setting: the button only shows a message with an OK button.
void NBSettingsViewController::textSizePressed()
{
    auto alert = plat::AlertView::create(settingsText("Text Size"), settingsText("TextSizeFollowsSystem_phrase"), {}, settingsText("OK"));
    alert->show();
}

// The tour is presented over the form with a cross dissolve, and is handed this screen's analytics
// controller.
void NBSettingsViewController::tourPressed()
{
    auto tour = NBVideoTutorialViewController::create(m_googleAnalyticsController);
    tour->setModalTransitionStyle(plat::ModalTransitionStyle::CrossDissolve);
    presentViewController(tour, true);
}

void NBSettingsViewController::rateOurAppPressed()
{
    Plauditor::forceShowPrompt();
}

void NBSettingsViewController::contactSupportPressed()
{
    Plauditor::sendFeedback();
}

// The page opens in the app's own web view, on the mobile site's configured address. The title
// follows the user's language, while the path is fixed to the English page.
void NBSettingsViewController::termsOfUsePressed()
{
    NBWebViewController::presentWebViewControllerOnViewController(shared_from_this(), settingsText("TermsAndConditions_Abbr20"),
        NBClientSettings::mobileSiteURL() + "/en/terms/apple");
}

// Built like the terms page, so a change of the configured site address moves both.
void NBSettingsViewController::privacyStatementPressed()
{
    NBWebViewController::presentWebViewControllerOnViewController(shared_from_this(), settingsText("PrivacyStatement_Abbr20"),
        NBClientSettings::mobileSiteURL() + "/en/privacy/apple");
}
