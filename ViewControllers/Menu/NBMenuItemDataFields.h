#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class Image;
}

/// The fields of a menu item a cell may show. Every field is optional: a cell lists the ones it
/// answers in `answeredMenuItemFields`, and the menu sets only those, so one configuration serves
/// every kind of row. The setters of fields a cell does not answer do nothing.
class NBMenuItemDataFields {
public:
    enum Field : unsigned {
        Momentary = 1u << 0,
        TitleString = 1u << 1,
        SubtitleString = 1u << 2,
        IconImage = 1u << 3,
        TitleTinted = 1u << 4,
        SelectionDisabled = 1u << 5,
        ToggleItemValues = 1u << 6,
        SelectedToggleItemIndex = 1u << 7,
        ToggleValue = 1u << 8,
        ToggleValueEnabled = 1u << 9,
    };

    virtual ~NBMenuItemDataFields() = default;

    virtual unsigned answeredMenuItemFields() const = 0;
    bool answersMenuItemField(Field field) const { return (answeredMenuItemFields() & field) != 0; }

    virtual void setMomentary(bool) { }
    virtual void setTitleString(std::optional<std::string>) { }
    virtual void setSubtitleString(std::optional<std::string>) { }
    virtual void setIconImage(std::shared_ptr<const plat::Image>) { }
    virtual void setTitleTinted(bool) { }
    virtual void setSelectionDisabled(bool) { }
    virtual void setToggleItemValues(std::vector<std::string>) { }
    /// None selects no option.
    virtual void setSelectedToggleItemIndex(std::optional<std::int64_t>) { }
    virtual void setToggleValue(std::optional<std::string>) { }
    virtual void setToggleValueEnabled(bool) { }
};
