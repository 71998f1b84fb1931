/*
 * Draws a horizontal slider and turns touches into values. Drawing maps the value to a thumb
 * position through the two overridable rectangle methods; a touch runs the same arithmetic
 * backwards, from the default track layout and the thumb's width, and then goes through `setValue`
 * like a value set in code. The difference is that `followTouch` reports value-changed afterwards,
 * while the setters just schedule a redraw.
 */
#include "Platform/UI/Slider.h"

#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Touch.h"

#include <algorithm>

namespace plat {

std::shared_ptr<Slider> Slider::create(const Rect& frame) { return std::make_shared<Slider>(frame); }

Slider::Slider(const Rect& frame)
    : Control(frame)
{
    setContentMode(ContentMode::Redraw);
}

void Slider::setValue(double value)
{
    // `std::clamp` needs its bounds in order, so a maximum below the minimum is raised to it: with
    // a minimum of 5 and a maximum of 1, the value becomes 5.
    value = std::clamp(value, m_minimumValue, std::max(m_minimumValue, m_maximumValue));
    if (value == m_value)
        return;
    m_value = value;
    setNeedsDisplay();
}

void Slider::setMinimumValue(double value)
{
    m_minimumValue = value;
    // Brings the value back into the new range. The redraw below is still needed, because an
    // unchanged value can move the thumb: 0.5 sits halfway in 0 to 1 but a quarter of the way in 0
    // to 2.
    setValue(m_value);
    setNeedsDisplay();
}

void Slider::setMaximumValue(double value)
{
    m_maximumValue = value;
    setValue(m_value);
    setNeedsDisplay();
}

void Slider::setMinimumTrackTintColor(const Color& color)
{
    m_minimumTrackTint = color;
    setNeedsDisplay();
}

void Slider::setMaximumTrackTintColor(const Color& color)
{
    m_maximumTrackTint = color;
    setNeedsDisplay();
}

void Slider::setThumbImage(std::shared_ptr<const Image> image)
{
    m_thumbImage = std::move(image);
    setNeedsDisplay();
}

Size Slider::thumbSize() const
{
    if (m_thumbImage)
        return m_thumbImage->size();
    return { DefaultThumbSize, DefaultThumbSize };
}

Rect Slider::trackRectForBounds(const Rect& bounds) const
{
    return { bounds.origin.x, bounds.origin.y + (bounds.size.height - TrackHeight) / 2, bounds.size.width, TrackHeight };
}

Rect Slider::thumbRectForBounds(const Rect& bounds, const Rect& trackRect, double value) const
{
    const auto size = thumbSize();
    const double span = m_maximumValue - m_minimumValue;
    const double fraction = span > 0 ? (value - m_minimumValue) / span : 0;
    // The thumb's left edge travels the track's width less its own, so the thumb stays within the
    // track at both ends. On a track 100 wide at 0 with a thumb of 28, a fraction of 0.5 gives x =
    // 36 and a centre at 50.
    const double x = trackRect.origin.x + (trackRect.size.width - size.width) * std::clamp(fraction, 0.0, 1.0);
    return { x, bounds.origin.y + (bounds.size.height - size.height) / 2, size.width, size.height };
}

void Slider::drawRect(const Rect&, GraphicsContext& context)
{
    const auto box = bounds();
    const auto track = trackRectForBounds(box);
    const auto thumb = thumbRectForBounds(box, track, m_value);
    const double split = thumb.midX();
    GraphicsContext::StateSaver saver(context);
    context.setFillColor(m_minimumTrackTint);
    context.fillRect({ track.origin.x, track.origin.y, std::max(0.0, split - track.origin.x), track.size.height });
    context.setFillColor(m_maximumTrackTint);
    context.fillRect({ split, track.origin.y, std::max(0.0, track.maxX() - split), track.size.height });
    if (m_thumbImage) {
        context.drawImage(*m_thumbImage, thumb);
        return;
    }
    // A white disc stands out from the track by a soft shadow under it and a hairline around it,
    // also on a white background (a panel, a form), where a bare disc would vanish.
    {
        // The inner saver ends the shadow with this block; otherwise the rim stroked below would
        // cast one too.
        GraphicsContext::StateSaver shadowed(context);
        context.setShadow({ .offset = { 0, ThumbShadowOffset }, .blur = ThumbShadowBlur, .color = Color::fromWhite(0, ThumbShadowAlpha) });
        context.setFillColor(Color::white());
        context.fillEllipse(thumb);
    }
    context.setStrokeColor(Color::fromWhite(0, ThumbRimAlpha));
    context.setLineWidth(ThumbRimWidth);
    // A stroke straddles its path, so insetting by half the line width keeps the rim inside the
    // thumb's rectangle.
    context.stroke(BezierPath::oval(thumb.insetBy(ThumbRimWidth / 2, ThumbRimWidth / 2)));
}

void Slider::followTouch(const std::vector<std::shared_ptr<Touch>>& touches)
{
    if (touches.empty())
        return;
    const auto box = bounds();
    const auto track = trackRectForBounds(box);
    const double thumbWidth = thumbSize().width;
    const double usable = track.size.width - thumbWidth;
    const double x = touches.front()->locationInView(this).x;
    // The inverse of `thumbRectForBounds`, putting the thumb's centre under the finger: on a track
    // 100 wide with a thumb of 28, x = 50 gives (50 - 14) / 72 = 0.5. A track no wider than the
    // thumb leaves no travel, and the fraction is 0.
    const double fraction = usable > 0 ? std::clamp((x - track.origin.x - thumbWidth / 2) / usable, 0.0, 1.0) : 0;
    const double value = m_minimumValue + fraction * (m_maximumValue - m_minimumValue);
    if (value == m_value)
        return;
    setValue(value);
    sendActionsForControlEvents(ControlEventValueChanged);
}

void Slider::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches)
{
    // Keeps the slider alive until the method returns, since an action it sends may release the
    // last other reference.
    auto protector = shared_from_this();
    Control::touchesBegan(touches);
    if (isTracking())
        followTouch(touches);
}

void Slider::touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches)
{
    auto protector = shared_from_this();
    Control::touchesMoved(touches);
    if (isTracking())
        followTouch(touches);
}

}
