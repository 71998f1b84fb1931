#pragma once

#include "AppShell/Launch/NBAssembly.h"
#include "AppShell/Launch/NBInjectedProperties.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

/// The composition root of the app: every shared controller and most screens are made and wired
/// here, from the definitions of the assemblies (`NBAssembly` subclasses) the factory is built
/// from. An assembly's definition methods are the only way in: `factory.assembly<A>().foo()`
/// answers the built component, never a description of it.
///
/// Scopes. A singleton is made once for the life of the factory; every singleton is made when the
/// factory loads, at its first request, in the order the assemblies were given and the order each
/// assembly lists its definitions. A per-request component is new at each top-level request, and
/// a definition asked for twice within one request's object graph yields one object (so a screen
/// and its data source share the same per-request collaborator).
///
/// Building one object: its initializer runs first, then the properties its definition sets, then
/// the properties its class declares for injection by type (`NBInjectedProperties`), then the
/// definition's after-injection call. An object is registered in its scope before its properties
/// are set, so two components that refer to each other through properties resolve to each other.
///
/// Injection by type: a property declared for injection receives the one component whose
/// definition is bound to the property's type (a definition is bound to its own class and to the
/// types it lists when it is registered). None, or more than one, is a configuration error: the
/// factory checks every declared property when it loads and reports each problem with the class
/// and property named; it never sets a null in silence.
///
/// Components that hold an assembly as a factory protocol hold it weakly (`assemblyAs`): the
/// factory owns its assemblies and outlives the screens it makes. Main thread only.
class NBComponentFactory : public std::enable_shared_from_this<NBComponentFactory> {
public:
    using Scope = NBAssembly::Scope;

    /// The assemblies in the order the factory is built from them, and the classes whose
    /// properties it fills by type (the app's table unless a test gives its own). Nothing is made
    /// yet.
    static std::shared_ptr<NBComponentFactory> create(std::vector<std::unique_ptr<NBAssembly>> assemblies,
        const NBInjectedProperties& injectedProperties = NBInjectedProperties::app());
    ~NBComponentFactory();

    /// The process-wide default factory (none until one is made the default).
    static std::shared_ptr<NBComponentFactory> defaultFactory();
    void makeDefault();
    static void clearDefault();

    /// Loads the factory if it has not loaded yet: checks the injection tables, then makes every
    /// singleton. Every request loads it first.
    void load();
    bool isLoaded() const { return m_loaded; }

    /// "<Class>.<property>: ..." for each declared property that has no candidate or more than
    /// one; filled when the factory loads.
    const std::vector<std::string>& configurationErrors() const { return m_configurationErrors; }

    template<class A>
    A& assembly() const
    {
        for (auto& assembly : m_assemblies) {
            if (auto* typed = dynamic_cast<A*>(assembly.get()))
                return *typed;
        }
        missingAssembly(typeid(A));
    }

    /// The assembly `A` handed out as the factory protocol `P` it adopts. Weak: the factory owns it.
    template<class A, class P>
    std::weak_ptr<P> assemblyAs() const
    {
        A& a = assembly<A>();
        return std::shared_ptr<P>(std::const_pointer_cast<NBComponentFactory>(shared_from_this()), static_cast<P*>(&a));
    }

    /// Builds or returns the component of a definition. `key` names the definition (with its
    /// arguments, for a definition that takes some); `initializer` makes the object; `properties`
    /// sets what the definition injects; `afterInjection` runs last.
    template<class T>
    std::shared_ptr<T> component(const std::string& key, Scope scope, const std::function<std::shared_ptr<T>()>& initializer,
        const std::function<void(T&)>& properties = {}, const std::function<void(T&)>& afterInjection = {})
    {
        load();
        RequestScope request(*this);
        if (auto existing = find(key, scope))
            return std::static_pointer_cast<T>(existing);
        std::shared_ptr<T> object;
        {
            Initializing initializing(*this, key);
            object = initializer();
        }
        if (!object)
            return nullptr;
        remember(key, scope, object);
        if (properties)
            properties(*object);
        injectDeclaredProperties(object);
        if (afterInjection)
            afterInjection(*object);
        return object;
    }

