/*
 * Shows one tip over the screen: its texts, a close and a skip button, and round cut-outs of a
 * screenshot. The views are built and wired in loadView, filled in viewDidLoad, and the circles
 * spring into place at each appearance. The circles are cut while the view loads, so the
 * screenshot has to be set before that. Both buttons leave through the presentation controller,
 * and skipping also turns tips off.
 */
#include "ViewControllers/Onboarding/NBInlineTutorialViewController.h"

#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBImageAdditions.h"
#include "ViewControllers/Onboarding/NBInlineTutorialsPreferences.h"
#include "ViewControllers/Onboarding/NBTipTextView.h"

std::shared_ptr<NBInlineTutorialViewController> NBInlineTutorialViewController::create(NBInlineTutorial inlineTutorial)
{
    return std::make_shared<NBInlineTutorialViewController>(std::move(inlineTutorial));
}

NBInlineTutorialViewController::NBInlineTutorialViewController(NBInlineTutorial inlineTutorial)
    : m_inlineTutorial(std::move(inlineTutorial))
{
}

void NBInlineTutorialViewController::loadView()
{
    const plat::Rect screen = plat::Screen::mainBounds();
    auto view = plat::View::create(screen);
    // Laid out upwards from the bottom edge. On a 320 by 568 screen the texts take y 300 to 490,
    // the skip button 498 to 534 and the hint 536 to 556.
    view->setAutoresizingMask(plat::AutoresizingFlexibleWidth | plat::AutoresizingFlexibleHeight);
    // The tip's texts sit in the lower part of the screen, under the circles of every tip.
    auto container = plat::View::create({ 20, screen.height() - 268, 280, 190 });
    auto close = plat::Button::create();
    close->setFrame({ screen.width() - 50, 20, 44, 44 });
    auto skip = plat::Button::create();
    skip->setFrame({ (screen.width() - 220) / 2, screen.height() - 70, 220, 36 });
    skip->titleLabel()->setFont(NBFont::regularAppFontOfSize(16));
    skip->setTitleColor(plat::Color::white());
    auto hint = plat::Label::create({ 20, screen.height() - 32, screen.width() - 40, 20 });
    view->addSubview(container);
    view->addSubview(close);
    view->addSubview(skip);
    view->addSubview(hint);
    m_tipTextViewContainer = container;
    m_closeButton = close;
    m_skipButton = skip;
    m_skipHintLabel = hint;
    // Needs a shared_ptr to own the controller already, which is why it is made through create and
    // the buttons are wired here, not in the constructor.
    auto self = std::static_pointer_cast<NBInlineTutorialViewController>(shared_from_this());
    close->addTarget(self, &NBInlineTutorialViewController::closeButtonPressed, plat::ControlEventTouchUpInside);
    skip->addTarget(self, &NBInlineTutorialViewController::skipRemainingStepsPressed, plat::ControlEventTouchUpInside);
    setView(view);
}

void NBInlineTutorialViewController::viewDidLoad()
{
    NBPresentableViewController::viewDidLoad();
    view()->setBackgroundColor(plat::Color::clear());
    if (auto container = tipTextViewContainer())
        container->setBackgroundColor(plat::Color::clear());
    if (auto close = closeButton())
        close->setImage(nb_tintedImageNamed("close_icon"));

    if (auto skip = skipButton())
        skip->setTitle(plat::resources::localizedString("Skip All Tutorials"));
    // The hint would send the user to a menu item that turns tips back on; the menu has none, so
    // the hint stays empty and hidden.
    if (auto hint = skipHintLabel()) {
        hint->setText("");
        hint->setHidden(true);
    }

    m_tipTextView = NBTipTextView::loadFromNib();
    // If the nib gives no view, the tip still appears with its circles and buttons.
    if (m_tipTextView) {
        m_tipTextView->setTips(m_inlineTutorial.tips());
        if (auto container = tipTextViewContainer())
            container->addSubview(m_tipTextView);
    }

    // Added after the texts and buttons, so a circle that overlaps them is drawn on top.
    for (const auto& circle : m_inlineTutorial.circles())
        addCircle(circle);
}

void NBInlineTutorialViewController::addCircle(const NBTutorialCircles& circle)
{
    // Without a screenshot there is nothing to cut from, and the tip shows no circles.
    if (!m_screenshot)
        return;
    const plat::Point position = circle.position();
    // The position is the square's top left corner in the screenshot's points, not the circle's
    // centre.
    const plat::Rect square { position.x, position.y, CircleSize, CircleSize };
    const plat::Rect shown = square.intersection({ { 0, 0 }, m_screenshot->size() });
    // A circle wholly outside the screenshot is left out.
    if (shown.isEmpty())
        return;
    auto cut = nb_imageWithImage(*m_screenshot, shown, 0);
    if (!cut)
        return;
    // The part outside the screenshot stays clear: the circle keeps its place and its round edge.
    std::shared_ptr<const plat::Image> image = cut;
    if (shown != square) {
        auto context = plat::GraphicsContext::create(square.size, m_screenshot->scale());
        // Shifts the cut by as much as the square hangs over the left or top edge. A square at x =
        // -10 has its shown part starting at 0, so the cut is drawn 10 points in.
        context->drawImage(*cut, plat::Point { shown.minX() - square.minX(), shown.minY() - square.minY() });
        image = context->takeImage();
    }
    auto circleView = plat::ImageView::create(image);
    circleView->setFrame(square);
    // With no key window the app's own tint colours the border.
    auto tint = plat::Window::keyWindow() ? plat::Window::keyWindow()->tintColor() : NBColor::appTintColor();
    auto layer = circleView->layer();
    // Half the side turns the square into a circle; the mask set below is what clips the picture
    // to it.
    layer->setCornerRadius(CircleSize / 2);
    layer->setBorderWidth(CircleBorderWidth);
    layer->setBorderColor(tint);
    layer->setMasksToBounds(true);
    view()->addSubview(circleView);
    // Kept so that viewWillAppear can animate the circles.
    m_tipCircleImageViews.push_back(circleView);
}

void NBInlineTutorialViewController::viewWillAppear(bool animated)
{
    NBPresentableViewController::viewWillAppear(animated);
    for (const auto& circle : m_tipCircleImageViews) {
        // Each circle starts at twice its size and springs back to normal, again on every
        // appearance. The block holds its own reference to the circle.
        circle->setTransform(plat::AffineTransform::makeScale(2, 2));
        plat::View::animateWithSpring(CircleSpringDuration, 0, 1.0, CircleSpringVelocity, {},
            [circle] { circle->setTransform(plat::AffineTransform::identity()); });
    }
}

// With no presentation controller the tap does nothing.
void NBInlineTutorialViewController::closeButtonPressed(plat::Control&)
{
    if (auto presenter = presentationController())
        presenter->dismissViewController();
}

void NBInlineTutorialViewController::skipRemainingStepsPressed(plat::Control&)
{
    // Set before dismissing, so whatever the dismissal sets off already finds tips disabled. The
    // choice holds even when there is no presenter to dismiss through.
    NBInlineTutorialsPreferences::sharedInlineTutorialsPreferences()->enableTips(false);
    if (auto presenter = presentationController())
        presenter->dismissViewController();
}
