#pragma once

#include "Platform/UI/View.h"
#include "ViewControllers/MapOverlay/NBMapOverlayKeyMetadata.h"

#include <optional>

namespace plat {
class Font;
}

/// The overlay's legend: three small titles in a row (left, at `middleLabelOffset`, right-aligned)
/// over the colour-scale images of the product, each with its title written over it. Its natural
/// size is the widest image by the titles' line plus the images stacked 2 points apart. Setting
/// anything redraws it. Main thread only.
class NBMapOverlayKeyView : public plat::View {
public:
    static std::shared_ptr<NBMapOverlayKeyView> create(const plat::Rect& frame = {});
    explicit NBMapOverlayKeyView(const plat::Rect& frame = {});

    const std::string& leftLabelTitle() const { return m_leftLabelTitle; }
    void setLeftLabelTitle(std::string title);
    const std::string& middleLabelTitle() const { return m_middleLabelTitle; }
    void setMiddleLabelTitle(std::string title);
    const std::string& rightLabelTitle() const { return m_rightLabelTitle; }
    void setRightLabelTitle(std::string title);
    float middleLabelOffset() const { return m_middleLabelOffset; }
    void setMiddleLabelOffset(float offset);
    const std::vector<NBMapOverlayKeyDescription>& overlayKeyDescriptions() const { return m_overlayKeyDescriptions; }
    void setOverlayKeyDescriptions(std::vector<NBMapOverlayKeyDescription> descriptions);

    /// Copies everything from `metadata`; none clears the legend.
    void configureWithOverlayKeyMetadata(const NBMapOverlayKeyMetadata* metadata);

    static plat::Font topLabelsFont();

    plat::Size intrinsicContentSize() const override;
    void drawRect(const plat::Rect& rect, plat::GraphicsContext& context) override;

private:
    std::string m_leftLabelTitle;
    std::string m_middleLabelTitle;
    std::string m_rightLabelTitle;
    float m_middleLabelOffset { 0 };
    std::vector<NBMapOverlayKeyDescription> m_overlayKeyDescriptions;
};
