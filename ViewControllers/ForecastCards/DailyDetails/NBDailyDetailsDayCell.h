#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/UI/CollectionViewCell.h"

#include <memory>
#include <optional>

namespace plat {
class Label;
}

/// One day of the daily-details day strip: the short weekday over the month and day, both in the
/// forecast's own time zone. Without a date both lines are empty. Main thread only.
class NBDailyDetailsDayCell : public plat::CollectionViewCell {
public:
    static constexpr const char* ReuseIdentifier = "NBDailyDetailsDayCell";

    static std::shared_ptr<NBDailyDetailsDayCell> create(const plat::Rect& frame = {});
    explicit NBDailyDetailsDayCell(const plat::Rect& frame = {});

    void configureForDate(const std::optional<plat::Date>& date, const std::optional<plat::TimeZone>& timeZone);

    const std::shared_ptr<plat::Label>& dayLabel() const { return m_dayLabel; }
    const std::shared_ptr<plat::Label>& dateLabel() const { return m_dateLabel; }

    void layoutSubviews() override;

private:
    // Subviews join once the cell is owned, so they can know their superview.
    void build();

    std::shared_ptr<plat::Label> m_dayLabel;
    std::shared_ptr<plat::Label> m_dateLabel;
};
