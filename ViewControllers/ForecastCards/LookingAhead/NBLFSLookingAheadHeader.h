#pragma once

#include "Platform/UI/CollectionReusableView.h"

#include <memory>
#include <string>

namespace plat {
class Label;
}

/// The header of a looking-ahead page: the title, the forecast's headline in full and the caption
/// of the list of affected days below it. Main thread only.
class NBLFSLookingAheadHeader : public plat::CollectionReusableView {
public:
    static constexpr const char* ReuseIdentifier = "NBLFSLookingAheadHeader";
    static constexpr double HorizontalInset = 15;

    static std::shared_ptr<NBLFSLookingAheadHeader> create(const plat::Rect& frame = {});
    explicit NBLFSLookingAheadHeader(const plat::Rect& frame = {});

    /// Puts the titles in place; made views run it once.
    void setup();
    const std::string& forecastSummaryText() const { return m_forecastSummaryText; }
    void setForecastSummaryText(std::string text);

    /// The height the texts need at `width`.
    double fittingHeightForWidth(double width) const;

    const std::shared_ptr<plat::Label>& lookingAheadLabel() const { return m_lookingAheadLabel; }
    const std::shared_ptr<plat::Label>& summaryTextLabel() const { return m_summaryTextLabel; }
    const std::shared_ptr<plat::Label>& affectedDaysLabel() const { return m_affectedDaysLabel; }

    void tintColorDidChange() override;
    void layoutSubviews() override;

private:
    /// Frames for `width`; answers the height.
    double layoutLabels(double width) const;

    std::string m_forecastSummaryText;
    std::shared_ptr<plat::Label> m_lookingAheadLabel;
    std::shared_ptr<plat::Label> m_summaryTextLabel;
    std::shared_ptr<plat::Label> m_affectedDaysLabel;
};
