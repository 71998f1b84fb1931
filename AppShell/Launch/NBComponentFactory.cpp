/*
 * Builds components on request and keeps them in two maps: one lasts as long as the factory, the
 * other is emptied when the outermost request ends. `create` activates the assemblies, which
 * register their candidates; the first request then runs `load`, which closes registration, checks
 * the injection table and builds the singletons. Injection by type goes from a class's declared
 * properties through `componentOfType` to a candidate's `build`, which calls the definition
 * method. A depth counter tracks nested requests, and a stack of keys exposes initializers that
 * need each other.
 */
#include "AppShell/Launch/NBComponentFactory.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

std::shared_ptr<NBComponentFactory>& defaultFactorySlot()
{
    // A function-local static is constructed at first use, so the slot is ready even for code that
    // runs during static initialization.
    static std::shared_ptr<NBComponentFactory> factory;
    return factory;
}

}

void NBAssembly::activate(NBComponentFactory& factory)
{
    // Must be set before `registerDefinitions`, because `define` reaches the factory through this
    // pointer.
    m_factory = &factory;
    registerDefinitions();
}

// Arguments are told apart by address, not by value: two equal locations held in different objects
// get different keys. With no arguments the key is the plain name.
std::string NBAssembly::keyWithArguments(const std::string& name, std::initializer_list<const void*> arguments)
{
    std::string key = name;
    char separator = ':';
    for (const void* argument : arguments) {
        // A 64-bit address printed as "0x" and 16 digits needs 20 characters with the separator
        // and the terminator, so 32 leaves room.
        char address[32];
        std::snprintf(address, sizeof address, "%c%p", separator, argument);
        key += address;
        separator = ',';
    }
    return key;
}

std::shared_ptr<NBComponentFactory> NBComponentFactory::create(std::vector<std::unique_ptr<NBAssembly>> assemblies,
    const NBInjectedProperties& injectedProperties)
{
    std::shared_ptr<NBComponentFactory> factory(new NBComponentFactory(std::move(assemblies), injectedProperties));
    // Activation waits until a `shared_ptr` owns the factory and all assemblies are in place, so a
    // definition list may already use `shared_from_this` or look up a collaborator.
    for (auto& assembly : factory->m_assemblies)
        assembly->activate(*factory);
    return factory;
}

// The table is held by reference, not copied, so it must outlive the factory.
NBComponentFactory::NBComponentFactory(std::vector<std::unique_ptr<NBAssembly>> assemblies, const NBInjectedProperties& injectedProperties)
    : m_assemblies(std::move(assemblies))
    , m_injectedProperties(injectedProperties)
{
}

NBComponentFactory::~NBComponentFactory() = default;

std::shared_ptr<NBComponentFactory> NBComponentFactory::defaultFactory()
{
    return defaultFactorySlot();
}

void NBComponentFactory::makeDefault()
{
    defaultFactorySlot() = shared_from_this();
}

void NBComponentFactory::clearDefault()
{
    defaultFactorySlot().reset();
}

void NBComponentFactory::load()
{
    // Building a singleton goes through `component`, which calls `load` again; `m_loading` makes
    // that inner call return at once instead of recursing.
    if (m_loaded || m_loading)
        return;
    m_loading = true;
    for (const NBInjectedProperties::Class& injected : m_injectedProperties.classes()) {
        for (const NBInjectedProperties::Property& property : injected.properties) {
            auto candidates = std::count_if(m_candidates.begin(), m_candidates.end(), [&](const Candidate& candidate) {
                return std::find(candidate.types.begin(), candidate.types.end(), property.type) != candidate.types.end();
            });
            // A problem found here is reported and loading goes on, so one run lists the faulty
            // properties together.
            if (candidates != 1) {
                reportConfigurationError(injected.name + "." + property.name + ": "
                    + (candidates == 0 ? "no component of its type is defined" : "more than one component of its type is defined"));
            }
        }
    }
    // Singletons are made in the order the assemblies list them, each inside a request of its
    // own, so that what one singleton's graph makes per request is not shared with the next.
    for (const Candidate& candidate : m_candidates) {
        // The result can be dropped because `component` has already stored it. A singleton built
        // earlier as another's dependency is found in the map and not made twice.
        if (candidate.scope == Scope::Singleton)
            candidate.build(candidate.types.front());
    }
    m_loading = false;
    m_loaded = true;
}

NBComponentFactory::Scope NBComponentFactory::scopeOf(const std::string& name) const
{
    for (const Candidate& candidate : m_candidates) {
        if (candidate.name == name)
            return candidate.scope;
    }
    // Definitions with arguments are not registered, so they end up here.
    return Scope::PerRequest;
}

