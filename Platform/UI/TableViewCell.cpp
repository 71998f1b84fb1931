/*
 * Builds one table row out of views that are mostly made on demand: content, label, accessory,
 * separator and selection background. Highlight, selection, selection style and a replaced
 * background all feed one routine, which compares the wanted state with whether the background is
 * currently a subview, and inserts, removes or fades it. Frames are settled in the layout pass, so
 * setters that change the arrangement only request one.
 */
#include "Platform/UI/TableViewCell.h"

#include "Platform/UI/Label.h"

#include <cmath>

namespace plat {

namespace {

constexpr double textInset = 15;
constexpr double accessoryMargin = 15;
constexpr double selectionFadeDuration = 0.25;

}

std::shared_ptr<TableViewCell> TableViewCell::create(Style style, std::string reuseIdentifier)
{
    // Shared ownership is required: the selection fade calls `shared_from_this()`, which needs an
    // owning `shared_ptr`.
    return std::make_shared<TableViewCell>(style, std::move(reuseIdentifier));
}

TableViewCell::TableViewCell(Style style, std::string reuseIdentifier)
    : View({ 0, 0, 320, 44 })
    , m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_contentView(View::create({ 0, 0, 320, 44 }))
{
    setBackgroundColor(Color::white());
}

const std::shared_ptr<View>& TableViewCell::contentView()
{
    // Tests for a superview rather than a first-use flag, so a content view that was taken out is
    // put back by the next call.
    if (!m_contentView->superview()) {
        m_contentView->setFrame(bounds());
        addSubview(m_contentView);
        setNeedsLayout();
    }
    return m_contentView;
}

const std::shared_ptr<Label>& TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = Label::create();
        m_textLabel->setFont(Font::system(18));
        // Goes through `contentView()` rather than the field, so that asking for the label also
        // attaches the content view.
        contentView()->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    if (view == m_accessoryView)
        return;
    if (m_accessoryView)
        m_accessoryView->removeFromSuperview();
    m_accessoryView = std::move(view);
    if (m_accessoryView)
        addSubview(m_accessoryView);
    setNeedsLayout();
}

void TableViewCell::setSelectionStyle(SelectionStyle style)
{
    m_selectionStyle = style;
    updateSelectionBackground(false);
}

std::shared_ptr<View> TableViewCell::selectedBackgroundView()
{
    // The flag separates "not made yet" from "set to none": once a caller has passed null, no grey
    // default is made again.
    if (!m_selectedBackgroundView && m_selectedBackgroundIsDefault) {
        m_selectedBackgroundView = View::create(bounds());
        m_selectedBackgroundView->setBackgroundColor(Color::fromWhite(0.85));
    }
    return m_selectedBackgroundView;
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    m_selectedBackgroundIsDefault = false;
    updateSelectionBackground(false);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated)
{
    // Repeated calls with the same value stop here, so they cannot start a second fade.
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    updateSelectionBackground(animated);
}

void TableViewCell::setSelected(bool selected, bool animated)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    updateSelectionBackground(animated);
}

const std::shared_ptr<View>& TableViewCell::separatorView()
{
    if (!m_separatorView) {
        m_separatorView = View::create();
        m_separatorView->setUserInteractionEnabled(false);
        addSubview(m_separatorView);
    }
    return m_separatorView;
}

void TableViewCell::setSeparatorInset(std::optional<EdgeInsets> inset)
{
    m_separatorInset = inset;
    // The table places the line; it does so again at its next layout.
    if (auto table = superview())
        table->setNeedsLayout();
}

void TableViewCell::updateSelectionBackground(bool animated)
{
    // Either flag is enough: a cell that loses its highlight while selected keeps its background
    // untouched.
    const bool shows = (m_highlighted || m_selected) && m_selectionStyle != SelectionStyle::None;
    // When hiding, the field is read directly, so clearing a cell that never showed a background
    // does not create one.
    auto background = shows ? selectedBackgroundView() : m_selectedBackgroundView;
    if (!background)
        return;
    if (shows && background->superview().get() != this) {
        background->setFrame(bounds());
        background->setAlpha(1);
        // Index 0 puts it behind the content, accessory and separator. Showing is immediate even
        // when `animated` is true; only hiding fades.
        insertSubview(background, 0);
        return;
    }
    if (!shows && background->superview().get() == this) {
        if (!animated) {
            background->removeFromSuperview();
            return;
        }
        // Fades out; a highlight that comes back meanwhile keeps the view.
        std::weak_ptr<View> weakBackground = background;
        std::weak_ptr<View> weakSelf = shared_from_this();
        View::animate(selectionFadeDuration, [background] { background->setAlpha(0); }, [weakBackground, weakSelf](bool) {
            auto view = weakBackground.lock();
            auto self = std::static_pointer_cast<TableViewCell>(weakSelf.lock());
            if (!view || !self)
                return;
            // The state is read again when the fade ends, since the cell may have been highlighted
            // or selected in the meantime. Alpha is restored either way, leaving the view opaque
            // for its next use.
            if (!((self->m_highlighted || self->m_selected) && self->m_selectionStyle != SelectionStyle::None))
                view->removeFromSuperview();
            view->setAlpha(1);
        });
    }
}

void TableViewCell::layoutSubviews()
{
    View::layoutSubviews();
    const Rect bounds = this->bounds();
    double contentWidth = bounds.width();
    if (m_accessoryView) {
        const Size size = m_accessoryView->bounds().size;
        // The accessory keeps its own size and the content ends at its left edge. In a 320-wide
        // cell a 20-wide accessory gives x = 320 - 15 - 20 = 285, so the content is 285 wide and
        // the label 285 - 30 = 255.
        const double x = bounds.width() - accessoryMargin - size.width;
        m_accessoryView->setFrame({ x, std::round((bounds.height() - size.height) / 2), size.width, size.height });
        contentWidth = x;
    }
    if (m_contentView->superview().get() == this)
        m_contentView->setFrame({ 0, 0, contentWidth, bounds.height() });
    // The clamp keeps the width from going negative when the content is narrower than both insets,
    // 30 points together.
    if (m_textLabel)
        m_textLabel->setFrame({ textInset, 0, std::max(0.0, contentWidth - 2 * textInset), bounds.height() });
    if (m_selectedBackgroundView && m_selectedBackgroundView->superview().get() == this)
        m_selectedBackgroundView->setFrame(bounds);
    // Moving a subview asks for layout again: only when something went above the line.
    if (m_separatorView && subviews().back() != m_separatorView)
        bringSubviewToFront(*m_separatorView);
}

}
