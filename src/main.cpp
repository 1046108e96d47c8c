#include "command_line.h"

#ifdef __MINGW32__
// Asks mingw's start-up to expand wildcard patterns in the arguments, as the
// platform's other programs do: a pattern matching several maps then arrives
// as several arguments.
extern "C" {
int _dowildcard = -1;
}
#endif

#ifdef _WIN32
// The wide entry point: the narrow argv holds only what the ANSI code page can
// spell, and a name beyond it arrives as question marks.
int wmain(int argc, wchar_t** argv) {
    return tagfind::real_main(argc, argv);
}
#else
int main(int argc, char** argv) {
    return tagfind::real_main(argc, argv);
}
#endif
