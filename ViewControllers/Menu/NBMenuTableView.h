#pragma once

#include "Platform/UI/TableView.h"

#include <memory>
#include <vector>

class NBMenuTableView;

/// The menu table's delegate: besides the table's questions, the background view of a section.
class NBMenuTableViewDelegate : public plat::TableViewDelegate {
public:
    /// A view drawn behind the whole section, or none.
    virtual std::shared_ptr<plat::View> backgroundViewForSection(NBMenuTableView&, std::size_t section)
    {
        (void)section;
        return nullptr;
    }
};

/// The side menu's table. Behind every section whose delegate gives it a background view, that
/// view covers the section's rectangle and follows it: made at the first layout, replaced for the
/// sections a reload names (and moved with the reload's animation, 0.3 s, or at once without one),
/// dropped by a full reload until the next layout. The backgrounds lie behind every row.
///
/// Its delegate is set with `setMenuDelegate`, which also makes it the table's delegate. Main
/// thread only.
class NBMenuTableView : public plat::TableView {
public:
    static constexpr plat::TimeInterval BackgroundMoveDuration = 0.3;

    static std::shared_ptr<NBMenuTableView> create(const plat::Rect& frame = {});
    explicit NBMenuTableView(const plat::Rect& frame);

    std::shared_ptr<NBMenuTableViewDelegate> menuDelegate() const { return m_menuDelegate.lock(); }
    void setMenuDelegate(std::weak_ptr<NBMenuTableViewDelegate> delegate);

    /// The section's background view, or none.
    std::shared_ptr<plat::View> backgroundViewForSection(std::size_t section) const;
    /// One entry per section (none where a section has no background) once made; empty before.
    const std::vector<std::shared_ptr<plat::View>>& sectionBackgroundViews() const { return m_sectionBackgroundViews; }

    void layoutSubviews() override;
    void reloadData() override;
    void reloadSections(const std::vector<std::size_t>& sections, RowAnimation animation) override;

private:
    void setupSectionBackgroundViews();
    void cleanUpSectionBackgroundViews();
    std::shared_ptr<plat::View> freshBackgroundView(std::size_t section);

    std::weak_ptr<NBMenuTableViewDelegate> m_menuDelegate;
    std::vector<std::shared_ptr<plat::View>> m_sectionBackgroundViews;
    bool m_backgroundViewsMade { false };
};
