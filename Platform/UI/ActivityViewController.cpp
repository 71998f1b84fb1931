/*
 * Shows a share sheet and keeps a record of it on disk. loadView builds a tile for each offered
 * activity and a Cancel button; viewWillAppear copies the items into a fresh folder with a JSON
 * record. Tiles go through performActivity and Cancel through cancel, and both end in finish,
 * which writes the choice into the record, dismisses the sheet and passes the choice to the
 * completion. The activity itself, such as sending or printing, is not carried out here.
 */
#include "Platform/UI/ActivityViewController.h"

#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Screen.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <system_error>

namespace plat {

namespace {

constexpr double Margin = 8;
constexpr double RowHeight = 96;
constexpr double TileSize = 56;
constexpr double GlyphSide = 30;
constexpr double CancelHeight = 56;
constexpr int TilesPerRow = 4;

// How one activity appears: name goes into the record and the glyph's image name, title is what
// the user reads.
struct ActivityLook {
    ActivityType type;
    const char* name;
    const char* title;
    /// The tile's colour; the share row's tiles are coloured, the action row's light grey.
    Color tint;
    bool sharesOut;
};

// The order here is the order of the tiles within their rows and of the record's offered list.
constexpr ActivityLook Looks[] = {
    { ActivityType::Message, "message", "Message", Color::fromRGB(0.30, 0.85, 0.39), true },
    { ActivityType::Mail, "mail", "Mail", Color::fromRGB(0.10, 0.53, 0.98), true },
    { ActivityType::PostToTwitter, "postToTwitter", "Twitter", Color::fromRGB(0.33, 0.67, 0.93), true },
    { ActivityType::PostToFacebook, "postToFacebook", "Facebook", Color::fromRGB(0.23, 0.35, 0.60), true },
    { ActivityType::SaveToCameraRoll, "saveToCameraRoll", "Save Image", Color::fromWhite(0.90), false },
    { ActivityType::AssignToContact, "assignToContact", "Assign to Contact", Color::fromWhite(0.90), false },
    { ActivityType::CopyToPasteboard, "copyToPasteboard", "Copy", Color::fromWhite(0.90), false },
    { ActivityType::Print, "print", "Print", Color::fromWhite(0.90), false },
};

// Finds the entry by a linear search. A type without an entry gets the first one, Message, so the
// returned reference is always valid.
const ActivityLook& look(ActivityType type)
{
    for (const auto& entry : Looks) {
        if (entry.type == type)
            return entry;
    }
    return Looks[0];
}

/// A tile: a rounded square with the activity's glyph (the named image "ShareActivity_" and the
/// activity's name, drawn as a template; its initial where the image is missing), its title
/// underneath.
std::shared_ptr<Button> makeTile(const ActivityLook& look, const Rect& frame)
{
    auto button = Button::create();
    button->setFrame(frame);
    button->setAccessibilityLabel(look.title);
    // In a 76 wide column the 56 wide square starts at 10. Downwards, 8 + 56 + 4 puts the title at
    // 68, and its height of 28 ends it at 96, the row height.
    auto square = View::create({ (frame.width() - TileSize) / 2, 8, TileSize, TileSize });
    square->setBackgroundColor(look.tint);
    square->layer()->setCornerRadius(13);
    // Square and title take no touches themselves, so a tap on them goes to the button.
    square->setUserInteractionEnabled(false);
    const Color ink = look.sharesOut ? Color::white() : Color::fromWhite(0.35);
    if (auto glyph = Image::named(std::string(ActivityViewController::GlyphImagePrefix) + look.name)) {
        const double inset = (TileSize - GlyphSide) / 2;
        auto picture = ImageView::create(glyph->withRenderingMode(ImageRenderingMode::AlwaysTemplate));
        picture->setFrame({ inset, inset, GlyphSide, GlyphSide });
        picture->setTintColor(ink);
        picture->setUserInteractionEnabled(false);
        square->addSubview(picture);
    } else {
        auto initial = Label::create({ 0, 0, TileSize, TileSize });
        initial->setText(std::string(1, look.title[0]));
        initial->setFont(Font::system(28, Font::Weight::Light));
        initial->setTextColor(ink);
        initial->setTextAlignment(TextAlignment::Center);
        square->addSubview(initial);
    }
    button->addSubview(square);
    auto title = Label::create({ 2, 8 + TileSize + 4, frame.width() - 4, 28 });
    title->setText(look.title);
    title->setFont(Font::system(11));
    title->setTextColor(Color::fromWhite(0.2));
    title->setTextAlignment(TextAlignment::Center);
    title->setNumberOfLines(2);
    title->setUserInteractionEnabled(false);
    button->addSubview(title);
    return button;
}

// Returns the lowest numbered folder that does not exist yet, without creating it: with share-1
// and share-2 present it gives share-3. If the check itself fails, exists returns false, so the
// loop still ends and writeRecord meets the failure.
std::filesystem::path nextShareFolder()
{
    const auto shared = Container::current().home() / ActivityViewController::SharedFolderName;
    for (int n = 1;; ++n) {
        auto folder = shared / ("share-" + std::to_string(n));
        std::error_code error;
        if (!std::filesystem::exists(folder, error))
            return folder;
    }
}

}

const char* activityTypeName(ActivityType type) { return look(type).name; }
const char* activityTypeTitle(ActivityType type) { return look(type).title; }

ActivityItem ActivityItem::withImage(std::shared_ptr<const Image> image, int orientation)
{
    ActivityItem item;
    item.image = std::move(image);
    item.imageOrientation = orientation;
    return item;
}

// The extension comes without its dot, as writeRecord adds one; an empty one ends up as .data.
ActivityItem ActivityItem::withData(std::vector<std::uint8_t> data, std::string extension)
{
    ActivityItem item;
    item.data = std::move(data);
    item.dataExtension = std::move(extension);
    return item;
}

std::shared_ptr<ActivityViewController> ActivityViewController::create(std::vector<ActivityItem> items)
{
    return std::make_shared<ActivityViewController>(std::move(items));
}

ActivityViewController::ActivityViewController(std::vector<ActivityItem> items)
    : m_items(std::move(items))
{
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    // The dimming fades in over the app while the panel slides up (`viewWillAppear`).
    setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
}

ActivityViewController::~ActivityViewController() = default;

// Filters the table by exclusions, then by content: Message, Mail and Copy are offered whatever
// the items are, the others need at least one image. A lone data item with Mail excluded gives
// Message and Copy, in table order.
std::vector<ActivityType> ActivityViewController::offeredActivityTypes() const
{
    const bool hasImage = std::any_of(m_items.begin(), m_items.end(), [](const ActivityItem& item) { return item.isImage(); });
    std::vector<ActivityType> offered;
    for (const auto& entry : Looks) {
        if (std::find(m_excluded.begin(), m_excluded.end(), entry.type) != m_excluded.end())
            continue;
        const bool forData = entry.type == ActivityType::Message || entry.type == ActivityType::Mail || entry.type == ActivityType::CopyToPasteboard;
        if (hasImage || forData)
            offered.push_back(entry.type);
    }
    return offered;
}

// Asks for view() first because loadView fills the tile list. Gives null for an activity that had
// no tile when the view was built.
std::shared_ptr<Button> ActivityViewController::buttonForActivityType(ActivityType type)
{
    view();
    for (const auto& [tileType, button] : m_tiles) {
        if (tileType == type)
            return button;
    }
    return nullptr;
}

// Lays the sheet out from the bottom up: Cancel first, then the panel above it, as tall as its
// rows. Exclusions and bottom inset are read here, so they have to be in place before the view
// loads.
void ActivityViewController::loadView()
{
    const Rect screen = Screen::mainBounds();
    auto root = View::create(screen);
    root->setBackgroundColor(Color::fromWhite(0, 0.4));
    setView(root);

    std::vector<ActivityType> shareRow;
    std::vector<ActivityType> actionRow;
    for (ActivityType type : offeredActivityTypes())
        (look(type).sharesOut ? shareRow : actionRow).push_back(type);
    std::vector<std::vector<ActivityType>> rows;
    // Share rows come before action rows, and the two groups never mix in a row. Five tiles in one
    // group would give rows of four and one; an empty group adds no row.
    for (auto* row : { &shareRow, &actionRow }) {
        // A row holds four tiles; more wrap onto the next.
        for (std::size_t start = 0; start < row->size(); start += TilesPerRow)
            rows.emplace_back(row->begin() + std::ptrdiff_t(start), row->begin() + std::ptrdiff_t(std::min(row->size(), start + TilesPerRow)));
    }

    const double width = screen.width() - 2 * Margin;
    // On a 320 by 568 screen with no inset and two rows, width is 304 and panelHeight 192; Cancel
    // starts at 568 - 8 - 56 = 504 and the panel at 504 - 8 - 192 = 304.
    const double panelHeight = RowHeight * double(rows.size());
    // Standing on the room kept at the bottom, the sheet leaves a bar there in sight and untouched.
    const double cancelTop = screen.height() - std::max(0.0, m_bottomInset) - Margin - CancelHeight;
    auto panel = m_panel = View::create({ Margin, cancelTop - Margin - panelHeight, width, panelHeight });
    panel->setBackgroundColor(Color::fromWhite(0.97, 0.96));
    panel->layer()->setCornerRadius(12);
    panel->setClipsToBounds(true);
    panel->setAutoresizingMask(AutoresizingFlexibleTopMargin | AutoresizingFlexibleWidth);
    root->addSubview(panel);
    // The buttons get a weak reference: the sheet holds them in its members, and a strong one back
    // would form a cycle that keeps it alive.
    std::weak_ptr<ActivityViewController> self = std::static_pointer_cast<ActivityViewController>(shared_from_this());
    const double column = width / TilesPerRow;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) {
            auto line = View::create({ 0, RowHeight * double(r), width, 0.5 });
            line->setBackgroundColor(Color::fromWhite(0.8));
            line->setAutoresizingMask(AutoresizingFlexibleWidth);
            panel->addSubview(line);
        }
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const ActivityType type = rows[r][c];
            auto tile = makeTile(look(type), { column * double(c), RowHeight * double(r), column, RowHeight });
            tile->addTarget(self, [type](ActivityViewController& sheet) { sheet.performActivity(type); }, ControlEventTouchUpInside);
            panel->addSubview(tile);
            m_tiles.emplace_back(type, tile);
        }
    }

    m_cancelButton = Button::create(Button::Type::System);
    m_cancelButton->setFrame({ Margin, cancelTop, width, CancelHeight });
    m_cancelButton->setBackgroundColor(Color::white());
    m_cancelButton->layer()->setCornerRadius(12);
    m_cancelButton->setTitle("Cancel");
    m_cancelButton->titleLabel()->setFont(Font::boldSystem(20));
    m_cancelButton->setAccessibilityLabel("Cancel");
    m_cancelButton->setAutoresizingMask(AutoresizingFlexibleTopMargin | AutoresizingFlexibleWidth);
    m_cancelButton->addTarget(self, [](ActivityViewController& sheet) { sheet.cancel(); }, ControlEventTouchUpInside);
    root->addSubview(m_cancelButton);
}

void ActivityViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // A second appearance finds the folder set and writes nothing. After a failed write it is
    // still unset, so the next appearance tries again.
    if (!m_recordFolder)
        writeRecord();
    if (!animated || !m_panel)
        return;
    // Panel and Cancel rise from below the screen's bottom edge.
    const double rise = view()->bounds().height() - m_panel->frame().minY();
    // Both parts move by the same distance, so their gap stays. With a view 568 high and the panel
    // at 304, rise is 264, which puts the panel's top exactly at the bottom edge.
    for (const auto& part : { m_panel, std::static_pointer_cast<View>(m_cancelButton) }) {
        const Rect frame = part->frame();
        View::performWithoutAnimation([&] { part->setFrame(frame.offsetBy(0, rise)); });
        View::animate(0.3, 0, { .curve = AnimationCurve::EaseOut }, [&] { part->setFrame(frame); });
    }
}

// Writes each item to its own file in a fresh folder, then the record that describes them. If a
// write fails the folder is removed again, and m_recordFolder is set only at the end, so finish
// never updates a half-written record. The sheet works without a record too.
void ActivityViewController::writeRecord()
{
    const auto folder = nextShareFolder();
    if (!files::createDirectories(folder)) {
        log::error("share sheet: cannot create " + folder.string());
        return;
    }
    nlohmann::json items = nlohmann::json::array();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const auto& item = m_items[i];
        const std::string stem = "item-" + std::to_string(i + 1);
        nlohmann::json entry;
        if (item.isImage()) {
            const std::string file = stem + ".png";
            Error error;
            if (!item.image->writePNG(folder / file, &error)) {
                log::error("share sheet: cannot write " + (folder / file).string() + ": " + error.localizedDescription());
                files::removeRecursively(folder);
                return;
            }
            entry = { { "file", file }, { "kind", "image" }, { "pixelWidth", item.image->pixelWidth() },
                { "pixelHeight", item.image->pixelHeight() }, { "scale", item.image->scale() }, { "orientation", item.imageOrientation } };
        } else {
            const std::string file = stem + "." + (item.dataExtension.empty() ? std::string("data") : item.dataExtension);
            if (!files::writeAtomically(folder / file, std::span<const std::uint8_t>(item.data))) {
                log::error("share sheet: cannot write " + (folder / file).string());
                files::removeRecursively(folder);
                return;
            }
            entry = { { "file", file }, { "kind", "data" }, { "bytes", item.data.size() } };
        }
        items.push_back(std::move(entry));
    }
    nlohmann::json offered = nlohmann::json::array();
    for (ActivityType type : offeredActivityTypes())
        offered.push_back(activityTypeName(type));
    nlohmann::json excluded = nlohmann::json::array();
    for (ActivityType type : m_excluded)
        excluded.push_back(activityTypeName(type));
    // Starts out as not chosen and not completed, which is what remains if the process ends with
    // the sheet open; finish fills both in.
    nlohmann::json record = { { "items", items }, { "offered", offered }, { "excluded", excluded }, { "chosen", nullptr }, { "completed", false } };
    if (!files::writeAtomically(folder / RecordFileName, record.dump(2) + "\n")) {
        log::error("share sheet: cannot write its record in " + folder.string());
        files::removeRecursively(folder);
        return;
    }
    m_recordFolder = folder;
}

