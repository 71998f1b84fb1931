#pragma once

#include "Platform/UI/TableViewCell.h"

#include <memory>

class NBPrecipioMinute;
namespace plat {
class ImageView;
class Label;
}

/// A row of the minute list: the minute's clock time in its own zone, its short phrase in lower
/// case and its small precipitation image. Main thread only.
class NBPrecipioListCell final : public plat::TableViewCell {
public:
    static constexpr const char* ReuseIdentifier = "precipioListCell";
    static std::shared_ptr<NBPrecipioListCell> create();
    NBPrecipioListCell();

    const std::shared_ptr<plat::Label>& timestampLabel() const { return m_timestampLabel; }
    const std::shared_ptr<plat::Label>& precipitationLabel() const { return m_precipitationLabel; }
    const std::shared_ptr<plat::ImageView>& precipitationIconImageView() const { return m_iconImageView; }

    /// None empties the row.
    void configureCellWithMinute(const NBPrecipioMinute* minute);
    void layoutSubviews() override;

private:
    void setup();

    std::shared_ptr<plat::Label> m_timestampLabel;
    std::shared_ptr<plat::Label> m_precipitationLabel;
    std::shared_ptr<plat::ImageView> m_iconImageView;
};
