/*
 * Shows the numbers 1 to n in a horizontal collection view and turns the number under a selection
 * indicator into a chosen day count. Taps and the end of a scroll meet in `updateNumberOfDays`,
 * which stores the count and tells the delegate. A count set from outside goes through
 * `updateSelectionAdjustingScroll`, which moves strip and indicator to it and does not call the
 * delegate itself. Item indexes start at 0 and counts at 1, so the code converts wherever the two
 * meet. Both cells get their subviews after construction, inside `create`.
 */
#include "ViewControllers/ForecastCards/Daily/NBNumberOfDaysSelectorCell.h"

#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBSkyLabel.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr plat::Size hintSize { 10, 18 };
// The least room kept on each side of the strip; a hint, 10 wide, is centred in whatever margin
// results.
constexpr double stripMargin = 24;
// Serves twice: whole as the layout's bottom inset, and halved as the strip's top. The two must
// change together, or the numbers leave the middle of the cell.
constexpr double stripHeightBeyondNumbers = 10;

}

// Cells must be made here: one made by the constructor alone has no label, and
// `setNumberToDisplay` uses the label without a check.
std::shared_ptr<NBDayCountSelectorCell> NBDayCountSelectorCell::create(const plat::Rect& frame)
{
    auto cell = std::make_shared<NBDayCountSelectorCell>(frame);
    cell->build();
    return cell;
}

NBDayCountSelectorCell::NBDayCountSelectorCell(const plat::Rect& frame)
    : plat::CollectionViewCell(frame)
{
}

void NBDayCountSelectorCell::build()
{
    auto bounds = contentView()->bounds();
    // The numbers lie on the sky with the daily card: the halo of white text carries them over
    // the bright day sky and cloud.
    m_label = NBSkyLabel::create({ 0, 0, bounds.size.width, bounds.size.height - 1 });
    m_label->setTextAlignment(plat::TextAlignment::Center);
    m_label->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    m_label->setBackgroundColor(plat::Color::clear());
    contentView()->addSubview(m_label);
    // The callback holds a bare `this`, so the observation must not outlive the cell; its token is
    // kept as a member.
    m_contentSizeObservation = plat::NotificationCenter::defaultCenter().addObserver(plat::Application::ContentSizeCategoryDidChangeNotification,
        [this](const plat::Notification&) { updateFonts(); });
    updateFonts();
}

void NBDayCountSelectorCell::updateFonts() { m_label->setFont(NBFont::regularAppFontWithMinSize(13, 16, 19)); }

void NBDayCountSelectorCell::setNumberToDisplay(std::int64_t number)
{
    m_number = number;
    m_label->setText(std::to_string(number));
}

std::shared_ptr<NBNumberOfDaysSelectorCell> NBNumberOfDaysSelectorCell::create(const plat::Rect& frame)
{
    auto cell = std::make_shared<NBNumberOfDaysSelectorCell>(frame);
    cell->connect();
    return cell;
}

NBNumberOfDaysSelectorCell::NBNumberOfDaysSelectorCell(const plat::Rect& frame)
    : plat::CollectionViewCell(frame)
{
}

// Runs once from `create`, not from the constructor, because `shared_from_this` needs a shared
// pointer that already owns the cell.
void NBNumberOfDaysSelectorCell::connect()
{
    setBackgroundColor(plat::Color::clear());
    m_layout = NBSelectionIndicatorFlowLayout::create();
    m_layout->setItemSize(NumberSize);
    m_layout->setMinimumLineSpacing(NumberSpacing);
    m_layout->setMinimumInteritemSpacing(NumberSpacing);
    // Numbers sit at the top of the strip; the inset below puts the indicator's centre on theirs.
    m_layout->setSectionInset({ .bottom = stripHeightBeyondNumbers });
    // The indicator starts in the middle and moves by taps.
    m_layout->setSelectionIndexOffset(0);
    m_collectionView = plat::CollectionView::create({}, m_layout);
    m_collectionView->setBackgroundColor(plat::Color::clear());
    m_collectionView->setShowsHorizontalScrollIndicator(false);
    m_collectionView->setClipsToBounds(true);
    m_collectionView->setTintColor(plat::Color::white().withAlpha(0.25));
    // New cells get the full number size at once, since `build` takes the label's first frame from
    // the cell's bounds.
    m_collectionView->registerClass([] { return NBDayCountSelectorCell::create({ {}, NumberSize }); }, NBDayCountSelectorCell::ReuseIdentifier);
    contentView()->addSubview(m_collectionView);
    m_leftHint = plat::ImageView::create(plat::Image::named("DailyPicker_ScrollHintLeft"));
    m_rightHint = plat::ImageView::create(plat::Image::named("DailyPicker_ScrollHintRight"));
    contentView()->addSubview(m_leftHint);
    contentView()->addSubview(m_rightHint);

    auto self = std::static_pointer_cast<NBNumberOfDaysSelectorCell>(shared_from_this());
    // The cell owns the strip, so the strip gets weak references back; strong ones would keep both
    // alive for good.
    m_collectionView->setDataSource(std::weak_ptr<plat::CollectionViewDataSource>(self));
    m_collectionView->setDelegate(std::weak_ptr<plat::CollectionViewDelegate>(self));
}

