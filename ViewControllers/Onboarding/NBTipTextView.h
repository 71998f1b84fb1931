#pragma once

#include "Platform/UI/NibAwakable.h"
#include "Platform/UI/View.h"

#include <memory>
#include <string>
#include <vector>

namespace plat {
class Label;
}

/// The text part of a tip overlay, from the nib "NBTipTextView": the tip's number ("Tip 2"), the
/// progress bar of the tips seen, and the tip's texts one below the other. Main thread only.
class NBTipTextView : public plat::View
    , public plat::NibAwakable {
public:
    static constexpr const char* NibName = "NBTipTextView";
    static constexpr double NibWidth = 280;
    static constexpr double NibHeight = 190;

    /// A new one from its nib.
    static std::shared_ptr<NBTipTextView> loadFromNib();

    explicit NBTipTextView(const plat::Rect& frame);

    const std::vector<std::string>& tips() const { return m_tips; }
    /// Shows the texts, each followed by a blank line, and lays a new progress bar of the tips
    /// seen into its container.
    void setTips(std::vector<std::string> tips);

    std::shared_ptr<plat::Label> tipNumber() const { return m_tipNumber.lock(); }
    std::shared_ptr<plat::Label> tipsLabel() const { return m_tipsLabel.lock(); }
    std::shared_ptr<plat::View> progressBarContainer() const { return m_progressBarContainer.lock(); }

    void awakeFromNib() override;

private:
    static void registerNib();

    std::vector<std::string> m_tips;
    std::weak_ptr<plat::Label> m_tipNumber;
    std::weak_ptr<plat::Label> m_tipsLabel;
    std::weak_ptr<plat::View> m_progressBarContainer;
};
