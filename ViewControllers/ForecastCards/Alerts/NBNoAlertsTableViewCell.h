#pragma once

#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/TableViewCell.h"

#include <memory>

namespace plat {
class Label;
}

/// The one row of an alerts page without alerts to show: "There are no alerts for this location"
/// once the service has said so, or, after the service failed with nothing stored, that the
/// alerts could not be loaded (a failure must not read as an all-clear). Its text follows the
/// user's text size. Main thread only.
class NBNoAlertsTableViewCell : public plat::TableViewCell {
public:
    static constexpr const char* ReuseIdentifier = "noAlertsCellIdentifier";
    static constexpr const char* NibName = "NBNoAlertsTableViewCell";
    static constexpr const char* NoAlertsText = "There are no alerts for this location";
    static constexpr const char* UnavailableText = "AlertsUnavailable";

    static std::shared_ptr<NBNoAlertsTableViewCell> create();
    NBNoAlertsTableViewCell();

    /// Shows the failure text when true, the no-alerts text otherwise.
    void setAlertsUnavailable(bool unavailable);
    bool alertsUnavailable() const { return m_alertsUnavailable; }

    void updateFonts();
    void handleContentSizeNotification() { updateFonts(); }

    const std::shared_ptr<plat::Label>& noAlertsLabel() const { return m_noAlertsLabel; }

    void awakeFromNib() override;
    void layoutSubviews() override;

private:
    bool m_alertsUnavailable { false };
    plat::ObserverToken m_contentSizeObservation;
    std::shared_ptr<plat::Label> m_noAlertsLabel;
};
