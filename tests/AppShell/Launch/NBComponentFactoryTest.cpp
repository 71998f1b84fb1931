/*
 * Builds a small car workshop out of NBAssembly definitions and checks what NBComponentFactory
 * hands back. Workshop's methods pass a key and lambdas to make, and registerDefinitions ties keys
 * to scopes. vehicleTable lists the properties that are filled by type rather than by a lambda.
 * The classes write to one shared event log as they are built, so a test can compare the order of
 * the steps with an expected list. Two further assemblies provoke an ambiguous engine and a
 * definition that asks for itself.
 */
#include "AppShell/Launch/NBComponentFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The container's rules, on small assemblies of its own: scopes, the order in which one object
// is built, injection by type and the errors it reports. The app's own graph is tested in
// NBCompositionRootTest.

namespace {

// Global, because the lambdas in Workshop and Car's constructor have no other common place to
// write to. The fixture empties it before each test, otherwise the exact comparisons would see
// entries from an earlier one.
std::vector<std::string> events;

class Engine {
public:
    virtual ~Engine() = default;
};
class Turbo final : public Engine { };

class Gearbox {
public:
    explicit Gearbox(std::shared_ptr<Engine> engine)
        : engine(std::move(engine))
    {
    }
    std::shared_ptr<Engine> engine;
};

class Vehicle {
public:
    // The virtual destructor makes the class polymorphic, so a Car held through a Vehicle pointer
    // can still be recognised as a Car at run time.
    virtual ~Vehicle() = default;
    void setEngine(std::shared_ptr<Engine> value) { engine = std::move(value); }
    std::shared_ptr<Engine> engine;
};

class Car final : public Vehicle {
public:
    // Nothing can have set the engine at this point, since it is an empty member of the base class
    // and arrives only through setEngine. The entry therefore shows that the initializer runs
    // before injection by type.
    Car() { events.push_back(std::string("init, engine ") + (engine ? "set" : "unset")); }
    void setGearbox(std::shared_ptr<Gearbox> value)
    {
        events.push_back("property gearbox");
        gearbox = std::move(value);
    }
    // Takes a weak pointer, so this property also covers the case where the injected object is not
    // kept alive by its receiver.
    void setDriver(std::weak_ptr<Engine> value) { driverEngine = std::move(value); }
    std::shared_ptr<Gearbox> gearbox;
    std::weak_ptr<Engine> driverEngine;
};

// Reaches a gearbox by two routes, its own member and the car's, which lets a test see whether one
// request shares it.
class Garage {
public:
    std::shared_ptr<Car> car;
    std::shared_ptr<Gearbox> gearbox;
};

class Workshop final : public NBAssembly {
public:
    const char* name() const override { return "Workshop"; }