    /// Fills the properties that the object's class declares for injection by type. The storyboard
    /// calls it for each screen it makes; definitions call it through `component`.
    template<class T>
    void injectDeclaredProperties(const std::shared_ptr<T>& object)
    {
        if (!object)
            return;
        if constexpr (std::is_polymorphic_v<T>)
            injectDeclaredProperties(typeid(*object), dynamic_cast<void*>(object.get()));
        else
            injectDeclaredProperties(typeid(T), object.get());
    }

    Scope scopeOf(const std::string& name) const;

    /// The one component bound to `type`; none, with a configuration error, when there is not
    /// exactly one. `forProperty` names the property for the error ("NBRootViewController.foo").
    std::shared_ptr<void> componentOfType(const std::type_index& type, const std::string& forProperty);

    /// Registers a definition that takes no arguments as a candidate for injection by type and,
    /// when it is a singleton, for loading. Assemblies call it from `registerDefinitions`.
    struct Candidate {
        std::string name;
        Scope scope;
        std::vector<std::type_index> types;
        std::function<std::shared_ptr<void>(const std::type_index&)> build;
    };
    void registerCandidate(Candidate candidate);

private:
    NBComponentFactory(std::vector<std::unique_ptr<NBAssembly>> assemblies, const NBInjectedProperties& injectedProperties);

    class RequestScope {
    public:
        explicit RequestScope(NBComponentFactory& factory);
        ~RequestScope();

    private:
        NBComponentFactory& m_factory;
    };

    /// Marks a definition whose initializer runs: an initializer that needs its own definition
    /// again (through another initializer) would otherwise make two objects of one definition.
    class Initializing {
    public:
        Initializing(NBComponentFactory& factory, const std::string& key);
        ~Initializing();

    private:
        NBComponentFactory& m_factory;
        std::string m_key;
    };

    std::shared_ptr<void> find(const std::string& key, Scope scope) const;
    void remember(const std::string& key, Scope scope, std::shared_ptr<void> object);
    void injectDeclaredProperties(const std::type_info& dynamicType, void* mostDerived);
    void reportConfigurationError(std::string message);
    [[noreturn]] static void missingAssembly(const std::type_info& type);

    std::vector<std::unique_ptr<NBAssembly>> m_assemblies;
    const NBInjectedProperties& m_injectedProperties;
    std::vector<Candidate> m_candidates;
    std::map<std::string, std::shared_ptr<void>> m_singletons;
    std::map<std::string, std::shared_ptr<void>> m_requestObjects;
    std::vector<std::string> m_configurationErrors;
    std::vector<std::string> m_initializing;
    int m_requestDepth { 0 };
    bool m_loaded { false };
    bool m_loading { false };
};

template<class A>
A& NBAssembly::collaborator() const
{
    return factory().assembly<A>();
}

template<class... Also, class A, class T>
void NBAssembly::define(Scope scope, const std::string& name, std::shared_ptr<T> (A::*method)())
{
    A* self = static_cast<A*>(this);
    factory().registerCandidate({ name, scope, { typeid(T), typeid(Also)... }, [self, method](const std::type_index& type) {
                                     std::shared_ptr<T> object = (self->*method)();
                                     std::shared_ptr<void> typed = object;
                                     // Hand out the subobject of the type that was asked for.
                                     (void)((type == typeid(Also) ? (typed = std::static_pointer_cast<Also>(object), true) : false) || ...);
                                     return typed;
                                 } });
}

template<class T>
std::shared_ptr<T> NBAssembly::make(const std::string& name, const std::function<std::shared_ptr<T>()>& initializer,
    const std::function<void(T&)>& properties, const std::function<void(T&)>& afterInjection)
{
    return factory().component<T>(name, factory().scopeOf(name), initializer, properties, afterInjection);
}
