// Where a text lies decides its halo: straight on the sky (a card's rows and title) it keeps the
// soft dark halo that carries it over a bright sky, cloud and snow; on a plain panel (the side
// menu) it reads by its own colour and carries none, in any state of its row.

#include "ViewControllers/ForecastCards/Daily/NBDailyForecastCell.h"
#include "ViewControllers/ForecastCards/NBCardNibParts.h"
#include "ViewControllers/Menu/NBBorderlessSegmentedControl.h"
#include "ViewControllers/Menu/NBSimpleMenuItemCell.h"
#include "ViewControllers/Menu/NBSimpleMenuSubItemCell.h"
#include "ViewControllers/Menu/NBToggleMenuSubItemCell.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "UIToolkit/NBColor.h"
#include "UIToolkit/NBShadowedHighlightLabel.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "UIToolkit/NBTintedLabel.h"
#include "tests/Support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class NBTextHaloPlacesTest : public veldrin::test::ManualClockTest { };

// A halo, not a drop shadow: a shadow spread round the glyphs, centred on them.
bool hasHalo(const plat::View& view)
{
    const auto& layer = *view.layer();
    return layer.shadowOpacity() > 0 && layer.shadowSpread() > 0 && layer.shadowOffset() == plat::Size { 0, 0 };
}

struct Text {
    std::string what;
    std::shared_ptr<plat::View> view;
};

// Each menu row in each of its states, with every text (and glyph) it shows.
std::vector<Text> menuTexts()
{
    std::vector<Text> texts;
    for (bool selected : { false, true }) {
        const std::string state = selected ? ", selected" : "";
        auto row = NBSimpleMenuItemCell::create();
        row->setTintColor(NBColor::appTintColor());
        row->setTitleString("Settings");
        row->setSelected(selected);
        row->layoutIfNeeded();
        texts.push_back({ "the row's title" + state, row->label() });
        texts.push_back({ "the row's icon" + state, row->iconImageView() });

        for (bool enabled : { false, true }) {
            const std::string value = state + (enabled ? ", value on" : ", value off");
            auto toggle = NBToggleMenuSubItemCell::create();
            toggle->setTintColor(NBColor::appTintColor());
            toggle->setTitleString("Wind Speed");
            toggle->setSubtitleString("Version 1.0");
            toggle->setToggleValue("MPH");
            toggle->setToggleValueEnabled(enabled);
            toggle->setSelected(selected);
            toggle->layoutIfNeeded();
            texts.push_back({ "the sub-row's title" + value, toggle->titleLabel() });
            texts.push_back({ "the sub-row's second line" + value, toggle->subtitleLabel() });
            texts.push_back({ "the sub-row's value" + value, toggle->toggleValueLabel() });
        }
    }
    return texts;
}

}

TEST_F(NBTextHaloPlacesTest, TextOnTheMenuCarriesNoHaloAndTextOnTheSkyDoes)
{
    for (const auto& text : menuTexts()) {
        SCOPED_TRACE(text.what);
        EXPECT_FALSE(hasHalo(*text.view)) << "on the menu's plain panel";
    }
    // The units' titles, drawn by the control from their attributes.
    auto units = NBBorderlessSegmentedControl::create({ 0, 0, 88, 29 });
    for (auto state : { plat::SegmentedControl::TitleState::Normal, plat::SegmentedControl::TitleState::Selected }) {
        const auto shadow = units->titleTextAttributes(state).shadow;
        EXPECT_TRUE(!shadow || shadow->spread == 0) << "the units carry no halo";
    }

    // A card's row and title lie straight on the sky.
    auto card = plat::View::create({ 0, 0, 320, 300 });
    card->setTintColor(NBColor::appTintColor());
    auto row = NBDailyForecastCell::create({ 0, 40, 320, 76 });
    card->addSubview(row);
    auto title = nb_addCardTitleLabel(*card, { 10, 0, 300, 30 });
    row->configureForForecast(nullptr);
    const Text onSky[] = {
        { "the card's title", title },
        { "the row's date", row->dateLabel() },
        { "the row's summary", row->summaryLabel() },
        { "the row's chance", row->precipitationLabel() },
        { "the row's temperatures", row->temperatureRangeLabel() },
    };
    for (const auto& text : onSky) {
        SCOPED_TRACE(text.what);
        EXPECT_TRUE(hasHalo(*text.view)) << "on the sky";
        EXPECT_EQ(text.view->layer()->shadowColor(), plat::Color::black()) << "a dark halo: it does not show on the night sky";
    }
    EXPECT_EQ(title->textColor(), NBSkyTextHalo::colorOnSky(NBColor::appTintColor())) << "the tint that reads on the night sky";
}
