/*
 * Lets headers name the location types without including their definitions.
 */
#pragma once

namespace plat {

struct LocationCoordinate2D;
class Location;
class LocationManager;
class LocationManagerDelegate;
class LocationSimulator;
class Geocoder;
struct Placemark;
class Gazetteer;
struct GazetteerPlace;

}