    std::shared_ptr<Engine> turbo()
    {
        return make<Engine>("turbo", [] {
            events.push_back("turbo made");
            return std::make_shared<Turbo>();
        });
    }
    std::shared_ptr<Gearbox> gearbox()
    {
        // turbo() is called while the gearbox is being made, because the engine is a constructor
        // argument and must exist first.
        return make<Gearbox>("gearbox", [this] { return std::make_shared<Gearbox>(turbo()); });
    }
    std::shared_ptr<Car> car()
    {
        // The three lambdas are, in order, the initializer, the explicit property injection and
        // the call after injection. The last one reads the engine, which no lambda here sets, so
        // it logs "set" only if the type-based injection has already happened.
        return make<Car>("car", [] { return std::make_shared<Car>(); },
            [this](Car& car) { car.setGearbox(gearbox()); },
            [](Car& car) { events.push_back(std::string("after injection, engine ") + (car.engine ? "set" : "unset")); });
    }
    std::shared_ptr<Garage> garage()
    {
        // car() asks for gearbox() in its own property step, and the next line asks again, so one
        // garage request reaches the "gearbox" key twice.
        return make<Garage>("garage", [] { return std::make_shared<Garage>(); }, [this](Garage& garage) {
            garage.car = car();
            garage.gearbox = gearbox();
        });
    }
    std::shared_ptr<Car> carFor(const std::shared_ptr<Engine>& owner)
    {
        // The owner's address becomes part of the key, so different owners give different keys.
        // This key is not listed in registerDefinitions.
        return make<Car>(keyWithArguments("carFor", { owner.get() }), [] { return std::make_shared<Car>(); });
    }

private:
    void registerDefinitions() override
    {
        // Each string has to match the key that the method passes to make. Only the engine
        // outlives a request as a shared object; the other three are made anew for the next
        // top-level request.
        define(Scope::PerRequest, "garage", &Workshop::garage);
        define(Scope::PerRequest, "car", &Workshop::car);
        define(Scope::PerRequest, "gearbox", &Workshop::gearbox);
        define(Scope::Singleton, "turbo", &Workshop::turbo);
    }
};

NBInjectedProperties vehicleTable()
{
    NBInjectedProperties table;
    table.declare<Vehicle>("Vehicle", { NBInjectedProperties::property<Vehicle>("engine", &Vehicle::setEngine) });
    // Naming Vehicle as the superclass gives Car the "engine" property as well as its own
    // "driver".
    table.declare<Car, Vehicle>("Car", { NBInjectedProperties::property<Car>("driver", &Car::setDriver) });
    return table;
}

std::vector<std::unique_ptr<NBAssembly>> workshop()
{
    std::vector<std::unique_ptr<NBAssembly>> assemblies;
    // The vector is filled by push_back because an initializer list would have to copy its
    // unique_ptr elements.
    assemblies.push_back(std::make_unique<Workshop>());
    return assemblies;
}

class NBComponentFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { events.clear(); }
    // Keeps a factory made default in one test from being seen by the next, which expects to start
    // with none.
    void TearDown() override { NBComponentFactory::clearDefault(); }

    NBInjectedProperties table = vehicleTable();
};

TEST_F(NBComponentFactoryTest, SingletonsAreMadeAtTheFirstRequestAndKeptPerRequestObjectsAreNew)
{
    auto factory = NBComponentFactory::create(workshop(), table);
    auto& assembly = factory->assembly<Workshop>();
    EXPECT_TRUE(events.empty()) << "nothing is made before the first request";

    auto first = assembly.gearbox();
    ASSERT_EQ(events, std::vector<std::string>({ "turbo made" })) << "the singleton is made as the factory loads";
    auto second = assembly.gearbox();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->engine, second->engine);
    EXPECT_EQ(first->engine, assembly.turbo());
    // Still one entry after two gearboxes and a direct turbo() call, so the engine's initializer
    // has run once.
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(NBComponentFactoryTest, OneDefinitionAskedTwiceWithinARequestYieldsOneObject)
{
    auto factory = NBComponentFactory::create(workshop(), table);
    auto& assembly = factory->assembly<Workshop>();

    auto garage = assembly.garage();
    ASSERT_TRUE(garage->car && garage->gearbox);
    EXPECT_EQ(garage->car->gearbox, garage->gearbox);
    EXPECT_NE(assembly.garage()->gearbox, garage->gearbox) << "the next request makes its own";

    auto owner = std::make_shared<Turbo>();
    // Both cars live until the comparison ends, so the second cannot reuse the first one's address
    // and the check is reliable.
    EXPECT_NE(assembly.carFor(owner), assembly.carFor(owner)) << "two top-level requests with the same arguments";
}

TEST_F(NBComponentFactoryTest, BuildsByInitializerThenPropertiesThenTheAfterInjectionCall)
{
    auto factory = NBComponentFactory::create(workshop(), table);
    auto car = factory->assembly<Workshop>().car();

    // "turbo made" comes first since the singleton precedes the car. The log does not fix whether
    // the engine or the gearbox is set first, only that both come before the last step.
    EXPECT_EQ(events, std::vector<std::string>({ "turbo made", "init, engine unset", "property gearbox", "after injection, engine set" }));
    EXPECT_EQ(car->engine, factory->assembly<Workshop>().turbo()) << "the superclass's declared property";
    EXPECT_EQ(car->driverEngine.lock(), car->engine) << "a weak property is filled too";
    EXPECT_TRUE(factory->configurationErrors().empty());
}

