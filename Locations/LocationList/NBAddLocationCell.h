#pragma once

#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/NibAwakable.h"

#include <memory>

class NBAddLocationCell;
class NBSeparatorView;
class NBTintedLabel;
namespace plat {
class Button;
}

/// What an add tile reports to the location list.
class NBAddLocationCellDelegate {
public:
    virtual ~NBAddLocationCellDelegate() = default;
    /// The tile's button was pressed: the user wants to add a location.
    virtual void addLocationCellAddLocationPressed(NBAddLocationCell&) = 0;
};

/// The tile behind the locations in the list (on phones) whose button, a plus over the words "Add
/// Location", opens the city search. A white one-point separator stands at its right edge, between
/// it and the next tile. The add tiles that only fill the strip up to its least number of tiles are
/// fillers: empty slots without a button, so an empty list offers one labelled way to add a
/// location, not three identical ones. Made by the nib "NBAddLocationCell" (as code). Main thread
/// only.
class NBAddLocationCell final : public plat::CollectionViewCell
    , public plat::NibAwakable {
public:
    static constexpr const char* NibName = "NBAddLocationCell";
    /// The add button's square, centred in the tile.
    static constexpr double ButtonSide = 64;

    /// Registers the nib "NBAddLocationCell" (once; later calls do nothing).
    static void registerNib();
    /// A tile as the nib makes it, awake.
    static std::shared_ptr<NBAddLocationCell> createFromNib();
    explicit NBAddLocationCell(const plat::Rect& frame = {});

    std::shared_ptr<NBAddLocationCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBAddLocationCellDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::shared_ptr<plat::Button>& addButton() const { return m_addButton; }
    const std::shared_ptr<NBTintedLabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<NBSeparatorView>& separatorView() const { return m_separatorView; }

    /// A filler shows neither the button nor its words.
    bool isFiller() const { return m_filler; }
    void setFiller(bool filler);

    /// The button's action.
    void addLocation();

    void awakeFromNib() override;

private:
    std::weak_ptr<NBAddLocationCellDelegate> m_delegate;
    std::shared_ptr<plat::Button> m_addButton;
    std::shared_ptr<NBTintedLabel> m_titleLabel;
    std::shared_ptr<NBSeparatorView> m_separatorView;
    bool m_filler { false };
};