void NBNumberOfDaysSelectorCell::layoutSubviews()
{
    plat::CollectionViewCell::layoutSubviews();
    auto size = bounds().size;
    // The strip is a whole number of slots wide, an odd one so that the middle number stands
    // under the indicator: at rest every number shows whole, and none at an end is cut to a
    // sliver under its scroll hint. The hints stand in the margins beside it.
    const double slot = NumberSize.width + NumberSpacing;
    // Clamped so that a cell narrower than both margins, or not yet sized, gives 0 and not a
    // negative width.
    const double available = std::max(0.0, size.width - 2 * stripMargin);
    // n numbers have n - 1 gaps, hence the added spacing. A width of 320 leaves 272, and 278 / 46
    // gives 6 slots, made odd as 5.
    int slots = static_cast<int>(std::floor((available + NumberSpacing) / slot));
    if (slots % 2 == 0)
        --slots;
    // Five slots make 5 * 46 - 6 = 224. When not even one number fits, the count of 0 has just
    // become -1, and the strip takes the available width instead.
    const double stripWidth = slots > 0 ? double(slots) * slot - NumberSpacing : available;
    const double stripX = std::round((size.width - stripWidth) / 2);
    // The strip starts 5 down but keeps the cell's full height; less the bottom inset of 10, a
    // cell 50 high leaves its numbers the band from 5 to 45, centred in the cell.
    plat::Rect strip { stripX, stripHeightBeyondNumbers / 2, stripWidth, size.height };
    // Without this check each layout pass would scroll back to the stored count and undo a drag in
    // progress.
    if (strip != m_collectionView->frame()) {
        m_collectionView->setFrame(strip);
        // The middle moved: bring the chosen count back under the indicator.
        m_collectionView->layoutIfNeeded();
        updateSelectionAdjustingScroll(true);
    }
    double hintY = (size.height - hintSize.height) / 2;
    // Each hint is centred in its margin. With a width of 320 and the strip at 48, the left one
    // starts at 19 and the right one at 320 - 29 = 291, so both stand 19 from their edge.
    m_leftHint->setFrame({ std::round((stripX - hintSize.width) / 2), hintY, hintSize.width, hintSize.height });
    m_rightHint->setFrame({ size.width - std::round((stripX + hintSize.width) / 2), hintY, hintSize.width, hintSize.height });
    updateScrollingIndicators();
}

std::shared_ptr<plat::View> NBNumberOfDaysSelectorCell::hitTest(plat::Point point)
{
    auto hit = plat::CollectionViewCell::hitTest(point);
    if (!hit || !m_collectionView)
        return hit;
    // Touches that land on the cell itself, its content view or a hint count as margin touches; a
    // hit on something else, such as a number, is passed on unchanged.
    const bool margin = hit.get() == this || hit == contentView() || hit == m_leftHint || hit == m_rightHint;
    if (!margin)
        return hit;
    const plat::Point inStrip = convertPointTo(point, m_collectionView.get());
    // The bounds of a scrolling view move with its content offset, so the height is tested from
    // `minY` and not from 0. The horizontal position is left untested because margin touches lie
    // beside the strip.
    const plat::Rect strip = m_collectionView->bounds();
    return inStrip.y >= strip.minY() && inStrip.y < strip.maxY() ? m_collectionView : hit;
}

void NBNumberOfDaysSelectorCell::setNumberOfOptions(std::int64_t options)
{
    // Stored before the reload, which asks the data source for the count. A chosen count above the
    // new number of options is kept, not clamped.
    m_numberOfOptions = options;
    m_collectionView->reloadData();
    updateSelectionAdjustingScroll(true);
}

void NBNumberOfDaysSelectorCell::setSelectedNumberOfDays(std::int64_t days, bool adjustScroll)
{
    m_selectedNumberOfDays = days;
    updateSelectionAdjustingScroll(adjustScroll);
}

