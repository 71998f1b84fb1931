/*
 * Draws the source view's layer tree into an off-screen image, runs it through the given
 * processing or the dark blur, and lays the content's view over the result. `create` makes the
 * parent link, since the constructor has no shared pointer to hand to the content yet. The picture
 * is made later, in `viewDidLoad`, so it shows the source as it stands then and not as it was at
 * creation. A null content leaves only the picture, and a null source gives no picture.
 */
#include "AppShell/Presentation/NBSnapshotBackgroundViewController.h"

#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/View.h"

std::shared_ptr<NBSnapshotBackgroundViewController> NBSnapshotBackgroundViewController::create(std::shared_ptr<plat::ViewController> content,
    std::shared_ptr<plat::View> backgroundSourceView, SnapshotProcessing processing)
{
    auto controller = std::shared_ptr<NBSnapshotBackgroundViewController>(
        new NBSnapshotBackgroundViewController(content, std::move(backgroundSourceView), std::move(processing)));
    if (content) {
        controller->addChildViewController(content);
        content->didMoveToParentViewController(controller);
    }
    return controller;
}

NBSnapshotBackgroundViewController::NBSnapshotBackgroundViewController(std::shared_ptr<plat::ViewController> content,
    std::shared_ptr<plat::View> backgroundSourceView, SnapshotProcessing processing)
    : m_contentViewController(std::move(content))
    , m_backgroundSourceView(std::move(backgroundSourceView))
    , m_snapshotProcessing(std::move(processing))
{
}

std::shared_ptr<const plat::Image> NBSnapshotBackgroundViewController::darkEffect(const std::shared_ptr<const plat::Image>& image)
{
    if (!image)
        return nullptr;
    plat::BlurOptions dark;
    dark.radius = 20;
    // The veil covers 73 percent, so a pure white pixel comes out near 0.11 × 0.73 + 1 × 0.27 =
    // 0.35.
    dark.tintColor = plat::Color::fromWhite(0.11, 0.73);
    dark.saturationDeltaFactor = 1.8;
    return plat::blurredImage(*image, dark);
}

std::shared_ptr<const plat::Image> NBSnapshotBackgroundViewController::processedSnapshotImage() const
{
    if (!m_backgroundSourceView)
        return nullptr;
    auto& source = *m_backgroundSourceView;
    // Every window of the app is on the one main screen: the source's window, or the key window
    // when it has none, has that screen's scale.
    source.layoutIfNeeded();
    // Layout has to run before this, because the bounds and the layers are read from here on. The
    // context is not opaque, so whatever the source leaves unpainted stays transparent.
    auto context = plat::GraphicsContext::create(source.bounds().size, plat::Screen::mainScale(), /* opaque */ false);
    plat::LayerRenderer::renderInContext(*source.layer(), *context);
    auto picture = context->takeImage();
    // Custom processing replaces the dark blur and does not run on top of it.
    return m_snapshotProcessing ? m_snapshotProcessing(picture) : darkEffect(picture);
}

void NBSnapshotBackgroundViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto background = plat::ImageView::create(processedSnapshotImage());
    background->setFrame({ { 0, 0 }, background->frame().size });
    view()->addSubview(background);
    if (!m_contentViewController)
        return;
    auto content = m_contentViewController->view();
    content->setFrame(view()->bounds());
    content->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    // An opaque background on the content would hide the picture below it.
    content->setBackgroundColor(plat::Color::clear());
    view()->addSubview(content);
}
