#pragma once

#include "NBKit/Model/NBAlert.h"
#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/TableViewCell.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

class NBSeparatorView;
class NBTintedLabel;
namespace plat {
class Label;
}

/// One alert of the alerts overlay: its title in the tint colour, the summary of its first
/// affected area and, while `showingFullAlertText`, that area's full text. Missing texts show
/// "--" (title, summary) or nothing (full text). Texts follow the user's text size. The page
/// measures rows on a cell of its own that it never shows (`fittingHeightForWidth`). Main thread
/// only.
class NBAlertsTableViewCell : public plat::TableViewCell {
public:
    static constexpr const char* ReuseIdentifier = "alertsCellIdentifier";
    static constexpr const char* NibName = "NBAlertsTableViewCell";
    /// Space around the texts and between them.
    static constexpr double HorizontalInset = 15;
    static constexpr double TopInset = 10;
    static constexpr double BottomInset = 12;
    static constexpr double Spacing = 4;

    static std::shared_ptr<NBAlertsTableViewCell> create();
    NBAlertsTableViewCell();

    const std::optional<NBAlert>& alert() const { return m_alert; }
    /// Shows `alert` (none: every text blank) with the full text as `showingFullAlertText` says.
    void configureForAlert(const NBAlert* alert);
    bool showingFullAlertText() const { return m_showingFullAlertText; }
    /// Takes effect at the next `configureForAlert`.
    void setShowingFullAlertText(bool showing) { m_showingFullAlertText = showing; }

    void setupFonts();
    /// The text size changed: fonts, then the alert shown again.
    void handleContentSizeNotification();

    /// The height the texts need at `width`, laid out as a shown cell of that width.
    double fittingHeightForWidth(double width);

    const std::shared_ptr<NBTintedLabel>& alertLabel() const { return m_alertLabel; }
    const std::shared_ptr<plat::Label>& summaryTextLabel() const { return m_summaryTextLabel; }
    const std::shared_ptr<plat::Label>& fullAlertText() const { return m_fullAlertText; }
    const std::shared_ptr<NBSeparatorView>& dottedSeparatorView() const { return m_dottedSeparatorView; }

    void awakeFromNib() override;
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    /// Frames of the texts for `width`; answers the height they need.
    double layoutTexts(double width);

    std::optional<NBAlert> m_alert;
    bool m_showingFullAlertText { false };
    plat::ObserverToken m_contentSizeObservation;
    std::shared_ptr<NBTintedLabel> m_alertLabel;
    std::shared_ptr<plat::Label> m_summaryTextLabel;
    std::shared_ptr<plat::Label> m_fullAlertText;
    std::shared_ptr<NBSeparatorView> m_dottedSeparatorView;
    /// Each label's last measured text, width and height: a row laid out again (reloaded, or laid
    /// out after its height was asked) measures no text twice. Forgotten when the fonts change.
    struct MeasuredText {
        std::string text;
        double width { -1 };
        double height { 0 };
    };
    std::array<MeasuredText, 3> m_measuredTexts;
};
