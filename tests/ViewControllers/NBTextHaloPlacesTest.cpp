// Where a text lies decides its halo: straight on the sky (a card's rows and title) it keeps the
// soft dark halo that carries it over a bright sky, cloud and snow, where its colour needs one (the
// day's dark tint needs none); on a plain panel (the side menu, an overlay) it reads by its own
// colour and carries none, in any state of its row.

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
#include "UIToolkit/NBColorShading.h"
#include "UIToolkit/NBShadowedHighlightLabel.h"
#include "UIToolkit/NBSkyTextHalo.h"
#include "UIToolkit/NBTintedLabel.h"
#include "tests/Support/ManualClockTest.h"
#include "tests/Support/SkyBearer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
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

    // A card's row and title lie straight on the sky of their page; the same row in an overlay
    // lies on its panel.
    struct Ground {
        const char* what;
        std::optional<NBSky> sky;
    };
    const Ground grounds[] = { { "the night sky", NBSky::Night }, { "the day sky", NBSky::Day }, { "a grey day's sky", NBSky::day(0.12, 0.39) },
        { "an overlay's panel", std::nullopt } };
    for (const auto& ground : grounds) {
        SCOPED_TRACE(ground.what);
        auto page = veldrin::test::SkyBearer::create(ground.sky.value_or(NBSky::Night));
        auto card = plat::View::create({ 0, 0, 320, 300 });
        card->setTintColor(NBColor::appTintColor());
        if (ground.sky)
            page->view()->addSubview(card);
        auto row = NBDailyForecastCell::create({ 0, 40, 320, 76 });
        card->addSubview(row);
        auto title = nb_addCardTitleLabel(*card, { 10, 0, 300, 30 });
        NBDailyForecast dry;
        row->configureForForecast(&dry);
        struct Case {
            const char* what;
            std::shared_ptr<plat::View> view;
            bool tinted;
        };
        const Case texts[] = {
            { "the card's title", title, true },
            { "the row's date", row->dateLabel(), true },
            { "the row's summary", row->summaryLabel(), false },
            { "the row's chance", row->precipitationLabel(), false },
            { "the row's temperatures", row->temperatureRangeLabel(), true },
        };
        for (const auto& text : texts) {
            SCOPED_TRACE(text.what);
            // Where the day sky is bright enough for the dark tint, the dry day's faint chance takes
            // the dark colour of the row's low.
            const bool darkTint = ground.sky && !NBSkyTextHalo::isLightText(NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), *ground.sky));
            const bool dark = darkTint && (text.tinted || text.view == row->precipitationLabel());
            EXPECT_EQ(hasHalo(*text.view), ground.sky && !dark) << "a halo only on the sky, round light text";
            if (hasHalo(*text.view)) {
                EXPECT_LT(nb_relativeLuminance(text.view->layer()->shadowColor()), 0.02) << "a dark halo: it does not show on the night sky";
            }
        }
        if (ground.sky)
            EXPECT_EQ(title->textColor(), NBSkyTextHalo::colorOnSky(NBColor::appTintColor(), *ground.sky)) << "the tint that reads on its sky";
        else
            EXPECT_EQ(title->textColor(), NBColor::appTintColor()) << "the tint itself";
    }
}