TEST_F(NBComponentFactoryTest, InjectsAnObjectMadeElsewhereByItsExactClass)
{
    auto factory = NBComponentFactory::create(workshop(), table);
    auto car = std::make_shared<Car>();
    // The static type is now Vehicle, whose own list has no "driver"; only a lookup by the
    // object's real class can fill it.
    std::shared_ptr<Vehicle> asVehicle = car;

    factory->injectDeclaredProperties(asVehicle);

    EXPECT_EQ(car->engine, factory->assembly<Workshop>().turbo());
    EXPECT_FALSE(car->driverEngine.expired()) << "found by its dynamic class, with the subclass's own list";
}

class AmbiguousWorkshop final : public NBAssembly {
public:
    const char* name() const override { return "AmbiguousWorkshop"; }
    std::shared_ptr<Turbo> spareTurbo()
    {
        return make<Turbo>("spareTurbo", [] { return std::make_shared<Turbo>(); });
    }

private:
    // The method returns a Turbo but is registered as an Engine, which makes it a second candidate
    // for Vehicle.engine beside Workshop's turbo.
    void registerDefinitions() override { define<Engine>(Scope::PerRequest, "spareTurbo", &AmbiguousWorkshop::spareTurbo); }
};

TEST_F(NBComponentFactoryTest, APropertyWithNoCandidateOrTwoIsAConfigurationErrorNamingClassAndProperty)
{
    struct Case {
        const char* name;
        bool withWorkshop;
        bool withSpare;
        std::string error;
    };
    const Case cases[] = {
        { "no engine defined", false, false, "Vehicle.engine: no component of its type is defined" },
        { "two engines defined", true, true, "Vehicle.engine: more than one component of its type is defined" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<NBAssembly>> assemblies;
        if (c.withWorkshop)
            assemblies.push_back(std::make_unique<Workshop>());
        if (c.withSpare)
            assemblies.push_back(std::make_unique<AmbiguousWorkshop>());
        auto factory = NBComponentFactory::create(std::move(assemblies), table);
        // Nothing is requested in this test before the errors are read, so the load that finds
        // them is started explicitly.
        factory->load();

        ASSERT_FALSE(factory->configurationErrors().empty());
        EXPECT_EQ(factory->configurationErrors().front(), c.error);
        // "Vehicle.engine" is 14 characters long, so the replacement turns "Vehicle.engine: no
        // component..." into "Car.engine: no component..." and keeps the reason unchanged.
        EXPECT_NE(std::find(factory->configurationErrors().begin(), factory->configurationErrors().end(),
                      std::string(c.error).replace(0, 14, "Car.engine"))
            , factory->configurationErrors().end())
            << "the subclass inherits the property and is named with it";

        auto car = std::make_shared<Car>();
        factory->injectDeclaredProperties(car);
        EXPECT_EQ(car->engine, nullptr) << "never one of two picked in silence";
    }
}

class CircularWorkshop final : public NBAssembly {
public:
    const char* name() const override { return "CircularWorkshop"; }
    std::shared_ptr<Gearbox> gearbox()
    {
        return make<Gearbox>("gearbox", [this] {
            // Asks for the same key while its initializer is still running. Without the factory's
            // check this would recurse without end.
            gearbox();
            return std::make_shared<Gearbox>(nullptr);
        });
    }

private:
    void registerDefinitions() override { }
};

TEST_F(NBComponentFactoryTest, AnInitializerThatNeedsItsOwnDefinitionIsRefused)
{
    std::vector<std::unique_ptr<NBAssembly>> assemblies;
    assemblies.push_back(std::make_unique<CircularWorkshop>());
    auto factory = NBComponentFactory::create(std::move(assemblies), table);
    // The refusal ends the process, so gtest runs the statement in a child process and matches the
    // text against its error output.
    EXPECT_DEATH(factory->assembly<CircularWorkshop>().gearbox(), "needs its own component");
}

TEST_F(NBComponentFactoryTest, TheDefaultFactoryIsTheOneMadeDefault)
{
    EXPECT_EQ(NBComponentFactory::defaultFactory(), nullptr);
    auto factory = NBComponentFactory::create(workshop(), table);
    factory->makeDefault();
    EXPECT_EQ(NBComponentFactory::defaultFactory(), factory);
}

}
