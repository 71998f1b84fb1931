/*
 * Keeps one optional background view per section in step with the table's rows. The list of views
 * is indexed by section, and a flag tells whether it has been made: layout fills it when the flag
 * is clear, a full reload clears both, and a section reload swaps single entries and then moves
 * them all to their new rectangles.
 */
#include "ViewControllers/Menu/NBMenuTableView.h"

std::shared_ptr<NBMenuTableView> NBMenuTableView::create(const plat::Rect& frame)
{
    return std::make_shared<NBMenuTableView>(frame);
}

NBMenuTableView::NBMenuTableView(const plat::Rect& frame)
    : TableView(frame)
{
}

void NBMenuTableView::setMenuDelegate(std::weak_ptr<NBMenuTableViewDelegate> delegate)
{
    m_menuDelegate = delegate;
    // The base table gets the same delegate, again weakly, so neither reference keeps it alive; an
    // expired delegate leaves both without one.
    setDelegate(std::weak_ptr<plat::TableViewDelegate>(delegate.lock()));
}

std::shared_ptr<plat::View> NBMenuTableView::backgroundViewForSection(std::size_t section) const
{
    return section < m_sectionBackgroundViews.size() ? m_sectionBackgroundViews[section] : nullptr;
}

void NBMenuTableView::layoutSubviews()
{
    TableView::layoutSubviews();
    if (!m_backgroundViewsMade)
        setupSectionBackgroundViews();
}

std::shared_ptr<plat::View> NBMenuTableView::freshBackgroundView(std::size_t section)
{
    auto delegate = m_menuDelegate.lock();
    return delegate ? delegate->backgroundViewForSection(*this, section) : nullptr;
}

void NBMenuTableView::setupSectionBackgroundViews()
{
    // Set before any view is inserted, so a layout that runs meanwhile does not start a second
    // pass.
    m_backgroundViewsMade = true;
    m_sectionBackgroundViews.clear();
    for (std::size_t section = 0; section < numberOfSections(); ++section) {
        auto view = freshBackgroundView(section);
        if (view) {
            plat::View::performWithoutAnimation([&] { view->setFrame(rectForSection(section)); });
            insertSubview(view, 0);
        }
        // Sections without a background are stored as null, which keeps the list index equal to
        // the section number.
        m_sectionBackgroundViews.push_back(std::move(view));
    }
}

void NBMenuTableView::cleanUpSectionBackgroundViews()
{
    for (auto& view : m_sectionBackgroundViews) {
        if (view)
            view->removeFromSuperview();
    }
    m_sectionBackgroundViews.clear();
    // Clearing the flag is what makes the next layout ask the delegate for the views again.
    m_backgroundViewsMade = false;
}

void NBMenuTableView::reloadData()
{
    TableView::reloadData();
    cleanUpSectionBackgroundViews();
}

void NBMenuTableView::reloadSections(const std::vector<std::size_t>& sections, RowAnimation animation)
{
    // Before the first layout there is nothing to replace: the layout makes every background.
    if (m_backgroundViewsMade) {
        m_sectionBackgroundViews.resize(numberOfSections());
        for (std::size_t section : sections) {
            if (section >= m_sectionBackgroundViews.size())
                continue;
            auto old = m_sectionBackgroundViews[section];
            auto fresh = freshBackgroundView(section);
            if (fresh) {
                // The new view starts at the rectangle the section has before the reload, so that
                // it can move from there together with the rows.
                plat::View::performWithoutAnimation([&] { fresh->setFrame(rectForSection(section)); });
                // Placed directly above the old view, which is then removed, the new one takes
                // over its depth behind the rows.
                if (old && old->superview().get() == this)
                    insertSubviewAbove(fresh, *old);
                else
                    insertSubview(fresh, 0);
            }
            if (old)
                old->removeFromSuperview();
            m_sectionBackgroundViews[section] = std::move(fresh);
        }
    }
    TableView::reloadSections(sections, animation);
    if (!m_backgroundViewsMade)
        return;
    auto follow = [this] {
        // Every background is moved, not just the reloaded ones, because a section that grows
        // pushes those below it: three new rows of 44 shift the next section's background by 132.
        for (std::size_t section = 0; section < m_sectionBackgroundViews.size(); ++section) {
            if (auto& view = m_sectionBackgroundViews[section])
                view->setFrame(rectForSection(section));
        }
    };
    if (animation == RowAnimation::None)
        plat::View::performWithoutAnimation(follow);
    else
        plat::View::animate(BackgroundMoveDuration, follow);
}
