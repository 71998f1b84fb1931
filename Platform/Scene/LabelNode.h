#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Scene/Node.h"

#include <memory>
#include <string>

namespace plat {

class Image;

/// A node that shows one line of text centred on its position (both ways). The text is laid out
/// and drawn into a bitmap once per change, then drawn like a sprite. Main thread only.
class LabelNode : public Node {
public:
    static std::shared_ptr<LabelNode> create(std::string fontName);

    const char* kindName() const override { return "LabelNode"; }

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const std::string& fontName() const { return m_fontName; }
    void setFontName(std::string name);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size);
    const Color& fontColor() const { return m_fontColor; }
    void setFontColor(Color color);

    Rect frame() const override;
    void drawContent(SceneRenderer&, const AffineTransform& toFrame, double alpha) const override;
    bool hasContent() const override { return !m_text.empty(); }
    std::uint64_t contentSignature() const override;
    Rect contentRect() const override;

protected:
    explicit LabelNode(std::string fontName) : m_fontName(std::move(fontName)) { }

private:
    const std::shared_ptr<const Image>& image() const;

    std::string m_text;
    std::string m_fontName;
    double m_fontSize { 32 };
    Color m_fontColor { 1, 1, 1, 1 };
    mutable std::shared_ptr<const Image> m_image;
};

}
