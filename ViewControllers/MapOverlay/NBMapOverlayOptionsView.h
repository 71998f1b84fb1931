#pragma once

#include "NBKit/Model/NBTimeZone.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Observable.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/UI/DynamicItem.h"
#include "Platform/UI/NibAwakable.h"
#include "Platform/UI/View.h"
#include "ViewControllers/MapOverlay/NBMapOverlayKeyMetadata.h"

#include <map>
#include <optional>

class NBMapOverlayKeyView;
class NBMapOverlayOptionsViewDelegate;
class NBPulldownHandleView;
namespace plat {
class ActivityIndicatorView;
class Button;
class Label;
class LayoutConstraint;
class PropertyList;
class SegmentedControl;
class Slider;
}

/// The overlay screen's options panel: from the top, the radar/satellite choice, the opacity
/// slider, the legend, the frame slider with the frame's time and the play button (with a spinner
/// while frames load), and the handle section with the chevron. The pull-down
/// (`NBMapOptionsPulldownView`) moves it as a dynamic item by its centre; the panel answers which
/// section a resting place should snap to.
///
/// Category, opacity and the selected frame are observable: every set announces, changed or not.
/// The legends come from "MapOverlayKeyMetadata" once, at loading. Made from the nib
/// "NBMapOverlayOptionsView". Main thread only.
class NBMapOverlayOptionsView : public plat::View
    , public plat::NibAwakable
    , public plat::DynamicItem {
public:
    static constexpr const char* NibName = "NBMapOverlayOptionsView";
    static constexpr double CategorySectionHeight = 44;
    static constexpr double OpacitySectionHeight = 44;
    static constexpr double LegendSectionPadding = 8;
    static constexpr double FrameSectionHeight = 54;
    static constexpr double HandleSectionHeight = 34;
    static constexpr float DefaultOpacity = 0.75f;

    static void registerNib();
    /// The panel from its nib, `owner` as the nib's owner.
    static std::shared_ptr<NBMapOverlayOptionsView> create(std::shared_ptr<plat::View> owner = nullptr);
    explicit NBMapOverlayOptionsView(const plat::Rect& frame = {});

    std::shared_ptr<NBMapOverlayOptionsViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBMapOverlayOptionsViewDelegate> delegate) { m_delegate = std::move(delegate); }

    long overlayCategory() const { return m_overlayCategory.get(); }
    void setOverlayCategory(long category);
    plat::Observable<long>& overlayCategoryProperty() { return m_overlayCategory; }
    bool showsOverlayCategoryControl() const { return m_showsOverlayCategoryControl; }
    void setShowsOverlayCategoryControl(bool shows);

    float overlayOpacity() const { return m_overlayOpacity.get(); }
    void setOverlayOpacity(float opacity);
    plat::Observable<float>& overlayOpacityProperty() { return m_overlayOpacity; }
    bool showsOverlayOpacityControl() const { return m_showsOverlayOpacityControl; }
    void setShowsOverlayOpacityControl(bool shows);

    long mapOverlayType() const { return m_mapOverlayType; }
    void setMapOverlayType(long type);
    const std::map<long, NBMapOverlayKeyMetadata>& overlayKeyMetadata() const { return m_overlayKeyMetadata; }
    /// The legends of a "MapOverlayKeyMetadata" list by overlay type. Only keys that are product
    /// codes count (any other key would otherwise take the place of type 0's legend); legends that
    /// are no dictionary are skipped. None (logged) when the list is no dictionary.
    static std::map<long, NBMapOverlayKeyMetadata> overlayKeyMetadataFromPropertyList(const plat::PropertyList* list);

    long overlayAnimationPlaybackState() const { return m_playbackState; }
    void setOverlayAnimationPlaybackState(long state);
    const std::vector<plat::Date>& overlayAnimationFrameDates() const { return m_frameDates; }
    void setOverlayAnimationFrameDates(std::vector<plat::Date> dates);
    const std::optional<NBTimeZone>& overlayAnimationFrameDatesTimeZone() const { return m_frameDatesTimeZone; }
    void setOverlayAnimationFrameDatesTimeZone(std::optional<NBTimeZone> zone);
    /// The zone the frame's time is told in; none: the device's, whose abbreviation the label then
    /// shows when the location's zone has no code.
    const std::optional<plat::TimeZone>& animationFrameTimeZone() const { return m_animationFrameTimeZone; }
    void setAnimationFrameTimeZone(std::optional<plat::TimeZone> zone);
    long selectedOverlayAnimationFrameIndex() const { return m_selectedFrameIndex.get(); }
    void setSelectedOverlayAnimationFrameIndex(long index);
    plat::Observable<long>& selectedOverlayAnimationFrameIndexProperty() { return m_selectedFrameIndex; }
    bool isOverlayAnimationSliderTracking() const;

    bool isDragInProgress() const { return m_dragInProgress; }
    void setDragInProgress(bool inProgress);
    bool isFullyClosed() const { return m_fullyClosed; }
    void setFullyClosed(bool closed);

    /// The sections, lowest first: handle, frame slider, legend, opacity, category.
    const std::vector<std::shared_ptr<plat::View>>& containerViews() const { return m_containerViews; }
    std::shared_ptr<plat::View> grabbableAreaView() const { return m_handleContainerView; }
    double verticalSnapPointForHandle() const;
    double verticalSnapPointForAnimationSlider() const;
    /// The top of the section nearest below or above `proposed`, a section below it counting
    /// double; the category section is left out while its control is hidden.
    double verticalSnapPointForProposedVerticalSnapPoint(double proposed) const;
    /// The panel's height with every section laid out.
    double fittingHeight() const;

    // Actions.
    void overlayTypeChanged();
    void overlayOpacityChanged();
    void overlayOpacityDidFinishTracking();
    void overlayAnimationSliderChanged();
    void overlayAnimationControlButtonTapped();

    // Outlets.
    const std::shared_ptr<plat::View>& handleContainerView() const { return m_handleContainerView; }
    const std::shared_ptr<NBPulldownHandleView>& handleView() const { return m_handleView; }
    const std::shared_ptr<plat::SegmentedControl>& overlayCategorySegmentedControl() const { return m_categoryControl; }
    const std::shared_ptr<plat::LayoutConstraint>& overlayCategoryHeightConstraint() const { return m_categoryHeight; }
    const std::shared_ptr<plat::View>& overlayCategoryContainerView() const { return m_categoryContainer; }
    const std::shared_ptr<plat::Label>& overlayOpacityTitleLabel() const { return m_opacityTitleLabel; }
    const std::shared_ptr<plat::Slider>& overlayOpacitySlider() const { return m_opacitySlider; }
    const std::shared_ptr<plat::LayoutConstraint>& overlayOpacityHeightConstraint() const { return m_opacityHeight; }
    const std::shared_ptr<plat::View>& overlayOpacityContainerView() const { return m_opacityContainer; }
    const std::shared_ptr<NBMapOverlayKeyView>& mapOverlayKeyView() const { return m_keyView; }
    const std::shared_ptr<plat::Slider>& overlayAnimationSlider() const { return m_frameSlider; }
    const std::shared_ptr<plat::Label>& overlayAnimationFrameLabel() const { return m_frameLabel; }
    const std::shared_ptr<plat::Button>& overlayAnimationControlButton() const { return m_controlButton; }
    const std::shared_ptr<plat::ActivityIndicatorView>& overlayAnimationLoadingSpinner() const { return m_spinner; }
    const std::shared_ptr<plat::View>& backdropView() const { return m_backdrop; }

    void awakeFromNib() override;
    void tintColorDidChange() override;
    void layoutSubviews() override;
    plat::Size sizeThatFits(plat::Size size) const override;
    /// Applies a hidden opacity section to the panel's height.
    void updateConstraints();

    // DynamicItem: the pull-down's animator moves the panel by its centre.
    plat::Point center() const override { return plat::View::center(); }
    void setCenter(plat::Point point) override { plat::View::setCenter(point); }
    plat::Rect bounds() const override { return plat::View::bounds(); }
    plat::AffineTransform transform() const override { return plat::View::transform(); }
    void setTransform(const plat::AffineTransform& transform) override { plat::View::setTransform(transform); }
    plat::Rect frame() const { return plat::View::frame(); }

