/*
 * Builds and runs a panel of stacked map overlay controls. The nib builder makes the views and
 * wires their events to the action methods; awakening then fills in texts, defaults and legends.
 * Category, opacity and frame changes by the user go through the same setters that other code
 * calls, and these keep control and observable in step. The play button and the end of an opacity
 * drag are reported to a weakly held delegate instead. One list of sections, lowest first, drives
 * the layout, the fitting height and the snap points; the snap points read section frames, so they
 * need a finished layout.
 */
#include "ViewControllers/MapOverlay/NBMapOverlayOptionsView.h"

#include "NBKit/Tiles/NBMapOverlayMetadataService.h"
#include "UIToolkit/NBColorShading.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBImageAdditions.h"
#include "ViewControllers/MapOverlay/NBMapOverlayKeyView.h"
#include "ViewControllers/MapOverlay/NBMapOverlayOptionsViewDelegate.h"
#include "ViewControllers/MapOverlay/NBPulldownHandleView.h"

#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/NibRegistry.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/Slider.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The awakening code uses the labels, sliders and button without null checks, so the builder has
// to create them all.
void NBMapOverlayOptionsView::registerNib()
{
    plat::NibRegistry::registerNib(NibName, [](plat::Nib& nib) {
        auto panel = std::make_shared<NBMapOverlayOptionsView>(plat::Rect { 0, 0, 320, 300 });
        // Adds the new section to the panel at once, so the order of the calls below is the order
        // of the subviews.
        auto section = [&] {
            auto view = plat::View::create();
            view->setBackgroundColor(std::nullopt);
            panel->addSubview(view);
            return view;
        };
        // Drawn top to bottom: category, opacity, legend, frame slider, handle.
        panel->m_categoryContainer = section();
        panel->m_categoryControl = plat::SegmentedControl::create();
        // The chosen segment is filled with the tint: its title shows in white.
        panel->m_categoryControl->setTitleTextAttributes({ .foregroundColor = plat::Color::white() }, plat::SegmentedControl::TitleState::Selected);
        panel->m_categoryContainer->addSubview(panel->m_categoryControl);
        // sectionHeight() reads this constant, and the layout sets the frames from it.
        panel->m_categoryHeight = plat::LayoutConstraint::create({ .firstItem = panel->m_categoryContainer,
            .firstAttribute = plat::LayoutAttribute::Height,
            .constant = CategorySectionHeight });

        panel->m_opacityContainer = section();
        panel->m_opacityTitleLabel = plat::Label::create();
        panel->m_opacityTitleLabel->setFont(NBFont::regularAppFontOfSize(14));
        panel->m_opacityTitleLabel->setTextColor(plat::Color::fromWhite(0.2));
        panel->m_opacityContainer->addSubview(panel->m_opacityTitleLabel);
        panel->m_opacitySlider = plat::Slider::create();
        panel->m_opacityContainer->addSubview(panel->m_opacitySlider);
        // updateConstraints() sets this constant to 0 to collapse the section.
        panel->m_opacityHeight = plat::LayoutConstraint::create({ .firstItem = panel->m_opacityContainer,
            .firstAttribute = plat::LayoutAttribute::Height,
            .constant = OpacitySectionHeight });

        panel->m_legendContainer = section();
        panel->m_keyView = NBMapOverlayKeyView::create();
        panel->m_legendContainer->addSubview(panel->m_keyView);

        panel->m_frameContainer = section();
        panel->m_controlButton = plat::Button::create();
        panel->m_frameContainer->addSubview(panel->m_controlButton);
        panel->m_spinner = plat::ActivityIndicatorView::create(plat::ActivityIndicatorView::Style::Gray);
        panel->m_spinner->setHidesWhenStopped(true);
        panel->m_frameContainer->addSubview(panel->m_spinner);
        panel->m_frameSlider = plat::Slider::create();
        panel->m_frameContainer->addSubview(panel->m_frameSlider);
        panel->m_frameLabel = plat::Label::create();
        panel->m_frameLabel->setFont(NBFont::regularAppFontOfSize(13));
        panel->m_frameLabel->setTextColor(plat::Color::fromWhite(0.2));
        panel->m_frameLabel->setTextAlignment(plat::TextAlignment::Right);
        panel->m_frameContainer->addSubview(panel->m_frameLabel);

        panel->m_handleContainerView = section();
        panel->m_handleView = NBPulldownHandleView::create({ 0, 0, 44, 20 });
        panel->m_handleView->setColor(plat::Color::fromWhite(0.55));
        // Touches on the chevron are left to the section around it, which is the view handed out
        // as the grabbable area.
        panel->m_handleView->setUserInteractionEnabled(false);
        panel->m_handleContainerView->addSubview(panel->m_handleView);

        // Lowest section first. The two fixed snap points read the handle at index 0 and the frame
        // section at index 1 by position, and the layout walks the list backwards, so a new
        // section must respect both.
        panel->m_containerViews = { panel->m_handleContainerView, panel->m_frameContainer, panel->m_legendContainer,
            panel->m_opacityContainer, panel->m_categoryContainer };

        // The panel owns these controls; a strong pointer to it in their targets would form a
        // cycle and keep the panel alive.
        auto weak = std::weak_ptr(panel);
        panel->m_categoryControl->addTarget(weak, [](NBMapOverlayOptionsView& self, plat::Control&) { self.overlayTypeChanged(); }, plat::ControlEventValueChanged);
        panel->m_opacitySlider->addTarget(weak, [](NBMapOverlayOptionsView& self, plat::Control&) { self.overlayOpacityChanged(); }, plat::ControlEventValueChanged);
        // Both kinds of release count, so a drag that ends off the slider reports its end as well.
        panel->m_opacitySlider->addTarget(weak, [](NBMapOverlayOptionsView& self, plat::Control&) { self.overlayOpacityDidFinishTracking(); },
            plat::ControlEventTouchUpInside | plat::ControlEventTouchUpOutside);
        panel->m_frameSlider->addTarget(weak, [](NBMapOverlayOptionsView& self, plat::Control&) { self.overlayAnimationSliderChanged(); }, plat::ControlEventValueChanged);
        panel->m_controlButton->addTarget(weak, [](NBMapOverlayOptionsView& self, plat::Control&) { self.overlayAnimationControlButtonTapped(); }, plat::ControlEventTouchUpInside);

        nib.addTopLevelObject(panel);
        nib.addObject(panel->m_handleView);
    });
}

