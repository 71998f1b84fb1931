#pragma once

#include "Platform/Foundation/KeyedArchive.h"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

/// A parsed answer of the weather service as the services and the result cache pass it around:
/// one record or an array of records, of any archivable record class, or nothing. Copies share
/// the same immutable object, so every service that joined one transfer holds the same result.
///
/// Read it back typed: `entity.as<NBLocation>()`, `entity.as<std::vector<NBAlert>>()` (null when
/// the entity holds something else). A record class that should come back from the disk tier of
/// the result cache is registered once with `registerClass<T>()`.
class NBEntity {
public:
    NBEntity() = default;

    template<plat::Archivable T>
    static NBEntity make(T record)
    {
        registerClass<T>();
        return NBEntity(std::make_shared<const Holder<T>>(std::move(record), T::ClassName, false));
    }
    template<plat::Archivable T>
    static NBEntity make(std::vector<T> records)
    {
        registerClass<T>();
        return NBEntity(std::make_shared<const Holder<std::vector<T>>>(std::move(records), T::ClassName, true));
    }

    bool isNull() const { return !m_holder; }
    explicit operator bool() const { return m_holder != nullptr; }
    bool isArray() const { return m_holder && m_holder->isArray; }
    /// The record class, for an array the class of its elements; "" when null.
    std::string className() const { return m_holder ? m_holder->className : std::string(); }

    template<typename T>
    std::shared_ptr<const T> as() const
    {
        if (!m_holder || m_holder->type() != typeid(T))
            return nullptr;
        auto* holder = static_cast<const Holder<T>*>(m_holder.get());
        return std::shared_ptr<const T>(m_holder, &holder->value);
    }

    /// Whether both hold the very same object (copies of one entity).
    bool isSameObject(const NBEntity& other) const { return m_holder == other.m_holder; }
    /// Deep equality: same kind and equal records.
    bool operator==(const NBEntity& other) const;

    /// The archived form: a record dictionary, or an array of them.
    plat::PropertyList archive() const;
    /// The entity of an archived form. `elementClass` names the record class of an array (an
    /// empty array carries no class of its own). None for an unregistered class or another kind.
    static std::optional<NBEntity> unarchive(const plat::PropertyList& value, std::string_view elementClass = {});

    template<plat::Archivable T>
    static void registerClass()
    {
        static const bool once = [] {
            registerDecoders(T::ClassName,
                [](const plat::PropertyList& value) -> std::optional<NBEntity> {
                    auto record = plat::KeyedUnarchiver::unarchive<T>(value);
                    return record ? std::optional(NBEntity::make(std::move(*record))) : std::nullopt;
                },
                [](const plat::PropertyList::Array& array) {
                    std::vector<T> records;
                    records.reserve(array.size());
                    for (auto& element : array) {
                        if (auto record = plat::KeyedUnarchiver::unarchive<T>(element))
                            records.push_back(std::move(*record));
                    }
                    return NBEntity::make(std::move(records));
                });
            return true;
        }();
        (void)once;
    }

private:
    struct HolderBase {
        HolderBase(std::string name, bool array)
            : className(std::move(name))
            , isArray(array)
        {
        }
        virtual ~HolderBase() = default;
        virtual const std::type_info& type() const = 0;
        virtual plat::PropertyList archive() const = 0;
        virtual bool equals(const HolderBase& other) const = 0;
        std::string className;
        bool isArray;
    };

    template<typename T>
    struct Holder final : HolderBase {
        Holder(T v, std::string name, bool array)
            : HolderBase(std::move(name), array)
            , value(std::move(v))
        {
        }
        const std::type_info& type() const override { return typeid(T); }
        plat::PropertyList archive() const override
        {
            if constexpr (plat::Archivable<T>) {
                return plat::KeyedArchiver::archive(value);
            } else {
                plat::PropertyList::Array array;
                array.reserve(value.size());
                for (auto& record : value)
                    array.push_back(plat::KeyedArchiver::archive(record));
                return plat::PropertyList(std::move(array));
            }
        }
        bool equals(const HolderBase& other) const override
        {
            if (other.type() != typeid(T))
                return false;
            if constexpr (std::equality_comparable<T>)
                return value == static_cast<const Holder&>(other).value;
            else
                return this == &other;
        }
        T value;
    };

    using SingleDecoder = std::function<std::optional<NBEntity>(const plat::PropertyList&)>;
    using ArrayDecoder = std::function<NBEntity(const plat::PropertyList::Array&)>;
    static void registerDecoders(const std::string& className, SingleDecoder single, ArrayDecoder array);

    explicit NBEntity(std::shared_ptr<const HolderBase> holder)
        : m_holder(std::move(holder))
    {
    }

    std::shared_ptr<const HolderBase> m_holder;
};
