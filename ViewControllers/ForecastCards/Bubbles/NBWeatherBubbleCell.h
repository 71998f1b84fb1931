#pragma once

#include "Platform/Foundation/NumberFormatter.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/NibAwakable.h"
#include "ViewControllers/ForecastCards/Bubbles/NBWeatherBubble.h"

#include <memory>
#include <optional>
#include <string>

class NBCurrentConditions;
class NBWeatherBubbleCell;
class NBWeatherBubbleContainerCanvas;
namespace plat {
class Button;
class Image;
class ImageView;
class Label;
}

/// What a bubble cell reports to its screen.
class NBWeatherCellDelegate {
public:
    virtual ~NBWeatherCellDelegate() = default;
    /// The cell's delete button was tapped.
    virtual void didSelectDeleteOnWeatherCell(NBWeatherBubbleCell&) = 0;
};

/// One current-conditions bubble: a ring with the value inside it (its unit or a note beside or
/// under it) and the kind's title under the ring. In the edit state the ring becomes a filled,
/// larger circle saying "Move", with a delete button on its rim. Pressure bubbles show the
/// pressure tendency as an arrow inside the ring.
///
/// The inner text and the arrow are applied in the next layout pass after what they show changed
/// (`setInnerLabelTextNeedsUpdate`, `setArrowNeedsUpdate`). The texts a kind shows, and the
/// attributed text they make, are static functions so they can be checked without a cell.
///
/// Made by the nib "NBWeatherBubbleCell" (screens register it under "weatherCell") or `create`.
/// Main thread only.
class NBWeatherBubbleCell final : public plat::CollectionViewCell
    , public plat::NibAwakable {
public:
    static constexpr const char* NibName = "NBWeatherBubbleCell";
    static constexpr const char* ReuseIdentifier = "weatherCell";
    /// The cell the nib makes; the bubbles card's items are this size.
    static constexpr plat::Size CellSize { 80, 96 };
    static constexpr double RingDiameter = 54;
    static constexpr double EditRingDiameter = 64;
    static constexpr double RingLineWidth = 2.5;
    static constexpr double DeleteCircleDiameter = 18;
    /// "- -": the value of a bubble without data.
    static constexpr const char* MissingValue = "- -";
    /// "＋" (U+FF0B), the value the add cell shows; drawn as "+".
    static constexpr const char* FullWidthPlus = "\uFF0B";

    enum class ArrowType : std::int32_t { None = -1, Falling = 0, Steady = 1, Rising = 2 };

    /// The three parts of a bubble's inner text; none for a part the kind does not show.
    struct Texts {
        std::optional<std::string> valueString;
        std::optional<std::string> unitString;
        std::optional<std::string> accessoryString;
        bool operator==(const Texts&) const = default;
    };
    /// The inner label's text and how many lines it takes.
    struct InnerText {
        plat::AttributedString text;
        int numberOfLines { 1 };
    };

    static std::shared_ptr<NBWeatherBubbleCell> create();
    /// Registers the nib (once; later calls do nothing).
    static void registerNib();
    explicit NBWeatherBubbleCell(const plat::Rect& frame = { {}, CellSize });
    ~NBWeatherBubbleCell() override;

    // What a kind shows.
    /// The value, unit and note of `bubble` from `conditions` (none: nothing but the map's text);
    /// visibility goes through `decimalFormatter`.
    static Texts textsForWeatherBubble(const NBWeatherBubble& bubble, const NBCurrentConditions* conditions,
        const plat::NumberFormatter& decimalFormatter);
    /// "F" falling, "S" steady, "R" rising; anything else, none included, no arrow.
    static ArrowType pressureTendencyCodeWithString(const std::optional<std::string>& code);
    /// The inner text: "Move" in the edit state; else the value ("- -" without one) with the note
    /// on a second line, or a unit of two or more characters upper-cased on a second line, or a
    /// one-character unit beside it (a lone "°" raised by 3 points).
    static InnerText innerText(const Texts& texts, bool deleteEnabled) { return innerText(texts, deleteEnabled, 1); }
    /// The inner text as the ring shows it: its first line (the value, and a unit beside it)
    /// shrunk where it must be until its glyphs, centred in the ring with the rest of the text,
    /// stay clear of the ring's inside edge. The value keeps its digits, and so stays on one line
    /// and leaves the line under it to the unit or the note.
    static InnerText innerTextFittingRing(const Texts& texts, bool deleteEnabled);

    std::shared_ptr<NBWeatherCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NBWeatherCellDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::optional<NBWeatherBubble>& weatherBubble() const { return m_weatherBubble; }
    /// Stores the bubble, shows its texts from `conditions` (which may be none) and its title. The
    /// pressure kind also sets the arrow; other kinds leave it as it was.
    void configureWithWeatherBubble(const NBWeatherBubble& bubble, const NBCurrentConditions* conditions);
    /// Stores the three parts and marks the inner text for update.
    void configureWithValueString(std::optional<std::string> value, std::optional<std::string> unit, std::optional<std::string> accessory);
    Texts texts() const { return { m_valueString, m_unitString, m_accessoryString }; }

    const std::optional<std::string>& titleString() const { return m_titleString; }
    /// The title under the ring, its lines at 0.8 of their height; none clears it.
    void setTitleString(std::optional<std::string> title);

    bool isDeleteEnabled() const { return m_deleteEnabled; }
    /// The edit state: shows the delete button exactly when on, redraws, and marks the inner text
    /// and the arrow for update.
    void setDeleteEnabled(bool enabled);

    /// The ring's colour; the tint colour when none was set.
    plat::Color bubbleColor() const { return m_bubbleColor.value_or(tintColor()); }
    void setBubbleColor(std::optional<plat::Color> color);
    bool usingTintColor() const { return !m_bubbleColor.has_value(); }
    /// The ring's colour while highlighted or selected; light grey when none was set.
    plat::Color highlightedBubbleColor() const;
    void setHighlightedBubbleColor(std::optional<plat::Color> color) { m_highlightedBubbleColor = color; }

    /// Whether configuring fills the canvas (humidity, cloud cover, the UV index); off, and no
    /// screen turns it on.
    bool fillBubble() const { return m_fillBubble; }
    void setFillBubble(bool fill) { m_fillBubble = fill; }

    ArrowType arrowType() const { return m_arrowType; }
    void setArrowType(ArrowType type);

    void setInnerLabelTextNeedsUpdate();
    void setArrowNeedsUpdate();
    bool innerLabelTextNeedsUpdate() const { return m_innerLabelTextNeedsUpdate; }
    bool arrowNeedsUpdate() const { return m_arrowNeedsUpdate; }
    void updateInnerLabelTextIfNeeded();
    void updateArrowIfNeeded();
    /// Renews the delete button's image in the bubble colour and redraws.
    void updateForColors();

    /// The ring's rectangle in a drawn rect of `width` for the state (the circle container's top
    /// given), as `drawRect` draws it.
    static plat::Rect circleRect(double width, double circleContainerTop, bool deleteEnabled);
    /// A filled circle of 18 points in the bubble colour, centred, with a white cross.
    std::shared_ptr<const plat::Image> deleteButtonImageWithSize(plat::Size size) const;

    // Outlets.
    const std::shared_ptr<plat::ImageView>& backgroundImageView() const { return m_backgroundImageView; }
    const std::shared_ptr<plat::View>& circleContainer() const { return m_circleContainer; }
    const std::shared_ptr<NBWeatherBubbleContainerCanvas>& weatherBubbleContainerCanvas() const { return m_canvas; }
    const std::shared_ptr<plat::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<plat::Label>& innerLabel() const { return m_innerLabel; }
    const std::shared_ptr<plat::Button>& deleteButton() const { return m_deleteButton; }
    const std::shared_ptr<plat::ImageView>& arrowImageView() const { return m_arrowImageView; }
    const plat::NumberFormatter& decimalFormatter() const { return m_decimalFormatter; }

    // Cell
    void awakeFromNib() override;
    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    void prepareForReuse() override;
    void tintColorDidChange() override;
    void layoutSubviews() override;
    void drawRect(const plat::Rect& rect, plat::GraphicsContext& context) override;

private:
    /// The inner text with its first line at `firstLineScale` of its size.
    static InnerText innerText(const Texts& texts, bool deleteEnabled, double firstLineScale);
    void buildSubviews();
    void updateInnerLabelText();
    void updateArrow();
    void didSelectButton();

    std::weak_ptr<NBWeatherCellDelegate> m_delegate;
    std::optional<NBWeatherBubble> m_weatherBubble;
    std::optional<std::string> m_titleString;
    bool m_deleteEnabled { false };
    // The value's halo while editing sets it aside.
    double m_innerLabelShadowOpacity { 0 };
    std::optional<plat::Color> m_bubbleColor;
    std::optional<plat::Color> m_highlightedBubbleColor;
    bool m_fillBubble { false };
    std::optional<std::string> m_valueString;
    std::optional<std::string> m_unitString;
    std::optional<std::string> m_accessoryString;
    ArrowType m_arrowType { ArrowType::None };
    bool m_innerLabelTextNeedsUpdate { false };
    bool m_arrowNeedsUpdate { false };
    plat::NumberFormatter m_decimalFormatter;

    std::shared_ptr<plat::ImageView> m_backgroundImageView;
    std::shared_ptr<plat::View> m_circleContainer;
    std::shared_ptr<NBWeatherBubbleContainerCanvas> m_canvas;
    std::shared_ptr<plat::Label> m_titleLabel;
    std::shared_ptr<plat::Label> m_innerLabel;
    std::shared_ptr<plat::Button> m_deleteButton;
    std::shared_ptr<plat::ImageView> m_arrowImageView;
};
