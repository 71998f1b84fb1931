#pragma once

#include <memory>

namespace plat {
class ScrollView;
}

/// Stops the enclosing strip from scrolling while a nested scroll view scrolls: the nearest
/// enclosing scroll view that scrolls the same way as the nested one (any enclosing scroll view
/// when the nested one scrolls both ways or not at all) is switched off until `reset`.
///
/// Only a scroll view this disabler switched off is switched on again: one found already off is
/// left alone. Dropping the disabler resets it. Main thread only.
class NBScrollDisabler {
public:
    static std::shared_ptr<NBScrollDisabler> create(std::weak_ptr<plat::ScrollView> nestedScrollView);
    explicit NBScrollDisabler(std::weak_ptr<plat::ScrollView> nestedScrollView);
    ~NBScrollDisabler();
    NBScrollDisabler(const NBScrollDisabler&) = delete;
    NBScrollDisabler& operator=(const NBScrollDisabler&) = delete;

    std::shared_ptr<plat::ScrollView> nestedScrollView() const { return m_nestedScrollView.lock(); }
    /// The enclosing scroll view this disabler switched off, if any.
    std::shared_ptr<plat::ScrollView> disabledScrollView() const { return m_disabledScrollView.lock(); }

    void disableParentScrolling();
    void reset();

private:
    std::weak_ptr<plat::ScrollView> m_nestedScrollView;
    std::weak_ptr<plat::ScrollView> m_disabledScrollView;
};
