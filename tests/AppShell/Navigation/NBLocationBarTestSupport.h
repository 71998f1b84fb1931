#pragma once

#include "Locations/NBUserLocation.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/LayerRenderer.h"
#include "Platform/UI/View.h"
#include "UIToolkit/NBColor.h"
#include "tests/Locations/LocationsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace veldrin::test {

/// A user location named `name`; the device's GPS location when `gps`.
inline std::shared_ptr<NBUserLocation> makeUserLocation(const std::string& key, const std::string& name, bool gps = false)
{
    auto userLocation = std::make_shared<NBUserLocation>();
    userLocation->setLocation(makeLocation(key, 47.37, 8.54, "CH", std::nullopt, name));
    userLocation->setGeoLocation(gps);
    return userLocation;
}

/// Whether `shown` is the app's image `name` (the same pixels, whatever its rendering mode).
inline bool isImageNamed(const std::shared_ptr<const plat::Image>& shown, const char* name)
{
    auto expected = plat::Image::named(name);
    EXPECT_TRUE(expected) << "the app draws no \"" << name << "\"";
    return shown && expected && shown->pngData() == expected->pngData();
}

/// A backdrop of the day sky in the app's tint, as the main screen puts behind the bar, holding
/// `content` at its top.
inline std::shared_ptr<plat::View> skyBackdrop(plat::Size size, const std::shared_ptr<plat::View>& content)
{
    auto sky = plat::View::create({ { 0, 0 }, size });
    sky->setBackgroundColor(NBColor::daySkyColor());
    sky->setTintColor(NBColor::appTintColor());
    sky->addSubview(content);
    return sky;
}

}
