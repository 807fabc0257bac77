// The page's objects reached through their automation members by name, as a
// script reaches them: every object of the browser's document model answers
// these (document.all, element.innerText, select.options ...), and a test can
// stand in for a page with small scripted objects.
#pragma once

#include "KovaFx.h"

#include <oaidl.h>

namespace uihtml {

// A VARIANT that clears itself.
class CVar {
public:
    CVar() { ::VariantInit(&v); }
    ~CVar() { ::VariantClear(&v); }
    CVar(const CVar&) = delete;
    CVar& operator=(const CVar&) = delete;
    VARIANT* operator&() { return &v; }
    VARIANT v;
};

// Text as a BSTR the caller frees; null text gives an empty string.
BSTR ToBstr(LPCSTR text);
CString FromBstr(BSTR text);

// Reads a property into result; FALSE when the object has no such member.
BOOL GetProperty(IDispatch* object, LPCOLESTR name, VARIANT* result);
BOOL PutProperty(IDispatch* object, LPCOLESTR name, const VARIANT& value);
BOOL PutText(IDispatch* object, LPCOLESTR name, LPCSTR text);
// The property as text; empty when it is missing or no text.
CString GetText(IDispatch* object, LPCOLESTR name);
long GetLong(IDispatch* object, LPCOLESTR name, long fallback);
// The property as an object (one reference, the caller's), or null.
IDispatch* GetObject(IDispatch* object, LPCOLESTR name);
// Calls a method with its arguments in order (first first); result may be null.
BOOL Call(IDispatch* object, LPCOLESTR name, VARIANT* args, UINT count, VARIANT* result);

// Whether the object offers the interface (asked, then let go).
BOOL Offers(IUnknown* object, REFIID iid);

}  // namespace uihtml
