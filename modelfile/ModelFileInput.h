#pragma once
// Big-endian reading from a C stream that never goes beyond the end of the
// file: every read, skip or allocation is first checked against the bytes
// left, so a truncated or hostile file fails at the first field it cannot
// hold, in memory bounded by the file's size.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class ModelFileInput {
public:
    // Measures the bytes from the stream's position to its end. A stream
    // that cannot be measured (no seeking, or too large for ftell, as files
    // of 2 GiB and more are on 32-bit Windows) fails at once.
    explicit ModelFileInput(std::FILE* stream);

    bool ok() const { return failure_.empty(); }
    // What failed first, e.g. "ends early: the name needs 12 bytes, 5 are
    // left"; empty while nothing failed.
    const std::string& failure() const { return failure_; }

    // Each read gives 0 (or nothing) once anything has failed; `what` names
    // the field for the failure text.
    std::int32_t readInt(const char* what);
    std::uint32_t readWord(const char* what);
    float readFloat(const char* what);
    // `length` bytes up to the first zero byte; "" for a length of 0 or less.
    std::string readString(std::int32_t length, const char* what);
    // `count` values; an empty array for a count of 0 or less.
    std::vector<std::uint32_t> readWords(std::int32_t count, const char* what);
    std::vector<float> readFloats(std::int32_t count, const char* what);
    // Passes over `length` bytes; nothing for a length of 0 or less.
    void skip(std::int32_t length, const char* what);

private:
    // Whether `bytes` more bytes are left; records the failure when not.
    bool available(long long bytes, const char* what);
    // Reads `bytes` bytes (checked with available() first).
    bool read(void* out, long long bytes, const char* what);
    template <typename T>
    std::vector<T> readArray(std::int32_t count, const char* what);
    void fail(const std::string& reason);

    std::FILE* stream_;
    long long remaining_ = 0;
    std::string failure_;
};
