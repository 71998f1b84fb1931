#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

class NBComponentFactory;

/// One part of the app's object graph: each definition is a method that answers its built
/// component through the factory (`make`). A subclass lists its argument-free definitions in
/// `registerDefinitions` with their scope and the types they may be injected as; a definition that
/// takes run-time arguments (a location, a resize delegate) is always per request and is reached
/// only by calling it.
///
/// Adding a definition is one method and, when it takes no arguments, one `define` line.
/// Assemblies are owned by their factory and reach their collaborating assemblies through it.
class NBAssembly {
public:
    enum class Scope { PerRequest, Singleton };

    virtual ~NBAssembly() = default;
    virtual const char* name() const = 0;

    /// Called once by the factory that owns this assembly, before anything is built.
    void activate(NBComponentFactory& factory);

protected:
    NBAssembly() = default;

    virtual void registerDefinitions() = 0;

    NBComponentFactory& factory() const { return *m_factory; }
    template<class A>
    A& collaborator() const;

    /// Lists an argument-free definition: its name (the key the factory keeps it under), scope and
    /// the types beyond its own class that a property filled by type may ask for.
    template<class... Also, class A, class T>
    void define(Scope scope, const std::string& name, std::shared_ptr<T> (A::*method)());

    /// Builds (or returns) the component of the definition `name`, in the scope it was listed
    /// with; a definition not listed (one with arguments) is per request, and its `name` should
    /// carry its arguments' identity.
    template<class T>
    std::shared_ptr<T> make(const std::string& name, const std::function<std::shared_ptr<T>()>& initializer,
        const std::function<void(T&)>& properties = {}, const std::function<void(T&)>& afterInjection = {});

    /// "name:address,address" — the per-request key of a definition called with arguments.
    static std::string keyWithArguments(const std::string& name, std::initializer_list<const void*> arguments);

private:
    NBComponentFactory* m_factory { nullptr };
};
