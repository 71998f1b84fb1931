/*
 * Shows a map pin with a sliding name banner and a delete button, and keeps the two in step with
 * taps, long presses and data changes. The static create method builds the subviews, and entering
 * a window starts the drop that ends by opening the banner. Text changes pass through updateLabel,
 * which refits an open banner through setShowingBanner. The delegate, held weakly, picks the side
 * for banner and button and is told when delete is pressed; without one, the last sides stay in
 * force.
 */
#include "ViewControllers/Map/NBSecondaryMapAnnotationView.h"

#include "NBKit/Model/NBCurrentConditions.h"
#include "NBKit/Model/NBLocation.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBImageAdditions.h"
#include "UIToolkit/NBInsetLabel.h"
#include "UIToolkit/NBViewAdditions.h"
#include "UIToolkit/NBWeatherIconUtilities.h"
#include "ViewControllers/Map/NBSecondaryMapAnnotationViewDelegate.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* secondaryPinTapNotification = "NBTapDetectingWindowDidDetectTapNotification";
constexpr const char* secondaryPinTappedViewKey = "NBTapDetectingWindowTappedViewKey";
// A name longer than this ends in an ellipsis rather than run off the screen.
constexpr double secondaryPinMaximumBannerWidth = 240;

// Gives an empty string when there is no value in the preferred unit, which updateLabel takes as a
// sign to show the name alone.
std::string secondaryPinTemperatureText(const NBWeatherMeasurements& temperature)
{
    auto value = temperature.nb_measurementForCurrentUnitPreference().value();
    return value ? NBFormatterFactory::temperatureStringWithNumber(*value) + "°" : std::string();
}

}

std::shared_ptr<NBSecondaryMapAnnotationView> NBSecondaryMapAnnotationView::create(std::shared_ptr<plat::Annotation> annotation, std::string reuseIdentifier)
{
    auto view = std::make_shared<NBSecondaryMapAnnotationView>(std::move(annotation), std::move(reuseIdentifier));
    // Building is a separate step because it calls shared_from_this, which works only once
    // make_shared has finished.
    view->build();
    return view;
}

NBSecondaryMapAnnotationView::NBSecondaryMapAnnotationView(std::shared_ptr<plat::Annotation> annotation, std::string reuseIdentifier)
    : plat::AnnotationView(std::move(annotation), std::move(reuseIdentifier))
{
}

double NBSecondaryMapAnnotationView::pinHalfWidth() const
{
    return bounds().width() / 2;
}

