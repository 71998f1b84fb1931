#include "Platform/UI/Device.h"

#include "Platform/UI/Screen.h"

#include <algorithm>
#include <charconv>

namespace plat {

namespace {

Device& shared()
{
    // Never destroyed: views ask for it as long as they live, also while the static objects are
    // torn down at exit.
    static auto* device = new Device;
    return *device;
}

}

const Device& Device::current() { return shared(); }

void Device::configure(Configuration configuration) { shared().m_configuration = std::move(configuration); }

void Device::setViewerOffset(Point offset)
{
    shared().m_viewerOffset = { std::clamp(offset.x, -1.0, 1.0), std::clamp(offset.y, -1.0, 1.0) };
}

double Device::systemVersionNumber() const
{
    // Independent of the C locale's decimal point.
    double value = 0;
    const std::string& text = m_configuration.systemVersion;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

Rect Screen::mainBounds() { return Device::current().screenBounds(); }
double Screen::mainScale() { return Device::current().screenScale(); }

namespace {

std::optional<double> screenShownScale;

}

double Screen::shownScale() { return screenShownScale.value_or(mainScale()); }
void Screen::setShownScale(std::optional<double> scale) { screenShownScale = scale; }

}
