#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plat {
class Image;
class ImageView;
class Label;
}

/// The bar above the main screen's location pages that the user pulls down to refresh: a frame
/// image that follows the pull, a loop of frames while a refresh is under way, and a label bar at
/// the bottom that says when the active location was last updated.
///
/// Who drives it: the pull-to-refresh handler moves it and sets `pullDownRatio`; the refresh
/// coordinator holds it and sets `updatedAtDate`; the refresh user-interface policy switches
/// `isUpdating`, expands the label bar and resets it.
///
/// Frames. Pulled, frame ⌊ratio × 18⌋ shows (0 and 1 both show "Refresh_01", 17 the full shape);
/// at ratio 1 or while updating a timer loops frames 19 to 34 every `FrameInterval` (1.5 s a loop);
/// frame 18 never shows. The images are templates: they take the view's tint colour.
///
/// Label. "Updating…" while updating (unless the bar is expanding), else the last update: "never
/// updated" without one, "updated just now" for 120 s (the view rewrites itself 121 s after the
/// update, on the run-loop clock), then "Updated" with the time, or with date and time when the
/// update lies on another day.
///
/// Main thread only.
class NBRefreshControlView : public plat::View {
public:
    static constexpr double DefaultHeight = 64;
    static constexpr double UpdatedBarHeight = 18;
    static constexpr plat::TimeInterval FrameInterval = 0.09375;
    static constexpr int PullFrameCount = 17;
    static constexpr int FirstLoopFrame = 19;
    static constexpr int LastFrame = 34;
    /// The frame index while the loop runs rather than one pulled frame.
    static constexpr int LoopingFrameIndex = 1 << 30;
    static constexpr plat::TimeInterval JustNowAge = 120;
    static constexpr plat::TimeInterval JustNowRelabelDelay = 121;
    static constexpr plat::TimeInterval ExpandDuration = 0.6;
    static constexpr plat::TimeInterval LabelColourDuration = 0.25;

    /// The frames a scene's easter egg may put in place of the drawn ones; none keeps the drawn one.
    using AlternateFrameProvider = std::function<std::shared_ptr<const plat::Image>(int frame)>;

    /// A control of the screen's width and `DefaultHeight`, never updated, showing frame 1.
    static std::shared_ptr<NBRefreshControlView> create(const plat::Rect& frame = { 0, 0, 320, DefaultHeight });
    explicit NBRefreshControlView(const plat::Rect& frame);
    ~NBRefreshControlView() override;

    double pullDownRatio() const { return m_pullDownRatio; }
    /// Clamped to 0…1; anything not above 0 (a NaN too) is 0.
    void setPullDownRatio(double ratio);

    const std::optional<plat::Date>& updatedAtDate() const { return m_updatedAtDate; }
    void setUpdatedAtDate(std::optional<plat::Date> date);

    bool isUpdating() const { return m_updating; }
    void setUpdating(bool updating) { setUpdating(updating, true); }
    /// Nothing when the state is unchanged; otherwise the label, the bar's colour (animated when
    /// asked) and the frame follow.
    void setUpdating(bool updating, bool reconfigureBackground);

    bool isExpandingUpdatedBar() const { return m_expandingUpdatedBar; }
    /// The label bar grows over the whole control in 0.6 s, showing the last-update text even while
    /// still updating; `completion` runs at the end.
    void expandUpdatedBarWithCompletion(std::function<void()> completion);
    /// The bar back to 18 pt at once, no longer expanding.
    void resetUpdatedBarHeight();
    double updatedBarHeight() const { return m_updatedBarHeight; }

    void reconfigureLabelText();
    /// The bar's colour: the tint while updating, light grey otherwise.
    void reconfigureLabelBackgroundAnimated(bool animated);

    int animationFrameIndex() const { return m_animationFrameIndex; }
    /// The frame the loop shows now; meaningful while it runs.
    int timerAnimationFrameIndex() const { return m_timerAnimationFrameIndex; }
    bool isLooping() const { return m_imageViewAnimationTimer != nullptr; }
    /// The easter egg's frame when it has one, else "Refresh_NN" for the frame clamped to 1…34.
    std::shared_ptr<const plat::Image> imageForAnimationFrame(int frame) const;
    void setAlternateFrameProvider(AlternateFrameProvider provider) { m_alternateFrameProvider = std::move(provider); }

    const std::shared_ptr<plat::ImageView>& animationImageView() const { return m_animationImageView; }
    const std::shared_ptr<plat::View>& updatingLabelContainer() const { return m_updatingLabelContainer; }
    const std::shared_ptr<plat::Label>& updatingLabel() const { return m_updatingLabel; }

    void layoutSubviews() override;
    void tintColorDidChange() override;

    /// The frame's image name, "Refresh_01" … "Refresh_34".
    static std::string frameImageName(int frame);

private:
    void build();
    void updateAnimationFrameIndex();
    void setAnimationFrameIndex(int index);
    void startImageViewAnimation();
    void stopImageViewAnimation();
    void advanceTimerFrame();

    double m_pullDownRatio { 0 };
    std::optional<plat::Date> m_updatedAtDate;
    bool m_updating { false };
    bool m_expandingUpdatedBar { false };
    double m_updatedBarHeight { UpdatedBarHeight };
    int m_animationFrameIndex { 0 };
    int m_timerAnimationFrameIndex { 0 };
    std::shared_ptr<plat::Timer> m_imageViewAnimationTimer;
    plat::DelayedCalls m_relabel;
    AlternateFrameProvider m_alternateFrameProvider;
    std::shared_ptr<plat::ImageView> m_animationImageView;
    std::shared_ptr<plat::View> m_updatingLabelContainer;
    std::shared_ptr<plat::Label> m_updatingLabel;
};
