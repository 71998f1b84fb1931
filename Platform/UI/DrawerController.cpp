/*
 * Slides a centre view sideways over a left view and keeps their containment, appearance calls and
 * gestures in step. Open, close and released drags meet in moveTo, which sets the intended state,
 * shows the left side if needed, and moves the centre through setCenterOffset; finishMove then
 * ends the appearance transition, clears away a closed side and tells the delegate. Children may
 * be set before the view loads: loadView adopts and installs them later. The container view is
 * held weakly, so code that needs it first checks that it exists.
 */
#include "Platform/UI/DrawerController.h"

#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/View.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plat {

/// The drawer's own view: it places the sides whenever it lays out, so a size change keeps the
/// ledge.
class DrawerController::ContainerView final : public View {
public:
    using View::View;
    // Layout goes back to the controller, which knows the offset and the ledge; the cast yields
    // null, and nothing is placed, when the view has no drawer as its controller.
    void layoutSubviews() override
    {
        if (auto drawer = std::dynamic_pointer_cast<DrawerController>(viewController()))
            drawer->layoutSides();
    }
};

/// A pan that begins only on a mostly horizontal drag, leaving vertical ones to the centre.
class DrawerController::HorizontalPan final : public PanGestureRecognizer {
public:
    static std::shared_ptr<HorizontalPan> create() { return std::shared_ptr<HorizontalPan>(new HorizontalPan()); }

protected:
    // Waits until one axis passes the hysteresis, then lets the larger one decide. A tie counts as
    // horizontal, so an exact diagonal begins the pan.
    Decision decideWithTranslation(Point t) const override
    {
        double dx = std::fabs(t.x), dy = std::fabs(t.y);
        if (dx >= hysteresis && dx >= dy)
            return Decision::Begin;
        if (dy >= hysteresis && dy > dx)
            return Decision::Fail;
        return Decision::Wait;
    }

private:
    HorizontalPan() = default;
};

// The setters run only after make_shared has returned, because adopt needs a live shared owner and
// one does not exist yet inside the constructor.
std::shared_ptr<DrawerController> DrawerController::create(std::shared_ptr<ViewController> center, std::shared_ptr<ViewController> left)
{
    auto drawer = std::make_shared<DrawerController>();
    drawer->setCenterController(std::move(center));
    drawer->setLeftController(std::move(left));
    return drawer;
}

DrawerController::DrawerController() = default;

DrawerController::~DrawerController()
{
    // The centre's view may outlive the drawer; it must not keep the drawer's recognizer.
    if (auto centerView = m_centerPanView.lock(); centerView && m_centerPan)
        centerView->removeGestureRecognizer(*m_centerPan);
}

// A strong reference to hold while callbacks run that might release the drawer. It throws
// std::bad_weak_ptr if no shared_ptr owns the drawer.
std::shared_ptr<DrawerController> DrawerController::protector()
{
    return std::static_pointer_cast<DrawerController>(shared_from_this());
}

bool DrawerController::isOnScreen() const
{
    return appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
}

bool DrawerController::isLeftShown() const
{
    auto container = m_container.lock();
    return m_left && container && m_left->isViewLoaded() && m_left->view()->superview() == container;
}

// MARK: Children

void DrawerController::adopt(const std::shared_ptr<ViewController>& child)
{
    // Containment needs this controller owned by a shared_ptr; until then the view's loading
    // adopts the children.
    auto self = std::static_pointer_cast<DrawerController>(weak_from_this().lock());
    // Makes repeated calls harmless: the setters and loadView both adopt the same children, and a
    // child already in place is skipped.
    if (!child || !self || child->parentViewController() == self)
        return;
    addChildViewController(child);
    child->didMoveToParentViewController(self);
}

// Takes the old centre out completely before the new one goes in: recognizer, appearance calls
// around the view's removal, then containment. The offset and open state stay, so a centre swapped
// while the drawer is open appears at the ledge.
void DrawerController::setCenterController(std::shared_ptr<ViewController> center)
{
    if (center == m_center)
        return;
    bool onScreen = isOnScreen();
    if (auto old = m_center) {
        if (auto centerView = m_centerPanView.lock())
            centerView->removeGestureRecognizer(*m_centerPan);
        m_centerPanView.reset();
        old->willMoveToParentViewController(nullptr);
        // The superview must be non-null as well as equal, since an unattached view and an expired
        // container would otherwise compare equal as two nulls.
        bool shown = old->isViewLoaded() && old->view()->superview() && old->view()->superview() == m_container.lock();
        if (shown && onScreen)
            old->beginAppearanceTransition(false, false);
        if (shown)
            old->view()->removeFromSuperview();
        if (shown && onScreen)
            old->endAppearanceTransition();
        old->removeFromParentViewController();
    }
    m_center = std::move(center);
    adopt(m_center);
    installCenter();
}

