// The engine's named settings. SettingsStore keeps everything as text (booleans
// as "true"/"false", integers as decimal text); RegistrySettings stores texts as
// REG_SZ and booleans and integers as REG_DWORD (0 or 1 for a boolean).
//
// Accessors answer EngineResult codes: 0 done, 1 other failure, 2 bad argument,
// 6 no key open, 7 buffer too small (the size is set to what is needed), 14 not
// offered, 31 no value of that name.
#pragma once

#include <cstdint>

class SettingsStore {
public:
    virtual ~SettingsStore() {}

    // Writes the default of every setting that is missing. A value stored with
    // another type is left alone; its readers fall back on their own default.
    virtual int FillDefaults();
    // Runs after FillDefaults on a first run.
    virtual int DefaultsFilled() = 0;
    // A store on a sibling key; the caller owns it.
    virtual SettingsStore* OpenSection(const char* name) = 0;

    // size is in and out, in bytes with the terminating zero.
    virtual int GetString(const char* name, char* buffer, uint32_t* size) = 0;
    virtual int SetString(const char* name, const char* text) = 0;
    // The outputs are written only on success.
    virtual int GetBool(const char* name, bool* out);
    virtual int SetBool(const char* name, bool value);
    virtual int GetInt(const char* name, int32_t* out);
    virtual int SetInt(const char* name, int32_t value);
    virtual bool GetHome(char* buffer, uint32_t* size);

    // Placeholders kept so the operation table keeps its order; no store offers them.
    virtual int QueryNotOffered(char* buffer, uint32_t* size);
    virtual int NotOffered(int32_t argument);
    virtual int Reserved() = 0;

private:
    int ReadShortText(const char* name, char (&text)[32]);
};

// Setting names, spelled as they are stored.
namespace SettingName {
extern const char* const kUnnamed;  // the key's unnamed value
extern const char* const kDefaultDevice;
extern const char* const kDefaultDir;
extern const char* const kOnTop;
extern const char* const kOnTaskbar;
extern const char* const kInputBuffer;   // "IS"
extern const char* const kOutputBuffer;  // "OS"
extern const char* const kSbi;
extern const char* const kThreadPriority;  // "TP"
extern const char* const kWarning;
extern const char* const kPrebuffer;  // "PB"
extern const char* const kDatdir;
extern const char* const kPlayerLocation;
extern const char* const kPlayerFont;
extern const char* const kRepeatMode;
extern const char* const kShuffleMode;
extern const char* const kTimeFormat;
extern const char* const kPlayerVol;
extern const char* const kCdrom;
extern const char* const kPlayMode;
extern const char* const kTasks;
extern const char* const kWi1;
extern const char* const kIw2;
extern const char* const kEData;
extern const char* const kHome;
extern const char* const kPhand;
}  // namespace SettingName

enum class SettingType { Text, Bool, Int };

// One row of the engine's default table, in filling order. A text default of
// null stands for the current folder.
struct SettingDefault {
    const char* name;
    SettingType type;
    const char* text;
    int32_t number;  // bool or integer
};

// The engine's defaults after the key's unnamed value (which RegistrySettings
// fills itself), in filling order.
extern const SettingDefault kEngineDefaults[];
extern const int kEngineDefaultCount;

// Default values that readers fall back on.
enum {
    kDefaultInputBufferKb = 64,
    kDefaultOutputBufferKb = 512,
    kDefaultThreadPriority = 5,
    kLogSwitchValue = 712,  // `Warning` holding it turns the log on
};
// The ring sizes come from the registry, so they are bounded: a buffer below the
// reader's minimum cannot hold one read, and above this one the byte count of a
// 32-bit size overflows long before memory is found for it.
enum { kMaxBufferKb = 64 * 1024 };
// The decoder output ring is never smaller than this.
enum { kMinOutputBufferKb = 64 };
// Entries of the thread priority table that `TP` indexes (checked against the
// table where it is defined).
enum { kThreadPriorityIndexes = 7 };

// An integer setting in [minimum, maximum]; fallback when it is missing, of
// another type or out of range.
int32_t GetBoundedInt(SettingsStore* store, const char* name, int32_t minimum, int32_t maximum,
                      int32_t fallback);
// `IS` in KB for a reader that needs at least minimumKb: 64 when unusable.
int32_t InputBufferKb(SettingsStore* store, int32_t minimumKb);
// `OS` in KB: 512 when unusable, never below 64.
int32_t OutputBufferKb(SettingsStore* store);
// `TP` as an index into the thread priority table: 5 when outside it.
int32_t WorkerPriorityIndex(SettingsStore* store);
// Every output worker waits `PB` milliseconds before its first block, so a
// damaged value would hold up every item: above this it counts as missing.
enum { kMaxPrebufferMs = 10000 };
// `PB` in milliseconds: 0 when missing or outside [0, kMaxPrebufferMs].
int32_t PrebufferMs(SettingsStore* store);

// The process's current folder (at most 260 bytes; empty when longer).
void CurrentFolder(char* buffer, uint32_t size);
