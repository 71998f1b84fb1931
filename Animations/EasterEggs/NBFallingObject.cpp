/*
 * Builds the game's falling sprites, with the physics category deciding both the picture and how
 * the body behaves.
 */
#include "Animations/EasterEggs/NBFallingObject.h"

#include "Platform/Foundation/Random.h"
#include "Platform/Scene/PhysicsBody.h"
#include "Platform/Scene/Texture.h"

std::shared_ptr<NBFallingObject> NBFallingObject::create(std::uint32_t category)
{
    auto object = std::shared_ptr<NBFallingObject>(new NBFallingObject());
    auto texture = plat::Texture::named(category == SunCategory ? SunImageName : LightningImageName);
    object->setTexture(texture);
    object->setSize(texture ? texture->size() : plat::Size {});
    object->setZPosition(ZPosition);
    if (auto body = plat::PhysicsBody::bodyWithCircleOfRadius(BodyRadius)) {
        body->setCategoryBitMask(category);
        // A sun is pushed only by other suns, since its mask 16 shares no bit with a lightning's
        // 8; meeting a ship is reported as a contact instead.
        body->setCollisionBitMask(category);
        body->setContactTestBitMask(ShipCategory);
        object->setPhysicsBody(std::move(body));
    }
    return object;
}

std::shared_ptr<NBFallingObject> NBFallingObject::randomFallingObject()
{
    return create(plat::random::next32() % 5 == 0 ? LightningCategory : SunCategory);
}

// The kind is read back from the body, so an object without one is not a sun.
bool NBFallingObject::isSun() const
{
    return physicsBody() && physicsBody()->categoryBitMask() == SunCategory;
}
