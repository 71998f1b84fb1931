/*
 * Declares a label that remembers both shadows itself, since the base label holds only the one it
 * was last given. The standard pair starts as a copy of the base label's shadow, taken in the
 * constructor or on waking from a nib, and the highlighted pair starts empty.
 */
#pragma once

#include "Platform/UI/Label.h"
#include "UIToolkit/NBViewOrigin.h"

#include <memory>
#include <optional>

/// A label with one shadow for its normal state and another while highlighted. Its shadow setters
/// set the standard pair; the label shows whichever pair fits its state.
class NBShadowedHighlightLabel : public plat::Label {
public:
    static std::shared_ptr<NBShadowedHighlightLabel> create(const plat::Rect& frame = {});
    static std::shared_ptr<NBShadowedHighlightLabel> createFromNib(const plat::Rect& frame = {});
    explicit NBShadowedHighlightLabel(const plat::Rect& frame = {}, NBViewOrigin origin = NBViewOrigin::Code);

    void setShadowColor(std::optional<plat::Color> color);
    void setShadowOffset(plat::Size offset);
    void setHighlighted(bool highlighted);

    const std::optional<plat::Color>& standardShadowColor() const { return m_standardShadowColor; }
    plat::Size standardShadowOffset() const { return m_standardShadowOffset; }
    const std::optional<plat::Color>& highlightedShadowColor() const { return m_highlightedShadowColor; }
    void setHighlightedShadowColor(std::optional<plat::Color> color);
    plat::Size highlightedShadowOffset() const { return m_highlightedShadowOffset; }
    void setHighlightedShadowOffset(plat::Size offset);

    // Has to run before the first setter or highlight change: those push the stored pair to the
    // base label, and this would then read that back as the standard shadow.
    virtual void awakeFromNib() { captureStandardShadow(); }

private:
    void captureStandardShadow();
    void update();

    std::optional<plat::Color> m_standardShadowColor;
    plat::Size m_standardShadowOffset;
    // While this is none, highlighting takes the shadow colour away; it does not fall back to the
    // standard one.
    std::optional<plat::Color> m_highlightedShadowColor;
    plat::Size m_highlightedShadowOffset;
};
