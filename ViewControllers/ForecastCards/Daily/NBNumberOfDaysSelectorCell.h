#pragma once

#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewCell.h"
#include "ViewControllers/ForecastCards/SelectionIndicator/NBSelectionIndicatorFlowLayout.h"

#include <cstdint>
#include <memory>

class NBNumberOfDaysSelectorCell;
namespace plat {
class ImageView;
class Label;
}

class NBNumberOfDaysSelectorCellDelegate {
public:
    virtual ~NBNumberOfDaysSelectorCellDelegate() = default;
    /// The number under the indicator once the strip is at rest or after a tap (also unchanged).
    virtual void numberOfDaysSelectorCellDidChangeSelectedNumberOfDays(NBNumberOfDaysSelectorCell&, std::int64_t numberOfDays) = 0;
};

/// One number of the day-count picker.
class NBDayCountSelectorCell : public plat::CollectionViewCell {
public:
    static constexpr const char* ReuseIdentifier = "NBDayCountSelectorCell";
    static std::shared_ptr<NBDayCountSelectorCell> create(const plat::Rect& frame = {});
    explicit NBDayCountSelectorCell(const plat::Rect& frame = {});

    std::int64_t numberToDisplay() const { return m_number; }
    void setNumberToDisplay(std::int64_t number);
    const std::shared_ptr<plat::Label>& numberLabel() const { return m_label; }
    void updateFonts();

private:
    void build();

    std::int64_t m_number { 0 };
    std::shared_ptr<plat::Label> m_label;
    plat::ObserverToken m_contentSizeObservation;
};

/// The daily card's day-count picker: the numbers 1 to `numberOfOptions` in a strip under a
/// movable selection indicator, with a scroll hint at each end that has more numbers beyond it.
/// The number under the indicator is the chosen count; it is reported when the strip comes to
/// rest or a tap moves the indicator, never while the strip moves. The strip is a whole, odd
/// number of slots wide, so at rest every number in it shows whole; the hints stand in the margins
/// beside it, and a drag that starts there moves the strip too. A number cut by an edge (while the
/// strip moves) cannot be tapped. Main thread only.
class NBNumberOfDaysSelectorCell : public plat::CollectionViewCell,
                                   public plat::CollectionViewDataSource,
                                   public NBSelectionIndicatorFlowLayoutDelegate {
public:
    static constexpr const char* ReuseIdentifier = "NBNumberOfDaysSelectorCell";
    static constexpr plat::Size NumberSize { 40, 40 };
    static constexpr double NumberSpacing = 6;

    static std::shared_ptr<NBNumberOfDaysSelectorCell> create(const plat::Rect& frame = {});
    explicit NBNumberOfDaysSelectorCell(const plat::Rect& frame = {});

    std::weak_ptr<NBNumberOfDaysSelectorCellDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<NBNumberOfDaysSelectorCellDelegate> delegate) { m_delegate = std::move(delegate); }

    std::int64_t numberOfOptions() const { return m_numberOfOptions; }
    /// Reloads the strip and brings the chosen count under the indicator.
    void setNumberOfOptions(std::int64_t options);
    std::int64_t selectedNumberOfDays() const { return m_selectedNumberOfDays; }
    void setSelectedNumberOfDays(std::int64_t days) { setSelectedNumberOfDays(days, true); }
    void setSelectedNumberOfDays(std::int64_t days, bool adjustScroll);
    /// Brings the chosen count under the indicator (scrolling, and moving the indicator where the
    /// strip cannot scroll far enough); a count outside 1...options moves nothing.
    void updateSelectionAdjustingScroll(bool adjustScroll);
    /// Reads the count under the indicator and reports it; nothing when no number is there.
    void updateNumberOfDays();
    void updateScrollingIndicators();

    const std::shared_ptr<plat::CollectionView>& collectionView() const { return m_collectionView; }
    const std::shared_ptr<NBSelectionIndicatorFlowLayout>& layout() const { return m_layout; }
    const std::shared_ptr<plat::ImageView>& leftScrollingIndicator() const { return m_leftHint; }
    const std::shared_ptr<plat::ImageView>& rightScrollingIndicator() const { return m_rightHint; }

    void layoutSubviews() override;
    /// A touch in the margins beside the strip goes to the strip.
    std::shared_ptr<plat::View> hitTest(plat::Point point) override;

    // CollectionViewDataSource
    std::size_t numberOfItemsInSection(plat::CollectionView&, std::size_t section) override;
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    // Delegate of the strip
    bool shouldSelectItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    void didSelectItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    void didScrollSelectionToItemAtIndexPath(plat::CollectionView&, NBSelectionIndicatorFlowLayout&, const std::optional<plat::IndexPath>&) override;
    void scrollViewDidScroll(plat::ScrollView&) override;
    void scrollViewDidEndDecelerating(plat::ScrollView&) override;
    void scrollViewDidEndScrollingAnimation(plat::ScrollView&) override;
    void scrollViewDidEndDragging(plat::ScrollView&, bool willDecelerate) override;

private:
    void connect();

    std::weak_ptr<NBNumberOfDaysSelectorCellDelegate> m_delegate;
    std::int64_t m_numberOfOptions { 0 };
    std::int64_t m_selectedNumberOfDays { 0 };
    std::shared_ptr<NBSelectionIndicatorFlowLayout> m_layout;
    std::shared_ptr<plat::CollectionView> m_collectionView;
    std::shared_ptr<plat::ImageView> m_leftHint;
    std::shared_ptr<plat::ImageView> m_rightHint;
};