void NBSecondaryMapAnnotationView::build()
{
    auto self = std::static_pointer_cast<NBSecondaryMapAnnotationView>(shared_from_this());
    auto pin = nb_tintedImageNamed("mapAnnotationSecondaryPin");
    // The fallback size keeps the layout below meaningful when the picture is missing.
    plat::Size pinSize = pin ? pin->size() : plat::Size { 22, 34 };
    setFrame({ 0, 0, pinSize.width, pinSize.height });

    auto shadow = plat::Image::named("mapAnnotationSecondaryPinShadow");
    m_shadowImageView = plat::ImageView::create(shadow);
    plat::Size shadowSize = shadow ? shadow->size() : plat::Size {};
    // Lines the shadow picture's lower edge up with the foot of the pin.
    m_shadowImageView->setFrame({ 7, pinSize.height - shadowSize.height, shadowSize.width, shadowSize.height });
    m_shadowImageView->setBackgroundColor(plat::Color::clear());
    addSubview(m_shadowImageView);

    // The container carries the shadow and the label inside it carries the rounded corners: the
    // label clips to its bounds, and on a single view that clipping would cut the shadow off. It
    // starts at the pin's middle with no width, so the banner begins closed.
    m_labelContainerView = plat::View::create({ pinSize.width / 2, 0, 0, pinSize.height - 2 });
    auto& containerLayer = *m_labelContainerView->layer();
    containerLayer.setShadowOffset({ 0, 2 });
    containerLayer.setShadowRadius(2);
    containerLayer.setShadowOpacity(0.5);
    addSubview(m_labelContainerView);
    // Gives the layer a first path, so that the first animated change has something to start from.
    updateLabelShadowPathAnimated(false);

    m_label = NBInsetLabel::create({ 0, 0, 0, m_labelContainerView->bounds().height() });
    m_label->setAutoresizingMask(plat::AutoresizingFlexibleRightMargin);
    // The banner starts at the pin's middle, so its first half pin width lies behind the pin. The
    // inset keeps text out of that strip.
    m_label->setEdgeInsets({ .top = 0, .left = pinSize.width / 2, .bottom = 0, .right = 0 });
    m_label->setBackgroundColor(plat::Color::fromWhite(1, 0.9));
    m_label->label()->setFont(NBFont::lightAppFontOfSize(15));
    m_label->label()->setTextColor(plat::Color::black());
    m_label->label()->setTextAlignment(plat::TextAlignment::Center);
    m_label->label()->setLineBreakMode(plat::LineBreakMode::TruncateTail);
    m_label->layer()->setCornerRadius(BannerCornerRadius);
    m_label->setClipsToBounds(true);
    m_labelContainerView->addSubview(m_label);

    // Added after the banner's container so that the pin covers the banner's inner end.
    m_backgroundImageView = plat::ImageView::create(pin);
    m_backgroundImageView->setFrame(bounds());
    m_backgroundImageView->setBackgroundColor(plat::Color::clear());
    m_backgroundImageView->setContentMode(plat::ContentMode::Bottom);
    addSubview(m_backgroundImageView);

    m_weatherIconImageView = plat::ImageView::create();
    m_weatherIconImageView->setFrame({ (pinSize.width - 14) / 2, 4, 14, 14 });
    m_weatherIconImageView->setContentMode(plat::ContentMode::ScaleAspectFit);
    addSubview(m_weatherIconImageView);

    // A 30-point disc; the button's frame of 44 points shrinks to it about the same centre.
    m_deleteButton = plat::Button::create();
    m_deleteButton->setFrame({ -34, -31, 44, 44 });
    m_deleteButton->setImage(plat::Image::named("close_icon"), plat::ControlStateNormal);
    m_deleteButton->setBackgroundColor(NBColor::appTintColor());
    // The frame's centre is (-12, -9), so shrinking the bounds to 30 points leaves a frame of
    // (-27, -24, 30, 30). Later code reads the width as 30, not 44.
    m_deleteButton->layer()->setBounds({ 0, 0, 30, 30 });
    m_deleteButton->layer()->setCornerRadius(15);
    m_deleteButton->layer()->setMasksToBounds(true);
    m_deleteButton->setHidden(true);
    m_deleteButton->addTarget(std::weak_ptr(self), [](NBSecondaryMapAnnotationView& view, plat::Control&) { view.deleteButtonSelected(); },
        plat::ControlEventTouchUpInside);
    m_deleteButton->setExclusiveTouch(true);
    addSubview(m_deleteButton);

    m_tap = plat::TapGestureRecognizer::create();
    m_tap->addTarget(std::weak_ptr(self), [](NBSecondaryMapAnnotationView& view, plat::GestureRecognizer&) { view.tapHandler(); });
    addGestureRecognizer(m_tap);
    m_longPress = plat::LongPressGestureRecognizer::create();
    m_longPress->addTarget(std::weak_ptr(self), &NBSecondaryMapAnnotationView::longPressHandler);
    m_longPress->setDelegate(std::weak_ptr<plat::GestureRecognizerDelegate>(self));
    addGestureRecognizer(m_longPress);

    // Lifts the view by half its height, 17 points for a 34-point pin, so that its foot rests on
    // the coordinate.
    setCenterOffset({ 0, -pinSize.height / 2 });
    // The banner and delete button reach outside the pin's bounds and would be cut off by
    // clipping.
    setClipsToBounds(false);

    std::weak_ptr<NBSecondaryMapAnnotationView> weak = self;
    m_tapObservation = plat::NotificationCenter::defaultCenter().addObserver(secondaryPinTapNotification, [weak](const plat::Notification& note) {
        auto view = weak.lock();
        // A notification without a view is passed on as null, which counts as a tap outside this
        // pin.
        auto* tapped = note.value<std::shared_ptr<plat::View>>(secondaryPinTappedViewKey);
        if (view)
            view->windowDidDetectTapNotification(tapped ? *tapped : nullptr);
    });
}

void NBSecondaryMapAnnotationView::tintColorDidChange()
{
    plat::AnnotationView::tintColorDidChange();
    // The button may not exist yet if the tint changes before build has run.
    if (m_deleteButton)
        m_deleteButton->setBackgroundColor(tintColor());
}

std::shared_ptr<plat::View> NBSecondaryMapAnnotationView::hitTest(plat::Point point)
{
    // The button lies outside the pin's bounds, where the base test never looks.
    if (m_showingDeleteButton && m_deleteButton) {
        // The point is converted to the button's own coordinates first. A hidden button is
        // skipped, and a miss falls through to the base test.
        if (auto hit = m_deleteButton->hitTest(m_deleteButton->convertPointFrom(point, this)))
            return hit;
    }
    return plat::AnnotationView::hitTest(point);
}

