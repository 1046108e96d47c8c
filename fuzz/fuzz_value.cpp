// Fuzz target: the answer reader over arbitrary bytes. Byte 0 sets how many
// bytes standard input delivers per read (0: all at once); the rest is the
// input. Reads follow one another to the input's end, one stopping character
// taken between them as a user's next keystroke would be, and each is checked
// against a plain decimal parse written here: the same success, the value
// saturated at the 32-bit limits or left alone, and the stream standing just
// after the digits.
#include <cstdint>
#include <string>
#include <string_view>

#include "console.h"
#include "fuzz_target.h"
#include "tag_search.h"

namespace tagfind::fuzz {
namespace {

struct ExpectedRead {
    std::size_t end;  // where the stream stands afterwards
    bool found;       // whether a digit was read
    std::int32_t value;
};

ExpectedRead parse_decimal(std::string_view text, std::size_t pos) {
    const std::string_view white_space = " \t\n\v\f\r";
    while (pos < text.size() && white_space.find(text[pos]) != std::string_view::npos) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t first = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        ++pos;
    }
    std::string_view digits = text.substr(first, pos - first);
    if (digits.empty()) {
        return {pos, false, 0};
    }
    while (digits.size() > 1 && digits.front() == '0') {
        digits.remove_prefix(1);
    }
    // Eleven significant digits are beyond both limits already.
    std::int64_t magnitude = 0;
    for (const char c : digits.substr(0, 11)) {
        magnitude = magnitude * 10 + (c - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    const std::int64_t saturated = value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value;
    return {pos, true, static_cast<std::int32_t>(saturated)};
}

}  // namespace
}  // namespace tagfind::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tagfind;
    using namespace tagfind::fuzz;
    if (size == 0) {
        return 0;
    }
    const std::size_t chunk = data[0] == 0 ? static_cast<std::size_t>(-1) : data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    MemorySource source(text, chunk);
    CharStream in(source);

    // A value that no short input reads, so that a read that changes it wrongly shows.
    std::int32_t value = -123457;
    for (std::size_t pos = 0;;) {
        const ExpectedRead expected = parse_decimal(text, pos);
        const std::int32_t before = value;
        const bool found = read_value(in, value);
        check(found == expected.found, "a read succeeds exactly when it meets a digit");
        check(value == (found ? expected.value : before), "the value is the saturated number, or left alone");
        const int next = expected.end < text.size() ? static_cast<unsigned char>(text[expected.end]) : CharStream::END;
        check(in.peek() == next, "the first character after the number stays in the stream");
        if (expected.end == text.size()) {
            return 0;
        }
        in.advance();
        pos = expected.end + 1;
    }
}
