/*
 * Checks how text reaches and leaves a descriptor that may be slow, interrupted or broken. A
 * scripted descriptor answers each call with its next step, taking some bytes or failing with an
 * errno value, and behaves normally once the script is used up. It records the bytes written, the
 * calls and the waits, which the tests compare with what the sink or source should have done. The
 * last test checks that the character stream above them remembers the end of its input.
 */
#include "console.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "console_doubles.h"

namespace tagfind {
namespace {

using Readiness = Descriptor::Readiness;
using test::fail;
using test::ScriptedDescriptor;
using test::Step;
using test::take;

constexpr std::string_view PROMPT = "\nEnter sector lotag to search for: ";

// Far larger than the sink's buffer, so that it goes to the descriptor as it
// is given, while a prompt is collected first.
std::string long_report() {
    std::string report;
    // Numbered lines make a lost, repeated or misplaced piece show in a comparison. The loop stops
    // at the first whole line that reaches 20000 bytes.
    for (int i = 0; report.size() < 20000; ++i) {
        report += "line " + std::to_string(i) + " of a report that is longer than any buffer on its way\n";
    }
    return report;
}

// A prompt that is flushed on its own, then a report and the next prompt.
bool write_dialogue(TextSink& out, const std::string& report) {
    out.write(PROMPT);
    const bool prompt_out = out.flush();
    out.write(report);
    out.write(PROMPT);
    // The second flush comes first in the condition so that it is made even when the first one
    // failed.
    return out.flush() && prompt_out;
}

TEST(DescriptorSink, DeliversEveryByteWhateverTheDescriptorMakesItWaitFor) {
    const std::string report = long_report();
    std::string all(PROMPT);
    all += report;
    all += PROMPT;
    struct Case {
        const char* what;
        std::vector<Step> script;
        // One wait for each EAGAIN or EWOULDBLOCK in the script; EINTR adds none.
        std::size_t waits;
    };
    // In the last case the 35-byte prompt leaves as 1, 10 and 24 bytes, since a step takes no more
    // than it is offered. The report then waits, sends 7 bytes, waits again, sends 1, and the rest
    // follows.
    const Case cases[] = {
        {"no room in a non-blocking pipe, twice", {fail(EAGAIN), fail(EAGAIN)}, 2},
        {"no room, as EWOULDBLOCK", {take(5), fail(EWOULDBLOCK)}, 1},
        {"interrupted: made again without waiting", {fail(EINTR), take(3), fail(EINTR)}, 0},
        {"partial writes go on where they stopped",
         {take(1), take(10), take(4095), fail(EAGAIN), take(7), fail(EAGAIN), take(1)},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDescriptor descriptor(c.script);
        DescriptorSink out(descriptor);
        EXPECT_TRUE(write_dialogue(out, report));
        EXPECT_EQ(descriptor.written(), all);
        EXPECT_EQ(descriptor.waits(), std::vector<Readiness>(c.waits, Readiness::writable));
    }
}

TEST(DescriptorSink, AWriteThatFailsForGoodEndsTheOutputAndEveryFlushSaysSo) {
    const std::string report = long_report();
    struct Case {
        const char* what;
        Step failure;
        // When false, waiting itself fails, which turns a passing lack of room into a final
        // failure.
        bool can_wait;
    };
    // A write that takes nothing and gives no error must count as a failure too, or the sink could
    // repeat it for ever.
    const Case cases[] = {
        {"a reader gone, SIGPIPE ignored", fail(EPIPE), true},
        {"a full disk", fail(ENOSPC), true},
        {"the file-size limit, SIGXFSZ ignored", fail(EFBIG), true},
        {"a closed descriptor", fail(EBADF), true},
        {"an I/O error", fail(EIO), true},
        {"nothing taken and no reason given", take(0), true},
        {"no room, and no way to wait for it", fail(EAGAIN), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The prompt leaves whole, the report's first 100 bytes, then the failure.
        ScriptedDescriptor descriptor({take(PROMPT.size()), take(100), c.failure}, "", c.can_wait);
        DescriptorSink out(descriptor);
        EXPECT_FALSE(write_dialogue(out, report));
        EXPECT_EQ(descriptor.written(), std::string(PROMPT) + report.substr(0, 100));
        EXPECT_EQ(descriptor.calls(), 3U) << "nothing more is written after the failure";
        // The failure is remembered: later text is dropped without touching the descriptor, and a
        // later flush cannot report success.
        out.write(PROMPT);
        out.write(report);
        EXPECT_FALSE(out.flush());
        EXPECT_EQ(descriptor.calls(), 3U);
    }
}

TEST(DescriptorSource, InputThatIsNotThereYetIsWaitedFor) {
    ScriptedDescriptor descriptor({fail(EAGAIN), fail(EINTR), fail(EWOULDBLOCK), take(1)}, "5\n");
    DescriptorSource source(descriptor);
    unsigned char buffer[16];
    // One byte is returned although the buffer holds 16: a read gives what has arrived instead of
    // waiting to fill the buffer.
    ASSERT_EQ(source.read_some(buffer, sizeof buffer), 1U);
    EXPECT_EQ(buffer[0], '5');
    // Once for each read that would have waited; an interrupted one is made again at once.
    EXPECT_EQ(descriptor.waits(), std::vector<Readiness>(2, Readiness::readable));
    ASSERT_EQ(source.read_some(buffer, sizeof buffer), 1U);
    EXPECT_EQ(buffer[0], '\n');
    EXPECT_EQ(source.read_some(buffer, sizeof buffer), 0U);
}

TEST(DescriptorSource, OnlyNoBytesOrARealErrorEndsTheInput) {
    struct Case {
        const char* what;
        std::vector<Step> script;
        bool can_wait;
    };
    const Case cases[] = {
        {"no bytes: the end", {}, true},
        {"a hung-up terminal", {fail(EIO)}, true},
        {"a closed descriptor", {fail(EBADF)}, true},
        {"a folder", {fail(EISDIR)}, true},
        {"nothing yet, and no way to wait for it", {fail(EAGAIN)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Input that a retry after a real error would wrongly find.
        ScriptedDescriptor descriptor(c.script, c.script.empty() ? "" : "5\n", c.can_wait);
        DescriptorSource source(descriptor);
        unsigned char buffer[16];
        // An error and a plain end look the same to the caller: both give 0.
        EXPECT_EQ(source.read_some(buffer, sizeof buffer), 0U);
        EXPECT_EQ(descriptor.calls(), 1U);
    }
}

TEST(CharStream, InputThatHasEndedIsNotReadAgain) {
    test::EndedInput source;
    CharStream in(source);
    EXPECT_EQ(in.peek(), CharStream::END);
    // The callback returns how many leading bytes to skip, here the spaces, so "  5" would give 2.
    in.skip_span([](const unsigned char* bytes, std::size_t count) {
        return static_cast<std::size_t>(std::find_if(bytes, bytes + count, [](unsigned char c) { return c != ' '; }) -
                                        bytes);
    });
    EXPECT_EQ(in.peek(), CharStream::END);
    // On a terminal, another read after the end could wait for more typing.
    EXPECT_EQ(source.reads(), 1);
}

}  // namespace
}  // namespace tagfind
