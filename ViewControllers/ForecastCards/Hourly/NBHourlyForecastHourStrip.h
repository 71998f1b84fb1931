#pragma once

#include "Platform/UI/IndexPath.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class NBHourlyForecastCell;
class NBHourlyForecastCollectionViewLayout;
class NBHourlyForecastHoursFeed;
namespace plat {
class CollectionView;
class CollectionViewCell;
class Label;
class View;
}

/// The hourly card's hour strip: what its collection view shows of the hours on show (one section
/// per day, padding days included), the hour under the fixed indicator kept selected and named
/// below the strip (its weather text, and "- Actuals -" for an observed hour in English), and
/// hours brought to the indicator. The card stays the collection view's data source and delegate
/// and hands the strip's questions and scroll events on to it.
///
/// Owned by the card; the bar graph holds it weakly to let the slider drive it. Main thread only.
class NBHourlyForecastHourStrip {
public:
    /// The card's views the strip drives; the card's nib owns them.
    struct Views {
        /// The card's own view, laid out before an hour is centred.
        std::weak_ptr<plat::View> card;
        std::weak_ptr<plat::CollectionView> strip;
        std::weak_ptr<plat::Label> weatherText;
        std::weak_ptr<plat::Label> actuals;
    };

    static std::shared_ptr<NBHourlyForecastHourStrip> create(std::shared_ptr<const NBHourlyForecastHoursFeed> feed);
    /// Adds the strip's views to `card`, the nib's view, below the title row: the indicator (a
    /// tinted circle behind the middle hour's icon), the strip with room for the day labels above
    /// the hours, and the two labels under it.
    static Views addViews(const std::shared_ptr<plat::View>& card);

    NBHourlyForecastHourStrip(const NBHourlyForecastHourStrip&) = delete;
    NBHourlyForecastHourStrip& operator=(const NBHourlyForecastHourStrip&) = delete;

    void setViews(Views views) { m_views = std::move(views); }
    /// Whether the strip's collection view is there to drive.
    bool isLoaded() const { return !m_views.strip.expired(); }
    /// Registers the hour cells; the "Actuals" marker's text, hidden until an observed hour is
    /// selected.
    void viewDidLoad();
    void updateFonts();
    /// Lays the strip out again for a new hour list.
    void hoursDidChange();
    void reloadData();

    // The collection view's questions.
    std::size_t numberOfSections() const;
    std::size_t numberOfItemsInSection(std::size_t section) const;
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) const;
    void configureCell(NBHourlyForecastCell&, const plat::IndexPath&) const;
    /// Shows the charted quantity again in the hours on screen.
    void reconfigureVisibleCells();

    // Selection.
    /// The flat index of the selected hour.
    std::optional<std::size_t> selectedHour() const;
    /// The flat index of the hour under the indicator.
    std::optional<std::size_t> hourAtIndicator() const;
    /// Centres the hour to select for a remembered flat index (nothing remembered: the first
    /// forecast hour; an index this list lacks: the hour of now) and answers its flat index.
    std::optional<std::size_t> centreRememberedHour(std::optional<std::int64_t> rememberedIndex);
    /// Scrolls so that the item stands under the indicator, held to the content's ends.
    void scrollToCenterItemAtIndexPath(const plat::IndexPath&, bool animated);
    /// Selects the hour under the indicator.
    void selectCenteredCell();
    /// The "Actuals" marker shows for an observed hour, in English only.
    void configureStateOfActualsLabelForIndexPath(const std::optional<plat::IndexPath>&);
    /// The indicator moved onto another hour: names it below the strip.
    void didScrollSelectionToItemAtIndexPath(const std::optional<plat::IndexPath>&);

    // Scrolling driven from outside.
    /// Scrolls to `fraction` (0...1) of the hours, as the zoomed graph's slider asks.
    void scrollToFraction(double fraction);
    /// Scrolls the item to the middle, animated, and calls `afterScrolling` once that animation
    /// has ended (`didEndScrollingAnimation`). A later call replaces a block still waiting.
    void scrollToItemAtIndexPath(const plat::IndexPath&, std::function<void()> afterScrolling);
    void didEndScrollingAnimation();

private:
    explicit NBHourlyForecastHourStrip(std::shared_ptr<const NBHourlyForecastHoursFeed> feed);
    std::shared_ptr<NBHourlyForecastCollectionViewLayout> layout() const;

    std::shared_ptr<const NBHourlyForecastHoursFeed> m_feed;
    Views m_views;
    std::function<void()> m_afterScrollingAnimation;
};
