// What the fuzz targets share: a check that stops the run with the broken
// invariant, exactly sized copies of the input so that ASan reports any
// read past the end of a record, the input read as a stream of fields, a
// case-blind comparison of names and a scratch directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

#define FUZZ_CHECK(condition)                                                         \
    do {                                                                              \
        if (!(condition)) {                                                           \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                             \
        }                                                                             \
    } while (0)

// A heap block of exactly `size` bytes holding the input's first bytes,
// zeros after a short input.
inline std::unique_ptr<std::uint8_t[]> ExactCopy(const std::uint8_t* data, std::size_t dataSize, std::size_t size) {
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size]);
    std::memset(copy.get(), 0, size);
    if (dataSize > 0) std::memcpy(copy.get(), data, dataSize < size ? dataSize : size);
    return copy;
}

// The input read as a stream of fields; a byte past the end reads as 0.
struct FuzzInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool Done() const { return at >= size; }
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    // `count` bytes, zeros past the end.
    std::string Bytes(std::size_t count) {
        std::string bytes(count, '\0');
        for (char& c : bytes) c = static_cast<char>(Byte());
        return bytes;
    }
    // A length byte, then as many of the bytes that follow as there are.
    std::string_view Piece() {
        std::size_t length = Byte();
        if (length > size - at) length = size - at;
        const std::string_view piece(reinterpret_cast<const char*>(data + at), length);
        at += length;
        return piece;
    }
};

// Names compared as DOS compares them: ASCII letters in either case, the
// accented letters of the code page keeping theirs.
inline bool SameIgnoringCase(std::string_view a, std::string_view b) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// Little-endian fields read straight from the bytes, independent of the record code.
inline unsigned Le16(const std::uint8_t* bytes, std::size_t offset) {
    return bytes[offset] | static_cast<unsigned>(bytes[offset + 1]) << 8;
}

inline std::uint32_t Le32(const std::uint8_t* bytes, std::size_t offset) {
    return Le16(bytes, offset) | static_cast<std::uint32_t>(Le16(bytes, offset + 2)) << 16;
}

// A decoded text holds min(length byte, capacity) characters, those of the field.
template <typename TextType>
void CheckDecodedText(const TextType& text, const std::uint8_t* field) {
    const std::size_t want = field[0] < TextType::Capacity ? field[0] : TextType::Capacity;
    FUZZ_CHECK(text.Length == want);
    FUZZ_CHECK(text.View().size() == want);
    FUZZ_CHECK(std::memcmp(text.Chars, field + 1, want) == 0);
}

// A directory of its own for the target's files, made once under TMPDIR (in
// memory where the machine has /dev/shm) and removed with all it holds when
// the process exits.
inline std::string MakeScratchDirectory(const char* targetName) {
    const char* base = std::getenv("TMPDIR");
    if (base == nullptr || *base == 0) base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/" + targetName + ".XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    if (pattern[0] != '/') {
        char cwd[4096];
        FUZZ_CHECK(getcwd(cwd, sizeof cwd) != nullptr);
        pattern = std::string(cwd) + "/" + pattern;
    }
    static std::string made;
    made = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    return pattern;
}

// For targets that change the working directory while they run an input:
// libFuzzer writes crash and timeout inputs to the -artifact_prefix and new
// inputs to the corpus directories, which may be given relative to the
// directory it started in. Called from LLVMFuzzerInitialize, before libFuzzer
// reads its arguments, this makes those paths absolute.
inline void MakeFuzzerPathsAbsolute(int* argc, char*** argv) {
    char cwd[4096];
    FUZZ_CHECK(getcwd(cwd, sizeof cwd) != nullptr);
    static std::string* kept = new std::string[static_cast<std::size_t>(*argc)];
    static char** changed = new char*[static_cast<std::size_t>(*argc) + 1];
    const char* kPathFlags[] = {"-artifact_prefix=", "-exact_artifact_path="};
    for (int i = 0; i < *argc; ++i) {
        std::string argument = (*argv)[i];
        if (i > 0) {
            std::size_t valueAt = std::string::npos;
            if (argument[0] != '-') valueAt = 0;
            for (const char* flag : kPathFlags)
                if (argument.rfind(flag, 0) == 0) valueAt = std::strlen(flag);
            if (valueAt != std::string::npos && valueAt < argument.size() && argument[valueAt] != '/')
                argument.insert(valueAt, std::string(cwd) + "/");
        }
        kept[i] = argument;
        changed[i] = kept[i].data();
    }
    changed[*argc] = nullptr;
    *argv = changed;
}