std::shared_ptr<NBMapOverlayOptionsView> NBMapOverlayOptionsView::create(std::shared_ptr<plat::View> owner)
{
    // Registers the builder on first need and leaves an earlier registration in place. The result
    // is null when the nib does not load.
    if (!plat::NibRegistry::hasNib(NibName))
        registerNib();
    auto nib = plat::NibRegistry::load(NibName, plat::InterfaceObject(std::move(owner)));
    return nib ? nib->firstTopLevelObject<NBMapOverlayOptionsView>() : nullptr;
}

NBMapOverlayOptionsView::NBMapOverlayOptionsView(const plat::Rect& frame)
    : plat::View(frame)
{
}

// Runs once the builder's views exist. Play button and frame slider start disabled and wait for
// frame dates.
void NBMapOverlayOptionsView::awakeFromNib()
{
    m_showsOverlayCategoryControl = true;
    m_showsOverlayOpacityControl = true;

    m_opacityTitleLabel->setText(plat::resources::localizedString("OverlayOpacity_Abbr20"));
    m_opacitySlider->setValue(DefaultOpacity);
    m_overlayOpacity.set(DefaultOpacity);

    m_controlButton->setImage(nb_tintedImageNamed("play"), plat::ControlStateNormal);
    m_controlButton->setImage(nb_tintedImageNamed("pause"), plat::ControlStateSelected);
    // Selected together with highlighted is a state apart from either alone, so the pause image is
    // set for it too.
    m_controlButton->setImage(nb_tintedImageNamed("pause"), plat::ControlStateSelected | plat::ControlStateHighlighted);
    m_controlButton->setEnabled(false);
    tintColorDidChange();

    // Behind everything, reaching far above the panel: pulled down past its top, the panel shows
    // no map through a gap.
    m_backdrop = plat::View::create({ 0, -1000, bounds().width(), bounds().height() + 1000 });
    m_backdrop->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    m_backdrop->setBackgroundColor(plat::Color::fromWhite(1, 0.8));
    m_backdrop->setUserInteractionEnabled(false);
    insertSubview(m_backdrop, 0);

    // Equal ends give the slider no range until setOverlayAnimationFrameDates() sets the maximum.
    m_frameSlider->setMinimumValue(0);
    m_frameSlider->setMaximumValue(0);
    m_frameSlider->setEnabled(false);

    updateOverlayTypeSegmentedControl();
    // Has to come before a type is set: setMapOverlayType() looks its legend up at that moment,
    // and loading does not apply a type set earlier.
    setupOverlayKeyMetadata();
    updateHandleViewDirection();
}

