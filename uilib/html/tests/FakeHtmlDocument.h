// A small scripted page for the HTML view's tests: a document, its "all"
// collection, elements of a few tags, select options and the page's window,
// reached by name through IDispatch as scripts reach the real ones. Each
// object answers QueryInterface for the document-model interface of its kind
// with its IDispatch (the helpers only call the IDispatch part of them).
#pragma once

#include "ole/OleObject.h"

#include <mshtml.h>
#include <oaidl.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

namespace uitest {

// One class plays all four kinds of object, and kind_ and tag_ decide which names and interfaces
// an object answers. Ownership runs downwards: the document holds its collection and window, the
// collection holds the elements, and a select element holds its options.
class FakeHtml : public COleObject<IDispatch> {
public:
    enum Kind { Document, Collection, Element, Window };

    // A new document (one reference, the caller's).
    static FakeHtml* NewDocument()
    {
        auto* doc = new FakeHtml(Document, "");
        doc->all_ = new FakeHtml(Collection, "");
        doc->window_ = new FakeHtml(Window, "");
        // A plain pointer back without a reference. If the window held the document, the two would
        // keep each other alive and neither would be deleted.
        doc->window_->doc_ = doc;
        return doc;
    }
    // An element of the page (owned by the page); name "" for none.
    FakeHtml* Add(const std::string& tag, const std::string& name)
    {
        // The reference from creation passes to the collection, so the caller must not release the
        // result. The tag is stored as written, which lets a test add "object" in lower case.
        auto* element = new FakeHtml(Element, tag);
        element->props_[L"name"] = Wide(name);
        all_->children_.push_back(element);
        return element;
    }
    // An option of a select element.
    FakeHtml* AddOption(const std::string& text, const std::string& value)
    {
        auto* option = new FakeHtml(Element, "OPTION");
        option->props_[L"text"] = Wide(text);
        option->props_[L"value"] = Wide(value);
        // Options become children of this element and do not appear in the page's "all"
        // collection.
        children_.push_back(option);
        return option;
    }
    std::string Prop(const std::wstring& name) const
    {
        // A property that was never set and one set to an empty text both give "".
        auto it = props_.find(name);
        return it == props_.end() ? std::string() : Narrow(it->second);
    }
    void SetProp(const std::wstring& name, const std::string& value) { props_[name] = Wide(value); }
    // The selected index of a select element, -1 for none. It is stored as given, without a check
    // against the number of options.
    long selected = -1;
    // Scripts run in the page's window: "language: code".
    std::vector<std::string> scripts;
    // What execScript answers for any code. It is read from the document, not from the window that
    // gets the call.
    long scriptResult = 42;
    size_t OptionCount() const { return children_.size(); }

    // ---- IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        // Looks up one name per call; names of arguments are not supported.
        if (count != 1)
            return E_INVALIDARG;
        std::wstring name = names[0];
        for (size_t i = 0; i < kNames.size(); ++i) {
            if (Same(name, kNames[i])) {
                // Identifiers are positions plus one, because 0 is DISPID_VALUE: "all" is 1 and
                // "item" is 2. Every kind of object knows all the names; Invoke decides whether a
                // name fits the kind.
                ids[0] = static_cast<DISPID>(i + 1);
                return S_OK;
            }
        }
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override
    {
        if (id < 1 || id > static_cast<DISPID>(kNames.size()))
            return DISP_E_MEMBERNOTFOUND;
        const std::wstring name = kNames[id - 1];
        // Arguments come last first.
        auto arg = [&](UINT i) -> VARIANT* {
            // With two arguments, arg(0) reads rgvarg[1] and arg(1) reads rgvarg[0]. An argument
            // that was not passed gives null.
            return i < params->cArgs ? &params->rgvarg[params->cArgs - 1 - i] : nullptr;
        };
        // Only property writes are told apart by the flags; methods and property reads share the
        // branch below.
        if (flags & DISPATCH_PROPERTYPUT) {
            VARIANT* value = arg(0);
            if (!value)
                return DISP_E_BADPARAMCOUNT;
            if (name == L"selectedIndex") {
                VARIANT number;
                ::VariantInit(&number);
                // Converted, so an index that comes as another numeric type or as the text "3" is
                // accepted too.
                if (FAILED(::VariantChangeType(&number, value, 0, VT_I4)))
                    return DISP_E_TYPEMISMATCH;
                selected = number.lVal;
                return S_OK;
            }
            if (value->vt != VT_BSTR || kind_ != Element)
                return DISP_E_MEMBERNOTFOUND;
            // A null BSTR counts as an empty string by COM convention.
            props_[name] = value->bstrVal ? value->bstrVal : L"";
            return S_OK;
        }
        VARIANT out;
        ::VariantInit(&out);
        // The names are tried in turn, and stored properties come last. Reading a property that
        // the element was never given therefore ends in DISP_E_MEMBERNOTFOUND.
        if (name == L"all" && kind_ == Document)
            Object(all_, &out);
        else if (name == L"parentWindow" && kind_ == Document)
            Object(window_, &out);
        else if (name == L"createElement" && kind_ == Document && arg(0) && arg(0)->vt == VT_BSTR)
            Object(new FakeHtml(Element, Narrow(arg(0)->bstrVal)), &out, false);
        else if (name == L"length")
            Long(static_cast<long>(children_.size()), &out);
        else if (name == L"item")
            Object(Item(arg(0), arg(1)), &out);
        else if (name == L"tagName" && kind_ == Element)
            Text(Wide(tag_), &out);
        else if (name == L"selectedIndex" && tag_ == "SELECT")
            Long(selected, &out);
        else if (name == L"add" && tag_ == "SELECT" && arg(0) && arg(0)->vt == VT_DISPATCH && arg(0)->pdispVal) {
            // The cast requires an option made by this class, as createElement makes it. The list
            // takes its own reference because the argument still belongs to the caller, and it
            // appends whatever the second argument says.
            auto* option = static_cast<FakeHtml*>(arg(0)->pdispVal);
            option->AddRef();
            children_.push_back(option);
        } else if (name == L"execScript" && kind_ == Window && arg(0) && arg(1)) {
            // Nothing is executed: the code is noted as, for example, "JScript: answer()" for the
            // test to compare.
            doc_->scripts.push_back(Narrow(arg(1)->bstrVal) + ": " + Narrow(arg(0)->bstrVal));
            Long(doc_->scriptResult, &out);
        } else if (kind_ == Element && props_.count(name))
            Text(props_[name], &out);
        else
            return DISP_E_MEMBERNOTFOUND;
        // Ownership of the text or object moves to the caller; without a result to fill, it has to
        // be freed here.
        if (result)
            *result = out;
        else
            ::VariantClear(&out);
        return S_OK;
    }

protected:
    // The tag limits the interfaces: an INPUT asked for IID_IHTMLImgElement gives null, and that
    // makes the view's helper for images fail on it.
    void* QueryMore(REFIID riid) override
    {
        bool offers = false;
        if (kind_ == Document)
            offers = riid == IID_IHTMLDocument2 || riid == IID_IHTMLDocument;
        else if (kind_ == Element)
            offers = riid == IID_IHTMLElement || (riid == IID_IHTMLInputTextElement && tag_ == "INPUT") ||
                     (riid == IID_IHTMLImgElement && tag_ == "IMG") ||
                     (riid == IID_IHTMLSelectElement && tag_ == "SELECT") ||
                     (riid == IID_IHTMLObjectElement && tag_ == "OBJECT") ||
                     (riid == IID_IHTMLOptionElement && tag_ == "OPTION");
        else if (kind_ == Window)
            offers = riid == IID_IHTMLWindow2;
        return offers ? static_cast<IDispatch*>(this) : nullptr;
    }
    ~FakeHtml() override
    {
        // Drops the references taken over in Add, AddOption and the "add" call. An object that a
        // caller still holds lives on after its parent.
        for (FakeHtml* child : children_)
            child->Release();
        if (all_)
            all_->Release();
        if (window_)
            window_->Release();
    }

private:
    FakeHtml(Kind kind, const std::string& tag) : kind_(kind), tag_(tag) {}