void NBComponentFactory::registerCandidate(Candidate candidate)
{
    // A later candidate would miss both the property check and the building of singletons.
    if (m_loaded || m_loading)
        plat::programmingError("NBComponentFactory: definitions are registered before the factory loads");
    m_candidates.push_back(std::move(candidate));
}

std::shared_ptr<void> NBComponentFactory::componentOfType(const std::type_index& type, const std::string& forProperty)
{
    const Candidate* match = nullptr;
    for (const Candidate& candidate : m_candidates) {
        if (std::find(candidate.types.begin(), candidate.types.end(), type) == candidate.types.end())
            continue;
        // The scan goes on after the first match just to detect a second one; an ambiguous type
        // yields null rather than whichever was registered first.
        if (match) {
            reportConfigurationError(forProperty + ": more than one component of its type is defined");
            return nullptr;
        }
        match = &candidate;
    }
    if (!match) {
        reportConfigurationError(forProperty + ": no component of its type is defined");
        return nullptr;
    }
    // The requested type is passed on because a base subobject can have a different address from
    // the whole object, and a `void` pointer no longer carries the type needed to adjust it.
    return match->build(type);
}

std::shared_ptr<void> NBComponentFactory::find(const std::string& key, Scope scope) const
{
    // Objects made per request are found only while the request that made them, or one enclosing
    // it, is still open.
    const auto& objects = scope == Scope::Singleton ? m_singletons : m_requestObjects;
    auto found = objects.find(key);
    return found == objects.end() ? nullptr : found->second;
}

void NBComponentFactory::remember(const std::string& key, Scope scope, std::shared_ptr<void> object)
{
    (scope == Scope::Singleton ? m_singletons : m_requestObjects)[key] = std::move(object);
}

// `mostDerived` must be the address of the complete object of `dynamicType`, since the property
// setters receive it untyped.
void NBComponentFactory::injectDeclaredProperties(const std::type_info& dynamicType, void* mostDerived)
{
    const NBInjectedProperties::Class* injected = m_injectedProperties.find(dynamicType);
    if (!injected)
        return;
    // Loading comes before the scope opens: at depth 0 each singleton's own request ends and
    // clears its per-request objects before the next begins.
    load();
    RequestScope request(*this);
    for (const NBInjectedProperties::Property& property : injected->properties) {
        // A property that can't be resolved keeps its present value, and the remaining ones are
        // still filled.
        if (auto value = componentOfType(property.type, injected->name + "." + property.name))
            property.set(mostDerived, value);
    }
}

void NBComponentFactory::reportConfigurationError(std::string message)
{
    // `load` and `componentOfType` word the same problem identically, so it is logged and listed
    // once however often the property is injected.
    if (std::find(m_configurationErrors.begin(), m_configurationErrors.end(), message) != m_configurationErrors.end())
        return;
    plat::log::error("component factory: " + message);
    m_configurationErrors.push_back(std::move(message));
}

void NBComponentFactory::missingAssembly(const std::type_info& type)
{
    plat::log::error(std::string("component factory: no assembly of type ") + type.name());
    // `abort` runs no destructors and flushes nothing, so the message has to be written out first.
    plat::log::flush();
    std::abort();
}

NBComponentFactory::RequestScope::RequestScope(NBComponentFactory& factory)
    : m_factory(factory)
{
    ++m_factory.m_requestDepth;
}

NBComponentFactory::RequestScope::~RequestScope()
{
    // For a screen that asks for its data source the depth goes 1, 2, 1, 0, and the map is cleared
    // only at 0. Until then both share per-request objects; afterwards only those held elsewhere
    // survive.
    if (--m_factory.m_requestDepth == 0)
        m_factory.m_requestObjects.clear();
}

NBComponentFactory::Initializing::Initializing(NBComponentFactory& factory, const std::string& key)
    : m_factory(factory)
    , m_key(key)
{
    auto& initializing = m_factory.m_initializing;
    // If the initializer of "screen" asks for "source" and that one's initializer asks for
    // "screen", the stack holds both keys and the second "screen" is caught. A cycle through
    // properties does not get here, as the key is popped before properties are set.
    if (std::find(initializing.begin(), initializing.end(), key) != initializing.end())
        plat::programmingError("NBComponentFactory: the initializer of \"" + key + "\" needs its own component; set one of the two as a property");
    initializing.push_back(key);
}

NBComponentFactory::Initializing::~Initializing()
{
    // Removing the last key is right because these guards are scoped objects, destroyed in the
    // reverse order of their making.
    m_factory.m_initializing.pop_back();
}

const NBInjectedProperties::Class* NBInjectedProperties::find(const std::type_info& type) const
{
    for (const Class& candidate : m_classes) {
        // Only the exact class matches: an object of a subclass does not pick up the entry of its
        // base.
        if (candidate.type == std::type_index(type))
            return &candidate;
    }
    return nullptr;
}