void NBNumberOfDaysSelectorCell::updateSelectionAdjustingScroll(bool adjustScroll)
{
    // Compares with what the strip holds, so a count set before the options arrive is stored and
    // waits; `setNumberOfOptions` comes back here to apply it.
    if (m_selectedNumberOfDays < 1 || static_cast<std::int64_t>(m_collectionView->numberOfItemsInSection(0)) < m_selectedNumberOfDays)
        return;
    if (!adjustScroll)
        return;
    plat::IndexPath path { .item = static_cast<std::size_t>(m_selectedNumberOfDays - 1) };
    // Passed in as the indicator's present slot and read back afterwards, since the layout may
    // need another slot when the strip cannot scroll far enough.
    std::int64_t indicatorOffset = m_layout->selectionIndexOffset();
    auto offset = m_layout->contentOffsetForSelectingItemAtIndexPath(path, &indicatorOffset);
    m_collectionView->setContentOffset(offset, false);
    m_layout->setSelectionIndexOffset(indicatorOffset);
    m_collectionView->layoutIfNeeded();
    updateScrollingIndicators();
}

void NBNumberOfDaysSelectorCell::updateNumberOfDays()
{
    auto item = m_layout->indexPathOfItemAtSelectionIndicator();
    if (!item)
        return;
    auto days = static_cast<std::int64_t>(item->item) + 1;
    // The number was read from where the strip stands, so it is stored without scrolling. Storing
    // comes first, so the delegate already finds the new count in the cell.
    setSelectedNumberOfDays(days, false);
    // The delegate may drop the last reference to this cell during the call.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->numberOfDaysSelectorCellDidChangeSelectedNumberOfDays(*this, days);
}

void NBNumberOfDaysSelectorCell::updateScrollingIndicators()
{
    double x = m_collectionView->contentOffset().x;
    // One point of tolerance at both ends absorbs fractional offsets. With content 454 wide in a
    // strip of 224, the right hint hides from offset 229, and content that fits hides both.
    m_leftHint->setHidden(x <= 1);
    m_rightHint->setHidden(x >= m_collectionView->contentSize().width - 1 - m_collectionView->bounds().size.width);
}

std::size_t NBNumberOfDaysSelectorCell::numberOfItemsInSection(plat::CollectionView&, std::size_t)
{
    // A negative count would turn into a huge unsigned number in the cast, so it yields an empty
    // strip.
    return m_numberOfOptions > 0 ? static_cast<std::size_t>(m_numberOfOptions) : 0;
}

std::shared_ptr<plat::CollectionViewCell> NBNumberOfDaysSelectorCell::cellForItemAtIndexPath(plat::CollectionView& view, const plat::IndexPath& path)
{
    auto cell = std::static_pointer_cast<NBDayCountSelectorCell>(view.dequeueReusableCellWithReuseIdentifier(NBDayCountSelectorCell::ReuseIdentifier, path));
    cell->setNumberToDisplay(static_cast<std::int64_t>(path.item) + 1);
    return cell;
}

bool NBNumberOfDaysSelectorCell::shouldSelectItemAtIndexPath(plat::CollectionView& view, const plat::IndexPath& path)
{
    auto attributes = view.layoutAttributesForItemAtIndexPath(path);
    // Both rectangles are in content coordinates, so a number partly scrolled out fails the test;
    // so does an index without attributes.
    return attributes && view.bounds().contains(attributes->frame());
}

void NBNumberOfDaysSelectorCell::didSelectItemAtIndexPath(plat::CollectionView&, const plat::IndexPath& path)
{
    // The indicator has to move first, because `updateNumberOfDays` reads the count from its
    // position.
    m_layout->updateSelectionIndexOffsetForIndexPath(path);
    updateNumberOfDays();
}

void NBNumberOfDaysSelectorCell::didScrollSelectionToItemAtIndexPath(plat::CollectionView& view, NBSelectionIndicatorFlowLayout&,
    const std::optional<plat::IndexPath>&)
{
    // Layout passes report nothing: a pass after the strip was resized or reloaded would report
    // a count nobody chose. A scroll reports when it rests, a tap when it moved the indicator.
    (void)view;
}

void NBNumberOfDaysSelectorCell::scrollViewDidScroll(plat::ScrollView&) { updateScrollingIndicators(); }

void NBNumberOfDaysSelectorCell::scrollViewDidEndDecelerating(plat::ScrollView&) { updateNumberOfDays(); }

void NBNumberOfDaysSelectorCell::scrollViewDidEndScrollingAnimation(plat::ScrollView&) { updateNumberOfDays(); }

void NBNumberOfDaysSelectorCell::scrollViewDidEndDragging(plat::ScrollView&, bool willDecelerate)
{
    // With momentum left, the strip is still moving and `scrollViewDidEndDecelerating` reports
    // later; reporting here too would announce a number merely passing by.
    if (!willDecelerate)
        updateNumberOfDays();
}
