#pragma once

#include "NBKit/Model/NBWeatherMeasurements.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/Map/AnnotationView.h"
#include "Platform/UI/GestureRecognizer.h"

#include <cstdint>
#include <optional>

class NBCurrentConditions;
class NBInsetLabel;
class NBLocation;
class NBSecondaryMapAnnotationViewDelegate;
namespace plat {
class Button;
class ImageView;
class LongPressGestureRecognizer;
class TapGestureRecognizer;
}

/// The overlay screen's pin of a point the user tapped: a pin in the tint colour with the place's
/// weather icon, a banner with the place's name and temperature that slides out beside it (on
/// the side the delegate picks), and a round delete button shown after a long press. A tap hides
/// the delete button, else toggles the banner; a tap anywhere else in the app hides the delete
/// button. The pin with its banner out lies above the other pins. Drops in from 500 points above
/// when it enters a window, then shows its banner. Main thread only.
class NBSecondaryMapAnnotationView : public plat::AnnotationView
    , public plat::GestureRecognizerDelegate {
public:
    static constexpr double BannerDuration = 0.3;
    static constexpr double DropHeight = 500;
    static constexpr double DropDuration = 0.75;
    static constexpr double BannerCornerRadius = 5;

    static std::shared_ptr<NBSecondaryMapAnnotationView> create(std::shared_ptr<plat::Annotation> annotation, std::string reuseIdentifier);
    NBSecondaryMapAnnotationView(std::shared_ptr<plat::Annotation> annotation, std::string reuseIdentifier);

    bool isShowingBanner() const { return m_showingBanner; }
    void setShowingBanner(bool show) { setShowingBanner(show, false); }
    void setShowingBanner(bool show, bool animated);
    bool isShowingDeleteButton() const { return m_showingDeleteButton; }
    void setShowingDeleteButton(bool show);
    std::int32_t deleteButtonPresentationSide() const { return m_deleteButtonSide; }
    void setDeleteButtonPresentationSide(std::int32_t side);
    std::int32_t bannerPresentationSide() const { return m_bannerSide; }
    void setBannerPresentationSide(std::int32_t side);

    std::shared_ptr<NBSecondaryMapAnnotationViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBSecondaryMapAnnotationViewDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::optional<std::string>& locationName() const { return m_locationName; }
    void setLocationName(std::optional<std::string> name);
    const NBWeatherMeasurements& temperature() const { return m_temperature; }
    void setTemperature(NBWeatherMeasurements temperature);
    std::int32_t weatherIcon() const { return m_weatherIcon; }
    void setWeatherIcon(std::int32_t icon);
    void configureForLocation(const NBLocation& location, const NBCurrentConditions& currentConditions);

    // Actions.
    void deleteButtonSelected();
    void tapHandler();
    void longPressHandler(plat::GestureRecognizer& recognizer);
    void windowDidDetectTapNotification(const std::shared_ptr<plat::View>& tappedView);

    void updateLabel();
    void updateLabelShadowPathAnimated(bool animated);

    const std::shared_ptr<NBInsetLabel>& label() const { return m_label; }
    const std::shared_ptr<plat::ImageView>& weatherIconImageView() const { return m_weatherIconImageView; }
    const std::shared_ptr<plat::ImageView>& backgroundImageView() const { return m_backgroundImageView; }
    const std::shared_ptr<plat::ImageView>& shadowImageView() const { return m_shadowImageView; }
    const std::shared_ptr<plat::Button>& deleteButton() const { return m_deleteButton; }
    const std::shared_ptr<plat::View>& labelContainerView() const { return m_labelContainerView; }

    void tintColorDidChange() override;
    std::shared_ptr<plat::View> hitTest(plat::Point point) override;
    void didMoveToWindow() override;

    // plat::GestureRecognizerDelegate
    bool shouldRecognizeSimultaneously(plat::GestureRecognizer&, plat::GestureRecognizer& other) override;

private:
    void build();
    bool hasName() const { return m_locationName && !m_locationName->empty(); }
    double pinHalfWidth() const;

    bool m_showingBanner { false };
    bool m_showingDeleteButton { false };
    std::int32_t m_deleteButtonSide { 1 };
    std::int32_t m_bannerSide { 0 };
    std::weak_ptr<NBSecondaryMapAnnotationViewDelegate> m_delegate;
    std::optional<std::string> m_locationName;
    NBWeatherMeasurements m_temperature;
    std::int32_t m_weatherIcon { 0 };
    std::shared_ptr<NBInsetLabel> m_label;
    std::shared_ptr<plat::ImageView> m_weatherIconImageView;
    std::shared_ptr<plat::ImageView> m_backgroundImageView;
    std::shared_ptr<plat::ImageView> m_shadowImageView;
    std::shared_ptr<plat::Button> m_deleteButton;
    std::shared_ptr<plat::View> m_labelContainerView;
    std::shared_ptr<plat::TapGestureRecognizer> m_tap;
    std::shared_ptr<plat::LongPressGestureRecognizer> m_longPress;
    plat::ObserverToken m_tapObservation;
};
