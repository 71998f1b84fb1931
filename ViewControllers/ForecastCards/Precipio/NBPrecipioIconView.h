#pragma once

#include "Platform/UI/View.h"

#include <memory>

class NBPrecipioMinute;
namespace plat {
class ImageView;
class Label;
}

/// The small view over the wheel's centre that shows the selected minute: its large
/// precipitation image, or its short phrase when nothing falls. It takes no touches, so taps reach
/// the wheel below. Main thread only.
class NBPrecipioIconView final : public plat::View {
public:
    static std::shared_ptr<NBPrecipioIconView> create(const plat::Rect& frame = {});
    explicit NBPrecipioIconView(const plat::Rect& frame);

    const std::shared_ptr<plat::ImageView>& precipitationIconImageView() const { return m_imageView; }
    const std::shared_ptr<plat::Label>& precipitationLabel() const { return m_label; }

    /// None hides both.
    void configureForPrecipioMinute(const NBPrecipioMinute* minute);
    void layoutSubviews() override;

private:
    void setup();

    std::shared_ptr<plat::ImageView> m_imageView;
    std::shared_ptr<plat::Label> m_label;
};
