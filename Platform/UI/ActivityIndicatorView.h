/*
 * Keeps a wheel's style, colour and running state; the setters and the start and stop calls change
 * them, and the implementation turns them into drawing and a layer animation.
 */
#pragma once

#include "Platform/UI/View.h"

namespace plat {

/// The spinning "busy" wheel: twelve spokes turning while animating, hidden when stopped (unless
/// told otherwise).
class ActivityIndicatorView : public View {
public:
    enum class Style { WhiteLarge, White, Gray };

    static std::shared_ptr<ActivityIndicatorView> create(Style style = Style::White);
    explicit ActivityIndicatorView(Style style = Style::White);

    Style style() const { return m_style; }
    void setStyle(Style style);
    Color color() const { return m_color; }
    void setColor(Color color);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    void drawRect(const Rect& rect, GraphicsContext& context) override;
    Size sizeThatFits(Size) const override;
    Size intrinsicContentSize() const override { return sizeThatFits({}); }

private:
    Style m_style;
    Color m_color;
    // Read when the animation stops; turning it off at rest shows the still wheel at once.
    bool m_hidesWhenStopped { true };
    // Makes a repeated start or stop do nothing.
    bool m_animating { false };
};

}
