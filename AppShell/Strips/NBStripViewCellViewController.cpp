#include "AppShell/Strips/NBStripViewCellViewController.h"

#include "AppShell/Refresh/NBRefreshableHelper.h"
#include "Locations/NBUserLocation.h"

#include "Platform/UI/NibRegistry.h"
#include "Platform/UI/View.h"

NBStripViewCellViewController::NBStripViewCellViewController(CreationKey)
{
}

NBStripViewCellViewController::~NBStripViewCellViewController() = default;

void NBStripViewCellViewController::initWithUserLocation(std::shared_ptr<NBUserLocation> userLocation)
{
    m_userLocation = std::move(userLocation);
    m_percentOnScreen = 0;
    setupStripViewCellViewController();
}

std::weak_ptr<NBStripViewCellViewController> NBStripViewCellViewController::weakSelf()
{
    return std::static_pointer_cast<NBStripViewCellViewController>(shared_from_this());
}

void NBStripViewCellViewController::setupStripViewCellViewController()
{
    if (!m_refreshableHelper) {
        m_refreshableHelper = NBRefreshableHelper::create(weakSelf());
    } else {
        // The previous binding's fetch ends here, reported under the previous key, so its results
        // never reach this card.
        m_refreshableHelper->cancelDataRetrieval();
        m_refreshableHelper->setDelegate(weakSelf());
        m_refreshableHelper->setHasRetrievedData(false);
    }
    m_refreshKey = m_userLocation ? m_userLocation->key() : std::nullopt;
}

void NBStripViewCellViewController::setUserLocation(std::shared_ptr<NBUserLocation> userLocation)
{
    m_userLocation = std::move(userLocation);
    setupStripViewCellViewController();
}

void NBStripViewCellViewController::refreshImmediately()
{
    if (isViewLoaded()) {
        m_refreshableHelper->refreshImmediately();
        return;
    }
    if (auto delegate = refreshDelegate())
        delegate->refreshableDidFinishRefreshing(*this, static_cast<int>(NBRefreshStatus::NothingNew));
}

void NBStripViewCellViewController::stripViewCellWillBePlacedInStrip()
{
    m_refreshableHelper->contentWillBecomeVisible();
}

void NBStripViewCellViewController::loadData()
{
    m_refreshableHelper->contentWillBecomeVisible();
}

void NBStripViewCellViewController::loadView()
{
    if (plat::NibRegistry::hasNib(className())) {
        auto nib = plat::NibRegistry::load(className(), shared_from_this());
        // The nib sets its owner's view itself, as a nib's owner outlet would; else its first view.
        if (!isViewLoaded() && nib) {
            if (auto view = nib->firstTopLevelObject<plat::View>())
                setView(view);
        }
    }
    if (!isViewLoaded())
        plat::ViewController::loadView();
    // Screen scripts and tests find a card by its kind, wherever the cards above have put it.
    if (view()->accessibilityIdentifier().empty())
        view()->setAccessibilityIdentifier(className());
}
