#pragma once

#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/NibAwakable.h"
#include "UIToolkit/NBSky.h"

#include <memory>

namespace plat {
class Label;
class View;
}

/// One on/off choice of the bubble options: a ring as wide as the button at its top saying "ON"
/// or "OFF", the bubble kind's title under it. A switched-on button is drawn in the tint colour
/// on a light disc (the tint alone is as dim on the night sky as a disabled control), its title in
/// the tint as it reads on the overlay's plain panel (`NBPlainPanel::colorOfTint`), a switched-off
/// one in white on nothing; a press fills the ring at once at 80 % and the fill fades over 0.3 s
/// after release. The texts read by their colours, with no halo. The title may reach up to 14
/// points past each side of the button. Main thread only.
class NBWeatherBubblesOptionButton final : public plat::Button
    , public plat::NibAwakable {
public:
    static constexpr double MaximumTitleOverflow = 14;
    static constexpr double TitleGap = 3;
    static constexpr double HighlightFadeDuration = 0.3;
    /// How well a switched-on title's tint reads on the panel by its colour: its light 12-point
    /// strokes show lighter than that colour, and read at 4.5:1 or better only from this on.
    static constexpr double TitleContrast = 7;

    /// A button set up for `frame` (its width sizes the ring).
    static std::shared_ptr<NBWeatherBubblesOptionButton> create(const plat::Rect& frame);
    explicit NBWeatherBubblesOptionButton(const plat::Rect& frame);

    /// Light, 12 / 12 / 15 by the text size.
    static plat::Font labelFont();

    const std::shared_ptr<plat::View>& circleView() const { return m_circleView; }
    const std::shared_ptr<plat::Label>& stateLabel() const { return m_stateLabel; }

    void updateFonts();
    /// The state text and the ring's colour follow the selection.
    void updateForSelectionState();
    /// The sky of the panel the button lies on (`nb_plainPanelSky`): night until told.
    NBSky panelSky() const { return m_panelSky; }
    void setPanelSky(NBSky sky);
    /// The disc behind a switched-on button's ring and text.
    static constexpr plat::Color OnBackdrop = plat::Color::fromWhite(1, 0.8);

    /// The ring's fill: the state's title colour at 0.8 while highlighted, else the light disc
    /// when switched on and clear when off.
    void updateCircleBackgroundColorAnimated(bool animated);

    plat::Rect contentRectForBounds(const plat::Rect& bounds) const override;
    void stateDidChange() override;
    void tintColorDidChange() override;
    void awakeFromNib() override;

private:
    void setup();
    plat::Color currentTitleColor() const;

    std::shared_ptr<plat::View> m_circleView;
    std::shared_ptr<plat::Label> m_stateLabel;
    plat::ObserverToken m_contentSizeObservation;
    NBSky m_panelSky { NBSky::Night };
    bool m_wasSelected { false };
    bool m_wasHighlighted { false };
    bool m_isSetUp { false };
};
