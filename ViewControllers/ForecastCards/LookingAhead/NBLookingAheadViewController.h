#pragma once

#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/GestureRecognizer.h"
#include "UIToolkit/NBSky.h"

#include <memory>
#include <optional>
#include <string>

class NBGenericPagingViewControllerFactory;
class NBTintedLabel;
namespace plat {
class Button;
class LayoutConstraint;
class TextView;
}

/// The looking-ahead card: its title over the daily forecast's headline in at most three lines,
/// the last one running short of a small "(more details)" link. The link, or a touch that starts
/// and ends on the text, opens the looking-ahead overlay for the card's location; a finger that
/// drags the page (or the pager) from the text scrolls it instead and opens nothing.
///
/// The card is as tall as three lines of its text size need and tells the strip when that
/// changes; the link sits 29, 33 or 36 points above the card's bottom for the small, large and
/// extra-large text sizes. A failed fetch keeps the headline shown ("- -" before any).
/// Main thread only.
class NBLookingAheadViewController : public NBStripViewCellViewController
    , public NBSkyFollowing {
public:
    static constexpr const char* ClassName = "NBLookingAheadViewController";
    static constexpr int ForecastDuration = 25;
    static constexpr const char* NoHeadline = "- -";
    static constexpr double NibWidth = 320;
    static constexpr int PresentationType = 2;
    static constexpr unsigned PresentationOptions = 8;
    static constexpr double TitleTop = 8;
    static constexpr double TitleHeight = 30;

    explicit NBLookingAheadViewController(CreationKey key);
    ~NBLookingAheadViewController() override;

    const char* className() const override { return ClassName; }

    /// Makes the looking-ahead pager; the component factory owns it.
    std::shared_ptr<NBGenericPagingViewControllerFactory> lfsPagingViewControllerFactory() const { return m_lfsPagingViewControllerFactory.lock(); }
    void setLfsPagingViewControllerFactory(std::weak_ptr<NBGenericPagingViewControllerFactory> factory)
    {
        m_lfsPagingViewControllerFactory = std::move(factory);
    }

    /// The link's distance from the card's bottom for a text-size class (0, 1, 2).
    static double moreDetailsBottomForContentSize(int contentSizeClass);

    std::shared_ptr<NBTintedLabel> titleLabel() const { return m_titleLabel; }
    std::shared_ptr<plat::TextView> summaryTextView() const { return m_summaryTextView; }
    std::shared_ptr<plat::Button> moreDetailsButton() const { return m_moreDetailsButton; }
    std::shared_ptr<plat::LayoutConstraint> moreDetailsBottomVerticalConstraint() const { return m_moreDetailsBottomVerticalConstraint; }

    // Card contract.
    NBServiceList dataRetrievalServices() override;
    void dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error) override;
    std::shared_ptr<plat::View> reorderHandle() const override;

    // Actions.
    void moreDetailsPressed();
    /// A touch on the text: began highlights the link; the end clears it and, inside the text,
    /// opens the overlay.
    void summaryTextViewTouchReceived(plat::GestureRecognizer::State state, plat::Point locationInTextView);

    void updateFonts();
    /// The headline and its link lie on the sky: the halo of white on it.
    void skyDidChange() override;
    void updateExclusionPathOnSummaryTextView();
    /// Fonts, then the card's size at the next layout.
    void contentSizeCategoryDidChange();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    static void registerNib();
    void layoutMoreDetailsButton();
    /// The text's touch recognizer: passes its states on to `summaryTextViewTouchReceived` until a
    /// scroll view around the card starts to follow the finger.
    void summaryTextViewTouchChanged(plat::GestureRecognizer&);

    std::weak_ptr<NBGenericPagingViewControllerFactory> m_lfsPagingViewControllerFactory;
    plat::ObserverToken m_contentSizeObservation;
    std::shared_ptr<NBTintedLabel> m_titleLabel;
    std::shared_ptr<plat::TextView> m_summaryTextView;
    std::shared_ptr<plat::Button> m_moreDetailsButton;
    std::shared_ptr<plat::LayoutConstraint> m_moreDetailsBottomVerticalConstraint;
    std::shared_ptr<plat::GestureRecognizerDelegate> m_summaryTouchSharing;
    bool m_summaryTouchScrolls { false };
    bool m_resizing { false };
};
