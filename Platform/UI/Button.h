#pragma once

#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/Control.h"

#include <map>
#include <optional>
#include <string>

namespace plat {

class Image;
class ImageView;
class Label;

/// A control with a title and an image per state, over a background image per state.
///
/// Looks for a state fall back to the normal state's (selected+highlighted falls back to selected
/// first). Layout: `contentRectForBounds` (bounds inset by `contentEdgeInsets`), then the image
/// and the title side by side, centred, each moved by its own edge insets; subclasses override the
/// three rect methods. A system button draws its title in the tint colour and dims it while
/// highlighted.
class Button : public Control {
public:
    enum class Type { Custom, System };

    static std::shared_ptr<Button> create(Type type = Type::Custom);
    explicit Button(Type type = Type::Custom, const Rect& frame = {});

    Type buttonType() const { return m_type; }

    void setTitle(std::optional<std::string> title, unsigned state = ControlStateNormal);
    std::optional<std::string> titleForState(unsigned state) const;
    void setAttributedTitle(std::optional<AttributedString> title, unsigned state = ControlStateNormal);
    std::optional<AttributedString> attributedTitleForState(unsigned state) const;
    void setTitleColor(std::optional<Color> color, unsigned state = ControlStateNormal);
    std::optional<Color> titleColorForState(unsigned state) const;
    void setImage(std::shared_ptr<const Image> image, unsigned state = ControlStateNormal);
    std::shared_ptr<const Image> imageForState(unsigned state) const;
    void setBackgroundImage(std::shared_ptr<const Image> image, unsigned state = ControlStateNormal);
    std::shared_ptr<const Image> backgroundImageForState(unsigned state) const;

    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    std::shared_ptr<const Image> currentImage() const { return imageForState(state()); }

    const std::shared_ptr<Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ImageView>& imageView() const { return m_imageView; }

    const EdgeInsets& contentEdgeInsets() const { return m_contentEdgeInsets; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& titleEdgeInsets() const { return m_titleEdgeInsets; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& imageEdgeInsets() const { return m_imageEdgeInsets; }
    void setImageEdgeInsets(const EdgeInsets& insets);
    bool adjustsImageWhenHighlighted() const { return m_adjustsImageWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { m_adjustsImageWhenHighlighted = adjusts; }

    virtual Rect contentRectForBounds(const Rect& bounds) const;
    virtual Rect titleRectForContentRect(const Rect& contentRect) const;
    virtual Rect imageRectForContentRect(const Rect& contentRect) const;

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override { return sizeThatFits({}); }
    void stateDidChange() override;
    void tintColorDidChange() override;

private:
    template<typename T>
    static std::optional<T> lookup(const std::map<unsigned, T>& table, unsigned state);
    void updateLooks();
    Size titleSize() const;
    Size imageSize() const;

    Type m_type;
    std::map<unsigned, std::string> m_titles;
    std::map<unsigned, AttributedString> m_attributedTitles;
    std::map<unsigned, Color> m_titleColors;
    std::map<unsigned, std::shared_ptr<const Image>> m_images;
    std::map<unsigned, std::shared_ptr<const Image>> m_backgroundImages;
    std::shared_ptr<ImageView> m_backgroundView;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<Label> m_titleLabel;
    EdgeInsets m_contentEdgeInsets;
    EdgeInsets m_titleEdgeInsets;
    EdgeInsets m_imageEdgeInsets;
    bool m_adjustsImageWhenHighlighted { true };
    bool m_built { false };
};

}
