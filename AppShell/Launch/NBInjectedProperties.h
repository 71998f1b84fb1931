#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

/// The classes whose properties the component factory fills by type, each with its list of
/// properties. A class's list extends its superclass's, so a class is declared after its
/// superclass and names it. The app's table (`app()`) is written by hand: a class joins it with
/// its first definition, and a property joins it once a component of its type can be built.
///
/// Objects are found by their exact class (`typeid` of the most-derived object).
class NBInjectedProperties {
public:
    struct Property {
        std::string name;
        std::type_index type;
        /// `object` is the most-derived object of the declared class.
        std::function<void(void* object, const std::shared_ptr<void>& value)> set;
    };
    struct Class {
        std::string name;
        std::type_index type;
        /// The superclass's properties first.
        std::vector<Property> properties;
    };

    /// The app's table.
    static const NBInjectedProperties& app();

    const std::vector<Class>& classes() const { return m_classes; }
    const Class* find(const std::type_info& type) const;

    /// A property of `C` set through `setter`, which takes a `std::shared_ptr<P>` or a
    /// `std::weak_ptr<P>`: the property is filled with the one component bound to `P`. The
    /// setter may be inherited. `P` must be a complete type here (its header included).
    template<class C, class B, class Arg>
    static Property property(std::string name, void (B::*setter)(Arg))
    {
        static_assert(std::is_base_of_v<B, C>);
        using Pointee = typename PointerTraits<std::remove_cvref_t<Arg>>::Pointee;
        return { std::move(name), typeid(Pointee), [setter](void* object, const std::shared_ptr<void>& value) {
                    (static_cast<C*>(object)->*setter)(std::static_pointer_cast<Pointee>(value));
                } };
    }

    /// Declares `C` with its own properties, after its superclass `Super` when it has one in the
    /// table (whose properties it takes first).
    template<class C, class Super = void>
    NBInjectedProperties& declare(std::string name, std::vector<Property> properties)
    {
        std::vector<Property> all;
        if constexpr (!std::is_void_v<Super>) {
            static_assert(std::is_base_of_v<Super, C>);
            if (const Class* super = find(typeid(Super))) {
                for (const Property& inherited : super->properties) {
                    all.push_back({ inherited.name, inherited.type, [set = inherited.set](void* object, const std::shared_ptr<void>& value) {
                                       set(static_cast<Super*>(static_cast<C*>(object)), value);
                                   } });
                }
            }
        }
        all.insert(all.end(), properties.begin(), properties.end());
        m_classes.push_back({ std::move(name), typeid(C), std::move(all) });
        return *this;
    }

private:
    template<class Pointer>
    struct PointerTraits;
    template<class P>
    struct PointerTraits<std::shared_ptr<P>> {
        using Pointee = P;
    };
    template<class P>
    struct PointerTraits<std::weak_ptr<P>> {
        using Pointee = P;
    };

    std::vector<Class> m_classes;
};
