#include "console.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace tagfind {

namespace {

// A non-blocking descriptor that has nothing to give, or no room to take, now.
bool would_wait(int error) {
#if defined(EWOULDBLOCK) && EWOULDBLOCK != EAGAIN
    return error == EAGAIN || error == EWOULDBLOCK;
#else
    return error == EAGAIN;
#endif
}

// What read(2) or write(2) returned, as a Transfer: a count, or the failure's errno.
Transfer transferred(long long result) {
    if (result < 0) {
        return {0, errno};
    }
    return {static_cast<std::size_t>(result), 0};
}

}  // namespace

// Standard input and output go through their descriptors rather than stdio:
// one read returns as soon as any bytes are there, where a buffered stdio read
// of a block would wait for the whole block, and a sink's own buffer is all
// the copying output needs. On Windows the descriptors are in text mode, so
// _write turns line ends into the console's, as stdout would.
Transfer SystemDescriptor::read(unsigned char* buffer, std::size_t capacity) {
#ifdef _WIN32
    const int got = _read(fd_, buffer, static_cast<unsigned>(std::min<std::size_t>(capacity, INT_MAX)));
#else
    const ssize_t got = ::read(fd_, buffer, capacity);
#endif
    return transferred(got);
}

Transfer SystemDescriptor::write(const char* bytes, std::size_t size) {
#ifdef _WIN32
    const int written = _write(fd_, bytes, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
#else
    const ssize_t written = ::write(fd_, bytes, size);
#endif
    return transferred(written);
}

bool SystemDescriptor::wait(Readiness readiness) {
#ifdef _WIN32
    static_cast<void>(readiness);
    return false;
#else
    pollfd ready{fd_, static_cast<short>(readiness == Readiness::readable ? POLLIN : POLLOUT), 0};
    for (;;) {
        const int count = ::poll(&ready, 1, -1);
        // Ready, hung up or failed: the next read or write tells which.
        if (count > 0) {
            return true;
        }
        if (count < 0 && errno != EINTR) {
            return false;
        }
    }
#endif
}

std::size_t DescriptorSource::read_some(unsigned char* buffer, std::size_t capacity) {
    for (;;) {
        const Transfer got = descriptor_.read(buffer, capacity);
        if (got.bytes > 0) {
            return std::min(got.bytes, capacity);
        }
        if (got.error == EINTR) {
            continue;
        }
        if (!would_wait(got.error) || !descriptor_.wait(Descriptor::Readiness::readable)) {
            return 0;
        }
    }
}

void DescriptorSink::write(std::string_view text) {
    if (failed_) {
        return;
    }
    if (text.size() > buffer_.size() - used_) {
        hand_over();
    }
    if (text.size() >= buffer_.size()) {
        deliver(text);
        return;
    }
    text.copy(buffer_.data() + used_, text.size());
    used_ += text.size();
}

bool DescriptorSink::flush() {
    hand_over();
    return !failed_;
}

void DescriptorSink::hand_over() {
    deliver(std::string_view(buffer_.data(), used_));
    used_ = 0;
}

void DescriptorSink::deliver(std::string_view text) {
    while (!text.empty() && !failed_) {
        const Transfer put = descriptor_.write(text.data(), text.size());
        if (put.bytes > 0) {
            text.remove_prefix(std::min(put.bytes, text.size()));
        } else if (put.error != EINTR &&
                   !(would_wait(put.error) && descriptor_.wait(Descriptor::Readiness::writable))) {
            // Failed for good, or took nothing without saying why: the bytes
            // cannot be delivered, and later ones would leave a gap.
            failed_ = true;
        }
    }
}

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

// Not value-initialised: only bytes that a read has filled are ever looked at,
// and clearing 64 KiB would cost an in-process run more than its reading.
CharStream::CharStream(ByteSource& source) : source_(source), owned_(new Buffer), buffer_(*owned_) {}

CharStream::CharStream(ByteSource& source, Buffer& storage) : source_(source), buffer_(storage) {}

bool CharStream::refill() {
    // Once the input has ended it stays ended, as a stdio stream's end-of-file
    // does, so a later read does not wait on a console again.
    if (ended_) {
        return false;
    }
    pos_ = 0;
    filled_ = source_.read_some(buffer_.data(), buffer_size);
    ended_ = filled_ == 0;
    return !ended_;
}

CharStream& standard_input() {
    static SystemDescriptor descriptor(0);
    static DescriptorSource source(descriptor);
    static CharStream::Buffer buffer;
    static CharStream stream(source, buffer);
    return stream;
}

TextSink& standard_output() {
    static SystemDescriptor descriptor(1);
    static DescriptorSink sink(descriptor);
    return sink;
}

}  // namespace tagfind
