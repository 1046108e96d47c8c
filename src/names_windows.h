// Windows holds file names, and the command line, in UTF-16; the tool works on
// them in UTF-8, where '.' and every other ASCII byte stand for themselves, so
// that matching options and resolving names work on bytes everywhere. A lone
// surrogate, which a Windows name may hold, takes the three bytes that UTF-8
// gives any other value of its size, so that every name converts back
// unchanged and opens. Plain text code, compiled for Windows builds and, to be
// tested, for every build with tests.
#ifndef TAGFIND_NAMES_WINDOWS_H
#define TAGFIND_NAMES_WINDOWS_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tagfind {

// The most bytes of UTF-8 that one UTF-16 unit takes (a pair takes four).
constexpr std::size_t UTF8_PER_UNIT = 3;

// Writes `name` in UTF-8 at `at`, at most UTF8_PER_UNIT bytes per unit, and
// returns the end of what it wrote.
char* put_utf8(char* at, std::u16string_view name);
std::string utf8_from_utf16(std::u16string_view name);
// The reverse; nothing when `name` is not such UTF-8.
std::optional<std::u16string> utf16_from_utf8(std::string_view name);

}  // namespace tagfind

#endif
