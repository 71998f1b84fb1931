#pragma once

#include "Platform/Graphics/AttributedString.h"
#include "Platform/UI/Control.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

/// A row of titled segments of equal width, at most one selected. A touch that ends on a segment
/// other than the selected one selects it and sends value-changed; changes made in code send
/// nothing. Drawn as a rounded outline in the tint colour with the selected segment filled,
/// unless background images are given: then each segment shows its state's image (the selected
/// state falls back to the normal one) and no outline. Between two segments stands the divider
/// image of their states (falling back to the normal-normal one), or a tint line when none is
/// given. Main thread only.
class Image;

class SegmentedControl : public Control {
public:
    enum class TitleState { Normal, Selected };

    static std::shared_ptr<SegmentedControl> create(const Rect& frame = {}, std::vector<std::string> titles = {});
    explicit SegmentedControl(const Rect& frame);

    std::size_t numberOfSegments() const { return m_titles.size(); }
    const std::string& titleForSegment(std::size_t segment) const { return m_titles.at(segment); }
    /// Inserts at `segment` (past the end: appended). The selection stays on its segment.
    void insertSegmentWithTitle(std::string title, std::size_t segment);
    void removeAllSegments();

    /// None when no segment is selected.
    std::optional<std::size_t> selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(std::optional<std::size_t>);

    /// Title attributes for a state (font, colour, shadow); the selected state falls back to the
    /// normal one, and both to the tint colour on the system font.
    void setTitleTextAttributes(TextAttributes, TitleState);
    TextAttributes titleTextAttributes(TitleState) const;

    /// Images stretched over a segment of that state; none removes it.
    void setBackgroundImage(std::shared_ptr<const Image>, TitleState);
    std::shared_ptr<const Image> backgroundImage(TitleState) const;
    /// The image between a segment in state `left` and one in state `right`, drawn at its own width.
    void setDividerImage(std::shared_ptr<const Image>, TitleState left, TitleState right);
    std::shared_ptr<const Image> dividerImage(TitleState left, TitleState right) const;

    /// The segment under a point in the control's coordinates; none outside.
    std::optional<std::size_t> segmentAtPoint(Point) const;

    void drawRect(const Rect&, GraphicsContext&) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>&) override;

private:
    std::vector<std::string> m_titles;
    std::optional<std::size_t> m_selected;
    std::optional<TextAttributes> m_normalAttributes;
    std::optional<TextAttributes> m_selectedAttributes;
    std::map<TitleState, std::shared_ptr<const Image>> m_backgroundImages;
    std::map<std::pair<TitleState, TitleState>, std::shared_ptr<const Image>> m_dividerImages;
};

}
