// Handle maps: which C++ object stands for a Win32 handle.
//  - permanent entries belong to objects that own or attached a handle; they
//    are process-wide, so a window object is found from any thread;
//  - temporary entries are objects made on demand by FromHandle for handles
//    nobody attached; they belong to the thread that made them and are
//    deleted at its next idle time (DeleteTemporaries).
#pragma once

#include "core/Object.h"

enum class KovaHandleKind { Wnd, DC, GdiObject, Menu, ImageList, Count };

class CHandleMap {
public:
    // Clears the object's own handle field so that deleting it frees nothing.
    typedef void (*ReleaseFn)(CObject* object);

    static void SetPermanent(KovaHandleKind kind, const void* handle, CObject* object);
    // Removes the entry only while it still names this object.
    static void RemovePermanent(KovaHandleKind kind, const void* handle, CObject* object);
    static CObject* LookupPermanent(KovaHandleKind kind, const void* handle);

    // The calling thread's temporary object for the handle, made by create()
    // on first use; null for a null handle.
    static CObject* Temporary(KovaHandleKind kind, const void* handle, CObject* (*create)(const void* handle),
                              ReleaseFn release);
    static CObject* LookupTemporary(KovaHandleKind kind, const void* handle);
    static void DeleteTemporaries(KovaHandleKind kind);
    static void DeleteAllTemporaries();
};

// The handle-map side of a wrapper class T whose handle lives in T::*Field:
// finding the object for a handle, and attaching or detaching a handle.
template <class T, class H, H T::*Field, KovaHandleKind Kind>
struct KovaHandleOps {
    // The owning object, else a temporary one made by `create` (plain new T by default).
    static T* FromHandle(H h, CObject* (*create)(const void*) = &CreateTemp)
    {
        if (CObject* p = CHandleMap::LookupPermanent(Kind, h))
            return static_cast<T*>(p);
        return static_cast<T*>(CHandleMap::Temporary(Kind, h, create, &ReleaseTemp));
    }
    static bool Attach(T* self, H h)
    {
        if (!h)
            return false;
        self->*Field = h;
        CHandleMap::SetPermanent(Kind, h, self);
        return true;
    }
    static H Detach(T* self)
    {
        H h = self->*Field;
        if (h)
            CHandleMap::RemovePermanent(Kind, h, self);
        self->*Field = nullptr;
        return h;
    }
    static CObject* CreateTemp(const void* handle)
    {
        T* object = new T;
        object->*Field = static_cast<H>(const_cast<void*>(handle));
        return object;
    }
    static void ReleaseTemp(CObject* object) { static_cast<T*>(object)->*Field = nullptr; }
};
