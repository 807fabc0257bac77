// Engine base: which units a player gets.
#include "UnitRegistration.h"

#include <cstring>

#include "Mutex.h"

namespace UnitName {
// Decides which units a player is offered and builds the registries holding them. Start-up code
// stores a factory per unit name through SetUnitFactory; CreateUnitRegistries later walks the unit
// table and turns each wanted row that has a factory into an entry of the registry for its kind.
// The table and the factory array share their row index, and one lock guards the array. Factories
// must be set before the registries are built, since a registry does not pick up later changes.
const char* const kXingInputFormat = "XingInputFormat";
const char* const kAudiosInputFormat = "AudiosInputFormat";
const char* const kCdInputFormat = "CDInputFormat";
const char* const kFileInputDevice = "FileInputDevice";
const char* const kAudiosFileOuputDevice = "AudiosFileOuputDevice";
const char* const kMciOuputDevice = "MCIOuputDevice";
const char* const kDSoundOuputDevice = "DSoundOuputDevice";
const char* const kWfileOutputDevice = "WfileOutputDevice";
const char* const kCdOuputDevice = "CDOuputDevice";
const char* const kMainScreen = "MainScreen";
}  // namespace UnitName

using namespace UnitName;

// Row order becomes entry order within each registry. With every factory set, the reduced set
// yields two LMC, one PMI and one PMO entry and an empty UI registry; the full set yields three,
// one, five and one.
const UnitTableRow kUnitTable[] = {
    {kXingInputFormat, UnitKind::Lmc, true},
    {kAudiosInputFormat, UnitKind::Lmc, true},
    {kCdInputFormat, UnitKind::Lmc, false},
    {kFileInputDevice, UnitKind::Pmi, true},
    {kAudiosFileOuputDevice, UnitKind::Pmo, true},
    {kMciOuputDevice, UnitKind::Pmo, false},
    {kDSoundOuputDevice, UnitKind::Pmo, false},
    {kWfileOutputDevice, UnitKind::Pmo, false},
    {kCdOuputDevice, UnitKind::Pmo, false},
    {kMainScreen, UnitKind::Ui, false},
};
const int kUnitTableCount = sizeof kUnitTable / sizeof kUnitTable[0];

namespace {

// The factories, one per table row; filled at start-up by the code of each unit.
UnitFactory g_factories[sizeof kUnitTable / sizeof kUnitTable[0]];

// A function-local static is constructed on first use, so the lock exists even when a factory is
// set during the static initialisation of another source file.
Mutex& FactoryLock()
{
    static Mutex lock;
    return lock;
}

// Gives the index shared by kUnitTable and g_factories, or -1 for a null or unlisted name. The
// comparison is case-sensitive.
int RowOf(const char* name)
{
    if (!name)
        return -1;
    for (int i = 0; i < kUnitTableCount; ++i)
        if (std::strcmp(kUnitTable[i].name, name) == 0)
            return i;
    return -1;
}

}  // namespace

bool SetUnitFactory(const char* name, UnitFactory factory)
{
    int row = RowOf(name);
    if (row < 0)
        return false;
    // The row search needs no lock because the table is constant; only the factory slot changes.
    MutexLock hold(FactoryLock());
    g_factories[row] = factory;
    return true;
}

UnitFactory GetUnitFactory(const char* name)
{
    int row = RowOf(name);
    if (row < 0)
        return nullptr;
    MutexLock hold(FactoryLock());
    return g_factories[row];
}

bool CreateUnitRegistries(bool full, UnitRegistries* out)
{
    if (!out)
        return false;
    // The registries are gathered in a local and copied to out only at the end, so a failure
    // leaves the caller's structure untouched.
    UnitRegistries made;
    made.lmc = new (std::nothrow) UnitRegistry();
    made.pmi = new (std::nothrow) UnitRegistry();
    made.pmo = new (std::nothrow) UnitRegistry();
    made.ui = new (std::nothrow) UnitRegistry();
    // The members that were not allocated are null, and deleting null does nothing, so one branch
    // covers every combination.
    if (!made.lmc || !made.pmi || !made.pmo || !made.ui) {
        delete made.lmc;
        delete made.pmi;
        delete made.pmo;
        delete made.ui;
        return false;
    }
    for (int i = 0; i < kUnitTableCount; ++i) {
        const UnitTableRow& row = kUnitTable[i];
        if (!full && !row.inReducedSet)
            continue;
        // Each lookup takes and releases the lock by itself, so it is not held while entries are
        // allocated.
        UnitFactory factory = GetUnitFactory(row.name);
        if (!factory)
            continue;
        UnitRegistry* registry = row.kind == UnitKind::Lmc   ? made.lmc
                                 : row.kind == UnitKind::Pmi ? made.pmi
                                 : row.kind == UnitKind::Pmo ? made.pmo
                                                             : made.ui;
        AddUnitEntry(registry, row.name, factory);
    }
    *out = made;
    return true;
}
