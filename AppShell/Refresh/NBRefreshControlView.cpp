/*
 * Draws the pull-to-refresh bar from three inputs: the pull ratio, the updating flag and the last
 * update date. A change of ratio or flag goes through one frame-choosing step, which shows a still
 * image or starts the timer-driven loop. The label text depends on the flag, the date and whether
 * the bar is expanding, and is rebuilt whole whenever one of its inputs is set here. Timers and
 * animations that outlive a call hold the view weakly, so the view must be owned by a shared
 * pointer before it is built.
 */
#include "AppShell/Refresh/NBRefreshControlView.h"

#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBDateAdditions.h"
#include "UIToolkit/NBFormatterFactory.h"
#include "UIToolkit/NBLocalizationUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double imageSide = 36;

using plat::resources::localizedString;

}

std::shared_ptr<NBRefreshControlView> NBRefreshControlView::create(const plat::Rect& frame)
{
    // Building waits until the shared pointer exists, because the frame loop and the relabelling
    // call `shared_from_this`, which throws inside a constructor.
    auto view = std::make_shared<NBRefreshControlView>(frame);
    view->build();
    return view;
}

NBRefreshControlView::NBRefreshControlView(const plat::Rect& frame)
    : View(frame)
{
}

NBRefreshControlView::~NBRefreshControlView()
{
    stopImageViewAnimation();
}

void NBRefreshControlView::build()
{
    setBackgroundColor(plat::Color::white());
    setTintColor(NBColor::appTintColor());
    setClipsToBounds(true);

    m_animationImageView = plat::ImageView::create();
    m_animationImageView->setContentMode(plat::ContentMode::ScaleAspectFit);
    addSubview(m_animationImageView);

    m_updatingLabelContainer = plat::View::create();
    addSubview(m_updatingLabelContainer);
    m_updatingLabel = plat::Label::create();
    m_updatingLabel->setFont(plat::Font::system(11, plat::Font::Weight::Medium));
    m_updatingLabel->setTextColor(plat::Color::white());
    m_updatingLabel->setTextAlignment(plat::TextAlignment::Center);
    m_updatingLabelContainer->addSubview(m_updatingLabel);

    m_updatedAtDate.reset();
    reconfigureLabelText();
    reconfigureLabelBackgroundAnimated(false);
    // Index 0 is already the stored value, but the image view is still empty, so
    // `setAnimationFrameIndex` goes on and loads the first picture.
    setAnimationFrameIndex(0);
    layoutSubviews();
}

void NBRefreshControlView::layoutSubviews()
{
    View::layoutSubviews();
    auto size = bounds().size;
    // At 64 pt high the image area is 46 pt, so the 36 pt image starts at y 5 and the bar at y 46.
    // With the bar expanded to 64 pt the label moves to y 46 inside it and so keeps its place on
    // screen. In a view only 10 pt high the label starts at -8, and its lower part shows.
    double barHeight = std::min(m_updatedBarHeight, size.height);
    // The frame sits centred in the part above the label bar's resting height.
    double imageArea = std::max(0.0, size.height - UpdatedBarHeight);
    m_animationImageView->setFrame({ (size.width - imageSide) / 2, (imageArea - imageSide) / 2, imageSide, imageSide });
    m_updatingLabelContainer->setFrame({ 0, size.height - barHeight, size.width, barHeight });
    m_updatingLabel->setFrame({ 0, barHeight - UpdatedBarHeight, size.width, UpdatedBarHeight });
}

void NBRefreshControlView::tintColorDidChange()
{
    View::tintColorDidChange();
    // The tint can change before `build` has made the container; there is nothing to colour yet
    // then.
    if (m_updatingLabelContainer)
        reconfigureLabelBackgroundAnimated(false);
}

void NBRefreshControlView::setPullDownRatio(double ratio)
{
    // `!(ratio > 0)` also catches NaN.
    m_pullDownRatio = !(ratio > 0) ? 0.0 : std::min(ratio, 1.0);
    // The clamp stores exactly 1.0 for a full pull, which is what lets `updateAnimationFrameIndex`
    // compare with `==`.
    updateAnimationFrameIndex();
}

void NBRefreshControlView::setUpdatedAtDate(std::optional<plat::Date> date)
{
    m_updatedAtDate = date;
    reconfigureLabelText();
}

void NBRefreshControlView::setUpdating(bool updating, bool reconfigureBackground)
{
    if (updating == m_updating)
        return;
    m_updating = updating;
    reconfigureLabelText();
    if (reconfigureBackground)
        reconfigureLabelBackgroundAnimated(true);
    updateAnimationFrameIndex();
}

