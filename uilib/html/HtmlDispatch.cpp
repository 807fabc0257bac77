/*
 * Reaches automation members by name through IDispatch, turning failures into FALSE, null, empty
 * text or the caller's fallback. Property reads, property writes and method calls all end in one
 * helper, which looks up the member's id afresh each time and then invokes it. Text is converted
 * between the ANSI code page and BSTR on the way, and CVar locals free the intermediate values on
 * every return.
 */
#include "html/HtmlDispatch.h"

#include <string>

namespace uihtml {

namespace {

BOOL Invoke(IDispatch* object, LPCOLESTR name, WORD flags, DISPPARAMS* params, VARIANT* result)
{
    if (!object || !name)
        return FALSE;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
        return FALSE;
    return SUCCEEDED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, params, result, nullptr, nullptr));
}

}  // namespace

BSTR ToBstr(LPCSTR text)
{
    if (!text)
        text = "";
    // Length -1 counts the terminator: "abc" gives 4, so 3 characters are allocated, and
    // SysAllocStringLen's own extra terminator makes room for all 4.
    int chars = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    BSTR result = ::SysAllocStringLen(nullptr, chars > 0 ? chars - 1 : 0);
    if (result && chars > 0)
        ::MultiByteToWideChar(CP_ACP, 0, text, -1, result, chars);
    return result;
}

CString FromBstr(BSTR text)
{
    if (!text)
        return CString();
    int length = static_cast<int>(::SysStringLen(text));
    int bytes = ::WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return CString();
    std::string narrow(bytes, '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, length, &narrow[0], bytes, nullptr, nullptr);
    return CString(narrow.c_str(), bytes);
}

BOOL GetProperty(IDispatch* object, LPCOLESTR name, VARIANT* result)
{
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return Invoke(object, name, DISPATCH_PROPERTYGET, &none, result);
}

BOOL PutProperty(IDispatch* object, LPCOLESTR name, const VARIANT& value)
{
    // A shallow copy: the caller still owns whatever value holds.
    VARIANT arg = value;
    // IDispatch requires a property's new value to be passed as an argument named
    // DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&arg, &named, 1, 1};
    return Invoke(object, name, DISPATCH_PROPERTYPUT, &params, nullptr);
}

BOOL PutText(IDispatch* object, LPCOLESTR name, LPCSTR text)
{
    CVar value;
    value.v.vt = VT_BSTR;
    value.v.bstrVal = ToBstr(text);
    return PutProperty(object, name, value.v);
}

CString GetText(IDispatch* object, LPCOLESTR name)
{
    CVar value;
    if (!GetProperty(object, name, &value) || value.v.vt != VT_BSTR)
        return CString();
    return FromBstr(value.v.bstrVal);
}

long GetLong(IDispatch* object, LPCOLESTR name, long fallback)
{
    // Conversion goes into a second variant, so text "12" yields 12; a value that can't convert
    // yields fallback.
    CVar value, number;
    if (!GetProperty(object, name, &value) || FAILED(::VariantChangeType(&number, &value, 0, VT_I4)))
        return fallback;
    return number.v.lVal;
}

IDispatch* GetObject(IDispatch* object, LPCOLESTR name)
{
    CVar value;
    if (!GetProperty(object, name, &value) || value.v.vt != VT_DISPATCH || !value.v.pdispVal)
        return nullptr;
    IDispatch* result = value.v.pdispVal;
    // value releases its own reference on return, so the caller needs one more.
    result->AddRef();
    return result;
}

BOOL Call(IDispatch* object, LPCOLESTR name, VARIANT* args, UINT count, VARIANT* result)
{
    // The call takes its arguments last first.
    VARIANT reversed[8];
    if (count > 8)
        return FALSE;
    // Shallow copies, never cleared here: a, b, c are stored as c, b, a.
    for (UINT i = 0; i < count; ++i)
        reversed[count - 1 - i] = args[i];
    DISPPARAMS params = {count ? reversed : nullptr, nullptr, count, 0};
    // Receives and frees a return value the caller didn't ask for.
    CVar ignored;
    return Invoke(object, name, DISPATCH_METHOD, &params, result ? result : &ignored);
}

BOOL Offers(IUnknown* object, REFIID iid)
{
    if (!object)
        return FALSE;
    IUnknown* found = nullptr;
    if (FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&found))) || !found)
        return FALSE;
    found->Release();
    return TRUE;
}

}  // namespace uihtml
