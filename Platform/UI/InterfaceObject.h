#pragma once

#include "Platform/UI/NibAwakable.h"

#include <memory>
#include <type_traits>
#include <typeinfo>

namespace plat {

class View;
class ViewController;

/// Any object a nib or storyboard made — a view, a controller or some other object of the
/// product's — kept with what it is, so that code handed one (a nib's caller, an injection hook)
/// can ask for the class it expects.
///
/// `as<T>()` answers views and controllers by a dynamic cast, so a base or a subclass both work;
/// any other object only as the very type it was wrapped as.
class InterfaceObject {
public:
    InterfaceObject() = default;

    template<class T>
    InterfaceObject(std::shared_ptr<T> object)
        : m_object(object)
        , m_type(&typeid(T))
    {
        if (!object)
            return;
        if constexpr (std::is_base_of_v<View, T>)
            m_view = object;
        if constexpr (std::is_base_of_v<ViewController, T>)
            m_controller = object;
        if constexpr (std::is_base_of_v<NibAwakable, T>)
            m_awakable = object.get();
        else if constexpr (std::is_polymorphic_v<T>)
            m_awakable = dynamic_cast<NibAwakable*>(object.get());
        if constexpr (std::is_polymorphic_v<T>)
            m_identity = dynamic_cast<const void*>(object.get());
        else
            m_identity = object.get();
    }

    template<class T>
    std::shared_ptr<T> as() const
    {
        if constexpr (std::is_base_of_v<View, T>) {
            return std::dynamic_pointer_cast<T>(m_view);
        } else if constexpr (std::is_base_of_v<ViewController, T>) {
            return std::dynamic_pointer_cast<T>(m_controller);
        } else {
            if (m_type && *m_type == typeid(T))
                return std::static_pointer_cast<T>(m_object);
            return nullptr;
        }
    }

    const std::shared_ptr<View>& view() const { return m_view; }
    const std::shared_ptr<ViewController>& controller() const { return m_controller; }
    /// The object's own `awakeFromNib`, when it has one.
    NibAwakable* awakable() const { return m_awakable; }
    /// The object's address, the same whatever type it was wrapped as.
    const void* identity() const { return m_identity; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    std::shared_ptr<void> m_object;
    const std::type_info* m_type { nullptr };
    std::shared_ptr<View> m_view;
    std::shared_ptr<ViewController> m_controller;
    NibAwakable* m_awakable { nullptr };
    const void* m_identity { nullptr };
};

}
