#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/UI/InterfaceObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// What one load of a nib made: its top-level objects in order, and the owner it was loaded for.
/// The nib's builder fills it in.
class Nib {
public:
    /// The object the nib was loaded for (its outlets are the builder's to set); may be empty.
    const InterfaceObject& owner() const { return m_owner; }
    template<class T>
    std::shared_ptr<T> owner() const { return m_owner.as<T>(); }

    // For builders.
    void addTopLevelObject(InterfaceObject object) { m_topLevelObjects.push_back(std::move(object)); }
    /// An object inside the top-level ones that also hears `awakeFromNib`.
    void addObject(InterfaceObject object) { m_innerObjects.push_back(std::move(object)); }

    const std::vector<InterfaceObject>& topLevelObjects() const { return m_topLevelObjects; }
    /// The first (last) top-level object as `T`; none when there is none or it is no `T`.
    template<class T>
    std::shared_ptr<T> firstTopLevelObject() const { return m_topLevelObjects.empty() ? nullptr : m_topLevelObjects.front().as<T>(); }
    template<class T>
    std::shared_ptr<T> lastTopLevelObject() const { return m_topLevelObjects.empty() ? nullptr : m_topLevelObjects.back().as<T>(); }

private:
    friend class NibRegistry;
    InterfaceObject m_owner;
    std::vector<InterfaceObject> m_topLevelObjects;
    std::vector<InterfaceObject> m_innerObjects;
};

/// Nibs as code: a name maps to a builder that makes the nib's objects anew on each load and
/// connects them (the owner's outlets included). Once the builder returns, every object it listed
/// that is `NibAwakable` hears `awakeFromNib`, top-level objects first, each once; the owner does
/// not (the nib did not make it).
///
/// Registration is process-wide, usually once at start-up; registering a name again replaces its
/// builder. Main thread only.
class NibRegistry {
public:
    static constexpr const char* ErrorDomain = "plat.nib";
    enum ErrorCode { UnknownNib = 1 };

    using Builder = std::function<void(Nib&)>;

    static void registerNib(std::string name, Builder builder);
    static bool hasNib(std::string_view name);
    /// The nib's objects, new; none, with `error` set, when no nib has the name.
    static std::optional<Nib> load(std::string_view name, InterfaceObject owner = {}, Error* error = nullptr);
};

}
