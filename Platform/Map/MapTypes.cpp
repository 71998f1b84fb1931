/*
 * Converts between coordinates in degrees, flat map points and tile-pyramid levels. Regions and
 * rects are converted through their north-west and south-east corners, since y grows southward
 * while latitude grows northward.
 */
#include "Platform/Map/MapTypes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plat {

namespace {
// About 111,319 metres, the length of one degree along the sphere's equator or a meridian.
constexpr double MetresPerDegree = 2 * std::numbers::pi * MapEarthRadius / 360.0;
}

MapPoint mapPointForCoordinate(LocationCoordinate2D coordinate)
{
    // Without the clamp the logarithm below would run off towards infinity at the poles. Longitude
    // is not clamped: 190° gives an x beyond the world's width.
    double latitude = std::clamp(coordinate.latitude, -MapMaximumLatitude, MapMaximumLatitude);
    double phi = latitude * std::numbers::pi / 180.0;
    double x = (coordinate.longitude + 180.0) / 360.0 * MapWorldSize;
    // On the equator the tangent is 1 and its logarithm 0, so y is half the world, 134217728.
    double y = (1.0 - std::log(std::tan(std::numbers::pi / 4 + phi / 2)) / std::numbers::pi) / 2.0 * MapWorldSize;
    return { x, y };
}

LocationCoordinate2D coordinateForMapPoint(MapPoint point)
{
    double longitude = point.x / MapWorldSize * 360.0 - 180.0;
    double n = std::numbers::pi * (1.0 - 2.0 * point.y / MapWorldSize);
    double latitude = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return { latitude, longitude };
}

double mapPointsPerMeterAtLatitude(double latitude)
{
    double phi = std::clamp(latitude, -MapMaximumLatitude, MapMaximumLatitude) * std::numbers::pi / 180.0;
    return MapWorldSize / (2 * std::numbers::pi * MapEarthRadius * std::cos(phi));
}

CoordinateRegion regionMakeWithDistance(LocationCoordinate2D centre, double latitudinalMeters, double longitudinalMeters)
{
    double phi = std::clamp(centre.latitude, -MapMaximumLatitude, MapMaximumLatitude) * std::numbers::pi / 180.0;
    // Degrees of longitude shrink with the cosine of the latitude: at 60° the same metres span
    // twice the degrees they do at the equator.
    return { centre, { latitudinalMeters / MetresPerDegree, longitudinalMeters / (MetresPerDegree * std::cos(phi)) } };
}

MapRect mapRectForCoordinateRegion(const CoordinateRegion& region)
{
    MapPoint northWest = mapPointForCoordinate({ region.center.latitude + region.span.latitudeDelta / 2,
        region.center.longitude - region.span.longitudeDelta / 2 });
    MapPoint southEast = mapPointForCoordinate({ region.center.latitude - region.span.latitudeDelta / 2,
        region.center.longitude + region.span.longitudeDelta / 2 });
    return MapRect::make(northWest.x, northWest.y, southEast.x - northWest.x, southEast.y - northWest.y);
}

CoordinateRegion coordinateRegionForMapRect(const MapRect& rect)
{
    LocationCoordinate2D northWest = coordinateForMapPoint(rect.origin);
    LocationCoordinate2D southEast = coordinateForMapPoint({ rect.maxX(), rect.maxY() });
    // The centre is the rect's middle in map points; away from the equator that is not the mean of
    // the two edge latitudes.
    LocationCoordinate2D centre = coordinateForMapPoint({ rect.midX(), rect.midY() });
    return { centre, { northWest.latitude - southEast.latitude, southEast.longitude - northWest.longitude } };
}

unsigned zoomLevelForZoomScale(ZoomScale zoomScale)
{
    // Written as a negation so that NaN gives level 0 too.
    if (!(zoomScale > 0))
        return 0;
    // A zoom scale of 1/1024 gives 2^28 / 2^10 / 2^8 = 2^10, so level 10.
    double level = std::round(std::log2(MapWorldSize * zoomScale / 256.0));
    return level <= 0 ? 0u : static_cast<unsigned>(std::min(level, 40.0));
}

ZoomScale zoomScaleForZoomLevel(double zoomLevel) { return 256.0 * std::exp2(zoomLevel) / MapWorldSize; }

}
