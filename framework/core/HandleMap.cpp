/*
 * Leads from a Win32 handle to its C++ object through two sets of tables, each with one table per
 * handle kind. The permanent set is shared by the process behind one mutex; the temporary set
 * belongs to a single thread and needs no lock. KovaHandleOps::FromHandle asks the permanent set
 * first and falls back to Temporary, whose objects live until DeleteTemporaries runs on the same
 * thread.
 */
#include "core/HandleMap.h"

#include <mutex>
#include <unordered_map>

namespace {

// Count is the last enumerator, so this is 5 and a kind cast to int indexes the arrays directly.
constexpr int kKinds = static_cast<int>(KovaHandleKind::Count);

struct PermanentMaps {
    std::mutex lock;
    std::unordered_map<const void*, CObject*> maps[kKinds];
};

PermanentMaps& Permanent()
{
    static PermanentMaps* maps = new PermanentMaps;  // never destroyed: windows may outlive statics
    return *maps;
}

struct TempEntry {
    CObject* object;
    CHandleMap::ReleaseFn release;
};

struct TempMaps {
    std::unordered_map<const void*, TempEntry> maps[kKinds];
};

// A plain pointer: thread_local objects with destructors are unreliable here.
thread_local TempMaps* t_temp = nullptr;

TempMaps& Temp()
{
    if (!t_temp)
        t_temp = new TempMaps;
    return *t_temp;
}

}  // namespace

void CHandleMap::SetPermanent(KovaHandleKind kind, const void* handle, CObject* object)
{
    PermanentMaps& p = Permanent();
    std::lock_guard<std::mutex> guard(p.lock);
    p.maps[static_cast<int>(kind)][handle] = object;
}

void CHandleMap::RemovePermanent(KovaHandleKind kind, const void* handle, CObject* object)
{
    PermanentMaps& p = Permanent();
    std::lock_guard<std::mutex> guard(p.lock);
    auto& map = p.maps[static_cast<int>(kind)];
    auto it = map.find(handle);
    // A handle value can be attached to another object in the meantime, since SetPermanent
    // overwrites; that newer entry must survive.
    if (it != map.end() && it->second == object)
        map.erase(it);
}

CObject* CHandleMap::LookupPermanent(KovaHandleKind kind, const void* handle)
{
    PermanentMaps& p = Permanent();
    std::lock_guard<std::mutex> guard(p.lock);
    auto& map = p.maps[static_cast<int>(kind)];
    auto it = map.find(handle);
    return it == map.end() ? nullptr : it->second;
}

CObject* CHandleMap::Temporary(KovaHandleKind kind, const void* handle, CObject* (*create)(const void* handle),
                               ReleaseFn release)
{
    if (!handle)
        return nullptr;
    auto& map = Temp().maps[static_cast<int>(kind)];
    auto it = map.find(handle);
    if (it != map.end())
        return it->second.object;
    CObject* object = create(handle);
    map[handle] = {object, release};
    return object;
}

CObject* CHandleMap::LookupTemporary(KovaHandleKind kind, const void* handle)
{
    // A plain lookup does not allocate the tables for a thread that never made a temporary object.
    if (!t_temp)
        return nullptr;
    auto& map = t_temp->maps[static_cast<int>(kind)];
    auto it = map.find(handle);
    return it == map.end() ? nullptr : it->second.object;
}

void CHandleMap::DeleteTemporaries(KovaHandleKind kind)
{
    if (!t_temp)
        return;
    auto& map = t_temp->maps[static_cast<int>(kind)];
    // Swap first: a destructor might ask for another temporary object.
    std::unordered_map<const void*, TempEntry> gone;
    gone.swap(map);
    for (auto& entry : gone) {
        // Release must come before delete: it clears the handle field, so the destructor has no
        // handle to destroy.
        entry.second.release(entry.second.object);
        delete entry.second.object;
    }
}

void CHandleMap::DeleteAllTemporaries()
{
    for (int k = 0; k < kKinds; ++k)
        DeleteTemporaries(static_cast<KovaHandleKind>(k));
}
