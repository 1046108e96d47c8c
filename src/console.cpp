#include "console.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tagfind {

namespace {

// A non-blocking descriptor that has nothing to give, or no room to take, now.
bool would_wait(int error) {
    // The two are one value on most systems, two on some.
    return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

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
        deliver_held();
    }
    if (text.size() >= buffer_.size()) {
        deliver(text);
        return;
    }
    text.copy(buffer_.data() + used_, text.size());
    used_ += text.size();
}

bool DescriptorSink::flush() {
    deliver_held();
    return !failed_;
}

void DescriptorSink::deliver_held() {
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
    filled_ = source_.read_some(buffer_.data(), BUFFER_SIZE);
    ended_ = filled_ == 0;
    return !ended_;
}

}  // namespace tagfind
