#pragma once

#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "NBKit/Model/NBCurrentConditions.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/ReorderableCollectionViewFlowLayout.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubbleCell.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubblesOptionsViewController.h"
#include "ViewControllers/ForecastCards/NBWeatherBubblesViewControllerLayoutModel.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class NBLayoutModelsDataSource;
class NBMapOverlayViewControllerFactory;
class NBPresentableViewController;
class NBSeparatorView;
class NBSpringyReorderableCollectionViewFlowLayout;
class NBTintedLabel;
namespace plat {
class ImageView;
}

/// The "Currently" card of a location page: one row of bubbles, one per current-conditions
/// quantity the user chose, in the user's order, followed by an add cell ("＋"). The row scrolls
/// sideways and a flick comes to rest with a whole bubble at the left edge.
///
/// A tap on the map bubble opens the map overlay (from the injected factory; nothing while the
/// factory makes none), a tap on "＋" the bubble options. A long press picks a bubble up to drag it
/// to another place before "＋"; released without a move it stays in the edit state with its
/// delete button. A completed move, a tap elsewhere, any scroll or a delete ends the edit state.
///
/// The chosen bubbles and their order are one layout shared by every page through the layout
/// models: applied when the card is placed, handed back when the page persists its layout; the
/// changes in between live only in this card. Kinds read from outside are checked: unknown kinds
/// and repeats are dropped.
///
/// Data: the location's current conditions; each service is judged by its own error, so a failed
/// one keeps the values shown. A record list without a record shows the blanks ("- -").
/// Main thread only.
class NBWeatherBubblesViewController : public NBStripViewCellViewController
    , public plat::ReorderableCollectionViewDataSource
    , public plat::ReorderableCollectionViewDelegate
    , public NBWeatherCellDelegate
    , public NBWeatherBubblesOptionsViewControllerDelegate {
public:
    static constexpr const char* ClassName = "NBWeatherBubblesViewController";
    static constexpr double NibWidth = 320;
    static constexpr double CollectionViewTop = 40;
    /// Below the row, for the separator.
    static constexpr double BottomMargin = 10;
    static constexpr double PressDuration = 0.5;
    static constexpr double EditingPressDuration = 0.2;
    /// A flick that ends between bubbles looks this far along at a time for one.
    static constexpr double FlickSearchStep = 5;
    /// Per cent of the card on screen from which the bubbles slide in.
    static constexpr float EntryAnimationThreshold = 10;
    static constexpr double EntryAnimationDelay = 0.2;
    static constexpr double EntryAnimationDuration = 0.5;
    static constexpr int OverlayPresentationType = 3;
    /// Hide the location bar, close the location list, stop the animations, hide the ad bar, no top fade.
    static constexpr unsigned OptionsPresentationOptions = 589;
    /// Stop the animations, hide the ad bar, white location bar, no top fade.
    static constexpr unsigned MapPresentationOptions = 840;
    /// "＋", the full-width plus sign.
    static constexpr const char* AddCellText = "\uFF0B";

    explicit NBWeatherBubblesViewController(CreationKey key);
    ~NBWeatherBubblesViewController() override;

    const char* className() const override { return ClassName; }

    std::shared_ptr<NBMapOverlayViewControllerFactory> mapOverlayViewControllerFactory() const { return m_mapOverlayFactory.lock(); }
    void setMapOverlayViewControllerFactory(std::weak_ptr<NBMapOverlayViewControllerFactory> factory) { m_mapOverlayFactory = std::move(factory); }
    /// The store of the shared layouts; the process's own unless set (tests).
    void setLayoutModelsDataSource(std::shared_ptr<NBLayoutModelsDataSource> dataSource) { m_layoutModels = std::move(dataSource); }

    const std::vector<NBWeatherBubble>& weatherBubbles() const { return m_weatherBubbles; }
    const std::optional<NBCurrentConditions>& currentConditions() const { return m_currentConditions; }
    const std::optional<NBWeatherBubblesViewControllerLayoutModel>& currentLayoutModel() const { return m_currentLayoutModel; }
    const std::optional<plat::IndexPath>& indexPathBeingEdited() const { return m_indexPathBeingEdited; }
    bool hasAnimatedWeatherBubbles() const { return m_hasAnimatedWeatherBubbles; }

    std::shared_ptr<NBTintedLabel> currentlyLabel() const { return m_currentlyLabel.lock(); }
    std::shared_ptr<plat::CollectionView> collectionView() const { return m_collectionView.lock(); }
    std::shared_ptr<NBSpringyReorderableCollectionViewFlowLayout> layout() const;
    std::shared_ptr<plat::View> leftScrollingIndicator() const { return m_leftScrollingIndicator.lock(); }
    std::shared_ptr<plat::View> rightScrollingIndicator() const { return m_rightScrollingIndicator.lock(); }
    std::shared_ptr<NBSeparatorView> stripSeparatorView() const { return m_stripSeparatorView.lock(); }

    /// The side insets that centre the whole items that fit in `width`.
    static double horizontalInsetForWidth(double width, double itemWidth);

    // Card
    void viewDidLoad() override;
    NBServiceList dataRetrievalServices() override;
    void dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error) override;
    void stripViewCellWillBePlacedInStrip() override;
    void stripViewCellPersistLayout() override;
    void setPercentOnScreen(float percent) override;
    std::shared_ptr<plat::View> reorderHandle() const override;

    // Own operations.
    /// Shows the model's bubbles unless it equals the one last applied or persisted.
    void applyLayoutModel(const NBWeatherBubblesViewControllerLayoutModel& model);
    void reloadBubbles();
    void updateScrollingIndicators();
    void turnOffEditMode();
    bool isWeatherBubbleSelectableAtIndex(std::size_t index) const;
    void setIndexPathBeingEdited(std::optional<plat::IndexPath> indexPath);
    /// A tap anywhere in the window: ends the edit state unless it fell in the edited bubble.
    void windowTapped(const std::shared_ptr<plat::View>& tappedView);
    void updateFonts();

    // Collection view
    std::size_t numberOfSections(plat::CollectionView&) override { return 1; }
    std::size_t numberOfItemsInSection(plat::CollectionView&, std::size_t section) override;
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    bool shouldHighlightItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    bool shouldSelectItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    void didSelectItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    // Reordering
    bool canMoveItemAtIndexPath(plat::CollectionView&, const plat::IndexPath&) override;
    bool canMoveItemAtIndexPathToIndexPath(plat::CollectionView&, const plat::IndexPath& from, const plat::IndexPath& toIndexPath) override;
    void willMoveItemAtIndexPath(plat::CollectionView&, const plat::IndexPath& from, const plat::IndexPath& toIndexPath) override;
    void willBeginDraggingItemAtIndexPath(plat::CollectionView&, plat::CollectionViewLayout&, const plat::IndexPath&) override;
    void willEndDraggingItemAtIndexPath(plat::CollectionView&, plat::CollectionViewLayout&, const plat::IndexPath&) override;
    void didEndDraggingItemAtIndexPath(plat::CollectionView&, plat::CollectionViewLayout&, const plat::IndexPath&) override;
    // Scrolling
    void scrollViewDidScroll(plat::ScrollView&) override;
    void scrollViewWillEndDragging(plat::ScrollView&, plat::Point velocity, plat::Point& targetContentOffset) override;

    // NBWeatherCellDelegate
    void didSelectDeleteOnWeatherCell(NBWeatherBubbleCell&) override;
    // NBWeatherBubblesOptionsViewControllerDelegate
    void weatherBubblesOptionsViewController(NBWeatherBubblesOptionsViewController&, const std::vector<NBWeatherBubble>& selectedBubbles) override;

