#pragma once

#include "Platform/UI/Control.h"

#include <optional>

namespace plat {

/// A row of dots, one per page, the current page's dot drawn brighter than the others.
///
/// The current page always lies within [0, numberOfPages − 1] (0 when there are no pages):
/// setting either value clamps it, and setting it from code sends nothing. A tap that ends on the
/// left half of the control moves back one page, on the right half forward one page; when that
/// changes the page, value-changed is sent once. Dots are 7 points wide with 9 points between
/// them, centred in the bounds; the row needs `sizeForNumberOfPages`.
///
/// Colours: the current page's dot is `currentPageIndicatorTintColor`, the others
/// `pageIndicatorTintColor`; none gives white, and white at alpha 0.2 for the others.
///
/// Main thread only.
class PageControl : public Control {
public:
    static std::shared_ptr<PageControl> create(const Rect& frame = {});
    explicit PageControl(const Rect& frame = {});

    int numberOfPages() const { return m_numberOfPages; }
    /// Negative counts are taken as 0.
    void setNumberOfPages(int pages);
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    /// With one page (or none) the control draws nothing and ignores taps.
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides);

    const std::optional<Color>& pageIndicatorTintColor() const { return m_pageIndicatorTintColor; }
    void setPageIndicatorTintColor(std::optional<Color> color);
    const std::optional<Color>& currentPageIndicatorTintColor() const { return m_currentPageIndicatorTintColor; }
    void setCurrentPageIndicatorTintColor(std::optional<Color> color);

    /// The smallest size that shows `pages` dots: (pages − 1) × 16 + 7 wide, 37 high.
    static Size sizeForNumberOfPages(int pages);
    /// Where the dot of `page` is drawn, in the control's coordinates.
    Rect indicatorRectForPage(int page) const;

    static constexpr double indicatorDiameter = 7;
    static constexpr double indicatorSpacing = 9;
    static constexpr double standardHeight = 37;

    Size sizeThatFits(Size) const override { return sizeForNumberOfPages(m_numberOfPages); }
    Size intrinsicContentSize() const override { return sizeForNumberOfPages(m_numberOfPages); }
    void drawRect(const Rect& rect, GraphicsContext& context) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>&) override;

private:
    bool showsIndicators() const;

    int m_numberOfPages { 0 };
    int m_currentPage { 0 };
    bool m_hidesForSinglePage { false };
    std::optional<Color> m_pageIndicatorTintColor;
    std::optional<Color> m_currentPageIndicatorTintColor;
};

}
