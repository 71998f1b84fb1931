#pragma once

#include "Platform/UI/CollectionViewFlowLayout.h"

#include <cstdint>
#include <memory>

/// The daily card's vertical layout of the toggle row, the picker row and the day rows, which
/// can say beforehand how tall its content will be for another day count or picker state.
class NBDailyForecastCollectionViewLayout : public plat::CollectionViewFlowLayout {
public:
    static std::shared_ptr<NBDailyForecastCollectionViewLayout> create() { return std::make_shared<NBDailyForecastCollectionViewLayout>(); }

    /// The content size for `numberOfDays` rows with or without the picker, from the sizes,
    /// spacing and insets the collection view's delegate gives; the height rounded up.
    plat::Size collectionViewContentSizeForNumberOfDays(std::int64_t numberOfDays, bool showingNumberOfDaysSlider) const;
};
