#pragma once

#include "ViewControllers/Tablet/NBDailyGraphCell.h"

class NBHalfDayDetailsView;

/// An opened day of the tablet's daily graph: the date and the two bars with their four values
/// on the left, the day panel and, 30 points below it, the night panel on the right. A reused
/// row never holds more than one panel in each half.
class NBDailyGraphDetailCell : public NBDailyGraphCell {
public:
    static constexpr const char* ReuseIdentifier = "NBDailyGraphDetailCell";
    /// The room between the day panel and the night panel.
    static constexpr double PanelGap = 30;

    static std::shared_ptr<NBDailyGraphDetailCell> create();

    /// How wide the panels are in a row `cellWidth` wide.
    static double panelWidthForCellWidth(double cellWidth);

    void configureViewForDailyForecast(const NBDailyForecast& forecast, int max, int min) override;
    void prepareForReuse() override;
    void layoutSubviews() override;

    const std::shared_ptr<plat::View>& dayHalf() const { return m_dayHalf; }
    const std::shared_ptr<plat::View>& nightHalf() const { return m_nightHalf; }
    const std::shared_ptr<plat::Label>& lo() const { return m_lo; }
    const std::shared_ptr<plat::Label>& hi() const { return m_hi; }
    const std::shared_ptr<plat::Label>& thermaraLo() const { return m_thermaraLo; }
    const std::shared_ptr<plat::Label>& thermaraHi() const { return m_thermaraHi; }
    /// The panels in the two halves, when configured.
    std::shared_ptr<NBHalfDayDetailsView> dayPanel() const;
    std::shared_ptr<NBHalfDayDetailsView> nightPanel() const;

private:
    void buildDetail();

    std::shared_ptr<plat::View> m_dayHalf;
    std::shared_ptr<plat::View> m_nightHalf;
    std::shared_ptr<plat::Label> m_lo;
    std::shared_ptr<plat::Label> m_hi;
    std::shared_ptr<plat::Label> m_thermaraLo;
    std::shared_ptr<plat::Label> m_thermaraHi;
};