void NBMapOverlayOptionsView::tintColorDidChange()
{
    plat::View::tintColorDidChange();
    // Before the nib has made the button there is nothing to colour; awakening calls this method
    // again once it exists.
    if (!m_controlButton)
        return;
    auto tint = tintColor();
    auto dimmed = nb_colorWithBrightnessPercentage(tint, 0.5);
    m_controlButton->setTitleColor(tint, plat::ControlStateNormal);
    m_controlButton->setTitleColor(dimmed, plat::ControlStateHighlighted);
    m_controlButton->setTitleColor(dimmed, plat::ControlStateSelected | plat::ControlStateHighlighted);
}

// The segment index is the category number itself, so the order of insertion fixes the meaning: 0
// is radar, 1 is satellite.
void NBMapOverlayOptionsView::updateOverlayTypeSegmentedControl()
{
    if (!m_categoryControl)
        return;
    m_categoryControl->removeAllSegments();
    m_categoryControl->insertSegmentWithTitle(plat::resources::localizedString("Radar"), 0);
    m_categoryControl->insertSegmentWithTitle(plat::resources::localizedString("Satellite"), 1);
    m_categoryControl->setSelectedSegmentIndex(0);
    m_categoryControl->setHidden(!m_showsOverlayCategoryControl);
}

std::map<long, NBMapOverlayKeyMetadata> NBMapOverlayOptionsView::overlayKeyMetadataFromPropertyList(const plat::PropertyList* list)
{
    std::map<long, NBMapOverlayKeyMetadata> legends;
    // Null and a list of the wrong kind are handled alike: one log entry and an empty map, with
    // which every type shows a cleared legend.
    if (!list || !list->isDictionary()) {
        plat::log::error("map legend: \"MapOverlayKeyMetadata.plist\" is missing or no dictionary; no legend shows");
        return legends;
    }
    for (auto& [code, legend] : *list->asDictionary()) {
        // The type lookup answers 0 for any code it does not know, which would let a stray key
        // replace the first product's legend.
        bool isProductCode = false;
        for (auto& [type, known] : NBMapOverlayMetadataService::mapOverlayTypeMapping())
            isProductCode = isProductCode || known == code;
        if (!isProductCode || !legend.isDictionary())
            continue;
        // Legends are stored by type, not by code. If two codes led to the same type, the one read
        // last would stay.
        legends[NBMapOverlayMetadataService::mapOverlayTypeForProductCode(code)] = NBMapOverlayKeyMetadata::fromDictionary(legend);
    }
    return legends;
}

void NBMapOverlayOptionsView::setupOverlayKeyMetadata()
{
    std::optional<plat::PropertyList> list;
    // Without a path the list stays empty and goes on as null, which takes the logged branch of
    // the parser.
    if (auto path = plat::resources::pathForResource("MapOverlayKeyMetadata", "plist"))
        list = plat::PropertyList::readFile(*path);
    m_overlayKeyMetadata = overlayKeyMetadataFromPropertyList(list ? &*list : nullptr);
}

// A type without a legend passes null, which clears the key view instead of leaving the former
// product's scales. The legend's height sets its section's height and so the place of the sections
// below it, hence the layout.
void NBMapOverlayOptionsView::setMapOverlayType(long type)
{
    m_mapOverlayType = type;
    auto it = m_overlayKeyMetadata.find(type);
    if (m_keyView)
        m_keyView->configureWithOverlayKeyMetadata(it == m_overlayKeyMetadata.end() ? nullptr : &it->second);
    setNeedsLayout();
}

