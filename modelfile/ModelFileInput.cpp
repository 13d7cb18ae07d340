/*
 * Decodes big-endian values from a C stream against a budget of bytes measured at construction.
 * Typed reads go through read(), which asks available() first and lowers remaining_ only once
 * fread has delivered the full amount; skip() keeps the same order with a seek. After the first
 * failure available() refuses every request, so callers can chain reads and check ok() once. The
 * stream must not be moved by other code between calls, or remaining_ no longer matches its
 * position.
 */
#include "modelfile/ModelFileInput.h"

#include <cstring>

namespace {

// The 32-bit big-endian value at p.
std::uint32_t bigEndian(const unsigned char* p) {
    // Shifting gives the same result on any host byte order: 00 00 01 02 becomes 258. The casts
    // come first because p[0] << 24 on a plain int could overflow.
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// Turns `count` 4-byte values read from the file into host values, in place.
template <typename T>
void fromBigEndian(T* values, std::size_t count) {
    static_assert(sizeof(T) == 4, "32-bit values expected");
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char bytes[4];
        // memcpy carries the bit pattern over without a numeric conversion, so the same loop
        // serves words and floats.
        std::memcpy(bytes, &values[i], 4);
        const std::uint32_t word = bigEndian(bytes);
        std::memcpy(&values[i], &word, 4);
    }
}

}  // namespace

ModelFileInput::ModelFileInput(std::FILE* stream) : stream_(stream) {
    const long start = std::ftell(stream_);
    if (start < 0 || std::fseek(stream_, 0, SEEK_END) != 0) {
        fail("cannot be measured");
        return;
    }
    const long end = std::ftell(stream_);
    // Seeking back hides the measuring from the caller: a stream at byte 10 of 50 stays at 10,
    // with 40 left.
    if (end < start || std::fseek(stream_, start, SEEK_SET) != 0) {
        fail("cannot be measured");
        return;
    }
    remaining_ = static_cast<long long>(end) - start;
}

void ModelFileInput::fail(const std::string& reason) {
    if (failure_.empty()) failure_ = reason;
}

bool ModelFileInput::available(long long bytes, const char* what) {
    if (!ok()) return false;
    if (bytes <= remaining_) return true;
    fail("ends early: " + std::string(what) + " needs " + std::to_string(bytes) + " bytes, " +
         std::to_string(remaining_) + " are left");
    return false;
}

bool ModelFileInput::read(void* out, long long bytes, const char* what) {
    if (!available(bytes, what)) return false;
    const std::size_t n = static_cast<std::size_t>(bytes);
    if (n > 0 && std::fread(out, 1, n, stream_) != n) {
        fail("cannot be read: " + std::string(what));
        return false;
    }
    remaining_ -= bytes;
    return true;
}

std::uint32_t ModelFileInput::readWord(const char* what) {
    unsigned char bytes[4];
    if (!read(bytes, 4, what)) return 0;
    return bigEndian(bytes);
}

std::int32_t ModelFileInput::readInt(const char* what) {
    const std::uint32_t word = readWord(what);
    std::int32_t value;
    std::memcpy(&value, &word, 4);
    return value;
}

float ModelFileInput::readFloat(const char* what) {
    const std::uint32_t word = readWord(what);
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

std::string ModelFileInput::readString(std::int32_t length, const char* what) {
    // read() checks the length again, but by then the string would already have been allocated at
    // whatever size the file claims.
    if (length <= 0 || !available(length, what)) return std::string();
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (!read(&bytes[0], length, what)) return std::string();
    // Without a zero byte find gives npos and the whole string is kept. The full length is
    // consumed either way.
    return bytes.substr(0, bytes.find('\0'));
}

template <typename T>
std::vector<T> ModelFileInput::readArray(std::int32_t count, const char* what) {
    // Computed in 64 bits: a count of 0x40000000 needs 4294967296 bytes, which 32 bits would wrap
    // to 0 and let through.
    const long long bytes = 4LL * count;
    if (count <= 0 || !available(bytes, what)) return {};
    std::vector<T> values(static_cast<std::size_t>(count));
    if (!read(values.data(), bytes, what)) return {};
    fromBigEndian(values.data(), values.size());
    return values;
}

std::vector<std::uint32_t> ModelFileInput::readWords(std::int32_t count, const char* what) {
    return readArray<std::uint32_t>(count, what);
}

std::vector<float> ModelFileInput::readFloats(std::int32_t count, const char* what) {
    return readArray<float>(count, what);
}

void ModelFileInput::skip(std::int32_t length, const char* what) {
    if (length <= 0 || !available(length, what)) return;
    // fseek can succeed beyond the end of a file, so it is the check above that keeps the skip
    // inside it.
    if (std::fseek(stream_, length, SEEK_CUR) != 0) {
        fail("cannot be read: " + std::string(what));
        return;
    }
    remaining_ -= length;
}
