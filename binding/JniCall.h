#pragma once
// The one shape of every exported function: a 0 handle does nothing, and no
// exception leaves the library. A failure becomes one diagnostic line on the
// library's standard output and the value-initialised result: 0, false or null.
//
//   return binding::withHandle<WorkPiece>("Piece_isActive", piece,
//                                         [](WorkPiece& p) { return binding::toJboolean(p.active); });

#include <jni.h>

#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

namespace binding {

// Writes "<function> failed: <what>" as one line of the library's log. Never throws.
void reportFailure(const char* function, const char* what) noexcept;

// Runs body() and returns its result; an exception from it is reported and
// turned into the result type's zero (nothing for void).
template <typename Body>
auto guarded(const char* function, Body&& body) noexcept -> decltype(body()) {
    using Result = decltype(body());
    try {
        return body();
    } catch (const std::exception& e) {
        reportFailure(function, e.what());
    } catch (...) {
        reportFailure(function, "unknown exception");
    }
    if constexpr (!std::is_void_v<Result>) return Result{};
}

// The object behind a handle. A handle is the object's address.
template <typename T>
T* fromHandle(jlong handle) {
    return reinterpret_cast<T*>(static_cast<std::intptr_t>(handle));
}

template <typename T>
jlong toHandle(T* object) {
    return static_cast<jlong>(reinterpret_cast<std::intptr_t>(object));
}

// guarded(), for a body that works on the object behind a handle; a 0 handle
// does nothing and gives the zero result.
template <typename T, typename Body>
auto withHandle(const char* function, jlong handle, Body&& body) noexcept
    -> decltype(body(std::declval<T&>())) {
    using Result = decltype(body(std::declval<T&>()));
    if (handle == 0) {
        if constexpr (std::is_void_v<Result>) return;
        else return Result{};
    }
    return guarded(function, [&]() -> Result { return body(*fromHandle<T>(handle)); });
}

// Java booleans: the flag setters take true only for JNI_TRUE (1).
inline bool isTrue(jboolean value) { return value == JNI_TRUE; }
inline jboolean toJboolean(bool value) { return value ? JNI_TRUE : JNI_FALSE; }

// The modified UTF-8 characters of a Java string, released when this goes out
// of scope. A null string, or one whose characters cannot be obtained, gives
// chars() == nullptr.
class JniChars {
public:
    JniChars(JNIEnv* env, jstring string);
    ~JniChars();
    JniChars(const JniChars&) = delete;
    JniChars& operator=(const JniChars&) = delete;

    const char* chars() const { return chars_; }
    // The characters as a text; empty when they could not be obtained.
    std::string str() const { return chars_ ? std::string(chars_) : std::string(); }

private:
    JNIEnv* env_;
    jstring string_;
    const char* chars_ = nullptr;
};

}  // namespace binding