void NBMapOverlayOptionsView::setOverlayCategory(long category)
{
    // No selection compares unequal to any category. A negative category leaves the segments
    // alone, as the cast to an unsigned index would turn it into a huge number; the observable
    // still takes it.
    if (m_categoryControl && m_categoryControl->selectedSegmentIndex() != std::optional<std::size_t>(category) && category >= 0)
        m_categoryControl->setSelectedSegmentIndex(static_cast<std::size_t>(category));
    m_overlayCategory.set(category);
}

void NBMapOverlayOptionsView::setShowsOverlayCategoryControl(bool shows)
{
    m_showsOverlayCategoryControl = shows;
    updateOverlayTypeSegmentedControl();
}

void NBMapOverlayOptionsView::setOverlayOpacity(float opacity)
{
    // The slider is brought in line before the value is announced, so an observer that looks at
    // both finds them equal.
    if (m_opacitySlider && m_opacitySlider->value() != opacity)
        m_opacitySlider->setValue(opacity);
    m_overlayOpacity.set(opacity);
}

void NBMapOverlayOptionsView::setShowsOverlayOpacityControl(bool shows)
{
    m_showsOverlayOpacityControl = shows;
    updateConstraints();
}

void NBMapOverlayOptionsView::updateConstraints()
{
    // The test for 0 keeps a repeated call from shortening the panel twice. A panel 300 high goes
    // to 256 on the first call and stays there on the next.
    if (!m_showsOverlayOpacityControl && m_opacityHeight && m_opacityHeight->constant() != 0) {
        auto f = frame();
        // The constant is the amount to take off, so the frame has to change before it is cleared.
        // The top edge stays in place.
        setFrame({ f.minX(), f.minY(), f.width(), f.height() - m_opacityHeight->constant() });
        m_opacityHeight->setConstant(0);
    }
    if (m_opacityContainer)
        m_opacityContainer->setHidden(!m_showsOverlayOpacityControl);
    setNeedsLayout();
}

// State 1 hides the button and runs the spinner in its place. State 2 shows the pause image by way
// of the selected state, and other values show the play image.
void NBMapOverlayOptionsView::setOverlayAnimationPlaybackState(long state)
{
    m_playbackState = state;
    m_controlButton->setSelected(state == 2);
    m_controlButton->setHidden(state == 1);
    if (state == 1)
        m_spinner->startAnimating();
    else
        m_spinner->stopAnimating();
}

void NBMapOverlayOptionsView::setOverlayAnimationFrameDates(std::vector<plat::Date> dates)
{
    m_frameDates = std::move(dates);
    // Slider positions are frame indexes: 12 dates give a range of 0 to 11. The empty list is
    // handled first because its unsigned size less one would wrap round.
    double maximum = m_frameDates.empty() ? 0 : static_cast<double>(m_frameDates.size() - 1);
    m_frameSlider->setMaximumValue(maximum);
    m_frameSlider->setValue(maximum);
    // Nothing to slide through without frames.
    m_frameSlider->setEnabled(!m_frameDates.empty());
    m_controlButton->setEnabled(!m_frameDates.empty());
    updateFrameLabel();
}

void NBMapOverlayOptionsView::setOverlayAnimationFrameDatesTimeZone(std::optional<NBTimeZone> zone)
{
    m_frameDatesTimeZone = std::move(zone);
    updateFrameLabel();
}

void NBMapOverlayOptionsView::setAnimationFrameTimeZone(std::optional<plat::TimeZone> zone)
{
    m_animationFrameTimeZone = std::move(zone);
    updateFrameLabel();
}

void NBMapOverlayOptionsView::setSelectedOverlayAnimationFrameIndex(long index)
{
    m_selectedFrameIndex.set(index);
    updateFrameLabel();
    // Writing the index back moves the thumb onto a whole frame: dragged to 3.6, it selects frame
    // 4 and then sits at 4.
    m_frameSlider->setValue(static_cast<double>(index));
}

bool NBMapOverlayOptionsView::isOverlayAnimationSliderTracking() const
{
    return m_frameSlider && m_frameSlider->isTracking();
}