void NBSecondaryMapAnnotationView::didMoveToWindow()
{
    plat::AnnotationView::didMoveToWindow();
    // Leaving a window also ends up here, and no drop should start then.
    if (!window())
        return;
    setTransform(plat::AffineTransform::makeTranslation(0, -DropHeight));
    // The banner is closed at once, so the pin falls alone.
    setShowingBanner(false, false);
    std::weak_ptr<NBSecondaryMapAnnotationView> weak = std::static_pointer_cast<NBSecondaryMapAnnotationView>(shared_from_this());
    plat::View::animate(DropDuration, [this] { setTransform({}); }, [weak](bool finished) {
        auto self = weak.lock();
        // An interrupted drop does not open the banner, nor does a pin without a name.
        if (self && finished && self->hasName())
            self->setShowingBanner(true, true);
    });
}

void NBSecondaryMapAnnotationView::setLocationName(std::optional<std::string> name)
{
    m_locationName = std::move(name);
    updateLabel();
}

void NBSecondaryMapAnnotationView::setTemperature(NBWeatherMeasurements temperature)
{
    m_temperature = std::move(temperature);
    updateLabel();
}

void NBSecondaryMapAnnotationView::setWeatherIcon(std::int32_t icon)
{
    m_weatherIcon = icon;
    if (m_weatherIconImageView)
        m_weatherIconImageView->setImage(NBWeatherIconUtilities::imageForWeatherIcon(icon));
}

void NBSecondaryMapAnnotationView::configureForLocation(const NBLocation& location, const NBCurrentConditions& currentConditions)
{
    // The first two setters each rebuild the label, so a banner that is already open is refitted
    // for the name and again for the temperature.
    setLocationName(location.preferredName());
    setTemperature(currentConditions.temperature());
    setWeatherIcon(currentConditions.weatherIcon());
}

void NBSecondaryMapAnnotationView::updateLabel()
{
    if (!m_label)
        return;
    std::string name = m_locationName.value_or("");
    std::string temperature = secondaryPinTemperatureText(m_temperature);
    // "Berlin" and "21°" give "Berlin: 21°"; with no temperature the text is just "Berlin".
    m_label->label()->setText(temperature.empty() ? name : name + ": " + temperature);
    // The text's width may have changed, so an open banner is laid out again. It counts as already
    // showing, so the delegate is not asked for a side a second time.
    if (m_showingBanner)
        setShowingBanner(true, true);
}

// Works out the final frames of label and container first, then applies them at once or in an
// animation. Callers must have run build, since the label and container are used unchecked.
void NBSecondaryMapAnnotationView::setShowingBanner(bool show, bool animated)
{
    bool wasShowing = m_showingBanner;
    m_showingBanner = show;
    plat::Rect bannerFrame = m_label->frame();
    plat::Rect containerFrame = m_labelContainerView->frame();
    double half = pinHalfWidth();
    if (show) {
        // A label that needs 95 points gives a banner of 105, while one that needs 260 is held at
        // 240 and its text is truncated.
        double width = std::min(m_label->sizeThatFits(m_label->bounds().size).width + 10, secondaryPinMaximumBannerWidth);
        bannerFrame.size.width = width;
        containerFrame.size.width = width;
        if (!wasShowing) {
            // Asked only when the banner opens, so it does not jump sides while showing. The size
            // passed is how far the banner reaches past the pin: 105 wide with a half pin of 11
            // gives 94. The last argument is 0 for the banner and 1 for the delete button.
            if (auto delegate = m_delegate.lock())
                setBannerPresentationSide(delegate->secondaryMapAnnotationView(*this, { width - half, std::fabs(bannerFrame.minY()) }, 0));
        }
    } else {
        bannerFrame.size.width = 0;
        containerFrame.size.width = 0;
    }
    // Must follow the delegate's answer, as it depends on the side. With half 11 and width 105 the
    // container starts at 11 on side 0, or at -94 otherwise, where its right end stays at the
    // pin's middle. A closed banner has width 0 and so sits at 11 either way.
    containerFrame.origin.x = m_bannerSide == 0 ? half : half - containerFrame.width();

    auto change = [this, bannerFrame, containerFrame] {
        m_label->label()->setAlpha(1);
        m_label->setFrame(bannerFrame);
        m_labelContainerView->setFrame(containerFrame);
        // Lays out the label's contents inside the same block, so that they move along with the
        // frame.
        m_label->layoutIfNeeded();
    };
    if (animated) {
        if (!wasShowing && show) {
            // The banner grows out of the pin.
            auto start = m_labelContainerView->frame();
            // Starts from zero width at the pin's middle for both sides; on the left, the origin
            // then moves out as the width grows. The text starts clear and fades in.
            m_labelContainerView->setFrame({ half, start.minY(), 0, start.height() });
            m_label->label()->setAlpha(0);
        }
        plat::View::animate(BannerDuration, change);
    } else {
        change();
    }
    // Comes after the frame change because the path is taken from the container's new bounds.
    updateLabelShadowPathAnimated(animated);
    layer()->setZPosition(show ? 10 : 0);
}

