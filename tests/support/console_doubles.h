// Stand-ins for the console's ends, for in-process tests: a descriptor that
// answers from a script (slow, interrupted, partial or failing as the script
// says, with no system call made) and an input that has ended.
#ifndef TAGFIND_CONSOLE_DOUBLES_H
#define TAGFIND_CONSOLE_DOUBLES_H

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "console.h"

namespace tagfind::test {

// Everything the stream still holds, taken from it.
inline std::string rest_of(CharStream& in) {
    std::string rest;
    for (int c = in.peek(); c != CharStream::END; c = in.peek()) {
        rest += static_cast<char>(c);
        in.advance();
    }
    return rest;
}

// One call's answer: at most `most` bytes moved or, when `error` is set, none
// and that errno value.
struct Step {
    std::size_t most = static_cast<std::size_t>(-1);
    int error = 0;
};

inline Step fail(int error) {
    return {0, error};
}

inline Step take(std::size_t most) {
    return {most, 0};
}

// Reads and writes share one script. Once it has run out, a write takes all
// it is given and a read delivers what is left of `input`, and then nothing.
class ScriptedDescriptor final : public Descriptor {
public:
    explicit ScriptedDescriptor(std::vector<Step> script, std::string input = "", bool can_wait = true)
        : script_(std::move(script)), input_(std::move(input)), can_wait_(can_wait) {}

    Transfer read(unsigned char* buffer, std::size_t capacity) override {
        const Step step = next();
        if (step.error != 0) {
            return {0, step.error};
        }
        const std::size_t count = std::min({step.most, capacity, input_.size() - read_});
        std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(read_), count, buffer);
        read_ += count;
        return {count, 0};
    }

    Transfer write(const char* bytes, std::size_t size) override {
        const Step step = next();
        if (step.error != 0) {
            return {0, step.error};
        }
        const std::size_t count = std::min(step.most, size);
        written_.append(bytes, count);
        return {count, 0};
    }

    bool wait(Readiness readiness) override {
        waits_.push_back(readiness);
        return can_wait_;
    }

    const std::string& written() const { return written_; }
    const std::vector<Readiness>& waits() const { return waits_; }
    std::size_t calls() const { return calls_; }

private:
    Step next() {
        ++calls_;
        return calls_ <= script_.size() ? script_[calls_ - 1] : Step{};
    }

    std::vector<Step> script_;
    std::string input_;
    bool can_wait_;
    std::size_t read_ = 0;
    std::size_t calls_ = 0;
    std::string written_;
    std::vector<Readiness> waits_;
};

// Has nothing to give, and counts how often it was asked.
class EndedInput final : public ByteSource {
public:
    std::size_t read_some(unsigned char* /*buffer*/, std::size_t /*capacity*/) override {
        ++reads_;
        return 0;
    }
    int reads() const { return reads_; }

private:
    int reads_ = 0;
};

}  // namespace tagfind::test

#endif
