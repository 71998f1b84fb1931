#pragma once

#include "Platform/UI/Label.h"
#include "UIToolkit/NBViewOrigin.h"

#include <memory>
#include <optional>

/// A label drawn in its tint colour (while `useTintColor`) with an optional soft shadow (while
/// `useShadow`). Made in code both are on; from a nib each keeps what the nib set and is switched
/// on by `awakeFromNib` when the nib left it unset.
class NBTintedLabel : public plat::Label {
public:
    static std::shared_ptr<NBTintedLabel> create(const plat::Rect& frame = {});
    static std::shared_ptr<NBTintedLabel> createFromNib(const plat::Rect& frame = {});
    explicit NBTintedLabel(const plat::Rect& frame = {}, NBViewOrigin origin = NBViewOrigin::Code);

    /// None while a nib-made label has not decided.
    std::optional<bool> useShadow() const { return m_useShadow; }
    void setUseShadow(bool use);
    std::optional<bool> useTintColor() const { return m_useTintColor; }
    void setUseTintColor(bool use);

    virtual void awakeFromNib();
    void tintColorDidChange() override;

private:
    std::optional<bool> m_useShadow;
    std::optional<bool> m_useTintColor;
};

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

    virtual void awakeFromNib() { captureStandardShadow(); }

private:
    void captureStandardShadow();
    void update();

    std::optional<plat::Color> m_standardShadowColor;
    plat::Size m_standardShadowOffset;
    std::optional<plat::Color> m_highlightedShadowColor;
    plat::Size m_highlightedShadowOffset;
};

/// A pill-shaped label: masked to a rounded rectangle whose corner radius is half its height, and
/// 10 points wider than its text.
class NBRoundedLabel : public plat::Label {
public:
    static std::shared_ptr<NBRoundedLabel> create(const plat::Rect& frame = {});
    using plat::Label::Label;

    /// Sets the text and fits the label to it.
    void setText(std::string text);
    /// Fits the text, then widens the frame by 10 points.
    void sizeToFit();
    void layoutSubviews() override;
};

/// A view holding a label inset by `edgeInsets`.
class NBInsetLabel : public plat::View {
public:
    static std::shared_ptr<NBInsetLabel> create(const plat::Rect& frame = {});
    static std::shared_ptr<NBInsetLabel> createFromNib(const plat::Rect& frame = {});
    using plat::View::View;

    const std::shared_ptr<plat::Label>& label() const { return m_label; }
    const plat::EdgeInsets& edgeInsets() const { return m_edgeInsets; }
    void setEdgeInsets(const plat::EdgeInsets& insets);

    virtual void awakeFromNib() { setUp(); }
    void layoutSubviews() override;
    plat::Size sizeThatFits(plat::Size size) const override;

private:
    void setUp();

    std::shared_ptr<plat::Label> m_label;
    plat::EdgeInsets m_edgeInsets;
};