void DrawerController::setLeftController(std::shared_ptr<ViewController> left)
{
    if (left == m_left)
        return;
    if (m_left) {
        // Must happen while m_left is still the old controller. An unanimated move finishes before
        // it returns, so the old side gets its closing calls and its view is removed before the
        // swap.
        if (m_open || m_offset > 0)
            moveTo(false, false);
        m_left->willMoveToParentViewController(nullptr);
        m_left->removeFromParentViewController();
    }
    m_left = std::move(left);
    adopt(m_left);
}

// MARK: Appearance

void DrawerController::viewWillAppear(bool animated) { beginSidesAppearance(true, animated); }
void DrawerController::viewDidAppear(bool) { endSidesAppearance(); }
void DrawerController::viewWillDisappear(bool animated) { beginSidesAppearance(false, animated); }
void DrawerController::viewDidDisappear(bool) { endSidesAppearance(); }

void DrawerController::beginSidesAppearance(bool appearing, bool animated)
{
    // Checks that the view is loaded because asking for view() here would load it.
    if (m_center && m_center->isViewLoaded())
        m_center->beginAppearanceTransition(appearing, animated);
    if (isLeftShown())
        m_left->beginAppearanceTransition(appearing, animated);
}

void DrawerController::endSidesAppearance()
{
    if (m_center)
        m_center->endAppearanceTransition();
    if (isLeftShown())
        m_left->endAppearanceTransition();
}

// MARK: View and layout

void DrawerController::loadView()
{
    auto container = std::make_shared<ContainerView>(Screen::mainBounds());
    setView(container);
    m_container = container;

    // Weak, because the drawer owns the recognizers that hold these closures; a strong reference
    // would make a cycle and neither would be freed.
    std::weak_ptr<DrawerController> weak = protector();
    m_shield = View::create();
    m_shield->setAccessibilityIdentifier("DrawerCenterShield");
    m_shield->addGestureRecognizer(TapGestureRecognizer::create([weak](GestureRecognizer& tap) {
        if (auto self = weak.lock(); self && tap.state() == GestureRecognizer::Recognized)
            self->closeLeftView(true);
    }));
    // Shared by two recognizers: the centre's one starts a drag while the drawer is closed, and
    // the shield's one takes over once the shield covers the centre.
    auto onPan = [weak](GestureRecognizer& pan) {
        if (auto self = weak.lock())
            self->handlePan(static_cast<PanGestureRecognizer&>(pan));
    };
    m_shieldPan = HorizontalPan::create();
    m_shieldPan->addTarget(onPan);
    m_shield->addGestureRecognizer(m_shieldPan);
    m_centerPan = HorizontalPan::create();
    m_centerPan->addTarget(onPan);

    // Picks up children set before a shared_ptr owned the drawer. installCenter comes last because
    // it uses the shield and the pan recognizers made above.
    adopt(m_center);
    adopt(m_left);
    installCenter();
}

// Does nothing until both a centre and the container exist, so whichever arrives second, by
// setCenterController or loadView, triggers the real work.
void DrawerController::installCenter()
{
    auto container = m_container.lock();
    if (!m_center || !container)
        return;
    auto centerView = m_center->view();
    bool onScreen = isOnScreen();
    if (onScreen)
        m_center->beginAppearanceTransition(true, false);
    View::performWithoutAnimation([&] { centerView->setFrame(container->bounds().offsetBy(m_offset, 0)); });
    // A new centre must go under a shield that is already up; on top, it would take the touches
    // the shield is there to catch.
    if (m_shield->superview() == container)
        container->insertSubviewBelow(centerView, *m_shield);
    else
        container->addSubview(centerView);
    if (onScreen)
        m_center->endAppearanceTransition();
    updatePanRecognizers();
}

