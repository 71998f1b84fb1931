#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/UI/NibAwakable.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace plat {
class Layer;
}

/// The round area inside a bubble's ring that can fill from the bottom up to a percentage, in the
/// fill colour at half strength. The view is circular and clips the fill to its circle, so a
/// percentage above 100 shows full and one below 0 shows nothing. Main thread only.
class NBWeatherBubbleContainerCanvas final : public plat::View
    , public plat::NibAwakable {
public:
    static std::shared_ptr<NBWeatherBubbleContainerCanvas> create(const plat::Rect& frame);
    explicit NBWeatherBubbleContainerCanvas(const plat::Rect& frame);

    /// The stored colour, or the tint colour when none is stored, always at alpha 0.5.
    plat::Color fillColor() const;
    void setFillColor(std::optional<plat::Color> color) { m_fillColor = color; }

    std::int32_t percentFilled() const { return m_percentFilled; }
    /// Only stores the number; `setPercentFilled(p, animated)` moves the fill.
    void setPercentFilled(std::int32_t percent) { m_percentFilled = percent; }
    /// Colours the fill and moves its top edge to (100 − p) % of the height from the top; animated
    /// by the layer's implicit action, or at once.
    void setPercentFilled(std::int32_t percent, bool animated);

    const std::shared_ptr<plat::Layer>& fillLayer() const { return m_fillLayer; }

    void awakeFromNib() override;
    void tintColorDidChange() override;

private:
    std::optional<plat::Color> m_fillColor;
    std::int32_t m_percentFilled { 0 };
    std::shared_ptr<plat::Layer> m_fillLayer;
};