void NBRefreshControlView::reconfigureLabelText()
{
    // Each rewrite drops the pending one first, so at most one relabelling waits, and it belongs
    // to the current date.
    m_relabel.cancelAll();
    std::string text;
    if (m_updating && !m_expandingUpdatedBar) {
        text = localizedString("Updating_ellipsis");
    } else if (!m_updatedAtDate) {
        text = localizedString("never updated");
    } else {
        auto now = plat::Date::now();
        double age = now.timeIntervalSince(*m_updatedAtDate);
        if (age < JustNowAge) {
            text = NBLocalizationUtilities::localizedStringForKey("now_LC", "updated just now");
            // An update 30 s old gives -30 + 121 = 91 s. The extra second puts the age past
            // `JustNowAge` when the call runs, so it takes the time branch instead of writing
            // "just now" again. A date in the future has a negative age, so it also reads as just
            // now and waits longer.
            double delay = std::max(0.0, m_updatedAtDate->timeIntervalSince(now) + JustNowRelabelDelay);
            std::weak_ptr weakSelf = std::static_pointer_cast<NBRefreshControlView>(shared_from_this());
            m_relabel.perform(delay, [weakSelf] {
                if (auto self = weakSelf.lock())
                    self->reconfigureLabelText();
            });
        } else {
            auto& formatter = nb_daysSinceNow(*m_updatedAtDate) != 0
                ? NBFormatterFactory::sharedShortDateAndTimeFormatterForTimeZone(std::nullopt)
                : NBFormatterFactory::sharedHourMinuteFormatterForTimeZone(std::nullopt);
            text = localizedString("UpdatedAt_Abbr14") + " " + formatter.format(*m_updatedAtDate);
        }
    }
    m_updatingLabel->setText(text);
    m_updatingLabel->setNeedsLayout();
}

void NBRefreshControlView::reconfigureLabelBackgroundAnimated(bool animated)
{
    auto colour = m_updating ? tintColor() : plat::Color::lightGray();
    // The closure holds the container itself, so it needs no pointer to this view while an
    // animation runs.
    auto apply = [container = m_updatingLabelContainer, colour] { container->setBackgroundColor(colour); };
    if (animated)
        plat::View::animate(LabelColourDuration, apply);
    else
        apply();
}

void NBRefreshControlView::expandUpdatedBarWithCompletion(std::function<void()> completion)
{
    // Set before the text is rebuilt, since `reconfigureLabelText` reads it to choose the last
    // update over "Updating…". It stays set after the animation ends, until
    // `resetUpdatedBarHeight`.
    m_expandingUpdatedBar = true;
    reconfigureLabelText();
    std::weak_ptr weakSelf = std::static_pointer_cast<NBRefreshControlView>(shared_from_this());
    plat::View::animate(
        ExpandDuration,
        [weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->m_updatedBarHeight = self->bounds().height();
                // Laying out inside the animation block is what makes the new frames animate; a
                // layout left for later would fall outside it.
                self->layoutSubviews();
            }
        },
        [completion = std::move(completion)](bool) {
            if (completion)
                completion();
        });
}

void NBRefreshControlView::resetUpdatedBarHeight()
{
    m_updatedBarHeight = UpdatedBarHeight;
    plat::View::performWithoutAnimation([this] { layoutSubviews(); });
    m_expandingUpdatedBar = false;
}

std::string NBRefreshControlView::frameImageName(int frame)
{
    // The longest name, "Refresh_34", takes 11 bytes with its terminator. The precision in the
    // format pads 1 to "01".
    char name[16];
    std::snprintf(name, sizeof name, "Refresh_%.2d", std::clamp(frame, 1, LastFrame));
    return name;
}

std::shared_ptr<const plat::Image> NBRefreshControlView::imageForAnimationFrame(int frame) const
{
    // The provider gets the frame number unclamped, and its image is returned as it is, without
    // the template mode that makes the drawn frames follow the tint.
    if (m_alternateFrameProvider) {
        if (auto image = m_alternateFrameProvider(frame))
            return image;
    }
    auto image = plat::Image::named(frameImageName(frame));
    return image ? image->withRenderingMode(plat::ImageRenderingMode::AlwaysTemplate) : nullptr;
}

void NBRefreshControlView::updateAnimationFrameIndex()
{
    if (m_pullDownRatio == 1.0 || m_updating)
        setAnimationFrameIndex(LoopingFrameIndex);
    else
        setAnimationFrameIndex(static_cast<int>(m_pullDownRatio * (PullFrameCount + 1)));
}

void NBRefreshControlView::setAnimationFrameIndex(int index)
{
    // Repeated calls with the same index must not restart the loop, or setting the ratio again at
    // full pull would throw it back to its first frame. A missing image lets the call through, so
    // loading is tried again.
    if (index == m_animationFrameIndex && m_animationImageView->image())
        return;
    m_animationFrameIndex = index;
    if (index == LoopingFrameIndex) {
        startImageViewAnimation();
        return;
    }
    stopImageViewAnimation();
    m_animationImageView->setImage(imageForAnimationFrame(index));
}

void NBRefreshControlView::startImageViewAnimation()
{
    stopImageViewAnimation();
    std::weak_ptr weakSelf = std::static_pointer_cast<NBRefreshControlView>(shared_from_this());
    m_imageViewAnimationTimer = plat::Timer::createRepeating(FrameInterval, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->advanceTimerFrame();
    });
    // One before the first loop frame, because `advanceTimerFrame` increments before it shows.
    // Calling it directly puts frame 19 up at once instead of after the first interval.
    m_timerAnimationFrameIndex = FirstLoopFrame - 1;
    advanceTimerFrame();
}

void NBRefreshControlView::stopImageViewAnimation()
{
    if (m_imageViewAnimationTimer)
        m_imageViewAnimationTimer->invalidate();
    m_imageViewAnimationTimer = nullptr;
}

void NBRefreshControlView::advanceTimerFrame()
{
    if (++m_timerAnimationFrameIndex > LastFrame)
        m_timerAnimationFrameIndex = FirstLoopFrame;
    m_animationImageView->setImage(imageForAnimationFrame(m_timerAnimationFrameIndex));
}
