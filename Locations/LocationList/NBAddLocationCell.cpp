/*
 * Builds the add tile in code and publishes it as a nib, so that it loads by name. The registered
 * factory makes the button and the words beneath it, and waking the cell then adds the separator.
 * A press travels from the button through the cell to a weakly held delegate, and without a
 * delegate it does nothing. Turning the tile into a filler only hides views, so the same cell can
 * switch back later.
 */
#include "Locations/LocationList/NBAddLocationCell.h"

#include "Locations/LocationList/NBLocationListCell.h"
#include "Platform/Foundation/Resources.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/NibRegistry.h"
#include "UIToolkit/NBFont.h"
#include "UIToolkit/NBSeparatorView.h"
#include "UIToolkit/NBTintedLabel.h"

using namespace plat;

void NBAddLocationCell::registerNib()
{
    // The static's initialiser runs once, however often this is called, but the factory it
    // registers makes a new cell for a load.
    static const bool registered = [] {
        NibRegistry::registerNib(NibName, [](Nib& nib) {
            // As big as a location tile; the button, its plus in the middle, where the tiles show
            // their temperature. A tap beside it is a tap on the tile.
            auto cell = std::make_shared<NBAddLocationCell>(Rect { {}, NBLocationListCell::TileSize });
            auto button = Button::create(Button::Type::Custom);
            Size tile = NBLocationListCell::TileSize;
            button->setFrame({ (tile.width - ButtonSide) / 2, (tile.height - ButtonSide) / 2, ButtonSide, ButtonSide });
            button->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin | AutoresizingFlexibleTopMargin
                | AutoresizingFlexibleBottomMargin);
            // The bar's plus, in the list's tint.
            auto plus = Image::named("add_icon");
            button->setImage(plus ? plus->withRenderingMode(ImageRenderingMode::AlwaysTemplate) : nullptr);
            button->setAccessibilityLabel("Add Location");
            // The cell owns the button, so the target is weak; a strong one would make a cycle
            // that keeps both alive.
            button->addTarget(std::weak_ptr(cell), &NBAddLocationCell::addLocation, ControlEventTouchUpInside);
            cell->contentView()->addSubview(button);
            cell->m_addButton = button;
            // The words under the plus, where a location tile shows its weather text.
            auto title = NBTintedLabel::create({ 4, (tile.height + ButtonSide) / 2, tile.width - 8, 16 });
            title->setText(plat::resources::localizedString("AddLocation_Abbr14"));
            title->setFont(NBFont::regularAppFontOfSize(12));
            title->setTextAlignment(TextAlignment::Center);
            title->setAdjustsFontSizeToFitWidth(true);
            title->setUserInteractionEnabled(false);
            title->setUseShadow(false);
            title->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);
            cell->contentView()->addSubview(title);
            cell->m_titleLabel = title;
            nib.addTopLevelObject(cell);
        });
        return true;
    }();
    (void)registered;
}

std::shared_ptr<NBAddLocationCell> NBAddLocationCell::createFromNib()
{
    registerNib();
    auto nib = NibRegistry::load(NibName);
    return nib ? nib->firstTopLevelObject<NBAddLocationCell>() : nullptr;
}

NBAddLocationCell::NBAddLocationCell(const Rect& frame)
    : CollectionViewCell(frame)
{
}

void NBAddLocationCell::awakeFromNib()
{
    auto content = contentView();
    // Placed from the content's current width; the flexible left margin then holds it to the right
    // edge when the tile is resized. Waking the same cell twice would add a second separator.
    m_separatorView = NBSeparatorView::create({ content->bounds().width() - 1, 30, 1, 82 });
    m_separatorView->setColor(Color::white());
    m_separatorView->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
    content->addSubview(m_separatorView);
    // A cell made by the constructor alone has no button, since only the nib's factory creates it.
    if (m_addButton)
        m_addButton->setExclusiveTouch(true);
}

void NBAddLocationCell::setFiller(bool filler)
{
    // The separator is left alone, so a filler still shows its dividing line.
    m_filler = filler;
    if (m_addButton)
        m_addButton->setHidden(filler);
    if (m_titleLabel)
        m_titleLabel->setHidden(filler);
}

void NBAddLocationCell::addLocation()
{
    // The delegate may drop the last reference to this tile while it handles the press; this one
    // keeps it alive until the call returns.
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->addLocationCellAddLocationPressed(*this);
}
