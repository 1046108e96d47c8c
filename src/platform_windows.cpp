// The platform's calls on Windows, through the C run-time's descriptors.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <new>
#include <string>

#include "names_windows.h"
#include "platform.h"

namespace tagfind {

namespace {

Transfer transferred(int result) {
    if (result < 0) {
        return {0, errno};
    }
    return {static_cast<std::size_t>(result), 0};
}

unsigned at_most_int(std::size_t size) {
    return static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
}

}  // namespace

// Standard output stays in text mode, so that _write turns line ends into
// the console's, as stdout would.
Transfer SystemDescriptor::read(unsigned char* buffer, std::size_t capacity) {
    return transferred(_read(fd_, buffer, at_most_int(capacity)));
}

Transfer SystemDescriptor::write(const char* bytes, std::size_t size) {
    return transferred(_write(fd_, bytes, at_most_int(size)));
}

bool SystemDescriptor::wait(Readiness /*readiness*/) {
    return false;
}

namespace platform {

void prepare_standard_streams() {
    // In text mode a read that ends in a carriage return waits for one more
    // byte, to see whether a line feed follows, so an answer ended by a bare
    // CR would not be acted on until more came. Read in binary mode, CR and
    // LF reach the reader as they are, and both are white space to it.
    static_cast<void>(_setmode(0, _O_BINARY));
}

int open_for_reading(const MapName& name) {
    // Through the UTF-16 call: the narrow one reaches only the names that the
    // ANSI code page can spell. A name whose conversion finds no memory
    // cannot be opened.
    try {
        std::string joined(name.typed);
        joined += name.suffix;
        const std::optional<std::u16string> units = utf16_from_utf8(joined);
        if (!units) {
            return -1;
        }
        const std::wstring wide(units->begin(), units->end());
        return _wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

bool is_directory(int fd) {
    struct _stat64 info {};
    return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR;
}

bool seek_forward(int fd, std::size_t count) {
    return _lseeki64(fd, static_cast<long long>(count), SEEK_CUR) >= 0;
}

void close(int fd) {
    static_cast<void>(_close(fd));
}

}  // namespace platform

}  // namespace tagfind
