#pragma once

#include "Platform/UI/ViewController.h"

#include <functional>
#include <memory>

namespace plat {
class Image;
class View;
}

/// Shows a content view controller over a processed picture of another view (by default a
/// darkened blur of it), so that the content seems to float above the screen it came from. The
/// picture is taken once, when the view loads. Main thread only.
class NBSnapshotBackgroundViewController final : public plat::ViewController {
public:
    using SnapshotProcessing = std::function<std::shared_ptr<const plat::Image>(const std::shared_ptr<const plat::Image>&)>;

    /// Adopts `content` as its child at once. Without `processing` the dark blur is used.
    static std::shared_ptr<NBSnapshotBackgroundViewController> create(std::shared_ptr<plat::ViewController> content,
        std::shared_ptr<plat::View> backgroundSourceView, SnapshotProcessing processing = {});

    /// The dark frosted-glass look under overlays and dialogs: a wide blur, livelier colours and
    /// a dark veil.
    static std::shared_ptr<const plat::Image> darkEffect(const std::shared_ptr<const plat::Image>& image);

    const std::shared_ptr<plat::ViewController>& contentViewController() const { return m_contentViewController; }
    const std::shared_ptr<plat::View>& backgroundSourceView() const { return m_backgroundSourceView; }

    /// The source view's tree as drawn now, at the screen's scale, after its pending layout, through
    /// the processing (or the dark blur).
    std::shared_ptr<const plat::Image> processedSnapshotImage() const;

    /// The content decides about the status bar.
    std::shared_ptr<plat::ViewController> childViewControllerForStatusBarHidden() const override { return m_contentViewController; }
    void viewDidLoad() override;

private:
    NBSnapshotBackgroundViewController(std::shared_ptr<plat::ViewController> content, std::shared_ptr<plat::View> backgroundSourceView,
        SnapshotProcessing processing);

    std::shared_ptr<plat::ViewController> m_contentViewController;
    std::shared_ptr<plat::View> m_backgroundSourceView;
    SnapshotProcessing m_snapshotProcessing;
};
