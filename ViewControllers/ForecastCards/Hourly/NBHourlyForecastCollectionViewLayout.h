#pragma once

#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastGraphGeometry.h"
#include "ViewControllers/ForecastCards/SelectionIndicator/NBSelectionIndicatorFlowLayout.h"

#include <map>
#include <memory>
#include <optional>

class NBHourlyForecastCollectionViewLayout;

/// What the hourly layouts ask of the collection view's delegate about a day's label.
class NBHourlyForecastCollectionViewLayoutDelegate : public NBSelectionIndicatorFlowLayoutDelegate {
public:
    virtual plat::Size referenceSizeForDayLabelInSection(plat::CollectionView&, NBHourlyForecastCollectionViewLayout&, std::size_t section) = 0;
    /// Where the graph label's day-start dot sits; `None` shows no label in the graph.
    virtual NBHourlyForecastGraphGeometry::Anchor anchorPointForDayLabelInSection(plat::CollectionView&, NBHourlyForecastCollectionViewLayout&,
        std::size_t section) = 0;
};

/// The hour strip's layout: one section per day in a single row under a fixed, invisible
/// selection indicator (the card draws its own), and one floating day label per day section
/// (supplementary kind `DayLabelKind`, index path item 0 of the section). The label of the day
/// under the indicator stays in the middle of the view, held between its first and second-to-last
/// hour; the labels of the other days wait over their edge hours. Labels are placed again on every
/// scroll step. Main thread only.
class NBHourlyForecastCollectionViewLayout : public NBSelectionIndicatorFlowLayout {
public:
    static constexpr const char* DayLabelKind = "NBHourlyForecastCollectionElementKindDayLabel";

    static std::shared_ptr<NBHourlyForecastCollectionViewLayout> create() { return std::make_shared<NBHourlyForecastCollectionViewLayout>(); }

    /// The item under the indicator when the last layout pass began.
    const std::optional<plat::IndexPath>& centeredElementIndexPath() const { return m_centeredElementIndexPath; }
    /// The label's frame; none for a day without hours (or, in the graph, without an anchor).
    virtual std::optional<plat::Rect> frameForDayLabelInSection(std::size_t section);

    DecorationViewBuilder decorationViewClass() const override { return {}; }
    void prepareLayout() override;
    std::vector<std::shared_ptr<plat::CollectionViewLayoutAttributes>> layoutAttributesForElementsInRect(const plat::Rect&) override;
    std::shared_ptr<plat::CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
        const plat::IndexPath&) override;

protected:
    std::shared_ptr<NBHourlyForecastCollectionViewLayoutDelegate> dayLabelDelegate() const;
    plat::Size dayLabelSize(std::size_t section);
    NBHourlyForecastGraphGeometry::ItemSpan itemSpan(std::size_t item, std::size_t section);

private:
    std::optional<plat::IndexPath> m_centeredElementIndexPath;
    std::map<std::size_t, std::shared_ptr<plat::CollectionViewLayoutAttributes>> m_dayLabelLayoutInfo;
};

/// The bar graph's layout: all hours fitted into the view, no edge insets, each day's label just
/// below its first bar with its dot on that bar's centre line. A label that would come closer than
/// `MinimumDayLabelGap` to the next day's label is left out, so no two labels run together. Laid
/// out again only when the graph is invalidated or reloaded, not on scrolling.
class NBHourlyForecastGraphCollectionViewLayout : public NBHourlyForecastCollectionViewLayout {
public:
    static constexpr double MinimumDayLabelGap = 4;

    static std::shared_ptr<NBHourlyForecastGraphCollectionViewLayout> create() { return std::make_shared<NBHourlyForecastGraphCollectionViewLayout>(); }

    std::optional<plat::Rect> frameForDayLabelInSection(std::size_t section) override;
    void prepareLayout() override;
    bool shouldInvalidateLayoutForBoundsChange(const plat::Rect&) override { return false; }

private:
    /// The label where its anchor puts it, whatever its neighbours.
    std::optional<plat::Rect> anchoredDayLabelFrame(std::size_t section);
};
