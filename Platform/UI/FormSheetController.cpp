/*
 * Puts a content controller's view in a window of its own and takes it down again. `present`
 * optionally pictures the screen, builds a root controller with picture, backdrop and sheet, and
 * shows the window; `dismiss` leads, after the fade or a run-loop pass, to `finishDismissal`,
 * which undoes the set-up. A weak slot names the sheet on screen and a strong hold keeps it alive;
 * both are set in `present` and cleared in `finishDismissal`. The slot stays filled during the
 * fade-out, so another sheet can be presented only afterwards.
 */
#include "Platform/UI/FormSheetController.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/Blur.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

namespace plat {

namespace {

// The window's root: the blurred picture, the colour over it (which takes the background taps)
// and the sheet, centred again at every layout (rotation changes the window's size).
class FormSheetRootViewController final : public ViewController {
public:
    std::shared_ptr<ImageView> picture = ImageView::create(nullptr);
    std::shared_ptr<View> backdrop = View::create();
    // Weak, because the sheet owns this root through `m_root` and a strong pointer back would form
    // a cycle.
    std::weak_ptr<FormSheetController> sheet;

    void viewDidLoad() override
    {
        view()->setBackgroundColor(std::nullopt);
        picture->setContentMode(ContentMode::ScaleToFill);
        view()->addSubview(picture);
        view()->addSubview(backdrop);
    }

