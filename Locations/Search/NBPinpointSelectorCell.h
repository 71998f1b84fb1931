#pragma once

#include "Platform/Location/Forward.h"
#include "Platform/UI/TableViewCell.h"

#include <memory>
#include <optional>

namespace plat {
class Label;
}

/// A street-address result of the search screen: the place's street-level name, then its city,
/// state and country code. The prototype cell "PinpointSearchCell" of the screen's storyboard.
class NBPinpointSelectorCell : public plat::TableViewCell {
public:
    static std::shared_ptr<NBPinpointSelectorCell> create();
    NBPinpointSelectorCell();

    /// None clears both lines.
    void configureWithPlacemark(const std::optional<plat::Placemark>& placemark);

    const std::shared_ptr<plat::Label>& addressLabel() const { return m_addressLabel; }
    const std::shared_ptr<plat::Label>& cityStateCountryLabel() const { return m_cityStateCountryLabel; }

    void layoutSubviews() override;

private:
    std::shared_ptr<plat::Label> m_addressLabel;
    std::shared_ptr<plat::Label> m_cityStateCountryLabel;
};
