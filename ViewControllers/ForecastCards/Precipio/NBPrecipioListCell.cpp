/*
 * Builds, lays out and fills one row: clock time at the left, phrase in the middle, picture at the
 * right. create() runs setup() before it hands the cell out, because layoutSubviews and
 * configureCellWithMinute use the three subviews without a null check. Configuring writes all
 * three whatever the minute holds, so a reused row keeps nothing of an earlier minute.
 */
#include "ViewControllers/ForecastCards/Precipio/NBPrecipioListCell.h"

#include "NBKit/Model/NBPrecipioMinute.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBWeatherIconUtilities.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr double TimeWidth = 80;
constexpr double IconSide = 24;

std::string lowercased(std::string text)
{
    // Taking each byte as unsigned char matters: std::tolower is undefined for the negative values
    // a plain char may have in UTF-8 text.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}

std::shared_ptr<NBPrecipioListCell> NBPrecipioListCell::create()
{
    auto cell = std::make_shared<NBPrecipioListCell>();
    cell->setup();
    return cell;
}

NBPrecipioListCell::NBPrecipioListCell()
    : plat::TableViewCell(Style::Default, ReuseIdentifier)
{
}

void NBPrecipioListCell::setup()
{
    setBackgroundColor(plat::Color::clear());
    setSelectionStyle(SelectionStyle::None);
    auto content = contentView();
    m_timestampLabel = plat::Label::create();
    m_timestampLabel->setTextColor(plat::Color::white());
    m_timestampLabel->setFont(NBFont::regularAppFontOfSize(16));
    content->addSubview(m_timestampLabel);
    m_precipitationLabel = plat::Label::create();
    m_precipitationLabel->setTextColor(plat::Color::fromWhite(1, 0.8));
    m_precipitationLabel->setFont(NBFont::lightAppFontOfSize(16));
    content->addSubview(m_precipitationLabel);
    m_iconImageView = plat::ImageView::create();
    m_iconImageView->setContentMode(plat::ContentMode::ScaleAspectFit);
    content->addSubview(m_iconImageView);
}

void NBPrecipioListCell::layoutSubviews()
{
    plat::TableViewCell::layoutSubviews();
    plat::Rect b = contentView()->bounds();
    m_timestampLabel->setFrame({ 30, 0, TimeWidth, b.size.height });
    m_iconImageView->setFrame({ b.size.width - 30 - IconSide, (b.size.height - IconSide) / 2, IconSide, IconSide });
    // In a row 320 wide the phrase starts at 110 and gets 320 - 30 - 24 - 8 - 110 = 148, ending 8
    // points before the picture at 266. Below a width of 172 the difference turns negative and is
    // held at 0.
    double phraseX = 30 + TimeWidth;
    m_precipitationLabel->setFrame({ phraseX, 0, std::max(0.0, b.size.width - 30 - IconSide - 8 - phraseX), b.size.height });
}

void NBPrecipioListCell::configureCellWithMinute(const NBPrecipioMinute* minute)
{
    if (!minute) {
        m_timestampLabel->setText({});
        m_precipitationLabel->setText({});
        m_iconImageView->setImage(nullptr);
        return;
    }
    m_timestampLabel->setText(minute->dateTime() ? NBFormatterFactory::sharedHourMinuteFormatterForTimeZone(minute->timeZone()).format(*minute->dateTime()) : std::string());
    m_precipitationLabel->setText(lowercased(minute->shortPhrase().value_or(std::string())));
    // Type 0 has to clear the picture, since a reused row may still show one.
    m_iconImageView->setImage(minute->precipitationType() != 0
            ? NBWeatherIconUtilities::smallImageForPrecipitationType(minute->precipitationType(), minute->threshold(), false)
            : nullptr);
}
