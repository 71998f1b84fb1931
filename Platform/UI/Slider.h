#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/UI/Control.h"

#include <memory>

namespace plat {

class Image;

/// A horizontal slider: a thumb on a track between `minimumValue` and `maximumValue`; the thumb
/// is `thumbImage`, or a white disc with a hairline rim and a shadow. A touch
/// down anywhere on the control sends touch-down and starts tracking; moving the finger moves
/// the thumb under it and sends value-changed; lifting it sends touch-up inside or outside.
/// Values set in code send nothing. Subclasses may place track and thumb differently by
/// overriding `trackRectForBounds` and `thumbRectForBounds`. Main thread only.
class Slider : public Control {
public:
    static constexpr double DefaultThumbSize = 28;
    static constexpr double TrackHeight = 2;
    /// The default thumb's look: its hairline rim and the shadow it casts.
    static constexpr double ThumbRimWidth = 0.5;
    static constexpr double ThumbRimAlpha = 0.5;
    static constexpr double ThumbShadowOffset = 1;
    static constexpr double ThumbShadowBlur = 2.5;
    static constexpr double ThumbShadowAlpha = 0.25;

    static std::shared_ptr<Slider> create(const Rect& frame = {});
    explicit Slider(const Rect& frame);

    double value() const { return m_value; }
    /// Clamped to the range.
    void setValue(double);
    double minimumValue() const { return m_minimumValue; }
    void setMinimumValue(double);
    double maximumValue() const { return m_maximumValue; }
    void setMaximumValue(double);

    const Color& minimumTrackTintColor() const { return m_minimumTrackTint; }
    void setMinimumTrackTintColor(const Color&);
    const Color& maximumTrackTintColor() const { return m_maximumTrackTint; }
    void setMaximumTrackTintColor(const Color&);
    const std::shared_ptr<const Image>& thumbImage() const { return m_thumbImage; }
    void setThumbImage(std::shared_ptr<const Image>);

    virtual Rect trackRectForBounds(const Rect& bounds) const;
    virtual Rect thumbRectForBounds(const Rect& bounds, const Rect& trackRect, double value) const;

    /// The thumb follows the finger; the views around it do not scroll.
    bool keepsDragsWhileTracking() const override { return true; }
    void drawRect(const Rect&, GraphicsContext&) override;
    void touchesBegan(const std::vector<std::shared_ptr<Touch>>&) override;
    void touchesMoved(const std::vector<std::shared_ptr<Touch>>&) override;

private:
    Size thumbSize() const;
    void followTouch(const std::vector<std::shared_ptr<Touch>>&);

    double m_value { 0 };
    double m_minimumValue { 0 };
    double m_maximumValue { 1 };
    Color m_minimumTrackTint { Color::fromHex(0x007aff) };
    Color m_maximumTrackTint { Color::fromWhite(0.7) };
    std::shared_ptr<const Image> m_thumbImage;
};

}
