/*
 * Drives automation objects by member name, with their values held in self-clearing variants.
 * Call, Get and Put each choose a kind of access and go through Invoke, which looks up the member,
 * passes the arguments and turns a failure into a ScriptingError. A thread needs a live
 * ComApartment before Create, and the objects and variants made under it should be gone before it
 * ends.
 */
#include "platform/win32/ComDispatch.h"

#include <algorithm>

#include "platform/win32/WideText.h"
#include "platform/win32/Win32Error.h"
#include "scripting/ScriptingError.h"

namespace velbrook {

namespace {

[[noreturn]] void Fail(const std::wstring& member, const std::string& reason) {
    throw ScriptingError("The shell object's " + FromWide(member).value_or("member") + " failed: " + reason);
}

// The system's message for the code becomes the reason.
[[noreturn]] void Fail(const std::wstring& member, HRESULT result) {
    Fail(member, Win32Message(static_cast<DWORD>(result)));
}

}  // namespace

ComApartment::ComApartment() {
    // S_FALSE: already entered on this thread, which must still be balanced.
    const HRESULT result = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // When the thread already runs in another COM mode the call fails, and the destructor must
    // then not leave what was never entered.
    entered_ = SUCCEEDED(result);
}

ComApartment::~ComApartment() {
    if (entered_) ::CoUninitialize();
}

Variant::Variant(const std::wstring& text) {
    ::VariantInit(&value_);
    value_.vt = VT_BSTR;
    // The length is passed along, so null characters inside the text survive.
    value_.bstrVal = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!value_.bstrVal) throw ScriptingError("Out of memory for a text");
}

std::wstring Variant::Text() const {
    Variant converted;
    // The conversion goes into a second variant, so this one keeps its type and value.
    const HRESULT result = ::VariantChangeType(converted.Get(), const_cast<VARIANT*>(&value_), 0, VT_BSTR);
    if (FAILED(result)) Fail(L"value", result);
    const BSTR text = converted.Get()->bstrVal;
    return text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
}

// The pointer is borrowed: it holds while this variant lives. Dispatch::Share takes a reference
// for longer use.
IDispatch* Variant::Object() const {
    if (value_.vt != VT_DISPATCH || !value_.pdispVal) throw ScriptingError("The shell object gave no object");
    return value_.pdispVal;
}

Dispatch::~Dispatch() {
    if (object_) object_->Release();
}

Dispatch Dispatch::Create(const std::wstring& progId) {
    CLSID id{};
    if (FAILED(::CLSIDFromProgID(progId.c_str(), &id))) return Dispatch();
    IDispatch* object = nullptr;
    if (FAILED(
            ::CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object)))) {
        return Dispatch();
    }
    // The new object comes with one reference, which the Dispatch takes over and releases.
    return Dispatch(object);
}

Dispatch Dispatch::Share(IDispatch* object) {
    if (object) object->AddRef();
    return Dispatch(object);
}

// The Dispatch must hold an object, as the pointer is used unchecked. An empty member name skips
// the lookup and keeps DISPID_VALUE, the default member.
Variant Dispatch::Invoke(const std::wstring& member, WORD kind, std::vector<Variant>& arguments) const {
    DISPID id = DISPID_VALUE;
    if (!member.empty()) {
        LPOLESTR name = const_cast<LPOLESTR>(member.c_str());
        const HRESULT found = object_->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(found)) Fail(member, found);
    }
    // IDispatch takes the arguments last first.
    std::vector<VARIANT> raw;
    raw.reserve(arguments.size());
    // These are flat copies of the variants. The strings and objects in them still belong to
    // arguments, which clears them once, after the call.
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) raw.push_back(*it->Get());
    DISPPARAMS parameters{raw.data(), nullptr, static_cast<UINT>(raw.size()), 0};
    // COM requires the new value of a property put to be named with this identifier.
    DISPID named = DISPID_PROPERTYPUT;
    if (kind == DISPATCH_PROPERTYPUT) {
        parameters.rgdispidNamedArgs = &named;
        parameters.cNamedArgs = 1;
    }
    Variant result;
    EXCEPINFO exception{};
    const HRESULT called = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters,
                                           kind == DISPATCH_PROPERTYPUT ? nullptr : result.Get(), &exception, nullptr);
    if (FAILED(called)) {
        // Copied before the string is freed. The object's own description is preferred; without
        // one, its scode is reported, and failing that the result of the call.
        const std::wstring description = exception.bstrDescription ? exception.bstrDescription : L"";
        ::SysFreeString(exception.bstrSource);
        ::SysFreeString(exception.bstrHelpFile);
        if (!description.empty()) {
            ::SysFreeString(exception.bstrDescription);
            Fail(member, FromWide(description).value_or(std::string{}));
        }
        Fail(member, exception.scode ? exception.scode : called);
    }
    return result;
}

Variant Dispatch::Call(const std::wstring& member, std::vector<Variant> arguments) const {
    // Both kinds are offered because a caller by name cannot tell a method from a property with
    // arguments.
    return Invoke(member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, arguments);
}

Variant Dispatch::Get(const std::wstring& member, std::vector<Variant> arguments) const {
    return Invoke(member, DISPATCH_PROPERTYGET, arguments);
}

void Dispatch::Put(const std::wstring& member, Variant value) const {
    std::vector<Variant> arguments;
    // A Variant can only be moved, so the list is filled by hand, not from braces, which would
    // copy.
    arguments.push_back(std::move(value));
    Invoke(member, DISPATCH_PROPERTYPUT, arguments);
}

}  // namespace velbrook