// Ignores an activity that is not offered at this moment, so a call that does not come from a tile
// is held to the same limits.
void ActivityViewController::performActivity(ActivityType type)
{
    const auto offered = offeredActivityTypes();
    if (std::find(offered.begin(), offered.end(), type) == offered.end())
        return;
    finish(type);
}

void ActivityViewController::cancel() { finish(std::nullopt); }

// Ends the sheet for a choice, or for Cancel when chosen is empty. The first call wins: m_finished
// is set before anything else, so a second tap during the dismissal changes neither the record nor
// the result.
void ActivityViewController::finish(std::optional<ActivityType> chosen)
{
    if (m_finished)
        return;
    m_finished = true;
    auto keep = shared_from_this();
    if (m_recordFolder) {
        const auto file = *m_recordFolder / RecordFileName;
        auto text = files::read(file);
        // With exceptions off, broken text parses to a discarded value, and an unreadable file
        // gives null; neither is an object, so the record is left alone and the sheet still
        // finishes.
        auto record = text ? nlohmann::json::parse(text->begin(), text->end(), nullptr, false) : nlohmann::json();
        if (record.is_object()) {
            record["chosen"] = chosen ? nlohmann::json(activityTypeName(*chosen)) : nlohmann::json(nullptr);
            record["completed"] = chosen.has_value();
            files::writeAtomically(file, record.dump(2) + "\n");
        }
    }
    // Taken out of the member so that what it captured need not live as long as the sheet. Moving
    // alone may not leave the member empty, hence the explicit null.
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    // Captures copies and not the sheet, so it can run after the sheet is gone. Cancel calls the
    // completion with an empty choice and false.
    auto done = [completion, chosen] {
        if (completion)
            completion(chosen, chosen.has_value());
    };
    // A sheet that was never presented has nothing to dismiss, and still completes once.
    if (!presentingViewController()) {
        done();
        return;
    }
    dismissViewController(true, done);
}

}
