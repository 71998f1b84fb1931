#pragma once

#include "Platform/Foundation/Timer.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/NibAwakable.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class NBImageDropShadowButton;
class NBLocationListCell;
class NBTintedLabel;
namespace plat {
class Button;
class ImageView;
class Image;
class Label;
class PanGestureRecognizer;
}

/// What a location tile reports to the location list.
class NBLocationListCellDelegate {
public:
    virtual ~NBLocationListCellDelegate() = default;
    /// The user asked to delete this tile's location (its delete button, or a swipe that threw
    /// the tile away).
    virtual void didSelectDeleteOnLocationListCell(NBLocationListCell&) = 0;
    /// May this tile's location be deleted? A swipe begins only on yes.
    virtual bool locationListCellCanBeDeleted(NBLocationListCell&) = 0;
};

/// One location in the location list: its name, present temperature, weather icon and text, and
/// markers for the favourite, the current GPS location and active alerts. It shows what the list
/// sets and decides nothing about locations.
///
/// Two faces: the normal one (`locationContainerView`) and the edit face (`editingContainerView`,
/// the delete button and the "Move" label); the list switches between them. A swipe up on the
/// content throws the tile away and asks the delegate to delete it: the tile stays hidden until the
/// list deletes it or it is reused.
///
/// Made by the nib "NBLocationListCell" (as code) or `create`; both set it up the same way. Main
/// thread only.
class NBLocationListCell final : public plat::CollectionViewCell
    , public plat::NibAwakable
    , public plat::GestureRecognizerDelegate {
public:
    static constexpr const char* NibName = "NBLocationListCell";
    /// The tile the nib makes; the list's strip is as tall as it.
    static constexpr plat::Size TileSize { 100, 140 };
    /// A highlight shown by a selection goes this long after.
    static constexpr plat::TimeInterval HighlightHideDelay = 0.25;
    /// Each half of the cross-fade between the faces.
    static constexpr plat::TimeInterval FaceFadeDuration = 0.15;
    /// A swipe released faster than this (points a second, upwards) throws the tile away.
    static constexpr double SwipeAwaySpeed = 100;
    static constexpr plat::TimeInterval SwipeReturnDuration = 0.3;
    static constexpr double DeleteImageDiameter = 18;
    /// The weather icon is shown within this box, on a disc as tall as the box.
    static constexpr plat::Size IconBox { 48, 34 };

    /// A tile made in code, set up.
    static std::shared_ptr<NBLocationListCell> create(const plat::Rect& frame = { {}, TileSize });
    /// Registers the nib "NBLocationListCell" (once; later calls do nothing).
    static void registerNib();
    explicit NBLocationListCell(const plat::Rect& frame = { {}, TileSize });
    ~NBLocationListCell() override;

    std::shared_ptr<NBLocationListCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBLocationListCellDelegate> delegate) { m_delegate = std::move(delegate); }

    /// Kept by the name label: an empty or absent name shows a single space.
    std::string locationName() const;
    void setLocationName(const std::optional<std::string>& name);
    /// In the user's unit; absent shows a single space.
    const std::optional<double>& temperature() const { return m_temperature; }
    void setTemperature(std::optional<double> temperature);
    std::int32_t weatherIcon() const { return m_weatherIcon; }
    void setWeatherIcon(std::int32_t icon);
    bool hasAlert() const { return m_hasAlert; }
    void setHasAlert(bool hasAlert);
    const std::optional<std::string>& weatherText() const { return m_weatherText; }
    void setWeatherText(std::optional<std::string> text);
    bool isFavorite() const { return m_favorite; }
    void setFavorite(bool favorite);
    bool isCurrentGeoLocation() const { return m_currentGeoLocation; }
    void setCurrentGeoLocation(bool current);
    /// Whether the delete button is usable (and shows its image); yes after set-up.
    bool isDeleteEnabled() const { return m_deleteEnabled; }
    void setDeleteEnabled(bool enabled);
    bool isEditingEnabled() const { return m_editingEnabled; }
    void setEditingEnabled(bool editing) { setEditingEnabled(editing, false); }
    /// Animated, the shown face fades out in 0.15 s and the other fades in in 0.15 s; a value equal
    /// to the current one applies the final state at once.
    void setEditingEnabled(bool editing, bool animated);

    /// White at half opacity as the background, or none; with `hideAfterDelay` it goes again
    /// `HighlightHideDelay` later. Cancels a pending hide first.
    void setHighlightedStateShowing(bool showing, bool hideAfterDelay);
    void hideHighlightedState();
    bool hasPendingHighlightHide() const { return m_highlightHide.hasPending(); }

    /// The delete button's image: a filled circle of `tint` with a white cross, at the screen scale.
    static std::shared_ptr<const plat::Image> deleteButtonImageWithDiameter(double diameter, plat::Color tint);

    // Outlets.
    const std::shared_ptr<plat::Label>& locationNameLabel() const { return m_locationNameLabel; }
    const std::shared_ptr<NBTintedLabel>& temperatureLabel() const { return m_temperatureLabel; }
    const std::shared_ptr<NBTintedLabel>& moveLabel() const { return m_moveLabel; }
    const std::shared_ptr<NBTintedLabel>& favoriteLocationLabel() const { return m_favoriteLocationLabel; }
    const std::shared_ptr<NBTintedLabel>& currentLocationLabel() const { return m_currentLocationLabel; }
    const std::shared_ptr<NBImageDropShadowButton>& weatherIconButton() const { return m_weatherIconButton; }
    const std::shared_ptr<NBImageDropShadowButton>& alertIconButton() const { return m_alertIconButton; }
    const std::shared_ptr<plat::Label>& weatherTextLabel() const { return m_weatherTextLabel; }
    const std::shared_ptr<plat::ImageView>& gpsIconImageView() const { return m_gpsIconImageView; }
    const std::shared_ptr<plat::View>& contentContainerView() const { return m_contentContainerView; }
    const std::shared_ptr<plat::View>& locationContainerView() const { return m_locationContainerView; }
    const std::shared_ptr<plat::View>& editingContainerView() const { return m_editingContainerView; }
    const std::shared_ptr<plat::Button>& deleteButton() const { return m_deleteButton; }
    /// The image that moves during a swipe, while there is one.
    std::shared_ptr<plat::View> contentSnapshotView() const { return m_contentSnapshotView.lock(); }
    const std::shared_ptr<plat::PanGestureRecognizer>& swipeGestureRecognizer() const { return m_swipe; }

    // Cell
    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    void prepareForReuse() override;
    void tintColorDidChange() override;
    void awakeFromNib() override;

    // GestureRecognizerDelegate
    bool gestureRecognizerShouldBegin(plat::GestureRecognizer&) override;

