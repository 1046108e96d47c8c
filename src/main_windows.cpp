// The entry point on Windows. The wide one: the narrow argv holds only what
// the ANSI code page can spell, and a name beyond it arrives as question
// marks. The tool reads its words in UTF-8.
#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <string>

#include "console_tool.h"
#include "names_windows.h"

// Asks mingw's start-up to expand wildcard patterns in the arguments, as the
// platform's other programs do: a pattern matching several maps then arrives
// as several arguments.
extern "C" {
int _dowildcard = -1;
}

namespace {

// An option word is six ASCII bytes, so a word's first seven UTF-16 units
// tell whether it is one: a longer word stays longer than six bytes when cut
// there. Converting no more keeps a word of any length from needing memory.
constexpr std::size_t OPTION_UNITS = 7;

std::u16string_view units_of(const wchar_t* word, std::size_t most) {
    std::size_t size = 0;
    while (size < most && word[size] != L'\0') {
        ++size;
    }
    return {reinterpret_cast<const char16_t*>(word), size};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");
    tagfind::CommandLine line;
    line.count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
    if (line.count < 2 || line.count > 3) {
        return tagfind::run_process(line, false);
    }
    std::array<std::array<char, tagfind::UTF8_PER_UNIT * OPTION_UNITS>, 2> options{};
    for (std::size_t i = 1; i < line.count; ++i) {
        char* const start = options[i - 1].data();
        const char* const end = tagfind::put_utf8(start, units_of(argv[i + 1], OPTION_UNITS));
        line.words[i] = std::string_view(start, static_cast<std::size_t>(end - start));
    }
    std::string name;
    bool name_lost = false;
    try {
        name = tagfind::utf8_from_utf16(units_of(argv[1], static_cast<std::size_t>(-1)));
    } catch (const std::bad_alloc&) {
        name_lost = true;
    }
    line.words[0] = name;
    return tagfind::run_process(line, name_lost);
}
