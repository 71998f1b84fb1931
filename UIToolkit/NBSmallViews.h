#pragma once

#include "Platform/UI/View.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

/// A separator line for table and collection cells: it shows `separatorColor` whatever a cell
/// does to its subviews' backgrounds while highlighted or selected.
class NBCellSeparatorView : public plat::View {
public:
    static std::shared_ptr<NBCellSeparatorView> create(const plat::Rect& frame = {});
    using plat::View::View;

    const std::optional<plat::Color>& separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(std::optional<plat::Color> color);
    /// Ignores the argument: the background stays the separator colour.
    void setBackgroundColor(std::optional<plat::Color> color);

    void drawRect(const plat::Rect& rect, plat::GraphicsContext& context) override;

private:
    std::optional<plat::Color> m_separatorColor;
};

/// A view whose background colour follows its tint colour.
class NBTintedBackgroundView : public plat::View {
public:
    static std::shared_ptr<NBTintedBackgroundView> create(const plat::Rect& frame = {});
    using plat::View::View;
    void tintColorDidChange() override;
};

/// A container that hands touches landing on itself (not on a subview) to `targetSubview`.
class NBTouchPassthroughView : public plat::View {
public:
    static std::shared_ptr<NBTouchPassthroughView> create(const plat::Rect& frame = {});
    using plat::View::View;

    std::shared_ptr<plat::View> targetSubview() const { return m_targetSubview.lock(); }
    void setTargetSubview(const std::shared_ptr<plat::View>& view) { m_targetSubview = view; }

    std::shared_ptr<plat::View> hitTest(plat::Point point) override;

private:
    std::weak_ptr<plat::View> m_targetSubview;
};

/// The device-tilt parallax of the weather page: for a viewer offset (h, v), each in −1…1, the
/// view's centre moves by (h × intensity, v × intensity × 1.5).
class NBParallaxMotionEffect {
public:
    double parallaxIntensity() const { return m_parallaxIntensity; }
    void setParallaxIntensity(double intensity) { m_parallaxIntensity = intensity; }
    /// Key path ("center") → relative offset.
    std::map<std::string, plat::Point> keyPathsAndRelativeValuesForViewerOffset(plat::Point viewerOffset) const;

private:
    double m_parallaxIntensity { 10.0 };
};
