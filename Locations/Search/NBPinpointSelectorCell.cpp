/*
 * Builds and fills a two-line address row. The constructor only styles the labels; create() puts
 * them into the content view and adds the selection background, so a cell has to come from
 * create() to show anything. Cells are reused, which is why configuring writes both labels on each
 * path.
 */
#include "Locations/Search/NBPinpointSelectorCell.h"

#include "Locations/PlacemarkAdditions.h"
#include "Platform/Location/Placemark.h"
#include "Platform/UI/Label.h"
#include "UIToolkit/NBFont.h"

#include <algorithm>

namespace {

constexpr double selectorSideInset = 15;

}

std::shared_ptr<NBPinpointSelectorCell> NBPinpointSelectorCell::create()
{
    auto cell = std::make_shared<NBPinpointSelectorCell>();
    auto& content = cell->contentView();
    content->addSubview(cell->m_addressLabel);
    content->addSubview(cell->m_cityStateCountryLabel);
    auto selected = plat::View::create(cell->bounds());
    selected->setBackgroundColor(plat::Color::fromWhite(1, 0.4));
    cell->setSelectedBackgroundView(selected);
    return cell;
}

// The prototype's views, as the storyboard lays them out.
NBPinpointSelectorCell::NBPinpointSelectorCell()
    : TableViewCell(Style::Default)
    , m_addressLabel(plat::Label::create())
    , m_cityStateCountryLabel(plat::Label::create())
{
    m_addressLabel->setFont(NBFont::lightAppFontOfSize(20));
    m_addressLabel->setTextColor(plat::Color::white());
    m_cityStateCountryLabel->setFont(NBFont::lightAppFontOfSize(14));
    m_cityStateCountryLabel->setTextColor(plat::Color::fromWhite(1, 0.7));
}

void NBPinpointSelectorCell::configureWithPlacemark(const std::optional<plat::Placemark>& placemark)
{
    if (!placemark) {
        m_addressLabel->setText({});
        m_cityStateCountryLabel->setText({});
        return;
    }
    m_addressLabel->setText(nb_preferredName(*placemark).value_or(""));
    std::string second;
    // The separator is written only once something precedes it. "Austin", "TX" and "US" give
    // "Austin, TX, US", and without the area the line is "Austin, US".
    for (const auto& part : { placemark->locality, placemark->administrativeArea, placemark->ISOcountryCode }) {
        if (!part || part->empty())
            continue;
        if (!second.empty())
            second += ", ";
        second += *part;
    }
    m_cityStateCountryLabel->setText(second);
}

void NBPinpointSelectorCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // A 320-point cell leaves 290 points for the text. The clamp keeps a cell narrower than both
    // insets, such as one not yet sized, from getting a negative width.
    const double width = std::max(0.0, contentView()->bounds().width() - 2 * selectorSideInset);
    // The first line ends at 8 + 26 = 34, where the second begins.
    m_addressLabel->setFrame({ selectorSideInset, 8, width, 26 });
    m_cityStateCountryLabel->setFrame({ selectorSideInset, 34, width, 18 });
}
