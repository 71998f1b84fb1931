#pragma once

#include "Platform/UI/ViewController.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat {

class Button;
class Image;
class View;

/// What the share sheet can do with its items.
enum class ActivityType {
    Message,
    Mail,
    PostToTwitter,
    PostToFacebook,
    SaveToCameraRoll,
    AssignToContact,
    CopyToPasteboard,
    Print,
};

/// The name an activity has in the share record ("mail", "copyToPasteboard").
const char* activityTypeName(ActivityType);
/// The title under its tile ("Mail", "Copy").
const char* activityTypeTitle(ActivityType);

/// One thing to share: an image, with the orientation a viewer turns it by (0 up, 1 down, 2 left,
/// 3 right, as the phone counts them), or data of a kind named by its file extension ("gif").
struct ActivityItem {
    std::shared_ptr<const Image> image;
    int imageOrientation { 0 };
    std::vector<std::uint8_t> data;
    std::string dataExtension;

    static ActivityItem withImage(std::shared_ptr<const Image> image, int orientation = 0);
    static ActivityItem withData(std::vector<std::uint8_t> data, std::string extension);
    bool isImage() const { return image != nullptr; }
};

/// The share sheet: a panel at the bottom of the screen with a row of ways to share the items
/// (message, mail, social networks) above a row of things to do with them (save, assign to a
/// contact, copy, print) and a Cancel button, over the presenter's dimmed screen. Presented
/// modally over full screen, usually animated: the dimming fades in as the panel rises. Each tile
/// shows its activity's glyph, the named image `GlyphImagePrefix` + the activity's name (its
/// initial when there is no such image). An app that keeps a bar along the screen's bottom edge
/// sets `bottomInset`, and the sheet stands above it.
///
/// Nothing leaves the machine: what was shared is recorded in the container instead, so tests and
/// a person can see it. When the sheet appears, its items are written to a new folder
/// `Shared/share-<n>/` (`item-1.png` for an image, `item-2.gif` for GIF data, ...) with
/// `record.json`: the items (file, kind, pixel size, scale, orientation), the activities offered
/// and those excluded. When the user picks an activity or cancels, the record gets `"chosen"` (the
/// activity's name, or null) and `"completed"`, the sheet goes away, and the completion handler
/// runs once.
///
/// Main thread only.
class ActivityViewController final : public ViewController {
public:
    static constexpr const char* SharedFolderName = "Shared";
    static constexpr const char* RecordFileName = "record.json";
    static constexpr const char* GlyphImagePrefix = "ShareActivity_";
    using CompletionHandler = std::function<void(std::optional<ActivityType> chosen, bool completed)>;

    static std::shared_ptr<ActivityViewController> create(std::vector<ActivityItem> items);
    explicit ActivityViewController(std::vector<ActivityItem> items);
    ~ActivityViewController() override;

    const std::vector<ActivityItem>& activityItems() const { return m_items; }
    const std::vector<ActivityType>& excludedActivityTypes() const { return m_excluded; }
    /// Set before the sheet is shown.
    void setExcludedActivityTypes(std::vector<ActivityType> types) { m_excluded = std::move(types); }
    void setCompletionHandler(CompletionHandler handler) { m_completion = std::move(handler); }
    /// The room kept clear along the screen's bottom edge, under the Cancel button; 0 by default.
    /// Set before the sheet is shown.
    double bottomInset() const { return m_bottomInset; }
    void setBottomInset(double inset) { m_bottomInset = inset; }

    /// What the sheet offers for its items, in the order shown, the excluded ones left out: every
    /// activity for an image; message, mail and copy when only data is shared.
    std::vector<ActivityType> offeredActivityTypes() const;

    /// The folder this sheet's items and record went to; none until it appears, or when they
    /// could not be written (said in the log; the half-written folder is removed).
    const std::optional<std::filesystem::path>& recordFolder() const { return m_recordFolder; }
    /// The tile of an offered activity; none for one not offered.
    std::shared_ptr<Button> buttonForActivityType(ActivityType);
    const std::shared_ptr<Button>& cancelButton() const { return m_cancelButton; }

    /// As if the user tapped the activity's tile: recorded as chosen and completed, then the
    /// sheet is dismissed. An activity not offered, or a second choice, does nothing.
    void performActivity(ActivityType);
    /// As if the user tapped Cancel.
    void cancel();
    /// Escape cancels, as the Cancel button does.
    bool accessibilityPerformEscape() override
    {
        cancel();
        return true;
    }

    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    void writeRecord();
    void finish(std::optional<ActivityType> chosen);

    std::vector<ActivityItem> m_items;
    std::vector<ActivityType> m_excluded;
    CompletionHandler m_completion;
    std::optional<std::filesystem::path> m_recordFolder;
    std::shared_ptr<View> m_panel;
    std::vector<std::pair<ActivityType, std::shared_ptr<Button>>> m_tiles;
    std::shared_ptr<Button> m_cancelButton;
    double m_bottomInset { 0 };
    bool m_finished { false };
};

}
