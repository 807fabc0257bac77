// What the OLE tests share: OLE started for the whole test program, global
// blocks made from bytes, and a hand-made IDataObject that hands out exactly
// the blocks a test gives it and counts its references.
#pragma once

#include <gtest/gtest.h>

#include "KovaFx.h"

#include <cstring>
#include <map>
#include <string>

namespace oletest {

// The clipboard format of a link, as browsers and the shell offer one.
inline const CLIPFORMAT kUrlFormat = static_cast<CLIPFORMAT>(::RegisterClipboardFormatA("UniformResourceLocator"));

class OleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr))); }
    void TearDown() override { ::OleUninitialize(); }
};

inline HGLOBAL MakeGlobal(const std::string& bytes)
{
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (h && !bytes.empty()) {
        std::memcpy(::GlobalLock(h), bytes.data(), bytes.size());
        ::GlobalUnlock(h);
    }
    return h;
}

inline std::string ReadGlobal(HGLOBAL h)
{
    if (!h)
        return std::string();
    std::string bytes(static_cast<const char*>(::GlobalLock(h)), ::GlobalSize(h));
    ::GlobalUnlock(h);
    return bytes;
}

// Little-endian 32 and 16-bit values for building blocks by hand.
inline std::string U32(unsigned v)
{
    return std::string(reinterpret_cast<const char*>(&v), 4);
}
inline std::string U16(unsigned short v)
{
    return std::string(reinterpret_cast<const char*>(&v), 2);
}

class HandMadeData : public IDataObject {
public:
    std::map<CLIPFORMAT, std::string> blocks;
    LONG refs = 0;
    // What GetData hands out instead of a block of bytes, when set.
    bool nullHandle = false;
    bool wrongMedium = false;
    HGLOBAL giant = nullptr;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDataObject) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* fe, STGMEDIUM* medium) override
    {
        auto found = blocks.find(fe->cfFormat);
        if (found == blocks.end())
            return DV_E_FORMATETC;
        std::memset(medium, 0, sizeof(*medium));
        if (wrongMedium) {
            medium->tymed = TYMED_GDI;
            medium->hBitmap = ::CreateBitmap(1, 1, 1, 1, nullptr);
            return S_OK;
        }
        medium->tymed = TYMED_HGLOBAL;
        if (giant) {
            medium->hGlobal = giant;
            giant = nullptr;
        } else if (!nullHandle) {
            medium->hGlobal = MakeGlobal(found->second);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* fe) override
    {
        return blocks.count(fe->cfFormat) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

// The reference count of an interface, read without changing it.
inline ULONG RefCount(IUnknown* unknown)
{
    unknown->AddRef();
    return unknown->Release();
}

}  // namespace oletest
