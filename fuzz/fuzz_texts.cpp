// Fixed-capacity texts from arbitrary bytes: a stored length byte above the
// capacity reads as the capacity and nothing beyond the field is taken, and
// every edit (assign, append, fill, decimal, upper-casing) matches a plain
// string model cut to the capacity, for the capacities the records use.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "record.h"
#include "text.h"

namespace {

template <std::size_t N>
void CheckSame(const Text<N>& text, const std::string& model) {
    FUZZ_CHECK(text.Length <= N);
    FUZZ_CHECK(text.Length == model.size());
    FUZZ_CHECK(std::memcmp(text.Chars, model.data(), model.size()) == 0);
}

template <std::size_t N>
void RunEdits(FuzzInput input) {
    // A stored text of exactly N + 1 bytes, with whatever length byte the input gives.
    const auto stored = ExactCopy(input.data, input.size, N + 1);
    Text<N> text;
    GetText(stored.get(), 0, text);
    CheckDecodedText(text, stored.get());
    std::string model(text.Chars, text.Length);

    while (!input.Done()) {
        switch (input.Byte() % 6) {
            case 0: {
                const std::string_view value = input.Piece();
                Assign(text, value);
                model.assign(value.substr(0, N));
                break;
            }
            case 1: {
                const std::string_view value = input.Piece();
                Append(text, value);
                model.append(value);
                break;
            }
            case 2: {
                const char c = static_cast<char>(input.Byte());
                Append(text, c);
                model.push_back(c);
                break;
            }
            case 3: {
                const std::size_t width = input.Byte();
                FillTo(text, width);
                if (model.size() < width) model.append(width - model.size(), ' ');
                break;
            }
            case 4: {
                std::int64_t value = 0;
                for (int i = 0; i < 8; ++i) value = static_cast<std::int64_t>(static_cast<std::uint64_t>(value) << 8 | input.Byte());
                AppendDecimal(text, value);
                model.append(std::to_string(value));
                break;
            }
            case 5:
                UpperAsciiInPlace(text);
                for (char& c : model) {
                    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
                }
                break;
        }
        if (model.size() > N) model.resize(N);
        CheckSame(text, model);
    }

    // Written back, the field holds the length and all N character bytes, and reads the same.
    const auto written = ExactCopy(nullptr, 0, N + 1);
    PutText(written.get(), 0, text);
    Text<N> again;
    GetText(written.get(), 0, again);
    CheckSame(again, model);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the capacity: those of the records and the largest.
    FuzzInput input{data + 1, size - 1};  // a stream of edits
    switch (data[0] % 7) {
        case 0: RunEdits<1>(input); break;
        case 1: RunEdits<7>(input); break;
        case 2: RunEdits<12>(input); break;
        case 3: RunEdits<30>(input); break;
        case 4: RunEdits<35>(input); break;
        case 5: RunEdits<50>(input); break;
        case 6: RunEdits<255>(input); break;
    }
    return 0;
}