    void viewDidLayoutSubviews() override
    {
        const Rect bounds = view()->bounds();
        picture->setFrame(bounds);
        backdrop->setFrame(bounds);
        auto owner = sheet.lock();
        // Asking for the view is left to `present`; a layout pass that comes earlier skips the
        // content.
        if (owner && owner->contentViewController()->isViewLoaded())
            owner->contentViewController()->view()->setFrame(owner->sheetFrame());
    }
};

std::weak_ptr<FormSheetController>& presentedSheetSlot()
{
    static std::weak_ptr<FormSheetController> slot;
    return slot;
}

// The sheet keeps itself while on screen; nothing else need hold it.
std::shared_ptr<FormSheetController>& presentedSheetHold()
{
    // The pointer is allocated and never deleted, so a sheet still up at exit is not torn down
    // during static destruction.
    static auto* hold = new std::shared_ptr<FormSheetController>;
    return *hold;
}

}

FormSheetBackground& FormSheetController::sharedBackground()
{
    static FormSheetBackground background;
    return background;
}

std::shared_ptr<FormSheetController> FormSheetController::presentedFormSheet()
{
    return presentedSheetSlot().lock();
}

std::shared_ptr<FormSheetController> FormSheetController::create(std::shared_ptr<ViewController> content, Size sheetSize)
{
    return std::make_shared<FormSheetController>(CreationKey {}, std::move(content), sheetSize);
}

FormSheetController::FormSheetController(CreationKey, std::shared_ptr<ViewController> content, Size sheetSize)
    : m_content(std::move(content))
    , m_sheetSize(sheetSize)
{
}

FormSheetController::~FormSheetController() = default;

std::shared_ptr<View> FormSheetController::backgroundView() const
{
    // `m_root` is only ever set to this type, in `present`, so the static cast holds. Before
    // presenting and after dismissal it is null, and so is the answer.
    auto root = std::static_pointer_cast<FormSheetRootViewController>(m_root);
    return root ? root->backdrop : nullptr;
}

std::shared_ptr<ImageView> FormSheetController::blurredBackgroundView() const
{
    auto root = std::static_pointer_cast<FormSheetRootViewController>(m_root);
    return root ? root->picture : nullptr;
}

Rect FormSheetController::sheetFrame() const
{
    // A 540 x 620 sheet in a 1024 x 768 window lies at ((1024 - 540) / 2, (768 - 620) / 2) = (242,
    // 74). Before there is a window the screen's bounds stand in.
    const Rect bounds = m_window ? m_window->bounds() : Screen::mainBounds();
    return { bounds.origin.x + (bounds.size.width - m_sheetSize.width) / 2,
        bounds.origin.y + (bounds.size.height - m_sheetSize.height) / 2, m_sheetSize.width, m_sheetSize.height };
}

bool FormSheetController::present(bool animated, std::function<void()> completion)
{
    if (!m_content || presentedFormSheet())
        return false;
    const FormSheetBackground background = sharedBackground();

    // The picture is taken before the sheet's window shows, so it holds only what lies beneath.
    std::shared_ptr<const Image> picture;
    if (background.blurred) {
        std::vector<const Layer*> roots;
        auto windows = Window::windows();
        for (const auto& window : windows)
            roots.push_back(window->layer().get());
        LayerRenderer renderer(Screen::mainBounds().size, Screen::mainScale());
        if (auto shot = renderer.render(roots))
            picture = blurredImage(*shot, { .radius = background.blurRadius, .tintColor = std::nullopt, .saturationDeltaFactor = 1.0 });
    }

    auto root = std::make_shared<FormSheetRootViewController>();
    root->sheet = weak_from_this();
    m_root = root;
    auto rootView = root->view();
    root->picture->setImage(picture);
    // Without blur, or when rendering gives no image, the picture is hidden and only the
    // backdrop's colour shows.
    root->picture->setHidden(!picture);
    root->backdrop->setBackgroundColor(background.backgroundColor);
    auto tap = TapGestureRecognizer::create();
    // The target is weak, so the recognizer does not keep the sheet alive. The flag is read at
    // each tap and can be changed while the sheet is up.
    tap->addTarget(weak_from_this(), [](FormSheetController& self) {
        if (self.m_dismissesOnBackgroundTap)
            self.dismiss(true);
    });
    root->backdrop->addGestureRecognizer(tap);

    root->addChildViewController(m_content);
    auto sheetView = m_content->view();
    rootView->addSubview(sheetView);
    m_content->didMoveToParentViewController(root);

    // Read before the new window becomes key, or the sheet would remember its own window.
    m_previousKeyWindow = Window::keyWindow();
    m_window = Window::create();
    m_window->setWindowLevel(WindowLevel);
    m_window->setRootViewController(root);
    // The starting frame and alpha must not be caught up in an animation the caller is running.
    // `sheetFrame` measures `m_window`, so the window has to exist by now.
    View::performWithoutAnimation([&] {
        sheetView->setFrame(sheetFrame());
        rootView->setAlpha(animated ? 0 : 1);
    });
    m_window->makeKeyAndVisible();
    presentedSheetSlot() = weak_from_this();
    presentedSheetHold() = shared_from_this();

    if (!animated) {
        // Posted rather than called, so `present` has returned its answer before the completion
        // runs.
        if (completion)
            RunLoop::main().post(std::move(completion));
        return true;
    }
    View::animate(FadeDuration, [rootView] { rootView->setAlpha(1); }, [completion = std::move(completion)](bool) {
        if (completion)
            completion();
    });
    return true;
}

void FormSheetController::dismiss(bool animated, std::function<void()> completion)
{
    if (!m_window || m_dismissing)
        return;
    // Stays set until `finishDismissal`, so a second tap during the fade is ignored and the
    // teardown runs once.
    m_dismissing = true;
    auto protector = shared_from_this();
    if (!animated) {
        RunLoop::main().post([protector, completion = std::move(completion)]() mutable { protector->finishDismissal(std::move(completion)); });
        return;
    }
    auto rootView = m_root->view();
    View::animate(FadeDuration, [rootView] { rootView->setAlpha(0); },
        [protector, completion = std::move(completion)](bool) mutable { protector->finishDismissal(std::move(completion)); });
}

void FormSheetController::finishDismissal(std::function<void()> completion)
{
    // Releasing the hold below may drop the last other owner, and members are still in use until
    // then.
    auto protector = shared_from_this();
    // The root leaves the window first, so the sheet hears that it disappears.
    m_window->setRootViewController(nullptr);
    m_window->setHidden(true);
    m_content->willMoveToParentViewController(nullptr);
    if (m_content->isViewLoaded())
        m_content->view()->removeFromSuperview();
    m_content->removeFromParentViewController();
    m_window = nullptr;
    m_root = nullptr;
    m_dismissing = false;
    // A window that has gone or been hidden in the meantime does not get the key status back.
    if (auto previous = m_previousKeyWindow.lock(); previous && !previous->isHidden())
        previous->makeKeyWindow();
    if (presentedSheetSlot().lock().get() == this)
        presentedSheetSlot().reset();
    if (presentedSheetHold().get() == this)
        presentedSheetHold().reset();
    // Runs last, with the window, slot and hold already cleared, so the completion can present a
    // sheet again, even this one.
    if (completion)
        completion();
}

}
