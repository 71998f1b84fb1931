/*
 * A purely abstract interface without state: the implementation decides where records live and
 * when a lookup answers with an empty one.
 */
#pragma once

#include "NBKit/Cache/NBEntity.h"

#include <cstddef>
#include <string>
#include <vector>

/// What every result store offers: records stored under string ids.
class NBGenericDAO {
public:
    // Virtual, so that deleting a store through a pointer to this type runs the derived
    // destructor.
    virtual ~NBGenericDAO() = default;

    virtual void create(const NBEntity& record, const std::string& id) = 0;
    virtual void update(const NBEntity& record, const std::string& id) = 0;
    virtual void deleteEntityById(const std::string& id) = 0;
    virtual void deleteAllEntities() = 0;
    virtual NBEntity findById(const std::string& id) = 0;
    virtual NBEntity findById(const std::string& id, bool bypassCachingPolicy) = 0;
    virtual std::vector<NBEntity> findAll() = 0;
    virtual void flush() = 0;
    virtual std::size_t count() = 0;
};
