/*
 * Reacts to each reported drag by comparing the strip's offset with a point past the end of its
 * content, then attaches or detaches one lazily made picture view.
 */
#include "Animations/EasterEggs/NBWeatherStripEasterEggScrollListenerDelegate.h"

#include "Animations/EasterEggs/NBEasterEggsController.h"
#include "AppShell/Strips/NBStripViewController.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/ScrollView.h"

std::shared_ptr<NBWeatherStripEasterEggScrollListenerDelegate> NBWeatherStripEasterEggScrollListenerDelegate::create()
{
    return std::shared_ptr<NBWeatherStripEasterEggScrollListenerDelegate>(new NBWeatherStripEasterEggScrollListenerDelegate());
}

void NBWeatherStripEasterEggScrollListenerDelegate::heardStripViewControllerDragTo(NBScrollListenerController&,
    NBStripViewController& strip, plat::Point offset)
{
    if (!m_easterEggsController || !m_easterEggsController->isEnabled())
        return;
    const auto& scrollView = strip.scrollView();
    if (!scrollView)
        return;
    const plat::Rect bounds = scrollView->bounds();
    const double contentHeight = scrollView->contentSize().height;
    // With content 1000 high and 600 visible, the strip rests at offset 400 at its end (without
    // insets); the threshold is 1000 - 400 = 600, a pull of 200 or a third of the visible height.
    const double threshold = contentHeight - bounds.height() / VisibleHeightDivisor;
    if (offset.y > threshold) {
        if (!m_easterEggImage) {
            auto image = plat::Image::named(ImageName);
            m_easterEggImage = plat::ImageView::create(image);
            m_easterEggImage->setFrame({ {}, image ? image->size() : plat::Size {} });
        }
        // The frame is set just when the picture joins this strip, not on every drag; a picture
        // still attached to another strip is placed anew and moves over.
        if (m_easterEggImage->superview() != scrollView) {
            const plat::Size size = m_easterEggImage->frame().size;
            m_easterEggImage->setFrame({ bounds.midX() - size.width / 2, contentHeight + bounds.height() / 2, size.width, size.height });
            scrollView->addSubview(m_easterEggImage);
        }
    } else if (m_easterEggImage) {
        m_easterEggImage->removeFromSuperview();
    }
}
