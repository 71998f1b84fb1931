/*
 * Builds views that several cards have in common and adds them to the card's view, which then
 * shares ownership with the returned pointers. The title and separator are woken only after they
 * have been added. The scroll hints are placed once and afterwards shown or hidden from the
 * strip's scroll position.
 */
#include "ViewControllers/ForecastCards/NBCardNibParts.h"

#include "UIToolkit/NBSeparatorView.h"
#include "UIToolkit/NBTintedLabel.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/ImageView.h"

std::shared_ptr<NBTintedLabel> nb_addCardTitleLabel(plat::View& view, const plat::Rect& frame)
{
    auto title = NBTintedLabel::createFromNib(frame);
    title->setAutoresizingMask(plat::AutoresizingFlexibleWidth);
    view.addSubview(title);
    title->awakeFromNib();
    // The title lies on the sky whatever its card does with the soft shadow.
    title->setKeepsHalo(true);
    return title;
}

std::shared_ptr<NBSeparatorView> nb_addStripSeparator(plat::View& view, const plat::Rect& frame)
{
    auto separator = NBSeparatorView::createFromNib(frame);
    separator->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleTopMargin);
    view.addSubview(separator);
    separator->awakeFromNib();
    return separator;
}

NBScrollHints nb_addScrollHints(plat::View& view, double top, double side)
{
    const auto size = NBScrollHints::Size;
    NBScrollHints hints;
    hints.left = plat::ImageView::create(plat::Image::named("DailyPicker_ScrollHintLeft"));
    hints.left->setFrame({ side, top, size.width, size.height });
    hints.right = plat::ImageView::create(plat::Image::named("DailyPicker_ScrollHintRight"));
    // Measured from the view's width at this moment: 320 wide with a side of 2 gives x = 320 - 2 -
    // 10 = 308.
    hints.right->setFrame({ view.bounds().size.width - side - size.width, top, size.width, size.height });
    hints.right->setAutoresizingMask(plat::AutoresizingFlexibleLeftMargin);
    view.addSubview(hints.left);
    view.addSubview(hints.right);
    return hints;
}

void nb_updateScrollHints(const plat::CollectionView& strip, plat::View* left, plat::View* right)
{
    double x = strip.contentOffset().x;
    if (left)
        left->setHidden(x <= 1);
    if (right) {
        const auto& layout = strip.collectionViewLayout();
        double contentWidth = layout ? layout->collectionViewContentSize().width : 0;
        // With 500 of content in a strip 320 wide, the hint hides from x = 499 - 320 = 179 on.
        // Without a layout the width counts as 0, so the hint is hidden at rest.
        right->setHidden(x >= (contentWidth - 1) - strip.bounds().size.width);
    }
}
