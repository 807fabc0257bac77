// Base: unit registries, their factories and modules.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineContext.h"
#include "UnitRegistration.h"
#include "UnitRegistry.h"

namespace {

// A unit as the registry sees one: it claims keys (extensions or protocols).
class FakeUnit {
public:
    // Counts live instances, so a test can tell whether the units made only to read their claims
    // were deleted again.
    FakeUnit() { ++alive; }
    // Virtual because units are deleted through a FakeUnit pointer, which for WindowUnit is not
    // the start of the object.
    virtual ~FakeUnit() { --alive; }
    virtual std::vector<std::string> Claims() const = 0;
    static int alive;
};
int FakeUnit::alive = 0;

class MpegUnit : public FakeUnit {
public:
    explicit MpegUnit(EngineContext*) {}
    std::vector<std::string> Claims() const override { return {"MP1", "MP2", "MP3"}; }
};

class OtherUnit : public FakeUnit {
public:
    explicit OtherUnit(EngineContext*) {}
    // MP3 is also claimed by MpegUnit, which gives the lookup map a duplicate key to settle.
    std::vector<std::string> Claims() const override { return {"WAV", "MP3"}; }
};

// A unit whose interface is not its first base: the registry must hand out the
// address of the interface, not of the object.
class Painter {
public:
    virtual ~Painter() {}
    // A known value to read back: it comes out as 7 only if the pointer to the unit was right.
    int colour = 7;
};
class WindowUnit : public Painter, public FakeUnit {
public:
    explicit WindowUnit(EngineContext*) {}
    std::vector<std::string> Claims() const override { return {"WINDOW"}; }
};

// A factory returns void*, which forgets the type. The address must therefore already be that of
// the FakeUnit part, because the caller turns it back without knowing the concrete class.
void* NewMpeg(EngineContext* context) { return NewUnitAs<FakeUnit, MpegUnit>(context); }
void* NewOther(EngineContext* context) { return NewUnitAs<FakeUnit, OtherUnit>(context); }
void* NewWindow(EngineContext* context) { return NewUnitAs<FakeUnit, WindowUnit>(context); }
// Stands for a factory that fails to make its unit.
void* NewNothing(EngineContext*) { return nullptr; }

// Relies on ItemAt answering null past the last entry, which the first test below checks.
std::vector<std::string> Names(const UnitRegistry* registry)
{
    std::vector<std::string> names;
    for (int i = 0; registry->ItemAt(i); ++i)
        names.push_back(registry->ItemAt(i)->Name());
    return names;
}

// A module no other part of the test loads.
const char kSpareModule[] = "wintrust.dll";

TEST(UnitRegistry, EntriesComeBackInOrderAndNoneAfterTheEnd)
{
    UnitRegistry registry;
    EXPECT_EQ(AddUnitEntry(&registry, "A", NewMpeg), 1);
    EXPECT_EQ(AddUnitEntry(&registry, "B", NewOther), 1);
    // An entry without a factory is still added and counted at this level; leaving such units out
    // is the job of the registration step tested further down.
    EXPECT_EQ(AddUnitEntry(&registry, "C", nullptr), 1);
    EXPECT_EQ(registry.Count(), 3);
    EXPECT_EQ(Names(&registry), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(registry.ItemAt(3), nullptr);
    EXPECT_EQ(registry.ItemAt(-1), nullptr);
    const UnitRegistryItem* b = registry.Find("B");
    ASSERT_TRUE(b);
    // AddUnitEntry is given only a name, which serves as path and description too. No library
    // stands behind the entry, so its module is null.
    EXPECT_EQ(b->Path(), "B");
    EXPECT_EQ(b->Description(), "B");
    EXPECT_EQ(b->Factory(), &NewOther);
    EXPECT_EQ(b->Module(), nullptr);
    EXPECT_EQ(registry.Find("b"), nullptr);  // names compare exactly
    registry.DeleteAll();
    EXPECT_EQ(registry.Count(), 0);
    EXPECT_EQ(registry.ItemAt(0), nullptr);
}

TEST(UnitRegistry, ItemSettersIgnoreWhatIsNotGiven)
{
    UnitRegistryItem item;
    item.SetName("Name");
    item.SetName(nullptr);
    item.SetPath("Path");
    // An empty text is a value and replaces the path, whereas the null name above is ignored.
    item.SetPath("");
    item.SetFactory(NewMpeg);
    item.SetFactory(nullptr);
    item.SetModule(nullptr);
    EXPECT_EQ(item.Name(), "Name");
    EXPECT_EQ(item.Path(), "");
    EXPECT_EQ(item.Factory(), &NewMpeg);
    EXPECT_EQ(item.Module(), nullptr);
}

// Deleting entries releases their library once each; a copy holds its own reference.
TEST(UnitRegistry, ModulesAreReleasedOncePerEntry)
{
    // The test watches the library's load state, so it means nothing if something else in the
    // process already holds the library.
    if (GetModuleHandleA(kSpareModule))
        GTEST_SKIP() << kSpareModule << " is already loaded";
    // This reference passes to the entry by SetModule; the test itself never calls FreeLibrary.
    HMODULE module = LoadLibraryA(kSpareModule);
    ASSERT_TRUE(module);
    auto* registry = new UnitRegistry();
    // On the heap because the registry owns its entries after Add and deletes them in DeleteAll.
    auto* entry = new UnitRegistryItem();
    entry->SetName("Plugged");
    entry->SetModule(module);
    registry->Add(entry);
    {
        UnitEntryMap map;
        // The copy takes a second reference: one from LoadLibraryA plus one for the map makes 2.
        // DeleteAll brings it to 1 and the end of the map to 0.
        map.Put("EXT", *entry);
        registry->DeleteAll();
        // The registry is already empty here; if its destructor released the module again, the
        // library would unload under the copy in the map.
        delete registry;
        EXPECT_TRUE(GetModuleHandleA(kSpareModule)) << "the copy in the map still uses it";
        ASSERT_TRUE(map.Find("EXT"));
        EXPECT_EQ(map.Find("EXT")->Module(), module);
    }
    EXPECT_FALSE(GetModuleHandleA(kSpareModule));
}

TEST(UnitRegistry, LookupMapsKeepTheLastClaimAndDeleteTheProbeUnits)
{
    UnitRegistry registry;
    AddUnitEntry(&registry, "Mpeg", NewMpeg);
    AddUnitEntry(&registry, "Broken", NewNothing);
    AddUnitEntry(&registry, "Other", NewOther);
    AddUnitEntry(&registry, "Window", NewWindow);
    UnitEntryMap map;
    // For each entry, Fill makes a unit, asks the lambda for its keys and deletes the unit.
    // "Broken" makes none and adds no key. Entries are taken in registry order, so "Other"
    // replaces "Mpeg" for MP3.
    map.Fill<FakeUnit>(registry, nullptr, [](FakeUnit* unit) { return unit->Claims(); });
    EXPECT_EQ(FakeUnit::alive, 0);
    // Six claims give five keys, as MP3 is claimed twice.
    EXPECT_EQ(map.Keys(), (std::vector<std::string>{"MP1", "MP2", "MP3", "WAV", "WINDOW"}));
    EXPECT_EQ(map.Find("MP1")->Name(), "Mpeg");
    EXPECT_EQ(map.Find("MP3")->Name(), "Other");
    EXPECT_EQ(map.Find("WINDOW")->Name(), "Window");
    EXPECT_EQ(map.Find("CDA"), nullptr);

    std::unique_ptr<FakeUnit> unit(CreateUnit<FakeUnit>(map.Find("WINDOW"), nullptr));
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->Claims(), std::vector<std::string>{"WINDOW"});
    // A cast from one base to its sibling, which works only if the pointer really addresses the
    // FakeUnit part of a WindowUnit.
    EXPECT_EQ(dynamic_cast<Painter*>(unit.get())->colour, 7);
}

class UnitRegistrationTest : public ::testing::Test {
protected:
    // Factories are kept outside the fixture and would survive into the next test.
    // OnlyUnitsWithAFactoryAreRegistered expects to start with none.
    void TearDown() override
    {
        for (int i = 0; i < kUnitTableCount; ++i)
            SetUnitFactory(kUnitTable[i].name, nullptr);
    }
    // One factory serves for all names, since these tests look at which names are registered and
    // not at the units. A failed ASSERT leaves only this helper; the calling test goes on.
    void ProvideEveryFactory()
    {
        for (int i = 0; i < kUnitTableCount; ++i)
            ASSERT_TRUE(SetUnitFactory(kUnitTable[i].name, NewMpeg));
    }
};

struct Registered {
    std::vector<std::string> lmc, pmi, pmo, ui;
};

// The caller owns the four registries, so their names are copied out before they are deleted.
Registered Register(bool full)
{
    UnitRegistries registries;
    EXPECT_TRUE(CreateUnitRegistries(full, &registries));
    Registered names{Names(registries.lmc), Names(registries.pmi), Names(registries.pmo), Names(registries.ui)};
    delete registries.lmc;
    delete registries.pmi;
    delete registries.pmo;
    delete registries.ui;
    return names;
}

TEST_F(UnitRegistrationTest, FullAndReducedSets)
{
    ProvideEveryFactory();
    Registered full = Register(true);
    EXPECT_EQ(full.lmc, (std::vector<std::string>{"XingInputFormat", "AudiosInputFormat", "CDInputFormat"}));
    EXPECT_EQ(full.pmi, (std::vector<std::string>{"FileInputDevice"}));
    EXPECT_EQ(full.pmo, (std::vector<std::string>{"AudiosFileOuputDevice", "MCIOuputDevice", "DSoundOuputDevice",
                                                  "WfileOutputDevice", "CDOuputDevice"}));
    EXPECT_EQ(full.ui, (std::vector<std::string>{"MainScreen"}));

    // Of the full set, the reduced one keeps two of three input formats, one of five output
    // devices and no screen.
    Registered reduced = Register(false);
    EXPECT_EQ(reduced.lmc, (std::vector<std::string>{"XingInputFormat", "AudiosInputFormat"}));
    EXPECT_EQ(reduced.pmi, (std::vector<std::string>{"FileInputDevice"}));
    EXPECT_EQ(reduced.pmo, (std::vector<std::string>{"AudiosFileOuputDevice"}));
    EXPECT_TRUE(reduced.ui.empty());
}

TEST_F(UnitRegistrationTest, OnlyUnitsWithAFactoryAreRegistered)
{
    Registered none = Register(true);
    EXPECT_TRUE(none.lmc.empty() && none.pmi.empty() && none.pmo.empty() && none.ui.empty());

    EXPECT_TRUE(SetUnitFactory("MainScreen", NewWindow));
    // The name must match the table letter for letter; the more usual spelling on the next line is
    // refused.
    EXPECT_TRUE(SetUnitFactory("DSoundOuputDevice", NewOther));
    EXPECT_FALSE(SetUnitFactory("DSoundOutputDevice", NewOther));  // not a unit of the engine
    EXPECT_FALSE(SetUnitFactory(nullptr, NewOther));
    EXPECT_EQ(GetUnitFactory("MainScreen"), &NewWindow);
    Registered some = Register(true);
    EXPECT_EQ(some.pmo, std::vector<std::string>{"DSoundOuputDevice"});
    EXPECT_EQ(some.ui, std::vector<std::string>{"MainScreen"});
    // Having a factory is not enough: MainScreen does not belong to the reduced set.
    EXPECT_TRUE(Register(false).ui.empty());

    // A null factory is accepted for a known name and withdraws the unit.
    EXPECT_TRUE(SetUnitFactory("MainScreen", nullptr));
    EXPECT_TRUE(Register(true).ui.empty());
}

// Hands the registries over in the order LMC, PMI, PMO, UI and gives them away.
class RecordingPlayer {
public:
    // RegisterUnits gives the registries away, so whoever receives them must delete them.
    ~RecordingPlayer()
    {
        for (UnitRegistry* registry : held)
            delete registry;
    }
    int RegisterLmcs(UnitRegistry* r) { return Take("LMC", r); }
    int RegisterPmis(UnitRegistry* r) { return Take("PMI", r); }
    int RegisterPmos(UnitRegistry* r) { return Take("PMO", r); }
    int RegisterUis(UnitRegistry* r) { return Take("UI", r); }
    std::vector<std::string> calls;
    std::vector<UnitRegistry*> held;

private:
    // Notes the kind and the entry count at the moment of the call, such as "LMC:3", so one
    // comparison checks both order and content.
    int Take(const char* kind, UnitRegistry* registry)
    {
        calls.push_back(std::string(kind) + ":" + std::to_string(registry->Count()));
        held.push_back(registry);
        return 0;
    }
};

TEST_F(UnitRegistrationTest, RegisterUnitsHandsEveryRegistryToThePlayer)
{
    ProvideEveryFactory();
    RecordingPlayer player;
    EXPECT_TRUE(RegisterUnits(&player, nullptr, true));
    EXPECT_EQ(player.calls, (std::vector<std::string>{"LMC:3", "PMI:1", "PMO:5", "UI:1"}));
    RecordingPlayer converter;
    EXPECT_TRUE(RegisterUnits(&converter, nullptr, false));
    // The screen registry is handed over even when it is empty, hence "UI:0".
    EXPECT_EQ(converter.calls, (std::vector<std::string>{"LMC:2", "PMI:1", "PMO:1", "UI:0"}));
}

}  // namespace
