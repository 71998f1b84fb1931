/*
 * Drives the menu's row cells and their segmented control through their states and checks the
 * colours, shadows and positions that result. Rows made through the fixture get a tint, a frame
 * and a first layout, and a test then changes their state. Properties are read straight from the
 * cell; legibility is checked by putting the view into a plain coloured host, drawing the host's
 * layer and measuring contrast inside the rectangle of a label or an icon. Delays are crossed by
 * advancing the fixture's clock, so an order of act, check, advance, check matters wherever a
 * colour changes late.
 */
#include "ViewControllers/Menu/NBBorderlessSegmentedControl.h"
#include "ViewControllers/Menu/NBMenuViewController.h"
#include "ViewControllers/Menu/NBSimpleMenuItemCell.h"
#include "ViewControllers/Menu/NBToggleMenuItemCell.h"
#include "ViewControllers/Menu/NBToggleMenuSubItemCell.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/LayerRenderer.h"
#include "UIToolkit/NBCellSeparatorView.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBPlainPanel.h"
#include "UIToolkit/NBShadowedHighlightLabel.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/TextContrast.h"

#include <gtest/gtest.h>

using namespace veldrin::test;

namespace {

// Handed to the cells by tinted() and used again as the expected colour, so the tables below need
// no colour numbers for the tint.
const plat::Color menuCellTint = NBColor::appTintColor();
// White at half alpha, expected for the title and value of a sub-row whose selection is disabled.
// Being translucent, it also keeps those labels out of the contrast check.
const plat::Color menuCellFaded = plat::Color::fromRGB(1, 1, 1, 0.5);
// The label's own text shadow, expected only together with tinted text. It is separate from the
// layer's shadowOpacity, which has to stay 0 in the same rows.
const plat::Color menuCellShadow = plat::Color::fromRGB(0, 0, 0, 0.3);

/// The colour a label draws its text in now.
plat::Color drawnColor(const plat::Label& label)
{
    // Both conditions are needed: a highlighted label with no highlighted colour still draws in
    // its normal one, and the optional must hold a value before it is read.
    return label.isHighlighted() && label.highlightedTextColor() ? *label.highlightedTextColor() : label.textColor();
}

// Keeps the reported indices in order, so comparing with a one-element vector catches a missing
// report as well as a second one.
struct RecordingToggleDelegate : NBToggleMenuItemCellDelegate {
    std::vector<std::size_t> picked;
    void toggleMenuItemCell(NBToggleMenuItemCell&, std::size_t index) override { picked.push_back(index); }
};

class NBMenuItemCellTest : public ManualClockTest {
protected:
    // Tint and frame are set before the layout, so positions are those of a row 270 wide and 44
    // high. Tests that set texts or icons afterwards and then render lay the cell out once more.
    template<class Cell>
    std::shared_ptr<Cell> tinted(std::shared_ptr<Cell> cell)
    {
        cell->setTintColor(menuCellTint);
        cell->setFrame({ 0, 0, 270, 44 });
        cell->layoutIfNeeded();
        return cell;
    }
};

// The icon of a simple row is tinted while the row is touched or selected; a momentary row keeps it
// a quarter of a second after it is deselected, unless the cell is reused meanwhile.
TEST_F(NBMenuItemCellTest, ASimpleRowsIconFollowsItsStateAndAMomentaryRowLetsGoLater)
{
    struct Case {
        const char* name;
        bool momentary;
        std::function<void(NBSimpleMenuItemCell&)> act;
        // Checked twice: right after act, and again just before the delay runs out.
        bool tintedNow;
        bool tintedAfterAQuarter;
    };
    // The two flags differ in one case only, the deselected momentary row: still tinted at first,
    // white once the delay is over. The persistent row turns white at once. The reused row shows
    // that prepareForReuse cancels the pending change, since its tint is still there after the
    // delay.
    const Case cases[] = {
        { "idle", false, [](auto&) { }, false, false },
        { "touched", false, [](auto& cell) { cell.setHighlighted(true); }, true, true },
        { "selected", true, [](auto& cell) { cell.setSelected(true); }, true, true },
        { "persistent row deselected", false, [](auto& cell) { cell.setSelected(true); cell.setSelected(false, true); }, false, false },
        { "momentary row deselected", true, [](auto& cell) { cell.setSelected(true); cell.setSelected(false, true); }, true, false },
        { "momentary row reused", true, [](auto& cell) { cell.setSelected(true); cell.setSelected(false, true); cell.prepareForReuse(); }, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = tinted(NBSimpleMenuItemCell::create());
        // Has to come before act, because the deselection inside act behaves differently for a
        // momentary row.
        cell->setMomentary(c.momentary);
        c.act(*cell);
        EXPECT_EQ(cell->iconImageView()->tintColor(), c.tintedNow ? menuCellTint : plat::Color::white());
        EXPECT_EQ(cell->label()->isHighlighted(), c.tintedNow);
        // The two steps straddle the delay: the first stops 0.01 before its end, where nothing may
        // have changed yet, and the second, of 0.02, lands 0.01 past it.
        advance(NBMenuItemCell::MomentaryUnhighlightDelay - 0.01);
        EXPECT_EQ(cell->iconImageView()->tintColor(), c.tintedNow ? menuCellTint : plat::Color::white()) << "not yet";
        advance(0.02);
        EXPECT_EQ(cell->iconImageView()->tintColor(), c.tintedAfterAQuarter ? menuCellTint : plat::Color::white());
    }

    // The menu is a plain panel: its title and icon, white or selected in the tint, carry no halo
    // and read on the evening sky by their own colours.
    auto icon = plat::Image::named("menu_icon");
    ASSERT_TRUE(icon);
    for (bool isSelected : { false, true }) {
        for (plat::Color sky : { NBColor::nightSkyColor() }) {
            SCOPED_TRACE(testing::Message() << "sky " << sky.blue << (isSelected ? ", selected" : ""));
            auto row = tinted(NBSimpleMenuItemCell::create());
            row->setTitleString("Settings");
            // A template image is drawn in the view's tint and not in its own colours, which is
            // why the contrast check below can look for the icon view's tintColor().
            row->setIconImage(icon->withRenderingMode(plat::ImageRenderingMode::AlwaysTemplate));
            row->setSelected(isSelected);
            row->layoutIfNeeded();
            // The host has exactly the row's size and supplies the sky as background, the ground
            // against which the contrast is measured.
            auto host = plat::View::create({ 0, 0, 270, 44 });
            host->setBackgroundColor(sky);
            host->addSubview(row);
            auto picture = plat::LayerRenderer({ 270, 44 }, 2).render(*host->layer());
            ASSERT_TRUE(picture);
            const auto& label = *row->label();
            EXPECT_EQ(label.layer()->shadowOpacity(), 0) << "no halo";
            EXPECT_EQ(row->iconImageView()->layer()->shadowOpacity(), 0) << "no halo round the icon";
            // The picture shows the host, so the label's bounds are converted to host coordinates
            // first. drawnColor is used because a selected row's label is highlighted and its
            // textColor alone need not be what is on screen.
            EXPECT_GE(textContrast(*picture, label.convertRectTo(label.bounds(), host.get()), drawnColor(label), 0.08), 3.0);
            const auto& glyph = *row->iconImageView();
            // A negative inset grows the rectangle by 3 on each side, so a 20 by 20 icon view
            // would be measured as 26 by 26. That brings some background into the area even if the
            // icon fills its view.
            EXPECT_GE(textContrast(*picture, glyph.convertRectTo(glyph.bounds(), host.get()).insetBy(-3, -3), glyph.tintColor(), 0.08), 3.0) << "the icon";
        }
    }

    auto cell = tinted(NBSimpleMenuItemCell::create());
    EXPECT_EQ(cell->cellSeparatorView()->separatorColor(), plat::Color::fromRGB(0, 0, 0, 0.1));
    // Half a point high and flush with the row's lower edge: 43.5 + 0.5 = 44, the height given by
    // tinted().
    EXPECT_EQ(cell->cellSeparatorView()->frame(), (plat::Rect { 0, 43.5, 270, 0.5 }));
    EXPECT_TRUE(cell->answersMenuItemField(NBMenuItemDataFields::IconImage));
    EXPECT_FALSE(cell->answersMenuItemField(NBMenuItemDataFields::SubtitleString));
}

TEST_F(NBMenuItemCellTest, ASubRowsTitleAndValueColoursSayWhatATapDoes)
{
    struct Case {
        const char* name;
        // valueEnabled is the value's own switch, apart from the title's tint. The day and night
        // test turns it on in a row whose title is neither tinted nor touched.
        bool disabled, tinted, touched, valueEnabled;
        plat::Color title;
        bool titleShadow;
        plat::Color value;
        bool valueShadow;
    };
    const plat::Color white = plat::Color::white();
    // A touch inverts the title's tint: it is tinted when exactly one of tinted and touched is
    // set, and white when both or neither are. Disabled overrides both and also the value's
    // switch, giving the faded colour without a shadow. The shadow goes with the tint alone.
    const Case cases[] = {
        { "plain", false, false, false, false, white, false, white, false },
        { "plain, touched", false, false, true, true, menuCellTint, true, menuCellTint, true },
        { "tinted", false, true, false, true, menuCellTint, true, menuCellTint, true },
        { "tinted, touched", false, true, true, false, white, false, white, false },
        { "not selectable now", true, true, false, true, menuCellFaded, false, menuCellFaded, false },
        { "not selectable, plain", true, false, true, false, menuCellFaded, false, menuCellFaded, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = tinted(NBToggleMenuSubItemCell::create());
        cell->setTitleTinted(c.tinted);
        cell->setSelectionDisabled(c.disabled);
        cell->setToggleValueEnabled(c.valueEnabled);
        cell->setHighlighted(c.touched);
        // The title is read through drawnColor because its colour may come from the highlighted
        // state; the value has to carry its colour in textColor itself.
        EXPECT_EQ(drawnColor(*cell->titleLabel()), c.title);
        // No shadow means no shadow colour at all: a transparent colour in its place would fail.
        EXPECT_EQ(cell->titleLabel()->shadowColor(), c.titleShadow ? std::optional(menuCellShadow) : std::nullopt);
        EXPECT_EQ(cell->toggleValueLabel()->textColor(), c.value);
        EXPECT_EQ(cell->toggleValueLabel()->shadowColor(), c.valueShadow ? std::optional(menuCellShadow) : std::nullopt);
        // The menu is a plain panel: a title, value or second line in the tint or in white carries
        // no halo and reads on the evening sky by its own colour.
        cell->setTitleString("Wind Speed");
        cell->setSubtitleString("Wherever you are");
        cell->setToggleValue("MPH");
        cell->layoutIfNeeded();
        for (plat::Color sky : { NBColor::nightSkyColor() }) {
            SCOPED_TRACE(testing::Message() << "sky " << sky.blue);
            auto host = plat::View::create({ 0, 0, 270, 44 });
            host->setBackgroundColor(sky);
            host->addSubview(cell);
            auto picture = plat::LayerRenderer({ 270, 44 }, 2).render(*host->layer());
            ASSERT_TRUE(picture);
            // The cast brings the title's pointer to plat::Label, since a braced list in a
            // range-for needs one element type.
            for (const auto& label : { std::static_pointer_cast<plat::Label>(cell->titleLabel()), cell->toggleValueLabel(), cell->subtitleLabel() }) {
                const plat::Color drawn = drawnColor(*label);
                EXPECT_EQ(label->layer()->shadowOpacity(), 0) << label->text() << ": no halo";
                // A translucent colour is mixed with the sky when it is drawn, so the picture does
                // not show it as stated. Only opaque text is compared with its own colour.
                if (drawn.alpha == 1) {
                    EXPECT_GE(textContrast(*picture, label->convertRectTo(label->bounds(), host.get()), drawn, 0.08), 3.0) << label->text();
                }
            }
            // A view has one superview, so the cell leaves this host before another one could take
            // it.
            cell->removeFromSuperview();
        }
    }
    auto cell = tinted(NBToggleMenuSubItemCell::create());
    EXPECT_TRUE(cell->isMomentary()) << "a tap moves on; the row does not stay selected";
    cell->setTitleString("Wind Speed");
    cell->setSubtitleString("sub");
    cell->setToggleValue("MPH");
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->toggleValueLabel()->text(), "MPH");
    EXPECT_LT(cell->titleLabel()->frame().maxX(), cell->toggleValueLabel()->frame().minX());
    // Only the lower edges are compared: the subtitle has to reach further down than the title,
    // while their frames may still overlap.
    EXPECT_LT(cell->titleLabel()->frame().maxY(), cell->subtitleLabel()->frame().maxY());
}

TEST_F(NBMenuItemCellTest, AToggleRowRebuildsItsSegmentsOnlyForNewNamesAndReportsThePick)
{
    auto cell = tinted(NBToggleMenuItemCell::create());
    auto delegate = std::make_shared<RecordingToggleDelegate>();
    cell->setDelegate(delegate);
    auto control = cell->segmentedControl();
    cell->setToggleItemValues({ "°F", "°C" });
    cell->setSelectedToggleItemIndex(1);
    ASSERT_EQ(control->numberOfSegments(), 2u);
    EXPECT_EQ(cell->selectedToggleItemIndex(), 1u);

    cell->setToggleItemValues({ "°F", "°C" });
    EXPECT_EQ(cell->selectedToggleItemIndex(), 1u) << "the same names: untouched";
    // Index 1 would also be valid among three names, yet it is cleared: new names rebuild the
    // segments, and a rebuild drops the selection. A caller has to select again after changing the
    // names.
    cell->setToggleItemValues({ "A", "B", "C" });
    EXPECT_EQ(control->titleForSegment(2), "C");
    EXPECT_EQ(cell->selectedToggleItemIndex(), std::nullopt) << "rebuilt";

    // With three segments the valid indices are 0 to 2, so -1 and 3 lie just outside, and the last
    // value is no index at all. Selecting 2 first in each round proves that the second call
    // cleared the selection, and that it was not simply empty already.
    for (std::optional<std::int64_t> index : { std::optional<std::int64_t>(-1), std::optional<std::int64_t>(3), std::optional<std::int64_t>() }) {
        cell->setSelectedToggleItemIndex(2);
        cell->setSelectedToggleItemIndex(index);
        EXPECT_EQ(cell->selectedToggleItemIndex(), std::nullopt);
    }

    // Setting the index does not report anything by itself, so the value-changed event is sent by
    // hand, as a tap would. The single entry in picked also shows that the earlier calls to
    // setSelectedToggleItemIndex stayed silent.
    control->setSelectedSegmentIndex(2);
    control->sendActionsForControlEvents(plat::ControlEventValueChanged);
    EXPECT_EQ(delegate->picked, std::vector<std::size_t> { 2 });
    EXPECT_GT(control->frame().minX(), cell->label()->frame().minX());
    EXPECT_LE(control->frame().maxX(), 270);
}

// The menu's panel is dark by day and by night (by day the day sky under the panel's veil): its
// rows are white and read by their own colours as body text; a hint, fainter, at 3:1; a value
// switched off ("OFF") in the row's own white, the one switched on in the menu's tint for that sky;
// the icon white too. No halo anywhere.
TEST_F(NBMenuItemCellTest, ByDayAndByNightTheRowsReadWhiteOnTheMenusPanel)
{
    for (NBSky sky : { NBSky::Day, NBSky::Night }) {
        SCOPED_TRACE(sky == NBSky::Day ? "day" : "night");
        const plat::Color ground = NBPlainPanel::color(sky);
        const plat::Color tint = NBMenuViewController::tintForSky(sky);
        auto panel = plat::View::create({ 0, 0, 270, 100 });
        panel->setBackgroundColor(ground);
        // Set on the panel only. The cells get no tint of their own here, so the value switched on
        // at the end takes it from the view above.
        panel->setTintColor(tint);
        auto row = NBSimpleMenuItemCell::create();
        row->setFrame({ 0, 0, 270, 44 });
        row->setTitleString("Settings");
        auto icon = plat::Image::named("menu_icon");
        ASSERT_TRUE(icon);
        row->setIconImage(icon->withRenderingMode(plat::ImageRenderingMode::AlwaysTemplate));
        auto sub = NBToggleMenuSubItemCell::create();
        // Starts at 44, where the first row ends, and stops at 94, inside the panel's 100, so
        // neither row covers the other in the picture.
        sub->setFrame({ 0, 44, 270, 50 });
        sub->setTitleString("Current Location");
        sub->setSubtitleString("Wherever you are");
        sub->setToggleValue("OFF");
        panel->addSubview(row);
        panel->addSubview(sub);
        panel->layoutIfNeeded();
        const plat::Color white = plat::Color::white();
        EXPECT_EQ(row->label()->textColor(), white);
        EXPECT_EQ(row->iconImageView()->tintColor(), white);
        EXPECT_EQ(sub->titleLabel()->textColor(), white);
        EXPECT_EQ(sub->toggleValueLabel()->textColor(), white) << "OFF in the row's colour: not faded, not disabled";

        auto picture = plat::LayerRenderer({ 270, 100 }, 2).render(*panel->layer());
        ASSERT_TRUE(picture);
        const auto in = [&](const plat::View& view) { return view.convertRectTo(view.bounds(), panel.get()); };
        // Gives the opaque colour that a translucent one makes over the ground, each channel
        // weighted by alpha. White at alpha 0.6 over a channel of 0.2 gives 0.6 + 0.2 * 0.4 =
        // 0.68. The hint needs this because its text is fainter than white.
        const auto shown = [&](const plat::Color& c) {
            return plat::Color::fromRGB(c.red * c.alpha + ground.red * (1 - c.alpha), c.green * c.alpha + ground.green * (1 - c.alpha),
                c.blue * c.alpha + ground.blue * (1 - c.alpha));
        };
        EXPECT_GE(textContrast(*picture, in(*row->label()), white, 0.08), 4.5) << "a row";
        EXPECT_GE(textContrast(*picture, in(*row->iconImageView()).insetBy(-3, -3), white, 0.08), 3.0) << "its icon";
        EXPECT_GE(textContrast(*picture, in(*sub->titleLabel()), white, 0.08), 4.5) << "a sub-row";
        EXPECT_GE(textContrast(*picture, in(*sub->subtitleLabel()), shown(sub->subtitleLabel()->textColor()), 0.08), 3.0) << "its hint";
        EXPECT_GE(textContrast(*picture, in(*sub->toggleValueLabel()), white, 0.08), 4.5) << "OFF";
        for (const plat::View* text : { static_cast<const plat::View*>(row->label().get()), static_cast<const plat::View*>(sub->titleLabel().get()),
                 static_cast<const plat::View*>(sub->subtitleLabel().get()), static_cast<const plat::View*>(sub->toggleValueLabel().get()) })
            EXPECT_EQ(text->layer()->shadowOpacity(), 0) << "no halo on the plain panel";

        sub->setToggleValueEnabled(true);
        EXPECT_EQ(sub->toggleValueLabel()->textColor(), tint) << "ON in the menu's tint";
        // The first picture still shows the white OFF colour, so the panel is drawn again before
        // the tint is measured.
        picture = plat::LayerRenderer({ 270, 100 }, 2).render(*panel->layer());
        ASSERT_TRUE(picture);
        EXPECT_GE(textContrast(*picture, in(*sub->toggleValueLabel()), tint, 0.08), 4.5) << "ON";
    }
}

TEST_F(NBMenuItemCellTest, TheBorderlessControlDrawsTitlesOnlyInTheAppsFontsAndFollowsTheTint)
{
    auto control = NBBorderlessSegmentedControl::create({ 0, 0, 88, 29 });
    using State = plat::SegmentedControl::TitleState;
    // The titles not chosen are a fainter white, so the chosen one, in the menu's light tint,
    // reads strongest on the menu's dark panel.
    control->setTintColor(menuCellTint);
    auto normal = control->titleTextAttributes(State::Normal);
    auto selected = control->titleTextAttributes(State::Selected);
    // Weight marks the choice as well as colour: both titles have size 21, light for those not
    // chosen and medium for the chosen one.
    EXPECT_EQ(normal.font, NBFont::lightAppFontOfSize(21));
    EXPECT_EQ(normal.foregroundColor, plat::Color::white().withAlpha(0.6));
    EXPECT_EQ(selected.font, NBFont::mediumAppFontOfSize(21));
    // The picked unit in the tint and the other in white read on the menu's evening sky by their own
    // colours, with no halo.
    EXPECT_EQ(normal.shadow, std::nullopt);
    EXPECT_EQ(selected.shadow, NBFont::textShadow()) << "the drop shadow only";
    control->insertSegmentWithTitle("\u00B0F", 0);
    control->insertSegmentWithTitle("\u00B0C", 1);
    control->setSelectedSegmentIndex(0);
    for (plat::Color sky : { NBColor::nightSkyColor() }) {
        SCOPED_TRACE(testing::Message() << "sky " << sky.blue);
        control->setTintColor(menuCellTint);
        auto host = plat::View::create({ 0, 0, 88, 29 });
        host->setBackgroundColor(sky);
        host->addSubview(control);
        auto picture = plat::LayerRenderer({ 88, 29 }, 2).render(*host->layer());
        ASSERT_TRUE(picture);
        // Two segments share the width of 88, so the chosen one fills 0 to 44 and the other 44 to
        // 88. Each rectangle then holds one title in one colour.
        EXPECT_GE(textContrast(*picture, { 0, 0, 44, 29 }, menuCellTint, 0.08), 3.0);
        const plat::Color unchosen = control->titleTextAttributes(State::Normal).foregroundColor.value();
        const double a = unchosen.alpha;
        // The title not chosen is translucent, so its colour is blended with the sky before it is
        // compared. At alpha 0.6, a sky channel of 0.1 would give 0.64.
        const plat::Color shown = plat::Color::fromRGB(unchosen.red * a + sky.red * (1 - a), unchosen.green * a + sky.green * (1 - a), unchosen.blue * a + sky.blue * (1 - a));
        EXPECT_GE(textContrast(*picture, { 44, 0, 44, 29 }, shown, 0.08), 4.5);
        control->removeFromSuperview();
    }
    // Asserted first because the next line dereferences it. The image is 1 wide and as high as the
    // control, 29.
    ASSERT_TRUE(control->backgroundImage(State::Normal));
    EXPECT_EQ(control->backgroundImage(State::Normal)->size(), (plat::Size { 1, 29 }));
    EXPECT_TRUE(control->dividerImage(State::Normal, State::Normal));

    // The tint changes after the segments exist, so the chosen title's attributes must be renewed
    // then and not only when the control is created.
    control->setTintColor(plat::Color::fromHex(0xff8800));
    EXPECT_EQ(control->titleTextAttributes(State::Selected).foregroundColor, plat::Color::fromHex(0xff8800));
}

}
