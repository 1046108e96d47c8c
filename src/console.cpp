#include "console.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tagfind {

namespace {

// Reads standard input through the descriptor rather than stdio: one call
// returns as soon as any bytes are there, where a buffered stdio read of a
// block would wait for the whole block.
class StandardInput final : public ByteSource {
public:
    std::size_t read_some(unsigned char* buffer, std::size_t capacity) override {
#ifdef _WIN32
        const int got = _read(0, buffer, static_cast<unsigned>(std::min<std::size_t>(capacity, INT_MAX)));
#else
        ssize_t got = 0;
        do {
            got = ::read(STDIN_FILENO, buffer, capacity);
        } while (got < 0 && errno == EINTR);
#endif
        // A read error ends the input like its end does: there is nothing more to take.
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
};

// Collects small texts such as prompts and hands them to the descriptor in
// one write; a text as large as the buffer, as a report's pieces are, goes out
// directly, uncopied. stdio is left out: its buffer would copy everything once
// more. Line ends are written as they are on POSIX; on Windows the descriptor
// is in text mode, so _write turns them into the console's, as stdout would.
class StandardOutput final : public TextSink {
public:
    void write(std::string_view text) override {
        if (text.size() > buffer_.size() - used_) {
            hand_over();
        }
        if (text.size() >= buffer_.size()) {
            write_all(text);
            return;
        }
        text.copy(buffer_.data() + used_, text.size());
        used_ += text.size();
    }

    void flush() override { hand_over(); }

private:
    void hand_over() {
        write_all(std::string_view(buffer_.data(), used_));
        used_ = 0;
    }

    static void write_all(std::string_view text) {
        while (!text.empty()) {
#ifdef _WIN32
            const int written =
                _write(1, text.data(), static_cast<unsigned>(std::min<std::size_t>(text.size(), INT_MAX)));
#else
            const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
            if (written < 0 && errno == EINTR) {
                continue;
            }
#endif
            // Output that cannot be written (a closed pipe, a full disk) is
            // dropped, as stdio would drop it: there is nowhere to report it.
            if (written <= 0) {
                return;
            }
            text.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    std::array<char, 4096> buffer_{};
    std::size_t used_ = 0;
};

}  // namespace

MemorySource::MemorySource(std::string_view bytes, std::size_t chunk) : rest_(bytes), chunk_(chunk) {}

std::size_t MemorySource::read_some(unsigned char* buffer, std::size_t capacity) {
    const std::size_t count = std::min({capacity, chunk_, rest_.size()});
    if (count == 0) {
        return 0;
    }
    std::memcpy(buffer, rest_.data(), count);
    rest_.remove_prefix(count);
    return count;
}

CharStream::CharStream(ByteSource& source) : source_(source), buffer_(new unsigned char[buffer_size]) {}

bool CharStream::refill() {
    // Once the input has ended it stays ended, as a stdio stream's end-of-file
    // does, so a later read does not wait on a console again.
    if (ended_) {
        return false;
    }
    pos_ = 0;
    filled_ = source_.read_some(buffer_.get(), buffer_size);
    ended_ = filled_ == 0;
    return !ended_;
}

CharStream& standard_input() {
    static StandardInput source;
    static CharStream stream(source);
    return stream;
}

TextSink& standard_output() {
    static StandardOutput sink;
    return sink;
}

}  // namespace tagfind
