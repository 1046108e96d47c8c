// What the user sees, spelt out independently of the tool's own constants, so
// that a typo in the tool's texts fails the tests that compare against these.
#ifndef TAGFIND_USER_TEXTS_H
#define TAGFIND_USER_TEXTS_H

#include <string_view>

namespace tagfind::test {

constexpr std::string_view USAGE_TEXT = "USAGE: tagfind.exe <FILENAME.MAP> (-lotag) (-hitag)";
constexpr std::string_view LOTAG_PROMPT_TEXT = "\nEnter sector lotag to search for: ";
constexpr std::string_view HITAG_PROMPT_TEXT = "\nEnter sector hitag to search for: ";
constexpr std::string_view CANNOT_OPEN_TEXT = "Cannot open that file";
constexpr std::string_view BAD_FILE_TEXT = "Bad File: ";

}  // namespace tagfind::test

#endif
