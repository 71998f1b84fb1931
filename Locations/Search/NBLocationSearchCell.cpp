/*
 * Builds a two-line search result row from three tinted labels and keeps their text, widths and
 * shadows in step. The setters store a string and pass it to a label; region and country share
 * updateSecondLine(), which asks for a new layout because the widths depend on both texts.
 * Selection and highlight changes both end in updateShadows(), which reads the state back from the
 * base class. create() calls contentView() and awakeFromNib() itself once the cell is constructed.
 */
#include "Locations/Search/NBLocationSearchCell.h"

#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBTintedLabel.h"

#include <algorithm>

namespace {

// The first line covers 8 to 34, exactly where the second begins, and the second ends at 52; a
// change to one height means moving the values that follow it.
constexpr double sideInset = 15;
constexpr double firstLineTop = 8;
constexpr double firstLineHeight = 26;
constexpr double secondLineTop = 34;
constexpr double secondLineHeight = 18;
// The second line sits back from the city's name: a grey, opaque so that the halo under it does
// not show through its letters.
constexpr plat::Color secondLineColor = plat::Color::fromWhite(0.82);

}

std::shared_ptr<NBLocationSearchCell> NBLocationSearchCell::create()
{
    auto cell = std::make_shared<NBLocationSearchCell>();
    cell->contentView();
    cell->awakeFromNib();
    return cell;
}

// The prototype's views, as the storyboard lays them out.
NBLocationSearchCell::NBLocationSearchCell()
    : TableViewCell(Style::Default)
    , m_cityLabel(NBTintedLabel::createFromNib())
    , m_regionLabel(NBTintedLabel::createFromNib())
    , m_countryLabel(NBTintedLabel::createFromNib())
{
    m_cityLabel->setFont(NBFont::lightAppFontOfSize(20));
    for (const auto& label : { m_regionLabel, m_countryLabel }) {
        label->setFont(NBFont::lightAppFontOfSize(14));
        label->setTintColor(secondLineColor);
    }
}

void NBLocationSearchCell::awakeFromNib()
{
    auto& content = contentView();
    for (const auto& label : { m_cityLabel, m_regionLabel, m_countryLabel }) {
        // The check lets awakeFromNib() run again without attaching a label twice.
        if (label->superview() != content)
            content->addSubview(label);
        label->awakeFromNib();
    }
    updateShadows();
    auto selected = plat::View::create(bounds());
    selected->setBackgroundColor(plat::Color::fromWhite(1, 0.4));
    setSelectedBackgroundView(selected);
}

// The labels keep their soft shadow except on the selected row's white background.
void NBLocationSearchCell::updateShadows()
{
    // Both flags count: when a press ends on a row that is now selected, the highlight goes but
    // the shadow must stay off.
    const bool plain = !isSelected() && !isHighlighted();
    for (const auto& label : { m_cityLabel, m_regionLabel, m_countryLabel })
        label->setUseShadow(plain);
}

void NBLocationSearchCell::setSelected(bool selected, bool animated)
{
    // The base class goes first, since updateShadows() reads isSelected().
    TableViewCell::setSelected(selected, animated);
    updateShadows();
}

void NBLocationSearchCell::setHighlighted(bool highlighted, bool animated)
{
    TableViewCell::setHighlighted(highlighted, animated);
    updateShadows();
}

void NBLocationSearchCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    // A spinner left from the row's former location must not show on the next one.
    setAccessoryView(nullptr);
}

void NBLocationSearchCell::setCityName(std::string name)
{
    m_cityName = std::move(name);
    m_cityLabel->setText(m_cityName);
}

void NBLocationSearchCell::setRegionName(std::string name)
{
    m_regionName = std::move(name);
    updateSecondLine();
}

void NBLocationSearchCell::setCountryAbbreviation(std::string abbreviation)
{
    m_countryAbbreviation = std::move(abbreviation);
    updateSecondLine();
}

void NBLocationSearchCell::updateSecondLine()
{
    m_regionLabel->setText(m_regionName);
    // The comma belongs to the country label, so a region cut short never loses it.
    const bool joined = !m_regionName.empty() && !m_countryAbbreviation.empty();
    m_countryLabel->setText(joined ? ", " + m_countryAbbreviation : m_countryAbbreviation);
    setNeedsLayout();
}

void NBLocationSearchCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const double width = std::max(0.0, contentView()->bounds().width() - 2 * sideInset);
    m_cityLabel->setFrame({ sideInset, firstLineTop, width, firstLineHeight });
    // The country follows the region's text; a long region gives way to the country.
    const double countryWidth = std::min(width, m_countryLabel->sizeThatFits({ width, secondLineHeight }).width);
    // With a width of 290, a country of 30 and a region wanting 300, the region gets 260 and the
    // country starts at 275.
    const double regionWidth = std::min(width - countryWidth, m_regionLabel->sizeThatFits({ width, secondLineHeight }).width);
    m_regionLabel->setFrame({ sideInset, secondLineTop, regionWidth, secondLineHeight });
    m_countryLabel->setFrame({ sideInset + regionWidth, secondLineTop, countryWidth, secondLineHeight });
}
