// The IUnknown of the framework's own COM objects. Each object lives on the
// heap and deletes itself at its last Release; the framework class that made
// it holds one reference and, when it goes, cuts the object's pointer back to
// it, so a caller that keeps an interface longer (a drop target holding the
// data, the system holding a registered target) never reaches a dead class.
#pragma once

#include <windows.h>
#include <ole2.h>

template <class... Interfaces>
class COleObject : public Interfaces... {
public:
    COleObject() = default;
    COleObject(const COleObject&) = delete;
    COleObject& operator=(const COleObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown)
            *ppv = static_cast<IUnknown*>(static_cast<First*>(this));
        else
            (Find<Interfaces>(riid, ppv) || ...);
        if (!*ppv)
            *ppv = QueryMore(riid);
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        LONG left = ::InterlockedDecrement(&refs_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

protected:
    virtual ~COleObject() = default;
    // Interfaces the listed ones derive from (IOleWindow of a site ...).
    virtual void* QueryMore(REFIID) { return nullptr; }

private:
    template <class First_, class...>
    struct Front {
        using type = First_;
    };
    using First = typename Front<Interfaces...>::type;

    template <class I>
    bool Find(REFIID riid, void** ppv)
    {
        if (riid != __uuidof(I))
            return false;
        *ppv = static_cast<I*>(this);
        return true;
    }

    LONG refs_ = 1;  // the maker's reference
};

// Whether two interface pointers belong to one object: COM's identity rule
// compares their IUnknown.
inline BOOL AfxIsSameObject(IUnknown* a, IUnknown* b)
{
    if (!a || !b)
        return FALSE;
    IUnknown* x = nullptr;
    IUnknown* y = nullptr;
    a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&x));
    b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&y));
    BOOL same = x && x == y;
    if (x)
        x->Release();
    if (y)
        y->Release();
    return same;
}
