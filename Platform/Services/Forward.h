/*
 * Declares the service types by name, so headers can mention them without including their
 * definitions.
 */
#pragma once

namespace plat {

class AppEventsClient;
class AudienceContextClient;
class AudienceMeasurementClient;
class CallRecorder;
class UbiquitousKeyValueStore;
class PushClient;
class PushNotificationDelegate;
class PushRegistrationDelegate;
class UsageAnalyticsClient;
struct PushConfig;
struct RecordedCall;

}
