#pragma once

#include "Platform/Graphics/AttributedString.h"
#include "UIToolkit/NBPresentationController.h"

#include <memory>

namespace plat {
class Button;
class LayoutConstraint;
class TextView;
}

/// The data partner's attribution, shown over the main screen after a tap on the partner button:
/// which forecasts the partner supplies, and that the rest comes from the app's own service. The
/// text sits low on the screen when it is long: its top margin moves up to fit and never back
/// down. A close button dismisses it. Made anew for each tap. Main thread only.
class NBOrvelleOverlayViewController final : public NBPresentableViewController {
public:
    static constexpr const char* ClassName = "NBOrvelleOverlayViewController";
    static constexpr double InitialTextTopMargin = 64;
    static constexpr double TextBottomMargin = 10;

    static std::shared_ptr<NBOrvelleOverlayViewController> create();

    std::shared_ptr<plat::TextView> textView() const { return m_textView.lock(); }
    std::shared_ptr<plat::Button> closeButton() const { return m_closeButton.lock(); }
    const std::shared_ptr<plat::LayoutConstraint>& textViewTopMargin() const { return m_textViewTopMargin; }

    /// The header, the list of what the partner supplies and the footer, with their attributes.
    static plat::AttributedString attributedAttributionString();

    std::optional<bool> isOpaque() const override { return false; }

    void loadView() override;
    void viewDidLoad() override;
    void updateViewConstraints() override;
    void viewDidLayoutSubviews() override;
    void closeButtonTapped();

private:
    std::weak_ptr<plat::TextView> m_textView;
    std::weak_ptr<plat::Button> m_closeButton;
    std::shared_ptr<plat::LayoutConstraint> m_textViewTopMargin;
};
