#pragma once

#include "Platform/UI/View.h"

#include <memory>
#include <optional>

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
