#pragma once

#include "Platform/UI/TableViewCell.h"

#include <memory>
#include <string>

class NBTintedLabel;

/// A city result of the search screen: the city's name on the first line, its region and
/// country below ("Colorado, US"; the country alone when the region is empty). The prototype cell
/// "NBLocationSearchCell" of the screen's storyboard. Its labels are shadowed, with the halo of the
/// toolkit's shadowed labels, but while the row is selected or pressed.
class NBLocationSearchCell : public plat::TableViewCell {
public:
    static std::shared_ptr<NBLocationSearchCell> create();
    NBLocationSearchCell();

    const std::string& cityName() const { return m_cityName; }
    void setCityName(std::string name);
    const std::string& regionName() const { return m_regionName; }
    void setRegionName(std::string name);
    const std::string& countryAbbreviation() const { return m_countryAbbreviation; }
    void setCountryAbbreviation(std::string abbreviation);

    const std::shared_ptr<NBTintedLabel>& cityLabel() const { return m_cityLabel; }
    const std::shared_ptr<NBTintedLabel>& regionLabel() const { return m_regionLabel; }
    const std::shared_ptr<NBTintedLabel>& countryLabel() const { return m_countryLabel; }

    void awakeFromNib() override;
    void prepareForReuse() override;
    void layoutSubviews() override;
    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted, bool animated = false) override;

private:
    void updateSecondLine();
    void updateShadows();

    std::string m_cityName;
    std::string m_regionName;
    std::string m_countryAbbreviation;
    std::shared_ptr<NBTintedLabel> m_cityLabel;
    std::shared_ptr<NBTintedLabel> m_regionLabel;
    std::shared_ptr<NBTintedLabel> m_countryLabel;
};
