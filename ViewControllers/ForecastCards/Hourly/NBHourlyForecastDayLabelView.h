#pragma once

#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/CollectionReusableView.h"
#include "ViewControllers/ForecastCards/Hourly/NBHourlyForecastGraphGeometry.h"

#include <memory>
#include <string>

namespace plat {
class Font;
class Label;
}

/// The weekday over a day of the hourly card's strip and graph. In the graph a 4-point white dot
/// marks where the day begins: at the label's left end, centre or right end (`anchorPoint`),
/// under the name, which then keeps to the top of the view, so the dot never reads as part of a
/// letter ("SÜN"); `Anchor::None` draws no dot and the name fills the view. Recycled by the
/// collection views: the card sets the text and the anchor on each dequeue. Main thread only.
class NBHourlyForecastDayLabelView : public plat::CollectionReusableView {
public:
    using Anchor = NBHourlyForecastGraphGeometry::Anchor;
    static constexpr double DotSize = 4;
    /// The height a label with a dot needs beyond its name: the dot and a point of air above it.
    static constexpr double DotRoom = DotSize + 1;

    static std::shared_ptr<NBHourlyForecastDayLabelView> create(const plat::Rect& frame = {});

    Anchor anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(Anchor);
    std::string dayString() const;
    void setDayString(const std::string&);
    const std::shared_ptr<plat::Label>& label() const { return m_label; }

    static plat::Font labelFont();
    /// The size of `dayString` in `labelFont`, each side raised to a whole point.
    static plat::Size sizeForDayString(const std::string& dayString);

    void drawRect(const plat::Rect&, plat::GraphicsContext&) override;
    void layoutSubviews() override;

private:
    explicit NBHourlyForecastDayLabelView(const plat::Rect& frame);
    void updateFonts();
    /// The name fills the view, less the dot's room below it when there is a dot.
    void placeLabel();

    Anchor m_anchorPoint { Anchor::None };
    std::shared_ptr<plat::Label> m_label;
    plat::ObserverToken m_contentSizeObservation;
};