protected:
    /// The map overlay the factory makes, as an overlay; none while the map overlay's class is not
    /// in the app.
    virtual std::shared_ptr<NBPresentableViewController> makeMapOverlay();

private:
    static void registerNib();
    std::shared_ptr<NBLayoutModelsDataSource> layoutModels() const;
    void presentOverlay(std::shared_ptr<NBPresentableViewController> overlay, unsigned options);

    std::weak_ptr<NBMapOverlayViewControllerFactory> m_mapOverlayFactory;
    std::shared_ptr<NBLayoutModelsDataSource> m_layoutModels;
    std::vector<NBWeatherBubble> m_weatherBubbles;
    std::optional<NBCurrentConditions> m_currentConditions;
    std::optional<NBWeatherBubblesViewControllerLayoutModel> m_currentLayoutModel;
    std::optional<plat::IndexPath> m_indexPathBeingEdited;
    bool m_moved { false };
    bool m_hasAnimatedWeatherBubbles { false };
    plat::ObserverToken m_tapObservation;
    plat::ObserverToken m_contentSizeObservation;

    std::weak_ptr<NBTintedLabel> m_currentlyLabel;
    std::weak_ptr<plat::CollectionView> m_collectionView;
    std::weak_ptr<plat::View> m_leftScrollingIndicator;
    std::weak_ptr<plat::View> m_rightScrollingIndicator;
    std::weak_ptr<NBSeparatorView> m_stripSeparatorView;
};
