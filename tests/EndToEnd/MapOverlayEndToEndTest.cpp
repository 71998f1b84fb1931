#include "NBKit/Tiles/NBMapOverlayMetadata.h"
#include "NBKit/Tiles/NBMapOverlayMetadataService.h"
#include "tests/EndToEnd/EndToEndSupport.h"

using namespace veldrin::test;

class MapOverlayEndToEndTest : public EndToEndTest { };

TEST_F(MapOverlayEndToEndTest, EveryOverlayProductHasFramesOnTheTileHostAndIsAskedForEachTime)
{
    auto start = [](NBMapOverlayMetadataService& s, NBNetworkService::CompletionHandler h) { s.retrieveOverlayMetadataWithCompletionHandler(h); };
    // The loop counts through the enum values, so it relies on the types between these two being
    // consecutive.
    for (std::int32_t type = NBMapOverlayTypeL2Radar; type <= NBMapOverlayTypeSpainRadar; ++type) {
        SCOPED_TRACE(type);
        auto service = NBMapOverlayMetadataService::serviceWithOverlayType(type);
        Outcome outcome = fetch(service, start);
        ASSERT_FALSE(outcome.error()) << outcome.error()->localizedDescription();
        auto metadata = service->metadata();
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->type(), type);
        EXPECT_TRUE(metadata->timestamp());
        ASSERT_TRUE(metadata->baseUrl());
        EXPECT_TRUE(metadata->baseUrl()->starts_with(server().url())) << *metadata->baseUrl();
        EXPECT_GT(metadata->numberOfZoomLevels(), 0);
        ASSERT_FALSE(metadata->frameTimes().empty());
        EXPECT_EQ(metadata->frameTimes().size(), metadata->frameTimeStrings().size());
        // The comparison is strict, so two frames with equal times fail as well.
        for (std::size_t i = 1; i < metadata->frameTimes().size(); ++i)
            EXPECT_LT(metadata->frameTimes()[i - 1], metadata->frameTimes()[i]) << "frames oldest first, at " << i;
        EXPECT_TRUE(metadata->templateURL());

        // Frames change every few minutes: nothing is kept, and the next ask goes to the server.
        EXPECT_FALSE(NBMapOverlayMetadataService::serviceWithOverlayType(type)->cachedResult());
        ASSERT_TRUE(server().injectFailure(R"({"path":"/tiles/","status":500})"));
        Outcome again = fetch(NBMapOverlayMetadataService::serviceWithOverlayType(type), start);
        ASSERT_TRUE(again.error());
        EXPECT_EQ(again.error()->code, NBNetworkService::OtherFailure);
        // Without this the next type's first fetch would meet the same rule and fail.
        ASSERT_TRUE(server().clearFailures());
    }
}
