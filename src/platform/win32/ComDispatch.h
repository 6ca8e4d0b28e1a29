#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/Win32Headers.h"

namespace velbrook {

// COM on the calling thread for as long as this lives.
class ComApartment {
public:
    ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment();

private:
    bool entered_ = false;
};

// A VARIANT that clears what it holds.
class Variant {
public:
    Variant() { ::VariantInit(&value_); }
    explicit Variant(const std::wstring& text);
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    Variant(Variant&& other) noexcept : value_(other.value_) { ::VariantInit(&other.value_); }
    ~Variant() { ::VariantClear(&value_); }

    VARIANT* Get() { return &value_; }
    // The value as text, converted as the automation rules convert it; throws ScriptingError.
    std::wstring Text() const;
    // The object it holds; throws ScriptingError when it holds none.
    IDispatch* Object() const;

private:
    VARIANT value_;
};

// An automation object, reached by member names through IDispatch.
class Dispatch {
public:
    explicit Dispatch(IDispatch* object = nullptr) : object_(object) {}
    Dispatch(Dispatch&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;
    ~Dispatch();

    // Creates the object registered under a programmatic identifier; empty on failure.
    static Dispatch Create(const std::wstring& progId);
    // A second reference to an object that another value holds.
    static Dispatch Share(IDispatch* object);

    explicit operator bool() const { return object_ != nullptr; }

    // Calls a method or reads a property, the arguments in their written
    // order; a member name of L"" is the object's default member. Throws ScriptingError.
    Variant Call(const std::wstring& member, std::vector<Variant> arguments = {}) const;
    Variant Get(const std::wstring& member, std::vector<Variant> arguments = {}) const;
    void Put(const std::wstring& member, Variant value) const;

private:
    Variant Invoke(const std::wstring& member, WORD kind, std::vector<Variant>& arguments) const;

    IDispatch* object_;
};

}  // namespace velbrook
