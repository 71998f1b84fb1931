#pragma once

#include <string>

/// The hidden-words check of the search screen's return key: a claimed text starts its easter egg
/// instead of a search. Supplied by the animated scene; without one nothing is claimed.
class NBEasterEggChecking {
public:
    virtual ~NBEasterEggChecking() = default;
    virtual bool isEasterEgg(const std::string& text) = 0;
};
