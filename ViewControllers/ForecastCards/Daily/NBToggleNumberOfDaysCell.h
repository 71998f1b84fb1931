#pragma once

#include "Platform/Foundation/ObserverToken.h"
#include "Platform/UI/CollectionViewCell.h"

#include <memory>

class NBTintedLabel;

/// The daily card's row that opens and closes the day-count picker. Its label lights up while
/// the row is touched or selected.
class NBToggleNumberOfDaysCell : public plat::CollectionViewCell {
public:
    static constexpr const char* ReuseIdentifier = "NBToggleNumberOfDaysCell";

    static std::shared_ptr<NBToggleNumberOfDaysCell> create(const plat::Rect& frame = {});
    explicit NBToggleNumberOfDaysCell(const plat::Rect& frame = {});

    const std::shared_ptr<NBTintedLabel>& toggleLabel() const { return m_label; }

    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    void updateLabel();
    void updateFonts();
    void layoutSubviews() override;

private:
    void build();

    std::shared_ptr<NBTintedLabel> m_label;
    plat::ObserverToken m_contentSizeObservation;
};