private:
    void updateOverlayTypeSegmentedControl();
    void setupOverlayKeyMetadata();
    void updateHandleViewDirection();
    void updateFrameLabel();
    double sectionHeight(const plat::View& section) const;

    std::weak_ptr<NBMapOverlayOptionsViewDelegate> m_delegate;
    plat::Observable<long> m_overlayCategory { 0 };
    plat::Observable<float> m_overlayOpacity { DefaultOpacity };
    plat::Observable<long> m_selectedFrameIndex { 0 };
    bool m_showsOverlayCategoryControl { true };
    bool m_showsOverlayOpacityControl { true };
    long m_mapOverlayType { 0 };
    long m_playbackState { 0 };
    std::vector<plat::Date> m_frameDates;
    std::optional<NBTimeZone> m_frameDatesTimeZone;
    std::optional<plat::TimeZone> m_animationFrameTimeZone;
    bool m_dragInProgress { false };
    bool m_fullyClosed { false };
    std::map<long, NBMapOverlayKeyMetadata> m_overlayKeyMetadata;

    std::vector<std::shared_ptr<plat::View>> m_containerViews;
    std::shared_ptr<plat::View> m_backdrop;
    std::shared_ptr<plat::View> m_handleContainerView;
    std::shared_ptr<NBPulldownHandleView> m_handleView;
    std::shared_ptr<plat::View> m_frameContainer;
    std::shared_ptr<plat::View> m_legendContainer;
    std::shared_ptr<plat::View> m_categoryContainer;
    std::shared_ptr<plat::SegmentedControl> m_categoryControl;
    std::shared_ptr<plat::LayoutConstraint> m_categoryHeight;
    std::shared_ptr<plat::View> m_opacityContainer;
    std::shared_ptr<plat::Label> m_opacityTitleLabel;
    std::shared_ptr<plat::Slider> m_opacitySlider;
    std::shared_ptr<plat::LayoutConstraint> m_opacityHeight;
    std::shared_ptr<NBMapOverlayKeyView> m_keyView;
    std::shared_ptr<plat::Slider> m_frameSlider;
    std::shared_ptr<plat::Label> m_frameLabel;
    std::shared_ptr<plat::Button> m_controlButton;
    std::shared_ptr<plat::ActivityIndicatorView> m_spinner;
};
