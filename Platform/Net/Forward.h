#pragma once

// Forward declarations of the Net module, for headers that only name these types.

namespace plat {

class CurlTransport;
class HTTPHeaderFields;
class HTTPTransport;
class JSONRequestOperation;
class URLCache;
class URLSession;
class URLSessionDataTask;
struct HTTPRequest;
struct HTTPResponse;
struct URLResponse;
struct URLSessionConfiguration;

}