void NBMapOverlayOptionsView::updateFrameLabel()
{
    if (!m_frameLabel)
        return;
    long index = m_selectedFrameIndex.get();
    std::string text;
    // An index outside the dates empties the label. This can happen when a shorter list arrives
    // while the index stays, such as index 11 with 6 dates.
    if (index >= 0 && static_cast<std::size_t>(index) < m_frameDates.size()) {
        const plat::Date date = m_frameDates[static_cast<std::size_t>(index)];
        text = NBFormatterFactory::sharedHourMinuteFormatterForTimeZone(m_animationFrameTimeZone).format(date);
        // The code of the location's zone comes first: "12:40 PM" with the code "PST" reads "12:40
        // PM PST". With a formatting zone but no code the time stands alone. The device's
        // abbreviation is asked for the frame's own date, because it can change with daylight
        // saving time.
        if (!text.empty() && m_frameDatesTimeZone && m_frameDatesTimeZone->timeZoneCode())
            text += " " + *m_frameDatesTimeZone->timeZoneCode();
        else if (!text.empty() && !m_animationFrameTimeZone)
            // No zone handed in (a map with no location at all): the time is the device's, which
            // need not be the reader's, so it says which zone it is.
            text += " " + plat::TimeZone::device().abbreviation(date);
    }
    m_frameLabel->setText(text);
}

void NBMapOverlayOptionsView::setDragInProgress(bool inProgress)
{
    m_dragInProgress = inProgress;
    updateHandleViewDirection();
}

void NBMapOverlayOptionsView::setFullyClosed(bool closed)
{
    m_fullyClosed = closed;
    updateHandleViewDirection();
}

void NBMapOverlayOptionsView::updateHandleViewDirection()
{
    // The chevron points up while the panel is open and at rest; a drag or the closed state makes
    // it flat.
    if (m_handleView)
        m_handleView->setDirection(m_dragInProgress || m_fullyClosed ? NBPulldownHandleView::Flat : NBPulldownHandleView::Up);
}

void NBMapOverlayOptionsView::overlayTypeChanged()
{
    auto selected = m_categoryControl->selectedSegmentIndex();
    // The setter announces equal values too, so this check keeps a repeated choice from being
    // announced again.
    if (selected && static_cast<long>(*selected) != overlayCategory())
        setOverlayCategory(static_cast<long>(*selected));
}

void NBMapOverlayOptionsView::overlayOpacityChanged()
{
    setOverlayOpacity(static_cast<float>(m_opacitySlider->value()));
}

// While the thumb moves, the opacity goes out through the observable; the delegate hears of it
// here, at the release.
void NBMapOverlayOptionsView::overlayOpacityDidFinishTracking()
{
    if (auto delegate = m_delegate.lock())
        delegate->userDidFinishAdjustingOpacityInMapOverlayOptionsView(*this);
}

void NBMapOverlayOptionsView::overlayAnimationSliderChanged()
{
    // The cast cuts off the fraction, so adding a half rounds to the nearest frame: 3.4 gives 3
    // and 3.6 gives 4. This relies on the slider's minimum of 0, as negative values would round
    // differently.
    setSelectedOverlayAnimationFrameIndex(static_cast<long>(m_frameSlider->value() + 0.5));
}

void NBMapOverlayOptionsView::overlayAnimationControlButtonTapped()
{
    if (auto delegate = m_delegate.lock())
        delegate->overlayAnimationControlButtonTappedInMapOverlayOptionsView(*this);
}

// Sections are told apart by address, so pass one of the panel's own. A view that matches none of
// the first four gets the handle's height.
double NBMapOverlayOptionsView::sectionHeight(const plat::View& section) const
{
    if (&section == m_categoryContainer.get())
        return m_categoryHeight ? m_categoryHeight->constant() : CategorySectionHeight;
    if (&section == m_opacityContainer.get())
        return m_opacityHeight ? m_opacityHeight->constant() : OpacitySectionHeight;
    // The padding counts above and below: a legend 61 high makes a section of 77.
    if (&section == m_legendContainer.get())
        return m_keyView ? m_keyView->intrinsicContentSize().height + 2 * LegendSectionPadding : 0;
    if (&section == m_frameContainer.get())
        return FrameSectionHeight;
    return HandleSectionHeight;
}

// With a legend section of 77 the sum is 44 + 44 + 77 + 54 + 34 = 253; with the opacity section
// collapsed it is 209.
double NBMapOverlayOptionsView::fittingHeight() const
{
    double height = 0;
    for (auto& section : m_containerViews)
        height += sectionHeight(*section);
    return height;
}

