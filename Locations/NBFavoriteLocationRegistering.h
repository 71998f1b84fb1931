#pragma once

/// The push-notification controller as the locations controller sees it: asked to register the
/// favourite (the first saved location) again whenever it changed. The app shell's push
/// controller implements it.
class NBFavoriteLocationRegistering {
public:
    virtual ~NBFavoriteLocationRegistering() = default;
    virtual void updateFavoriteLocationForPushNotifications() = 0;
};
