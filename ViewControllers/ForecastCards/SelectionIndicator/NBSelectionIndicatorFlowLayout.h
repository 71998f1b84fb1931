#pragma once

#include "Platform/UI/CollectionViewFlowLayout.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

class NBSelectionIndicatorFlowLayout;

/// What a collection view's delegate hears from a selection-indicator layout, besides the flow
/// layout's questions.
class NBSelectionIndicatorFlowLayoutDelegate : public plat::CollectionViewDelegateFlowLayout {
public:
    /// The item under the indicator became the selection, or the indicator moved onto another
    /// item. None when the collection view holds no item to stand under it.
    virtual void didScrollSelectionToItemAtIndexPath(plat::CollectionView&, NBSelectionIndicatorFlowLayout&, const std::optional<plat::IndexPath>&) { }
};

/// A one-row horizontal picker: an indicator stands at a fixed place in the visible area and the
/// item under it is the collection view's selection. Every scroll step is a layout pass, and each
/// pass selects the item under the indicator (telling the delegate only when that item changes);
/// a flick comes to rest with an item centred under the indicator; the content insets let the
/// first and the last item reach it.
///
/// The indicator stands in the middle (fixed mode, the default) or a whole number of item slots
/// away from it (`setSelectionIndexOffset`), so a tap can select an item without scrolling. It is
/// a decoration view drawn behind the items, made by `decorationViewClass`; a subclass that
/// answers none shows no indicator but still selects.
///
/// Every item is `itemSize()` wide and one slot is that width plus `minimumLineSpacing()`; items
/// are counted flat across sections. The delegate is the collection view's own delegate, when it
/// is an `NBSelectionIndicatorFlowLayoutDelegate`. Main thread only.
class NBSelectionIndicatorFlowLayout : public plat::CollectionViewFlowLayout {
public:
    static constexpr const char* decorationViewKind = "NBSelectionIndicatorDecorationViewKind";
    /// The offset of fixed mode: the indicator stays in the middle.
    static constexpr std::int64_t fixedSelectorPosition = std::numeric_limits<std::int64_t>::max();
    /// How long the indicator glides to a new slot.
    static constexpr double indicatorMoveDuration = 0.1;

    static std::shared_ptr<NBSelectionIndicatorFlowLayout> create();
    NBSelectionIndicatorFlowLayout();

    /// Where the indicator stands, in slots from the middle; `fixedSelectorPosition` for fixed
    /// mode. A new value tells the delegate about the item now under the indicator at once and
    /// glides the indicator there; an equal value does nothing.
    std::int64_t selectionIndexOffset() const { return m_selectionIndexOffset; }
    void setSelectionIndexOffset(std::int64_t offset);
    bool isUsingFixedSelectorPositionMode() const { return m_selectionIndexOffset == fixedSelectorPosition; }

    /// Whether the content insets let the first and the last item reach the indicator. Turning
    /// it off zeroes the insets at once.
    bool allowsScrollingToEdgeOfContent() const { return m_allowsScrollingToEdgeOfContent; }
    void setAllowsScrollingToEdgeOfContent(bool allows);
    /// While set, layout passes leave the selection alone.
    bool delaySelectionFromScrolling() const { return m_delaySelectionFromScrolling; }
    void setDelaySelectionFromScrolling(bool delay) { m_delaySelectionFromScrolling = delay; }

    /// The indicator's view, or none for no indicator at all. Subclasses override.
    virtual plat::CollectionViewLayout::DecorationViewBuilder decorationViewClass() const;

    /// The x of the indicator's centre in the visible area.
    double horizontalPositionOfSelectionIndicator() const;
    /// The item whose slot holds `x` (content coordinates, counted from content x 0): item 0 left
    /// of the content, the last item past its end; none when the view holds no item.
    std::optional<plat::IndexPath> indexPathOfItemNearestXPosition(double x) const;
    std::optional<plat::IndexPath> indexPathOfItemAtSelectionIndicator() const;
    /// Item 0 of the first section that holds any item.
    std::optional<plat::IndexPath> indexPathOfFirstItemInCollectionView() const;
    /// Makes the item the selection and tells the delegate, unless it is selected already. None
    /// clears the selection.
    void selectItemAtIndexPath(const std::optional<plat::IndexPath>&);
    /// Moves the indicator onto `indexPath` without scrolling (outside fixed mode).
    void updateSelectionIndexOffsetForIndexPath(const plat::IndexPath&);
    /// The content offset that brings `indexPath` under the indicator. Where the scroll is held at
    /// an end of the content, `selectionIndexOffset` (when given) receives the indicator offset
    /// that still puts the indicator on the item; otherwise the current offset. The caller scrolls
    /// there, then sets the offset.
    plat::Point contentOffsetForSelectingItemAtIndexPath(const plat::IndexPath&, std::int64_t* selectionIndexOffset);

    // CollectionViewLayout
    void prepareLayout() override;
    bool shouldInvalidateLayoutForBoundsChange(const plat::Rect&) override { return true; }
    std::vector<std::shared_ptr<plat::CollectionViewLayoutAttributes>> layoutAttributesForElementsInRect(const plat::Rect&) override;
    std::shared_ptr<plat::CollectionViewLayoutAttributes> layoutAttributesForDecorationViewOfKind(const std::string& kind, const plat::IndexPath&) override;
    plat::Point targetContentOffsetForProposedContentOffset(plat::Point proposed, plat::Point velocity) override;
    std::shared_ptr<plat::CollectionViewLayoutAttributes> initialLayoutAttributesForAppearingDecorationElementOfKind(const std::string& kind,
        const plat::IndexPath&) override;
    std::shared_ptr<plat::CollectionViewLayoutAttributes> finalLayoutAttributesForDisappearingDecorationElementOfKind(const std::string& kind,
        const plat::IndexPath&) override;

protected:
    void didAttachToCollectionView(plat::CollectionView&) override;

private:
    double slotWidth() const { return itemSize().width + minimumLineSpacing(); }
    std::shared_ptr<NBSelectionIndicatorFlowLayoutDelegate> indicatorDelegate() const;
    std::shared_ptr<plat::CollectionViewLayoutAttributes> indicatorAttributes();

    std::int64_t m_selectionIndexOffset { fixedSelectorPosition };
    bool m_allowsScrollingToEdgeOfContent { true };
    bool m_delaySelectionFromScrolling { false };
    bool m_hasToldNoItem { false };
    std::shared_ptr<plat::CollectionViewLayoutAttributes> m_indicatorAttributes;
};
