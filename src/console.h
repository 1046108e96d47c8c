// The console streams: standard input as a stream of characters with one
// character of look-ahead, standard output as a buffered text sink. Both are
// interfaces with two kinds of end: descriptors, the process's own for the
// console tool, and bytes held in memory, for a run that has no console (the
// browser page runs the tool over those, and so do in-process tests).
#ifndef TAGFIND_CONSOLE_H
#define TAGFIND_CONSOLE_H

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tagfind {

// Where console input comes from. read_some delivers what is available now and
// waits only while nothing is, so that an answer is acted on as soon as it has
// arrived however much more room the buffer has; 0 means the input has ended.
class ByteSource {
public:
    ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;
    virtual ~ByteSource() = default;
    virtual std::size_t read_some(unsigned char* buffer, std::size_t capacity) = 0;
};

// Console input held in memory, delivered at most `chunk` bytes a read: the
// answers of a run without a console. A small `chunk` delivers them as slowly
// as a terminal or a pipe may.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes, std::size_t chunk = static_cast<std::size_t>(-1));
    std::size_t read_some(unsigned char* buffer, std::size_t capacity) override;

private:
    std::string_view rest_;
    std::size_t chunk_;
};

// A forward stream of characters over a ByteSource. peek() looks at the next
// character without taking it, so a character that ends a number stays in the
// stream for the next read. Memory use is the fixed buffer, whatever the input.
class CharStream {
public:
    static constexpr int END = -1;
    static constexpr std::size_t BUFFER_SIZE = std::size_t{64} * 1024;
    using Buffer = std::array<unsigned char, BUFFER_SIZE>;

    // Reads into a buffer of its own, on the heap.
    explicit CharStream(ByteSource& source);
    // Reads into `storage`, which outlives the stream: the process's standard
    // input keeps its buffer in static storage, so that a run allocates
    // nothing and cannot fail half-way for want of memory.
    CharStream(ByteSource& source, Buffer& storage);

    int peek() {
        if (pos_ == filled_ && !refill()) {
            return END;
        }
        return buffer_[pos_];
    }
    // Takes the character that peek() has just shown; only after peek() != END.
    void advance() { ++pos_; }

    // Takes characters as long as `span` says they are wanted: given the
    // characters read in and not yet taken, span(bytes, count) returns how
    // many of them, from the first, are. A buffer at a time, so that a span
    // function can test many characters at once.
    template <typename Span>
    void skip_span(Span span) {
        while (peek() != END) {
            pos_ += span(&buffer_[pos_], filled_ - pos_);
            if (pos_ < filled_) {
                return;
            }
        }
    }

private:
    bool refill();

    ByteSource& source_;
    std::unique_ptr<Buffer> owned_;
    Buffer& buffer_;
    std::size_t pos_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
};

// Where console output goes. A sink may hold text back until flush(), so that
// a report of many lines leaves in few writes; whatever has been written is
// out once flush() returns, unless the output has failed for good. flush()
// tells which: true when everything written so far has been delivered. The
// run flushes before it waits on input and once at its end, whichever way it
// ends, and that last flush settles whether the run succeeded.
class TextSink {
public:
    TextSink() = default;
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;
    virtual ~TextSink() = default;
    virtual void write(std::string_view text) = 0;
    virtual bool flush() = 0;
};

// Console output collected in memory: the bytes a run without a console
// prints. `flushed` is the part that a flush has let out, so that a caller
// can see what the console would already show.
class MemorySink final : public TextSink {
public:
    void write(std::string_view text) override { text_ += text; }
    bool flush() override {
        flushed_ = text_.size();
        return true;
    }

    const std::string& text() const { return text_; }
    std::string_view flushed() const { return std::string_view(text_).substr(0, flushed_); }

private:
    std::string text_;
    std::size_t flushed_ = 0;
};

// What one read or write on a descriptor did: `bytes` moved or, when none
// moved, the errno value of the failure (0 with no bytes is a read at the end).
struct Transfer {
    std::size_t bytes = 0;
    int error = 0;
};

// The system calls that the console streams make on a descriptor, behind an
// interface so that a test can stand in for a descriptor that is slow, full
// or gone.
class Descriptor {
public:
    enum class Readiness : unsigned char { readable, writable };

    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    virtual ~Descriptor() = default;
    virtual Transfer read(unsigned char* buffer, std::size_t capacity) = 0;
    virtual Transfer write(const char* bytes, std::size_t size) = 0;
    // After a call that would have had to wait (EAGAIN or EWOULDBLOCK on a
    // non-blocking descriptor), waits until the descriptor is ready for the
    // next, or has hung up or failed, which that call then tells. False when
    // it cannot wait at all.
    virtual bool wait(Readiness readiness) = 0;
};

// Reads a descriptor as a ByteSource. A read that would wait waits for the
// descriptor instead, and one that a signal interrupts is made again; only a
// read of no bytes or a real error (a hung-up terminal, a closed descriptor)
// ends the input.
class DescriptorSource final : public ByteSource {
public:
    explicit DescriptorSource(Descriptor& descriptor) : descriptor_(descriptor) {}
    std::size_t read_some(unsigned char* buffer, std::size_t capacity) override;

private:
    Descriptor& descriptor_;
};

// Writes to a descriptor, collecting small texts such as prompts so that they
// leave in one write; a text as large as the buffer, as a report's pieces are,
// goes out directly, uncopied. Every byte is delivered while the descriptor
// takes bytes: a write that would wait waits, one that is interrupted or
// partial goes on where it stopped. A write that fails for good (a closed
// pipe, a full disk, a file-size limit, a closed descriptor) ends the output:
// nothing more is written, and every flush() from then on returns false.
class DescriptorSink final : public TextSink {
public:
    explicit DescriptorSink(Descriptor& descriptor) : descriptor_(descriptor) {}
    void write(std::string_view text) override;
    bool flush() override;

private:
    void deliver_held();
    void deliver(std::string_view text);

    Descriptor& descriptor_;
    std::array<char, 4096> buffer_{};
    std::size_t used_ = 0;
    bool failed_ = false;
};

}  // namespace tagfind

#endif
