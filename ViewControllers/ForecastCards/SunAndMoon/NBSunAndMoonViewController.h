#pragma once

#include "AppShell/Strips/NBStripViewCellViewController.h"
#include "NBKit/Model/NBDailyForecast.h"

#include "Platform/Foundation/ObserverToken.h"

#include <memory>
#include <optional>

class NBSeparatorView;
class NBSunAndMoonAnimationView;
class NBTintedLabel;
namespace plat {
class AttributedString;
class DateFormatter;
class Font;
class Label;
}

/// The sun and moon card of a location page: today's sunrise and sunset, moonrise and moonset in
/// the location's own time zone, the name of the moon's phase, and the short sky scene of
/// `NBSunAndMoonAnimationView`.
///
/// Data: the location's 25-day forecast, of which only the first day is used. A daily service that
/// failed leaves the card as it is, so a failed refresh never blanks what is shown; without any
/// day at all the times read "--", the phase name is empty and the scene stays hidden.
///
/// The scene plays once per placement in the strip, when both the strip's activation and a day
/// are there (whichever comes second starts it); later refreshes change the texts only.
/// Main thread only.
class NBSunAndMoonViewController final : public NBStripViewCellViewController {
public:
    static constexpr const char* ClassName = "NBSunAndMoonViewController";
    static constexpr int DailyForecastDuration = 25;
    /// The card's size in its nib; the weather strip gives it this height.
    static constexpr double NibWidth = 320;
    static constexpr double NibHeight = 300;

    explicit NBSunAndMoonViewController(CreationKey key);
    ~NBSunAndMoonViewController() override;

    const char* className() const override { return ClassName; }

    /// The first day of the last forecast received, none before.
    const std::optional<NBDailyForecast>& forecast() const { return m_forecast; }
    bool readyToAnimate() const { return m_readyToAnimate; }
    bool hasStartedAnimation() const { return m_hasStartedAnimation; }

    // Outlets (set by the nib).
    std::shared_ptr<NBTintedLabel> titleLabel() const { return m_titleLabel.lock(); }
    std::shared_ptr<plat::Label> sunLabel() const { return m_sunLabel.lock(); }
    std::shared_ptr<plat::Label> sunriseLabel() const { return m_sunriseLabel.lock(); }
    std::shared_ptr<plat::Label> sunsetLabel() const { return m_sunsetLabel.lock(); }
    std::shared_ptr<plat::Label> moonLabel() const { return m_moonLabel.lock(); }
    std::shared_ptr<plat::Label> moonriseLabel() const { return m_moonriseLabel.lock(); }
    std::shared_ptr<plat::Label> moonsetLabel() const { return m_moonsetLabel.lock(); }
    std::shared_ptr<NBSunAndMoonAnimationView> animationView() const { return m_animationView.lock(); }
    std::shared_ptr<NBSeparatorView> stripSeparatorView() const { return m_stripSeparatorView.lock(); }

    void viewDidLoad() override;

    NBServiceList dataRetrievalServices() override;
    void dataRetrievalDidCompleteWithServices(const NBServiceList& services, const std::optional<plat::Error>& error) override;

    /// Fills the labels from `day`; without a day the times read "--" and the phase name is empty.
    void configureForForecast(const NBDailyForecast* day);
    /// "--" in `font` alone for no date (the label's colour applies), else the formatter's time
    /// in `font` and white, its letters small.
    static plat::AttributedString formattedAttributedStringForDate(const std::optional<plat::Date>& date,
        const plat::DateFormatter& formatter, const plat::Font& font);
    /// Starts the scene when the card is activated, has a day and has not played it since placed.
    void setupAnimation();

    void stripViewCellWillBePlacedInStrip() override;
    void stripViewCellWillActivate() override;
    std::shared_ptr<plat::View> reorderHandle() const override;

    /// The title in the card-title font, the other labels in the regular face 13/16/19 for the
    /// user's text size; only once the view is loaded.
    void updateFonts();

private:
    static void registerNib();

    std::optional<NBDailyForecast> m_forecast;
    bool m_readyToAnimate { false };
    bool m_hasStartedAnimation { false };
    plat::ObserverToken m_contentSizeObservation;

    std::weak_ptr<NBTintedLabel> m_titleLabel;
    std::weak_ptr<plat::Label> m_sunLabel;
    std::weak_ptr<plat::Label> m_sunriseLabel;
    std::weak_ptr<plat::Label> m_sunsetLabel;
    std::weak_ptr<plat::Label> m_moonLabel;
    std::weak_ptr<plat::Label> m_moonriseLabel;
    std::weak_ptr<plat::Label> m_moonsetLabel;
    std::weak_ptr<NBSunAndMoonAnimationView> m_animationView;
    std::weak_ptr<NBSeparatorView> m_stripSeparatorView;
};