// With a 320 point container and a ledge of 50 this gives 270. A ledge wider than the container
// gives 0, not a negative width, and moveTo relies on that when it divides.
double DrawerController::leftWidth() const
{
    auto container = m_container.lock();
    double width = container ? container->bounds().width() : Screen::mainBounds().width();
    return std::max(0.0, width - m_leftSize);
}

void DrawerController::setLeftSize(double ledge)
{
    if (ledge == m_leftSize)
        return;
    m_leftSize = ledge;
    // layoutSides works out the new width and offset; before the view loads, storing the value is
    // enough.
    if (auto container = m_container.lock())
        container->setNeedsLayout();
}

void DrawerController::layoutSides()
{
    auto container = m_container.lock();
    if (!container)
        return;
    // Outside a drag the offset is derived again from the open state, so an open drawer with a
    // ledge of 50 that widens from 320 to 568 moves from 270 to 518. During a drag the finger's
    // offset is kept.
    if (!m_panning)
        m_offset = m_open ? leftWidth() : 0;
    if (isLeftShown())
        m_left->view()->setFrame({ 0, 0, leftWidth(), container->bounds().height() });
    setCenterOffset(m_offset);
}

// The one place that moves the centre. The shield gets the same frame, so it keeps covering the
// centre, and a caller's animation block carries both.
void DrawerController::setCenterOffset(double offset)
{
    m_offset = offset;
    auto container = m_container.lock();
    if (!container)
        return;
    Rect frame = container->bounds().offsetBy(offset, 0);
    if (m_center && m_center->isViewLoaded())
        m_center->view()->setFrame(frame);
    if (m_shield)
        m_shield->setFrame(frame);
}

// MARK: Opening and closing

void DrawerController::openLeftView(bool animated)
{
    // m_open keeps its old value during a drag, so an open drawer being dragged must still accept
    // this call and settle open.
    if (!m_left || (m_open && !m_panning))
        return;
    moveTo(true, animated);
}

void DrawerController::closeLeftView(bool animated)
{
    if (!m_open && m_offset == 0 && !m_panning)
        return;
    moveTo(false, animated);
}

void DrawerController::closeLeftView(bool animated, std::function<void()> completion)
{
    if (!m_open && m_offset == 0 && !m_panning) {
        if (completion)
            completion();
        return;
    }
    if (completion)
        m_closeCompletions.push_back(std::move(completion));
    moveTo(false, animated);
}

bool DrawerController::accessibilityPerformEscape()
{
    if (!m_open)
        return false;
    closeLeftView(true);
    return true;
}

// Goes by the destination, not the position: toggling while the drawer is still opening turns it
// back.
void DrawerController::toggleLeftView(bool animated)
{
    if (m_open)
        closeLeftView(animated);
    else
        openLeftView(animated);
}

void DrawerController::showLeft(bool animated)
{
    auto container = m_container.lock();
    if (!m_left || !container)
        return;
    if (!isLeftShown()) {
        auto leftView = m_left->view();
        View::performWithoutAnimation([&] { leftView->setFrame({ 0, 0, leftWidth(), container->bounds().height() }); });
        // Index 0 puts the left view beneath the centre, which uncovers it as it slides away.
        container->insertSubview(leftView, 0);
    }
    if (isOnScreen())
        m_left->beginAppearanceTransition(true, animated);
}

// Starts every settled move. It ends any drag, records the destination, and either finishes at
// once or leaves finishMove to the animation's completion.
void DrawerController::moveTo(bool open, bool animated)
{
    auto self = protector();
    // Forces loadView, so the container and shield exist even if the drawer is moved before it was
    // ever shown.
    view();
    auto container = m_container.lock();
    m_panning = false;
    m_open = open;
    unsigned generation = ++m_moveGeneration;
    if (open) {
        m_closeCompletions.clear();
        showLeft(animated);
        if (m_shield->superview() != container)
            container->addSubview(m_shield);
    } else if (m_left && isOnScreen()) {
        m_left->beginAppearanceTransition(false, animated);
    }

    double target = open ? leftWidth() : 0;
    double distance = std::fabs(target - m_offset);
    // Nothing to animate, or no width to divide by below, so the move finishes synchronously.
    if (!animated || distance == 0 || leftWidth() == 0) {
        View::performWithoutAnimation([&] { setCenterOffset(target); });
        finishMove(open, animated);
        return;
    }
    std::weak_ptr<DrawerController> weak = self;
    // Time shrinks with the distance left, keeping the speed even: 135 of 270 points takes 0.15
    // seconds.
    View::animate(animationDuration * distance / leftWidth(), 0, { .beginFromCurrentState = true },
        [&] { setCenterOffset(target); },
        [weak, generation, open, animated](bool) {
            auto drawer = weak.lock();
            if (drawer && drawer->m_moveGeneration == generation)
                drawer->finishMove(open, animated);
        });
}

