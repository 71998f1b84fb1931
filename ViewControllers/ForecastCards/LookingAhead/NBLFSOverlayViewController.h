#pragma once

#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "NBKit/Model/NBForecastSummary.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewFlowLayout.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class NBGradientView;
class NBLFSLookingAheadHeader;
namespace plat {
class TimeZone;
}

/// One page of the looking-ahead overlay: a header with the daily forecast's headline, one row
/// per day the headline concerns (the daily card's row, in white) and the totals and maximums
/// of those days in the footer. Rows do not react to touches.
///
/// The days are those from the headline's effective day to its end day, or the first day not
/// before the effective day when it has no end, compared as calendar days in the location's
/// time zone (that of the forecast's days): the headline's dates carry the location's day, and
/// cutting them in the device's zone would shift them for a traveller.
///
/// A failed fetch keeps what is shown; with nothing ever shown the header has no text, there
/// are no rows and the footer shows zero totals and maximums. Main thread only.
class NBLFSOverlayViewController : public NBStripViewCellViewController
    , public plat::CollectionViewDataSource
    , public plat::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* ClassName = "NBLFSOverlayViewController";
    static constexpr int ForecastDuration = 25;

    /// A page for the location, bound to it.
    static std::shared_ptr<NBLFSOverlayViewController> lfsOverlayViewControllerWithUserLocation(std::shared_ptr<NBUserLocation> userLocation);
    explicit NBLFSOverlayViewController(CreationKey key);
    ~NBLFSOverlayViewController() override;

    const char* className() const override { return ClassName; }
    /// The page lies on the scene of its location's sky, its weather stopped: a plain panel,
    /// veiled by day (`nb_veilOverlay`), on which its white and faded texts read.
    void setUserLocation(std::shared_ptr<NBUserLocation> userLocation) override;

    /// The days of `summary` (in its order) the headline concerns, cut into calendar days in `zone`.
    static std::vector<std::size_t> affectedDaysIndices(const NBForecastSummary& summary, const plat::TimeZone& zone);
    /// `offset` moved within what a scroll view of `contentSize`, `boundsSize` and `inset` can show.
    static plat::Point clampedContentOffset(plat::Point offset, plat::Size contentSize, plat::Size boundsSize, const plat::EdgeInsets& inset);

    const std::optional<NBForecastSummary>& forecastSummary() const { return m_forecastSummary; }
    /// None without an answer.
    const std::optional<std::vector<NBDailyForecast>>& affectedDays() const { return m_affectedDays; }
    std::vector<std::size_t> affectedDaysIndices() const;

    const std::shared_ptr<plat::CollectionView>& collectionView() const { return m_collectionView; }
    const std::shared_ptr<NBGradientView>& gradientView() const { return m_gradientView; }
    const std::shared_ptr<NBLFSLookingAheadHeader>& sizingHeader() const { return m_sizingHeader; }

    // Card hooks.
    NBServiceList dataRetrievalServices() override;
    void dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error) override;

    // plat::CollectionViewDataSource
    std::size_t numberOfItemsInSection(plat::CollectionView&, std::size_t section) override;
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    std::shared_ptr<plat::CollectionReusableView> viewForSupplementaryElementOfKind(plat::CollectionView&, const std::string& kind,
        const plat::IndexPath&) override;
    // plat::CollectionViewDelegateFlowLayout
    std::optional<plat::Size> referenceSizeForHeaderInSection(plat::CollectionView&, plat::CollectionViewLayout&, std::size_t section) override;
    std::optional<plat::Size> sizeForItemAtIndexPath(plat::CollectionView&, plat::CollectionViewLayout&, const plat::IndexPath&) override;
    bool shouldHighlightItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override { return false; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    std::optional<NBForecastSummary> m_forecastSummary;
    std::optional<std::vector<NBDailyForecast>> m_affectedDays;
    std::shared_ptr<plat::CollectionView> m_collectionView;
    std::shared_ptr<NBGradientView> m_gradientView;
    std::shared_ptr<NBLFSLookingAheadHeader> m_sizingHeader;
};
