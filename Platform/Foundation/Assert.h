#pragma once

#include <string_view>

namespace plat {

/// Reports misuse of an API that the phone platform would catch (a `sync` onto the queue you are
/// on, a main-thread-only call from a worker). Debug builds abort with the message, so tests can
/// catch it with a death test; release builds log it as an error and carry on.
[[gnu::cold]] void programmingError(std::string_view message);

}
