#include "console.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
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

// Hands text to stdout in large pieces; stdout does the platform's line-end
// translation, so report lines end as text lines do there.
class StandardOutput final : public TextSink {
public:
    StandardOutput() { pending_.reserve(capacity); }

    void write(std::string_view text) override {
        pending_ += text;
        if (pending_.size() >= capacity) {
            hand_over();
        }
    }

    void flush() override {
        hand_over();
        // The outcome of writing to standard output is not examined: there is nowhere to report it.
        static_cast<void>(std::fflush(stdout));
    }

private:
    static constexpr std::size_t capacity = std::size_t{64} * 1024;

    void hand_over() {
        static_cast<void>(std::fwrite(pending_.data(), 1, pending_.size(), stdout));
        pending_.clear();
    }

    std::string pending_;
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
