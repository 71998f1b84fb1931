#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/IndexPath.h"
#include "ViewControllers/ForecastCards/Hourly/NBBarGraphCollectionViewCell.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastGraphGeometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class NBHourlyForecastHourStrip;
class NBHourlyForecastHoursFeed;
namespace plat {
class CollectionView;
class CollectionViewCell;
class SegmentedControl;
class Slider;
class View;
}

/// The hourly card's bar graph: one bar per hour on show in the charted quantity (temperature,
/// Thermara or chance of precipitation, as the quantity selector says), placeholder bars while
/// there are too few hours, and the zoom slider.
///
/// Holding the slider zooms to 24 bars across with 10 empty padding bars on either side, writes
/// every second bar's value once the bars have made room, and moves the hour strip with the thumb;
/// letting go zooms out, brings the hour under the thumb to the strip's indicator and selects it
/// shortly after. Moving the strip by hand moves the thumb.
///
/// Owned by the card, which stays the collection view's data source, the selector's target and the
/// writer of the preferences; holds the strip weakly. Main thread only. A zoom's animations keep
/// the graph alive to their end.
class NBHourlyForecastBarGraph : public std::enable_shared_from_this<NBHourlyForecastBarGraph> {
public:
    using Geometry = NBHourlyForecastGraphGeometry;

    /// The card's views the graph drives; the card's nib owns them.
    struct Views {
        /// The card's own view, whose tint colours the bars.
        std::weak_ptr<plat::View> card;
        /// The card's lower part that holds the graph and its controls.
        std::weak_ptr<plat::View> part;
        std::weak_ptr<plat::CollectionView> graph;
        std::weak_ptr<plat::Slider> slider;
        std::weak_ptr<plat::SegmentedControl> selector;
    };
    /// Older devices get a slider that only shows the position and takes no touches.
    enum class SliderTouches { Taken, Ignored };

    static std::shared_ptr<NBHourlyForecastBarGraph> create(std::shared_ptr<const NBHourlyForecastHoursFeed> feed,
        std::weak_ptr<NBHourlyForecastHourStrip> strip);
    /// Adds the graph part to `card`, the nib's view, below the strip: the graph, the slider's
    /// track along the tops of the bars (so the thumb marks the bar it stands on and leaves the
    /// day labels below the bars in view) and the quantity selector.
    static Views addViews(const std::shared_ptr<plat::View>& card);

    NBHourlyForecastBarGraph(const NBHourlyForecastBarGraph&) = delete;
    NBHourlyForecastBarGraph& operator=(const NBHourlyForecastBarGraph&) = delete;

    void setViews(Views views) { m_views = std::move(views); }
    /// Registers the bar cells; the slider's and the selector's look, the selector at `quantity`.
    /// The graph takes the slider's touches itself; the slider stays off until the graph has
    /// enough hours.
    void viewDidLoad(SliderTouches sliderTouches, std::uint32_t quantity);
    /// The selector's titles for the sky the card lies on: the unselected ones in the tint's
    /// colour for that sky with its halo (the night's where the card lies on none yet), the
    /// selected one white on the control's own tinted fill.
    void updateSelectorTitles();
    /// Sizes the bars and reloads for a new hour list; the slider turns on when there are enough
    /// hours and it takes touches.
    void hoursDidChange(SliderTouches sliderTouches);
    void reloadData();
    /// The bars' width and spacing follow the graph's width, the hour count and the zoom.
    void updateLayoutMetrics();

    bool isZoomed() const { return m_zoomed; }
    /// From the touch that zooms in until the padding bars are in.
    bool isTransitioningToZoomedGraph() const { return m_transitioningToZoomedGraph; }
    bool hasInsufficientData() const;
    /// The padding bars' places, first and last section, while zoomed.
    std::vector<plat::IndexPath> indexPathsForPaddingCells() const;

    // The collection view's questions.
    std::size_t numberOfSections() const;
    std::size_t numberOfItemsInSection(std::size_t section) const;
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&);
    void configureCell(NBBarGraphCollectionViewCell&, const plat::IndexPath&);
    plat::Size itemSize(double graphWidth) const;
    double barSpacing() const { return Geometry::barSpacing(m_zoomed); }
    Geometry::Anchor anchorForDayLabelInSection(std::size_t section) const;

    // The quantity.
    /// The selector's segment; 0 (temperature) before the selector is loaded.
    std::uint32_t selectedQuantity() const;
    /// Sets the selector and the hours' extremes without animating; the caller reloads.
    void selectQuantity(std::uint32_t quantity);
    /// The selector changed: the bars on screen glide to the new quantity. Answers it.
    std::uint32_t quantityDidChange();

    // The slider.
    void startSliding();
    /// Follows the thumb while zoomed, once the padding bars are in.
    void sliderValueChanged();
    void finishedSliding();
    /// Scrolls the strip to the hour the thumb stands on.
    void syncStripWithSlider();
    /// Puts the thumb on the hour under the strip's indicator.
    void syncSliderWithStrip();
    /// Puts the thumb on a tapped hour.
    void moveSliderToTappedHour(std::size_t flatIndex);
    /// A narrow band from the thumb's centre, in `target`'s coordinates: the bar it touches is
    /// the one the strip centres on letting go.
    plat::Rect thumbBand(const plat::View& target) const;

private:
    NBHourlyForecastBarGraph(std::shared_ptr<const NBHourlyForecastHoursFeed> feed, std::weak_ptr<NBHourlyForecastHourStrip> strip);
    void reconfigureVisibleCells();

    std::shared_ptr<const NBHourlyForecastHoursFeed> m_feed;
    std::weak_ptr<NBHourlyForecastHourStrip> m_strip;
    Views m_views;
    bool m_zoomed { false };
    bool m_transitioningToZoomedGraph { false };
    NBBarGraphCollectionViewCell::AnimationType m_barAnimationType { NBBarGraphCollectionViewCell::AnimationType::Immediate };
};
