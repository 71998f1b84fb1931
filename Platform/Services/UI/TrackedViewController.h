#pragma once

#include "Platform/UI/ViewController.h"

#include <string>

namespace plat {

/// The analytics client's screen base: a view controller that reports a screen view under its
/// `screenName` through the shared client's default tracker each time it has appeared. Without a
/// screen name or a default tracker nothing is sent. Main thread only.
class TrackedViewController : public ViewController {
public:
    const std::string& screenName() const { return m_screenName; }
    void setScreenName(std::string name) { m_screenName = std::move(name); }

    void viewDidAppear(bool animated) override;

private:
    std::string m_screenName;
};

}
