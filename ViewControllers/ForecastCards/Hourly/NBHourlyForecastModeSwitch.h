#pragma once

#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class NBHourlyForecastDetailViewDelegate;
class NBHourlyForecastDetailedView;
class NBHourlyForecastHourStrip;
class NBHourlyForecastHoursFeed;
namespace plat {
class Button;
class View;
}

/// The hand-over between the hourly card's two lower parts, which lie over each other: the graph
/// part (bar graph, slider, quantity selector) and the detailed view of one hour. It makes the
/// detailed view, shows one part at a time (only the part shown takes touches) and fills the
/// circle of the chosen mode's button with the card's tint. The details open at the strip's
/// selected hour; back in graph mode, the strip centres the hour the details were stepped to.
///
/// Owned by the card; holds the strip weakly. Main thread only.
class NBHourlyForecastModeSwitch {
public:
    /// The card's views the switch drives; the card's nib owns them.
    struct Views {
        /// The card's own view, whose tint fills the chosen button's circle.
        std::weak_ptr<plat::View> card;
        std::weak_ptr<plat::View> graphPart;
        /// Holds the detailed view.
        std::weak_ptr<plat::View> detailsContainer;
        std::weak_ptr<plat::Button> graphButton;
        std::weak_ptr<plat::Button> detailsButton;
    };

    static std::shared_ptr<NBHourlyForecastModeSwitch> create(std::shared_ptr<const NBHourlyForecastHoursFeed> feed,
        std::weak_ptr<NBHourlyForecastHourStrip> strip);

    NBHourlyForecastModeSwitch(const NBHourlyForecastModeSwitch&) = delete;
    NBHourlyForecastModeSwitch& operator=(const NBHourlyForecastModeSwitch&) = delete;

    /// A mode button for the nib: a circle (filled when its mode is on) behind the named icon,
    /// both centred in `frame`.
    static std::shared_ptr<plat::Button> makeButton(const plat::Rect& frame, const char* imageName);

    void setViews(Views views) { m_views = std::move(views); }
    /// Lays the hidden detailed view over the graph part, telling `delegate` when the user leaves
    /// it, and shows graph mode's buttons.
    void viewDidLoad(std::weak_ptr<NBHourlyForecastDetailViewDelegate> delegate);

    bool isOnDetailsView() const { return m_onDetailsView; }
    /// None until the card's view has loaded.
    const std::shared_ptr<NBHourlyForecastDetailedView>& detailedView() const { return m_detailedView; }
    /// The hour on show: the details' (`NBHourlyForecastDetailedView::NotFound` when theirs is not
    /// in the list), else the strip's selected hour, if any.
    std::optional<std::int64_t> shownHour() const;
    /// Hands the hour over and switches to the details (or back to the graph part), fading over
    /// `duration` (0: at once), then calls `didSwitch`.
    void setOnDetailsView(bool onDetailsView, double duration, std::function<void()> didSwitch);

private:
    NBHourlyForecastModeSwitch(std::shared_ptr<const NBHourlyForecastHoursFeed> feed, std::weak_ptr<NBHourlyForecastHourStrip> strip);
    void openDetailsAtStripHour();
    /// The hour the user stepped to in the details becomes the strip's hour.
    void centreDetailsHourInStrip();

    std::shared_ptr<const NBHourlyForecastHoursFeed> m_feed;
    std::weak_ptr<NBHourlyForecastHourStrip> m_strip;
    Views m_views;
    bool m_onDetailsView { false };
    std::shared_ptr<NBHourlyForecastDetailedView> m_detailedView;
};