private:
    void buildFaces();
    void setUp();
    void updateDeleteButtonImage();
    void applyEditingState();
    void deleteTapped();
    void handleSwipe();
    void endSwipe(double distanceUp, double velocityAlongUp);
    void removeSnapshot();

    std::weak_ptr<NBLocationListCellDelegate> m_delegate;
    std::optional<double> m_temperature;
    std::int32_t m_weatherIcon { 0 };
    bool m_hasAlert { false };
    std::optional<std::string> m_weatherText;
    bool m_favorite { false };
    bool m_currentGeoLocation { false };
    bool m_deleteEnabled { true };
    bool m_editingEnabled { false };
    bool m_setUp { false };

    std::shared_ptr<plat::Label> m_locationNameLabel;
    std::shared_ptr<NBTintedLabel> m_temperatureLabel;
    std::shared_ptr<NBTintedLabel> m_moveLabel;
    std::shared_ptr<NBTintedLabel> m_favoriteLocationLabel;
    std::shared_ptr<NBTintedLabel> m_currentLocationLabel;
    std::shared_ptr<NBImageDropShadowButton> m_weatherIconButton;
    std::shared_ptr<NBImageDropShadowButton> m_alertIconButton;
    std::shared_ptr<plat::Label> m_weatherTextLabel;
    std::shared_ptr<plat::ImageView> m_gpsIconImageView;
    std::shared_ptr<plat::View> m_contentContainerView;
    std::shared_ptr<plat::View> m_locationContainerView;
    std::shared_ptr<plat::View> m_editingContainerView;
    std::shared_ptr<plat::Button> m_deleteButton;
    std::weak_ptr<plat::View> m_contentSnapshotView;
    std::shared_ptr<plat::PanGestureRecognizer> m_swipe;
    plat::Rect m_snapshotRest;
    plat::DelayedCalls m_highlightHide;
};
