#pragma once

namespace plat {

class UbiquitousKeyValueStore;
class PushClient;
class PushNotificationDelegate;
class PushRegistrationDelegate;
struct PushConfig;

}
