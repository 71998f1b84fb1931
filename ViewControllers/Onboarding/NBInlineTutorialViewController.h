#pragma once

#include "UIToolkit/NBPresentationController.h"
#include "ViewControllers/Onboarding/NBInlineTutorial.h"

#include <memory>
#include <vector>

namespace plat {
class Button;
class Control;
class Image;
class ImageView;
class Label;
class View;
}
class NBTipTextView;

/// The overlay of one inline tip, presented over a screenshot of the main screen: the tip's
/// number, progress and texts, a circle cut from the screenshot over each feature the tip
/// explains (drawn in the window's tint and springing in from twice its size), a close button and
/// "Skip All Tutorials", which marks every tip as seen. Both dismiss the overlay through its
/// presenter.
///
/// A circle's square is cut from the screenshot at its position and the circle is placed at the
/// same position: both are screen points, so it lies exactly over what it shows. A circle reaching
/// past the screenshot shows the part inside it. Main thread only.
class NBInlineTutorialViewController : public NBPresentableViewController {
public:
    static constexpr double CircleSize = 135;
    static constexpr double CircleBorderWidth = 2;
    static constexpr double CircleSpringDuration = 2.5;
    static constexpr double CircleSpringVelocity = -10;

    /// A tip that is missing from the tips file shows as an empty tip.
    static std::shared_ptr<NBInlineTutorialViewController> create(NBInlineTutorial inlineTutorial);
    explicit NBInlineTutorialViewController(NBInlineTutorial inlineTutorial);

    const NBInlineTutorial& inlineTutorial() const { return m_inlineTutorial; }
    const std::shared_ptr<const plat::Image>& screenshot() const { return m_screenshot; }
    void setScreenshot(std::shared_ptr<const plat::Image> screenshot) override { m_screenshot = std::move(screenshot); }
    std::optional<bool> isOpaque() const override { return false; }

    const std::shared_ptr<NBTipTextView>& tipTextView() const { return m_tipTextView; }
    const std::vector<std::shared_ptr<plat::ImageView>>& tipCircleImageViews() const { return m_tipCircleImageViews; }
    std::shared_ptr<plat::View> tipTextViewContainer() const { return m_tipTextViewContainer.lock(); }
    std::shared_ptr<plat::Button> skipButton() const { return m_skipButton.lock(); }
    std::shared_ptr<plat::Label> skipHintLabel() const { return m_skipHintLabel.lock(); }
    std::shared_ptr<plat::Button> closeButton() const { return m_closeButton.lock(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void closeButtonPressed(plat::Control&);
    void skipRemainingStepsPressed(plat::Control&);

private:
    void addCircle(const NBTutorialCircles& circle);

    NBInlineTutorial m_inlineTutorial;
    std::shared_ptr<const plat::Image> m_screenshot;
    std::shared_ptr<NBTipTextView> m_tipTextView;
    std::vector<std::shared_ptr<plat::ImageView>> m_tipCircleImageViews;
    std::weak_ptr<plat::View> m_tipTextViewContainer;
    std::weak_ptr<plat::Button> m_skipButton;
    std::weak_ptr<plat::Label> m_skipHintLabel;
    std::weak_ptr<plat::Button> m_closeButton;
};
