/*
 * Works out the daily content height from the heights, spacing and insets the delegate gives, so
 * it needs no laid-out rows and can answer for a state not yet shown.
 */
#include "ViewControllers/ForecastCards/Daily/NBDailyForecastCollectionViewLayout.h"

#include <cmath>

plat::Size NBDailyForecastCollectionViewLayout::collectionViewContentSizeForNumberOfDays(std::int64_t numberOfDays, bool showingNumberOfDaysSlider) const
{
    auto view = collectionView();
    auto delegate = view ? std::dynamic_pointer_cast<plat::CollectionViewDelegateFlowLayout>(view->delegate().lock()) : nullptr;
    if (!view || !delegate)
        return collectionViewContentSize();
    auto& layout = const_cast<NBDailyForecastCollectionViewLayout&>(*this);
    // One day row stands for all of them: item 0 is asked, then multiplied, so day rows must share
    // one height.
    auto height = [&](plat::IndexPath path) { return delegate->sizeForItemAtIndexPath(*view, layout, path).value_or(itemSize()).height; };

    double total = height({ .item = 0, .section = 0 });
    if (showingNumberOfDaysSlider)
        total += height({ .item = 1, .section = 0 });
    if (numberOfDays > 0) {
        double spacing = delegate->minimumLineSpacingForSectionAtIndex(*view, layout, 1).value_or(minimumLineSpacing());
        // Spacing lies between rows: 5 days of 76 with 3 between give 380 + 12 = 392.
        total += static_cast<double>(numberOfDays) * height({ .item = 0, .section = 1 }) + static_cast<double>(numberOfDays - 1) * spacing;
    }
    for (std::size_t section = 0; section < view->numberOfSections(); ++section) {
        auto inset = delegate->insetForSectionAtIndex(*view, layout, section).value_or(sectionInset());
        total += inset.top + inset.bottom;
    }
    return { collectionViewContentSize().width, std::ceil(total) };
}
