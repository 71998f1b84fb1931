#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"

#include <functional>
#include <memory>

namespace plat {

class ImageView;
class View;
class ViewController;
class Window;

/// The look of the window that every form sheet lies over, shared by all sheets: clear or one
/// colour, optionally over a blurred picture of the screen as it was when the sheet came up.
struct FormSheetBackground {
    bool blurred { false };
    /// Radius of the blur in points, used while `blurred`.
    double blurRadius { 0 };
    /// Laid over the (blurred) picture; a soft dimming by default.
    Color backgroundColor { Color::fromWhite(0, 0.3) };
};

/// A sheet of a fixed size centred on the screen (a tablet's small modal form), shown in a window
/// of its own above the app's windows: the sheet's controller becomes the child of the window's
/// root, the background and the sheet fade in together over `FadeDuration`, and a tap on the
/// background outside the sheet dismisses it when `dismissesOnBackgroundTap`. Dismissing fades
/// both out, takes the window away and gives the key status back to the window that had it.
///
/// One sheet at a time: presenting while another sheet is up refuses (answers false, runs no
/// completion). A presented sheet keeps itself alive until it is dismissed. Each completion runs
/// once, after its fade (on the next run-loop pass when not animated). Main thread only.
class FormSheetController : public std::enable_shared_from_this<FormSheetController> {
public:
    static constexpr double FadeDuration = 0.3;
    /// Above the app's windows, below nothing of ours.
    static constexpr double WindowLevel = 10;

    /// The background shared by every sheet; read each time a sheet is presented.
    static FormSheetBackground& sharedBackground();
    /// The sheet on screen, if any.
    static std::shared_ptr<FormSheetController> presentedFormSheet();

    static std::shared_ptr<FormSheetController> create(std::shared_ptr<ViewController> content, Size sheetSize);

    const std::shared_ptr<ViewController>& contentViewController() const { return m_content; }
    Size sheetSize() const { return m_sheetSize; }
    bool dismissesOnBackgroundTap() const { return m_dismissesOnBackgroundTap; }
    void setDismissesOnBackgroundTap(bool dismisses) { m_dismissesOnBackgroundTap = dismisses; }
    bool isPresented() const { return m_window != nullptr; }

    /// The sheet's window and its parts while presented; none otherwise.
    std::shared_ptr<Window> window() const { return m_window; }
    std::shared_ptr<View> backgroundView() const;
    std::shared_ptr<ImageView> blurredBackgroundView() const;
    /// Where the sheet lies in its window, for the window's current size.
    Rect sheetFrame() const;

    bool present(bool animated, std::function<void()> completion = {});
    /// Does nothing (and runs no completion) when the sheet is not presented or already going.
    void dismiss(bool animated, std::function<void()> completion = {});

    struct CreationKey { };
    FormSheetController(CreationKey, std::shared_ptr<ViewController> content, Size sheetSize);
    ~FormSheetController();

private:
    void finishDismissal(std::function<void()> completion);

    std::shared_ptr<ViewController> m_content;
    Size m_sheetSize;
    bool m_dismissesOnBackgroundTap { true };
    bool m_dismissing { false };
    std::shared_ptr<Window> m_window;
    std::shared_ptr<ViewController> m_root;
    std::weak_ptr<Window> m_previousKeyWindow;
};

}
