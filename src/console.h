// The console streams: standard input as a stream of characters with one
// character of look-ahead, standard output as a buffered text sink. Both are
// interfaces with two kinds of end: the process's own descriptors, for the
// console tool, and bytes held in memory, for a run that has no console (the
// browser page runs the tool over those, and so do in-process tests).
#ifndef TAGFIND_CONSOLE_H
#define TAGFIND_CONSOLE_H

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
    static constexpr int end = -1;
    static constexpr std::size_t buffer_size = std::size_t{64} * 1024;

    explicit CharStream(ByteSource& source);

    int peek() {
        if (pos_ == filled_ && !refill()) {
            return end;
        }
        return buffer_[pos_];
    }
    // Takes the character that peek() has just shown; only after peek() != end.
    void advance() { ++pos_; }

    // Takes characters while `wanted` holds for them, a buffer at a time.
    template <typename Predicate>
    void skip_while(Predicate wanted) {
        while (peek() != end) {
            // Whole blocks first: a test of every byte of a block, with no
            // exit in between, is one that compilers turn into vector code,
            // so that a long run of such characters costs little per byte.
            while (filled_ - pos_ >= skip_block && all_of_block(&buffer_[pos_], wanted)) {
                pos_ += skip_block;
            }
            while (pos_ < filled_ && wanted(buffer_[pos_])) {
                ++pos_;
            }
            if (pos_ < filled_) {
                return;
            }
        }
    }

private:
    static constexpr std::size_t skip_block = 64;

    template <typename Predicate>
    static bool all_of_block(const unsigned char* block, Predicate wanted) {
        // A byte, not a bool: each of the compilers vectorises this form.
        unsigned char all = 1;
        for (std::size_t i = 0; i < skip_block; ++i) {
            all &= static_cast<unsigned char>(wanted(block[i]));
        }
        return all != 0;
    }

    bool refill();

    ByteSource& source_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
};

// Where console output goes. A sink may hold text back until flush(), so that
// a report of many lines leaves in few writes; whatever has been written is
// out once flush() returns. The run flushes before it waits on input and once
// at its end, whichever way it ends.
class TextSink {
public:
    TextSink() = default;
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;
    virtual ~TextSink() = default;
    virtual void write(std::string_view text) = 0;
    virtual void flush() = 0;
};

// Console output collected in memory: the bytes a run without a console
// prints. `flushed` is the part that a flush has let out, so that a caller
// can see what the console would already show.
class MemorySink final : public TextSink {
public:
    void write(std::string_view text) override { text_ += text; }
    void flush() override { flushed_ = text_.size(); }

    const std::string& text() const { return text_; }
    std::string_view flushed() const { return std::string_view(text_).substr(0, flushed_); }

private:
    std::string text_;
    std::size_t flushed_ = 0;
};

// The process's standard streams, made on first use.
CharStream& standard_input();
TextSink& standard_output();

}  // namespace tagfind

#endif