    static bool Same(const std::wstring& a, const std::wstring& b)
    {
        // Ignores case, as names in GetIDsOfNames do. The sizes are compared first because
        // std::equal reads as many characters of b as a has.
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return towlower(x) == towlower(y); });
    }
    // Widens character by character without a code page, so the texts of the tests must be plain
    // ASCII; Narrow has the same limit.
    static std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
    static std::string Narrow(const std::wstring& s)
    {
        std::string out;
        for (wchar_t c : s)
            out += static_cast<char>(c);
        return out;
    }
    static void Object(FakeHtml* object, VARIANT* out, bool addRef = true)
    {
        // The result stays VT_EMPTY and Invoke still returns S_OK, so an unknown element looks
        // like success without an object. This is the case for which the view checks the type of
        // the result.
        if (!object)
            return;
        // addRef is false for a new object, whose reference from creation goes straight to the
        // caller.
        if (addRef)
            object->AddRef();
        out->vt = VT_DISPATCH;
        out->pdispVal = object;
    }
    static void Long(long value, VARIANT* out)
    {
        out->vt = VT_I4;
        out->lVal = value;
    }
    static void Text(const std::wstring& value, VARIANT* out)
    {
        out->vt = VT_BSTR;
        out->bstrVal = ::SysAllocString(value.c_str());
    }
    // item(index) or item(name, index): the index-th child with that name.
    FakeHtml* Item(VARIANT* first, VARIANT* second)
    {
        if (!first)
            return nullptr;
        if (first->vt == VT_I4)
            return first->lVal >= 0 && first->lVal < static_cast<long>(children_.size()) ? children_[first->lVal]
                                                                                           : nullptr;
        if (first->vt != VT_BSTR)
            return nullptr;
        long skip = second && second->vt == VT_I4 ? second->lVal : 0;
        for (FakeHtml* child : children_) {
            auto it = child->props_.find(L"name");
            // The count goes down only on a matching name, since && stops before it otherwise. For
            // item("status", 1) the first match lowers skip from 1 to 0 and the second is
            // returned.
            if (it != child->props_.end() && it->second == first->bstrVal && skip-- == 0)
                return child;
        }
        return nullptr;
    }

    // The position of a name gives its identifier, and a name that is missing here cannot be
    // reached through IDispatch at all.
    static inline const std::vector<std::wstring> kNames = {
        L"all",  L"item",          L"length", L"innerText",     L"innerHTML",  L"value",      L"src",
        L"tagName", L"text",       L"selectedIndex", L"add",    L"createElement", L"parentWindow",
        L"execScript", L"name"};

    Kind kind_;
    std::string tag_;
    std::map<std::wstring, std::wstring> props_;
    // One reference is held for each child.
    std::vector<FakeHtml*> children_;
    FakeHtml* all_ = nullptr;
    FakeHtml* window_ = nullptr;
    FakeHtml* doc_ = nullptr;  // of a window, not owned
};

}  // namespace uitest
