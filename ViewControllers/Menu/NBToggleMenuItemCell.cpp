/*
 * Adds a segmented control to the icon and title row and reports the user's choice to a delegate.
 * The option names determine the number of segments, which in turn sets both the control's width
 * and the room taken from the title. A choice travels from the control through
 * segmentedControlValueChanged() to the weakly held delegate.
 */
#include "ViewControllers/Menu/NBToggleMenuItemCell.h"

#include "ViewControllers/Menu/NBBorderlessSegmentedControl.h"

namespace {

constexpr double toggleMenuRightInset = 8;

}

std::shared_ptr<NBToggleMenuItemCell> NBToggleMenuItemCell::create(std::string reuseIdentifier)
{
    auto cell = std::make_shared<NBToggleMenuItemCell>(std::move(reuseIdentifier));
    cell->awakeFromNib();
    return cell;
}

NBToggleMenuItemCell::NBToggleMenuItemCell(std::string reuseIdentifier)
    : NBSimpleMenuItemCell(std::move(reuseIdentifier))
{
}

void NBToggleMenuItemCell::awakeFromNib()
{
    NBSimpleMenuItemCell::awakeFromNib();
    setBackgroundColor(plat::Color::clear());
    m_segmentedControl = NBBorderlessSegmentedControl::create();
    // shared_from_this() works only once a shared_ptr owns the cell, which is why this setup is
    // not in the constructor.
    std::weak_ptr<NBToggleMenuItemCell> weakSelf = std::static_pointer_cast<NBToggleMenuItemCell>(shared_from_this());
    m_segmentedControl->addTarget(weakSelf, &NBToggleMenuItemCell::segmentedControlValueChanged, plat::ControlEventValueChanged);
    contentView()->addSubview(m_segmentedControl);
}

void NBToggleMenuItemCell::setToggleItemValues(std::vector<std::string> values)
{
    // Setting the same names again leaves the segments, and so the current selection, untouched.
    if (values == m_toggleItemValues)
        return;
    m_toggleItemValues = std::move(values);
    m_segmentedControl->removeAllSegments();
    for (const auto& title : m_toggleItemValues)
        m_segmentedControl->insertSegmentWithTitle(title, m_segmentedControl->numberOfSegments());
    setNeedsLayout();
}

std::optional<std::size_t> NBToggleMenuItemCell::selectedToggleItemIndex() const
{
    return m_segmentedControl->selectedSegmentIndex();
}

void NBToggleMenuItemCell::setSelectedToggleItemIndex(std::optional<std::int64_t> index)
{
    // The sign is tested before the cast, since -1 would become a huge unsigned number. With three
    // segments, 0 to 2 select one; -1, 3 or no index clears the selection.
    if (index && *index >= 0 && static_cast<std::size_t>(*index) < m_segmentedControl->numberOfSegments())
        m_segmentedControl->setSelectedSegmentIndex(static_cast<std::size_t>(*index));
    else
        m_segmentedControl->setSelectedSegmentIndex(std::nullopt);
}

double NBToggleMenuItemCell::titleRightMargin() const
{
    return toggleMenuRightInset + SegmentWidth * static_cast<double>(m_toggleItemValues.size());
}

void NBToggleMenuItemCell::layoutSubviews()
{
    NBSimpleMenuItemCell::layoutSubviews();
    const plat::Rect bounds = this->bounds();
    const double width = SegmentWidth * static_cast<double>(m_segmentedControl->numberOfSegments());
    const double height = NBBorderlessSegmentedControl::ImageHeight;
    // In a row 320 wide with two segments the control is 88 wide and starts at 320 - 8 - 88 = 224,
    // exactly where the title's frame ends.
    m_segmentedControl->setFrame({ bounds.width() - toggleMenuRightInset - width, (bounds.height() - height) / 2, width, height });
}

void NBToggleMenuItemCell::segmentedControlValueChanged()
{
    auto selected = m_segmentedControl->selectedSegmentIndex();
    auto delegate = m_delegate.lock();
    if (selected && delegate)
        delegate->toggleMenuItemCell(*this, *selected);
}