// Order matters: the left side ends its transition before its view is removed, then the close
// completions run, and the delegate hears last.
void DrawerController::finishMove(bool open, bool animated)
{
    auto self = protector();
    if (m_left)
        m_left->endAppearanceTransition();
    if (!open) {
        if (isLeftShown())
            m_left->view()->removeFromSuperview();
        m_shield->removeFromSuperview();
        // Taken out of the member first, so a completion that adds another one does not change the
        // vector being looped over.
        auto completions = std::exchange(m_closeCompletions, {});
        for (auto& completion : completions)
            completion();
    }
    if (open == m_restingOpen)
        return;
    m_restingOpen = open;
    if (auto delegate = m_delegate.lock()) {
        if (open)
            delegate->drawerDidOpen(*this, animated);
        else
            delegate->drawerDidClose(*this, animated);
    }
}

// MARK: Dragging

void DrawerController::setPanningMode(DrawerPanningMode mode)
{
    if (mode == m_panningMode)
        return;
    m_panningMode = mode;
    updatePanRecognizers();
}

// Brings both recognizers in line with the mode and the current centre view. The shield belongs to
// the drawer, so its pan is merely switched on or off; the centre's view does not, so its pan is
// attached and removed. Before loadView it does nothing, and installCenter calls it again then.
void DrawerController::updatePanRecognizers()
{
    if (!m_centerPan)
        return;
    bool enabled = m_panningMode == DrawerPanningMode::FullView;
    m_shieldPan->setEnabled(enabled);
    auto centerView = m_center && m_center->isViewLoaded() ? m_center->view() : nullptr;
    auto attached = m_centerPanView.lock();
    // Detaches when the mode is off or the centre view has changed; the next step attaches again
    // only if no view holds the recognizer.
    if (attached && (attached != centerView || !enabled)) {
        attached->removeGestureRecognizer(*m_centerPan);
        m_centerPanView.reset();
    }
    if (enabled && centerView && !m_centerPanView.lock()) {
        centerView->addGestureRecognizer(m_centerPan);
        m_centerPanView = centerView;
    }
}

void DrawerController::handlePan(PanGestureRecognizer& pan)
{
    if (!m_left)
        return;
    auto self = protector();
    double width = leftWidth();
    switch (pan.state()) {
    case GestureRecognizer::State::Began:
        ++m_moveGeneration; // whatever was animating stops counting
        m_panning = true;
        m_panStartOffset = m_offset;
        // A drawer that is open already has its left view and shield in place.
        if (!m_open) {
            showLeft(true);
            if (auto container = m_container.lock(); m_shield->superview() != container)
                container->addSubview(m_shield);
        }
        // The movement made before the pan was recognized is applied at once.
        [[fallthrough]];
    case GestureRecognizer::State::Changed: {
        // Measured from where the drag began, not from the last step: from 270 with a width of
        // 270, moving -100 gives 170 and moving +50 stays at 270.
        double offset = std::clamp(m_panStartOffset + pan.translationInView(nullptr).x, 0.0, width);
        View::performWithoutAnimation([&] { setCenterOffset(offset); });
        break;
    }
    case GestureRecognizer::State::Ended: {
        // Appearance needs no care here: a left side already appearing does not appear twice.
        double velocity = pan.velocityInView(nullptr).x;
        // A flick wins over position. With a width of 270, a release at 140 and velocity 150
        // opens, at exactly 135 closes, and a velocity of -250 closes from anywhere.
        moveTo(std::fabs(velocity) >= flickVelocity ? velocity > 0 : m_offset > width / 2, true);
        break;
    }
    case GestureRecognizer::State::Cancelled:
        // If another move took over during the drag, m_panning is already false and that move is
        // left alone; otherwise the drawer returns to the state it had when the drag began.
        if (m_panning)
            moveTo(m_open, true);
        break;
    default:
        break;
    }
}

}