plat::Size NBMapOverlayOptionsView::sizeThatFits(plat::Size size) const
{
    // The proposed height is ignored, and a width of 0 or less falls back to the present one.
    return { size.width > 0 ? size.width : bounds().width(), fittingHeight() };
}

void NBMapOverlayOptionsView::layoutSubviews()
{
    plat::View::layoutSubviews();
    double width = bounds().width();
    // Stacked from the top in drawing order: the last section of the list is the top one.
    double y = 0;
    // With a legend section of 77 the tops are 0 for category, 44 for opacity, 88 for legend, 165
    // for frames and 219 for the handle. These frames are what the snap points read later.
    for (auto it = m_containerViews.rbegin(); it != m_containerViews.rend(); ++it) {
        double height = sectionHeight(**it);
        (*it)->setFrame({ 0, y, width, height });
        y += height;
    }
    // Starting 1000 higher and being 1000 taller keeps the lower edge on the panel's bottom.
    if (m_backdrop)
        m_backdrop->setFrame({ 0, -1000, width, bounds().height() + 1000 });

    constexpr double margin = 20;
    if (m_categoryControl)
        m_categoryControl->setFrame({ margin, 8, width - 2 * margin, 28 });
    if (m_opacityTitleLabel) {
        m_opacityTitleLabel->setFrame({ margin, 0, 64, OpacitySectionHeight });
        m_opacitySlider->setFrame({ margin + 70, 7, width - 2 * margin - 70, 30 });
    }
    if (m_keyView) {
        // As wide as its scales, so the right title ends over their end on a wide panel too.
        auto natural = m_keyView->intrinsicContentSize();
        m_keyView->setFrame({ margin, LegendSectionPadding, std::min(natural.width, width - 2 * margin), natural.height });
    }
    if (m_controlButton) {
        m_controlButton->setFrame({ 8, 5, 44, 44 });
        // This is the middle of the button's frame (8 + 22, 5 + 22), so the spinner appears where
        // the button was.
        m_spinner->setCenter({ 30, 27 });
        // Room for a time with its zone code ("12:40 PM PST").
        constexpr double labelWidth = 100;
        m_frameLabel->setFrame({ width - 12 - labelWidth, 5, labelWidth, 44 });
        // Takes what the button and the label leave over, with a gap of 8 before the label: in a
        // panel 320 wide it runs from 60 to 200 and the label starts at 208.
        m_frameSlider->setFrame({ 60, 12, width - 60 - 12 - labelWidth - 8, 30 });
    }
    if (m_handleView)
        m_handleView->setCenter({ width / 2, HandleSectionHeight / 2 });
}

// Shifted up by the top of the handle section, the panel leaves just that section in view: 219
// with a legend section of 77. Before the nib has filled the list the answer is 0.
double NBMapOverlayOptionsView::verticalSnapPointForHandle() const
{
    return m_containerViews.empty() ? 0 : m_containerViews[0]->frame().minY();
}

// This shift keeps the frame slider in view above the handle: 165 with a legend section of 77.
double NBMapOverlayOptionsView::verticalSnapPointForAnimationSlider() const
{
    return m_containerViews.size() < 2 ? 0 : m_containerViews[1]->frame().minY();
}

double NBMapOverlayOptionsView::verticalSnapPointForProposedVerticalSnapPoint(double proposed) const
{
    double best = 0;
    double bestWeight = std::numeric_limits<double>::infinity();
    for (auto& section : m_containerViews) {
        // The category section's top is 0, so leaving it out means the panel no longer snaps to
        // the fully lowered place; with the usual heights the smallest shift left is the opacity
        // section's 44.
        if (section == m_categoryContainer && !m_showsOverlayCategoryControl)
            continue;
        double top = section->frame().minY();
        // For a proposed 130 with tops at 88 and 165, the upper section weighs 42 and the lower
        // one 2 * 35 = 70, so 88 wins although 165 is nearer.
        double d = top - proposed;
        // A section below the proposed place counts double: a flick rather stops short.
        double weight = d > 0 ? 2 * d : -d;
        // On equal weights the section met first stays, which is the lower one, as the list runs
        // from the bottom up.
        if (weight < bestWeight) {
            bestWeight = weight;
            best = top;
        }
    }
    return best;
}
