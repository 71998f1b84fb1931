/*
 * Builds one strip cell from two centred white labels and fills them from a date. The create
 * function constructs the cell and then builds it, so both labels exist before configuring or
 * layout dereferences them. Configuring changes only the texts, while layout places the labels
 * from the current bounds.
 */
#include "ViewControllers/ForecastCards/DailyDetails/NBDailyDetailsDayCell.h"

#include "Platform/UI/Label.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"

std::shared_ptr<NBDailyDetailsDayCell> NBDailyDetailsDayCell::create(const plat::Rect& frame)
{
    auto cell = std::make_shared<NBDailyDetailsDayCell>(frame);
    cell->build();
    return cell;
}

NBDailyDetailsDayCell::NBDailyDetailsDayCell(const plat::Rect& frame)
    : plat::CollectionViewCell(frame)
{
}

void NBDailyDetailsDayCell::build()
{
    setBackgroundColor(plat::Color::clear());
    auto make = [this](plat::Font font) {
        auto label = plat::Label::create();
        label->setTextAlignment(plat::TextAlignment::Center);
        label->setTextColor(plat::Color::white());
        label->setBackgroundColor(plat::Color::clear());
        label->setFont(std::move(font));
        // Long texts shrink to fit the width, down to 70 percent: 12 points to 8.4 and 15 to 10.5.
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.7);
        contentView()->addSubview(label);
        return label;
    };
    m_dayLabel = make(NBFont::mediumAppFontOfSize(12));
    m_dateLabel = make(NBFont::lightAppFontOfSize(15));
}

void NBDailyDetailsDayCell::configureForDate(const std::optional<plat::Date>& date, const std::optional<plat::TimeZone>& timeZone)
{
    // Clearing both texts keeps a reused cell from showing its previous day.
    if (!date) {
        m_dayLabel->setText({});
        m_dateLabel->setText({});
        return;
    }
    m_dayLabel->setText(NBFormatterFactory::sharedShortDayOfWeekFormatterForTimeZone(timeZone).format(*date));
    m_dateLabel->setText(NBFormatterFactory::sharedMonthDayFormatterForTimeZone(timeZone).format(*date));
}

void NBDailyDetailsDayCell::layoutSubviews()
{
    plat::CollectionViewCell::layoutSubviews();
    auto size = bounds().size;
    // The two lines sit together about the middle, where the round indicator is.
    double inset = 4;
    // The frames meet one point above the middle: at height 60 the weekday spans 14 to 29 and the
    // date 29 to 47.
    m_dayLabel->setFrame({ inset, size.height / 2 - 16, size.width - 2 * inset, 15 });
    m_dateLabel->setFrame({ inset, size.height / 2 - 1, size.width - 2 * inset, 18 });
}