void NBSecondaryMapAnnotationView::setBannerPresentationSide(std::int32_t side)
{
    m_bannerSide = side;
    double half = pinHalfWidth();
    // The inset goes to the end that lies behind the pin. It totals half a pin width on either
    // side, so the width measured before the switch remains right. This changes the insets alone;
    // the container moves in setShowingBanner.
    m_label->setEdgeInsets(side == 0 ? plat::EdgeInsets { .top = 0, .left = half, .bottom = 0, .right = 0 }
                                     : plat::EdgeInsets { .top = 0, .left = 0, .bottom = 0, .right = half });
}

void NBSecondaryMapAnnotationView::setShowingDeleteButton(bool show)
{
    // The flag is kept beside the hidden state because hitTest and tapHandler decide by it.
    m_showingDeleteButton = show;
    m_deleteButton->setHidden(!show);
    auto frame = m_deleteButton->frame();
    if (auto delegate = m_delegate.lock())
        setDeleteButtonPresentationSide(delegate->secondaryMapAnnotationView(*this, { frame.width() - pinHalfWidth() - 8, std::fabs(frame.minY()) }, 1));
}

void NBSecondaryMapAnnotationView::setDeleteButtonPresentationSide(std::int32_t side)
{
    m_deleteButtonSide = side;
    auto frame = m_deleteButton->frame();
    double half = pinHalfWidth();
    // With a 30-point button and a half pin of 11, side 1 puts the left edge at 11 - 10 - 30 =
    // -29, and another side at 21. The vertical position is kept.
    frame.origin.x = side == 1 ? half - 10 - frame.width() : half + 10;
    m_deleteButton->setFrame(frame);
}

void NBSecondaryMapAnnotationView::updateLabelShadowPathAnimated(bool animated)
{
    auto& containerLayer = *m_labelContainerView->layer();
    // An animation left from an earlier change is removed first, so that it cannot run against the
    // new path.
    containerLayer.removeAnimation("shadowPath");
    auto old = containerLayer.shadowPath();
    auto path = plat::BezierPath::roundedRect(m_labelContainerView->bounds(), BannerCornerRadius);
    // The layer gets its final path straight away. The animation below gives just a starting value
    // and runs from the old path to this one, over the same duration as the banner's frame.
    plat::View::performWithoutAnimation([&] { containerLayer.setShadowPath(path); });
    if (animated && old) {
        auto animation = plat::BasicAnimation::create("shadowPath");
        animation->fromValue = plat::AnimatableValue(*old);
        animation->duration = BannerDuration;
        animation->timingFunction = plat::TimingFunction::easeInEaseOut();
        containerLayer.addAnimation(*animation, std::string("shadowPath"));
    }
}

void NBSecondaryMapAnnotationView::deleteButtonSelected()
{
    // The pin does not remove itself; that is left to the delegate, and without one the press has
    // no effect.
    if (auto delegate = m_delegate.lock())
        delegate->didSelectDeleteOnSecondaryMapAnnotationView(*this);
}

void NBSecondaryMapAnnotationView::windowDidDetectTapNotification(const std::shared_ptr<plat::View>& tappedView)
{
    // Taps on the pin or its subviews, the delete button among them, are left to the pin's own
    // handlers. Hiding the button here could take it away before its press is handled.
    if (tappedView && (tappedView.get() == this || nb_isDescendentOfView(*tappedView, *this)))
        return;
    std::weak_ptr<NBSecondaryMapAnnotationView> weak = std::static_pointer_cast<NBSecondaryMapAnnotationView>(shared_from_this());
    // Queued, so the button is hidden after the current tap notification has been dealt with. The
    // weak reference lets the pin go away in the meantime.
    plat::DispatchQueue::main()->async([weak] {
        if (auto self = weak.lock())
            self->setShowingDeleteButton(false);
    });
}

void NBSecondaryMapAnnotationView::tapHandler()
{
    // The delete button goes first: with both showing, one tap hides the button and a second one
    // closes the banner. A pin with neither button nor name ignores the tap.
    if (m_showingDeleteButton)
        setShowingDeleteButton(false);
    else if (hasName())
        setShowingBanner(!m_showingBanner, true);
}

void NBSecondaryMapAnnotationView::longPressHandler(plat::GestureRecognizer& recognizer)
{
    // A long press also reports later states, such as its end, and acting on those would run the
    // switch again.
    if (recognizer.state() != plat::GestureRecognizer::State::Began)
        return;
    // The banner is closed first, as it and the button may be given the same side.
    setShowingBanner(false, true);
    setShowingDeleteButton(true);
}

bool NBSecondaryMapAnnotationView::shouldRecognizeSimultaneously(plat::GestureRecognizer&, plat::GestureRecognizer& other)
{
    // Lets another long press recogniser work alongside this one; other kinds get no such
    // permission from here.
    return dynamic_cast<plat::LongPressGestureRecognizer*>(&other) != nullptr;
}
