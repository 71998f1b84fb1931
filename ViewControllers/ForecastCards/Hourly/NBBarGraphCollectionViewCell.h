#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/UI/CollectionViewCell.h"

#include <memory>
#include <string>

namespace plat {
class Tween;
class Label;
}

/// One bar of the hourly card's graph: a faint full-height background bar and the value bar
/// rising from the bottom, both with a half-round top, and a small value text riding on top of
/// the bar. The card chooses colours, heights and texts; the cell only presents.
/// Main thread only.
class NBBarGraphCollectionViewCell : public plat::CollectionViewCell {
public:
    /// How a new height is reached: at once, gliding from the present height, or gliding up
    /// from zero. A glide lasts `GlideDuration`.
    enum class AnimationType : unsigned { Immediate = 0, FromCurrent = 1, FromZero = 2 };
    static constexpr double GlideDuration = 0.5;

    static std::shared_ptr<NBBarGraphCollectionViewCell> create(const plat::Rect& frame = {});
    ~NBBarGraphCollectionViewCell() override;

    const plat::Color& barColor() const { return m_barColor; }
    void setBarColor(const plat::Color&);
    const plat::Color& backgroundBarColor() const { return m_backgroundBarColor; }
    void setBackgroundBarColor(const plat::Color&);

    /// The drawn height, in points from the bottom (mid-glide, the present step).
    double barHeight() const { return m_barHeight; }
    /// Where the bar is heading.
    double targetBarHeight() const { return m_targetHeight; }
    void setBarHeight(double height, AnimationType = AnimationType::Immediate);

    std::string accessoryText() const;
    void setAccessoryText(const std::string&);
    const std::shared_ptr<plat::Label>& accessoryTextLabel() const { return m_accessoryTextLabel; }

    void prepareForReuse() override;
    void layoutSubviews() override;
    void drawRect(const plat::Rect&, plat::GraphicsContext&) override;

private:
    explicit NBBarGraphCollectionViewCell(const plat::Rect& frame);
    void applyHeight(double height);
    void stopGlide();

    plat::Color m_barColor { plat::Color::white() };
    plat::Color m_backgroundBarColor { plat::Color::fromWhite(1, 0.1) };
    double m_barHeight { 0 };
    double m_targetHeight { 0 };
    std::shared_ptr<plat::Label> m_accessoryTextLabel;
    std::shared_ptr<plat::Tween> m_glide;
};
