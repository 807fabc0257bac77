// Which units a player gets. The converter gets the reduced set, the main player
// the full set, a list-holding player none:
//
//   LMC  "XingInputFormat", "AudiosInputFormat"          + "CDInputFormat"
//   PMI  "FileInputDevice"
//   PMO  "AudiosFileOuputDevice"                         + "MCIOuputDevice",
//        "DSoundOuputDevice", "WfileOutputDevice", "CDOuputDevice"
//   UI   none                                            + "MainScreen"
//
// The order matters: when `DefaultDevice` names no registered output, the first
// PMO entry is used. Only units whose factory is known are registered: a unit
// that cannot be created is never handed to a player.
#pragma once

#include "UnitRegistry.h"

enum class UnitKind { Lmc, Pmi, Pmo, Ui };

namespace UnitName {
extern const char* const kXingInputFormat;
extern const char* const kAudiosInputFormat;
extern const char* const kCdInputFormat;
extern const char* const kFileInputDevice;
extern const char* const kAudiosFileOuputDevice;
extern const char* const kMciOuputDevice;
extern const char* const kDSoundOuputDevice;
extern const char* const kWfileOutputDevice;
extern const char* const kCdOuputDevice;
extern const char* const kMainScreen;
}  // namespace UnitName

struct UnitTableRow {
    const char* name;
    UnitKind kind;
    bool inReducedSet;  // false: the main player's full set only
};

// Every registrable unit, in registration order within its kind.
extern const UnitTableRow kUnitTable[];
extern const int kUnitTableCount;

// Supplies the factory of a unit of the table: the code that builds the unit
// calls it once at start-up, before any player registers (the player window lives
// outside the engine library, so its factory cannot be named here). False for a
// name that is not in the table. A null factory withdraws the unit.
bool SetUnitFactory(const char* name, UnitFactory factory);
UnitFactory GetUnitFactory(const char* name);

struct UnitRegistries {
    UnitRegistry* lmc = nullptr;
    UnitRegistry* pmi = nullptr;
    UnitRegistry* pmo = nullptr;
    UnitRegistry* ui = nullptr;
};

// Four new registries filled for the reduced or the full set; the caller owns
// them. False (and nothing allocated) when memory runs out.
bool CreateUnitRegistries(bool full, UnitRegistries* out);

// Builds the registries and hands them to the player, which takes them over,
// in the order LMC, PMI, PMO, user interface.
template <class PlayerType>
bool RegisterUnits(PlayerType* player, EngineContext* context, bool full)
{
    (void)context;  // the player builds its units on its own context
    UnitRegistries registries;
    if (!player || !CreateUnitRegistries(full, &registries))
        return false;
    player->RegisterLmcs(registries.lmc);
    player->RegisterPmis(registries.pmi);
    player->RegisterPmos(registries.pmo);
    player->RegisterUis(registries.ui);
    return true;
}
