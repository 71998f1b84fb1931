/*
 * Shows an alert's title in a tab whose width is steered by one number, the constant of
 * `m_viewWidth`. The tween started by setExpanded() and the drag steps in dragStep() both change
 * it through setConstant(); layoutBanner() then turns it into a frame, and layoutSubviews() fits
 * body, title and button to that frame. setAlert() supplies the title and refits a collapsed tab.
 * Taps and ended drags are passed to a weakly held delegate. awakeFromNib() has to run first, as
 * it creates the constraint and the gesture recognizers.
 */
#include "ViewControllers/ForecastCards/Alerts/NBExpandableAlertView.h"

#include "AppShell/Navigation/NBExpandableAlertViewDelegate.h"
#include "UIToolkit/NBFont.h"

#include "Platform/Foundation/Locale.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/NibRegistry.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/Tween.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Plain upper-casing, as the banner has always shown titles: not by the language's rules.
std::string plainUppercase(std::string text)
{
    // Works byte by byte; the lambda takes unsigned char because std::toupper is undefined for
    // negative values, which a plain char may hold for non-ASCII text.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}

void NBExpandableAlertView::registerNib()
{
    plat::NibRegistry::registerNib(ClassName, [](plat::Nib& nib) {
        auto banner = std::make_shared<NBExpandableAlertView>(plat::Rect { 0, 0, MinimumWidth, Height });
        // The body and the title, under the button that takes the taps.
        banner->m_roundedCornersView = plat::View::create(banner->bounds());
        banner->m_roundedCornersView->setBackgroundColor(plat::Color::white());
        banner->addSubview(banner->m_roundedCornersView);
        banner->m_alertTextLabel = plat::Label::create();
        banner->m_alertTextLabel->setFont(NBFont::mediumAppFontOfSize(12));
        // Inside the masked body, so a title wider than the banner is cut at its rounded edge.
        banner->m_roundedCornersView->addSubview(banner->m_alertTextLabel);
        banner->m_alertButton = plat::Button::create();
        banner->addSubview(banner->m_alertButton);
        nib.addTopLevelObject(banner);
    });
}

std::shared_ptr<NBExpandableAlertView> NBExpandableAlertView::create()
{
    // Registers on demand, so the banner can be made even when registerNib() has not been called
    // yet.
    if (!plat::NibRegistry::hasNib(ClassName))
        registerNib();
    auto nib = plat::NibRegistry::load(ClassName);
    return nib ? nib->firstTopLevelObject<NBExpandableAlertView>() : nullptr;
}

NBExpandableAlertView::NBExpandableAlertView(const plat::Rect& frame)
    : plat::View(frame)
{
}

NBExpandableAlertView::~NBExpandableAlertView()
{
    if (m_tween)
        m_tween->remove();
}

void NBExpandableAlertView::awakeFromNib()
{
    auto self = std::static_pointer_cast<NBExpandableAlertView>(shared_from_this());
    // bannerWidth() applies the same sum, title width plus constant, and clamps it; layoutBanner()
    // sets the frame from that result.
    m_viewWidth = plat::LayoutConstraint::create({ .firstItem = self,
        .firstAttribute = plat::LayoutAttribute::Width,
        .relation = plat::LayoutRelation::Equal,
        .secondItem = m_alertTextLabel,
        .secondAttribute = plat::LayoutAttribute::Width,
        .multiplier = 1,
        .constant = InitialConstant });
    m_alertTextLabel->setTextColor(plat::Color::fromRGB(240 / 255.0, 85 / 255.0, 20 / 255.0));
    layer()->setShadowOpacity(0.1);
    layer()->setShadowOffset({ 0, 3 });
    m_alertButton->addTarget(std::weak_ptr(self), &NBExpandableAlertView::alertButtonPressed, plat::ControlEventTouchUpInside);
    // The tap recognizer answers taps on the whole banner; the button would answer the same tap
    // a second time.
    m_alertButton->setUserInteractionEnabled(false);

    // Comes after the constraint and label are set up, because it ends in setExpanded(), which
    // reads both. That method also calls shared_from_this(), so the banner must already be owned
    // by a shared_ptr.
    setAlert(nullptr);

    auto pan = plat::PanGestureRecognizer::create();
    pan->addTarget(std::weak_ptr(self), [](NBExpandableAlertView& banner, plat::GestureRecognizer& recognizer) {
        if (auto* panRecognizer = dynamic_cast<plat::PanGestureRecognizer*>(&recognizer))
            banner.panGestureRecognized(*panRecognizer);
    });
    addGestureRecognizer(pan);
    auto tap = plat::TapGestureRecognizer::create();
    tap->addTarget(std::weak_ptr(self), &NBExpandableAlertView::tapGestureRecognized);
    addGestureRecognizer(tap);
}

double NBExpandableAlertView::labelWidth() const
{
    // Without a title the collapsed constant becomes 0 and the banner falls back to its minimum
    // width.
    if (!m_alertTextLabel || m_alertTextLabel->text().empty())
        return 0;
    // Rounded up so that a fraction of a point doesn't cut the text: 87.3 becomes 88, while 260.4
    // is capped at 200.
    return std::min(MaximumLabelWidth, std::ceil(m_alertTextLabel->intrinsicContentSize().width));
}

double NBExpandableAlertView::bannerWidth() const
{
    double constant = m_viewWidth ? m_viewWidth->constant() : InitialConstant;
    // A 120-point title gives 120 + 25 = 145 when expanded; collapsed, 120 - 120 = 0 is raised to
    // 20.
    return std::clamp(labelWidth() + constant, MinimumWidth, MaximumWidth);
}

void NBExpandableAlertView::setConstant(double constant)
{
    if (m_viewWidth)
        m_viewWidth->setConstant(constant);
    layoutBanner();
}

void NBExpandableAlertView::layoutBanner()
{
    auto f = frame();
    double width = bannerWidth();
    // Anchored at the right edge: with maxX at 320, growing from 20 to 145 points moves x from 300
    // to 175.
    setFrame({ f.maxX() - width, f.minY(), width, Height });
    // Lays out at once, so the title and the mask keep up with every tween or drag step.
    layoutIfNeeded();
}

void NBExpandableAlertView::layoutSubviews()
{
    plat::View::layoutSubviews();
    auto b = bounds();
    if (m_roundedCornersView) {
        m_roundedCornersView->setFrame(b);
        // Rebuilt on each layout because the path depends on the current width. It rounds the left
        // corners only and masks the body, not the banner's own layer, which carries the shadow.
        auto mask = plat::ShapeLayer::create();
        mask->setFrame(m_roundedCornersView->bounds());
        mask->setPath(plat::BezierPath::roundedRect(m_roundedCornersView->bounds(), plat::RectCorner::TopLeft | plat::RectCorner::BottomLeft, { 15, 15 }));
        m_roundedCornersView->layer()->setMask(mask);
    }
    if (m_alertTextLabel) {
        // The title keeps its width; the banner's edge uncovers it from the left.
        double width = labelWidth();
        // At 145 points wide, a 120-point title starts at 145 - 120 - 13 = 12. In a 20-point tab
        // it starts at -113, so most of it lies outside the body.
        m_alertTextLabel->setFrame({ b.size.width - width - (ExpandedConstant - LabelInset), 0, width, b.size.height });
    }
    if (m_alertButton)
        m_alertButton->setFrame(b);
}

void NBExpandableAlertView::setAlert(const NBAlert* alert)
{
    if (alert)
        m_alert = *alert;
    else
        m_alert.reset();
    const auto* description = alert ? &alert->preferredDescription() : nullptr;
    // The text is set before the width is used below, since labelWidth() measures the label. An
    // alert without a description leaves the title empty.
    if (m_alertTextLabel)
        m_alertTextLabel->setText(description && *description ? plainUppercase(**description) : std::string());
    if (!alert) {
        // An expanded banner keeps its constant and only takes the new title's width in
        // layoutBanner(). During a running tween the constant is left alone too, and the end
        // handler refits a collapsed tab.
        setExpanded(false);
    } else if (!m_expanded && !(m_tween && m_tween->isRunning())) {
        // A collapsed banner stays a tab whatever the new title's width.
        setConstant(-labelWidth());
    }
    layoutBanner();
}

void NBExpandableAlertView::setExpanded(bool expanded)
{
    m_expanded = expanded;
    auto label = m_alertTextLabel;
    plat::View::animate(AnimationDuration, [label, expanded] {
        if (label)
            label->setAlpha(expanded ? 1 : 0);
    });
    // The old tween has to go first, or two would write the same constant.
    if (m_tween)
        m_tween->remove();
    // The banner owns the tween, so callbacks holding a strong reference would keep both alive in
    // a cycle.
    std::weak_ptr weak = std::static_pointer_cast<NBExpandableAlertView>(shared_from_this());
    // Starting from the current constant lets a drag released halfway, or a reversed animation,
    // continue without a jump.
    double from = m_viewWidth ? m_viewWidth->constant() : InitialConstant;
    double to = expanded ? ExpandedConstant : -labelWidth();
    m_tween = plat::Tween::start({ .from = from,
        .to = to,
        .duration = AnimationDuration,
        .easing = plat::TweenEasing::Default,
        .onStep = [weak](double value) {
            if (auto self = weak.lock())
                self->setConstant(value);
        },
        .onEnd = [weak](bool finished) {
            auto self = weak.lock();
            if (!self)
                return;
            // The title may have changed while the banner closed: it ends as a tab all the same.
            if (finished && !self->m_expanded)
                self->setConstant(-self->labelWidth());
            self->layoutBanner();
        } });
}

bool NBExpandableAlertView::expandsAfterDrag(double vx, double x, double middleX)
{
    // Negative velocity is leftward, the direction in which the banner grows. Exactly -400 is not
    // a flick, so the position decides: with the middle at 160, releasing at 159 expands.
    if (vx < -FlickSpeed)
        return true;
    if (vx > FlickSpeed)
        return false;
    return x < middleX;
}

void NBExpandableAlertView::dragStep(plat::GestureRecognizer::State state, double dx, double vx, double x, double middleX)
{
    using State = plat::GestureRecognizer::State;
    switch (state) {
    case State::Began:
    case State::Changed: {
        // A collapsed title is fully transparent, so it must be made visible before the drag
        // uncovers it.
        if (state == State::Began && m_alertTextLabel)
            m_alertTextLabel->setAlpha(1);
        // A running tween would undo the finger's work on its next step.
        if (m_tween)
            m_tween->remove();
        double constant = m_viewWidth ? m_viewWidth->constant() : InitialConstant;
        // Moving left gives a negative `dx` and widens the banner: with a 120-point title, -120
        // and a `dx` of -30 give -90, so 30 points. The limits are the collapsed and expanded
        // constants, so overshooting stores no excess to drag back.
        setConstant(std::max(std::min(constant - dx, ExpandedConstant), -labelWidth()));
        break;
    }
    case State::Ended:
    case State::Cancelled:
    case State::Failed: {
        bool expanded = expandsAfterDrag(vx, x, middleX);
        // Keeps the banner alive should the delegate drop its last reference during the call. The
        // new state is set first, so the delegate already sees it in isExpanded().
        auto protector = shared_from_this();
        setExpanded(expanded);
        if (auto delegate = m_delegate.lock())
            delegate->expandableAlertViewWasExpanded(*this, expanded);
        break;
    }
    default:
        break;
    }
}

void NBExpandableAlertView::panGestureRecognized(plat::PanGestureRecognizer& recognizer)
{
    // Measured in the superview, because the banner's own origin shifts as the drag resizes it.
    auto container = superview();
    const plat::View* space = container.get();
    double dx = recognizer.translationInView(space).x;
    // Resetting makes each reading an increment, as dragStep() expects: a finger at -10 and then
    // -25 yields -10 and -15.
    recognizer.setTranslation({ 0, 0 }, space);
    double vx = recognizer.velocityInView(space).x;
    double x = recognizer.locationInView(space).x;
    double middle = container ? container->bounds().midX() : 0;
    dragStep(recognizer.state(), dx, vx, x, middle);
}

void NBExpandableAlertView::tapGestureRecognized(plat::GestureRecognizer&)
{
    alertButtonPressed();
}

void NBExpandableAlertView::alertButtonPressed()
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->expandableAlertViewWasPressed(*this);
}
