// Runs a program as a child process with pipes on its standard input and
// output, for the end-to-end tests. A program that cannot be started throws
// std::system_error, which fails the test that tried. Names and arguments are
// UTF-8 on every platform.
#ifndef TAGFIND_SUBPROCESS_H
#define TAGFIND_SUBPROCESS_H

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tagfind::test {

// How a child starts beyond its arguments. By default its standard input and
// output are pipes to this process, and every signal has its default action
// in it, whatever this process does with the signal. The settings are POSIX
// only: on Windows a setup other than the default throws std::invalid_argument.
struct ChildSetup {
    // The file that the child's standard output goes to (created, or emptied)
    // in place of the pipe; there is then no output to read here.
    std::string output_file;
    // The child starts with its standard output closed.
    bool output_closed = false;
    // The child's ends of the pipes are non-blocking, as an earlier program
    // may leave a terminal or a pipe.
    bool nonblocking_input = false;
    bool nonblocking_output = false;
    // The signals that the child starts with ignored.
    std::vector<int> ignored_signals;
    // The most bytes that the child may write to a file; 0 sets no limit.
    std::uint64_t file_size_limit = 0;
};

class Subprocess {
public:
    // Starts `program` with `args` (after its own name) in the folder `cwd`.
    Subprocess(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
               const ChildSetup& setup = {});
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;
    ~Subprocess();

    void write_input(std::string_view bytes);
    void close_input();
    // Stops reading the child's output, as a reader that goes away does.
    void close_output();

    // Reads output until what has been read since the start ends with
    // `wanted`, the output ends or `timeout` passes; returns all read so far.
    std::string read_until(std::string_view wanted, std::chrono::milliseconds timeout);
    // Reads the output to its end.
    std::string read_all();
    // Waits for the child to end and returns its exit status.
    int wait();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::string output_;
};

struct Completed {
    int status;
    std::string output;
};

// Runs `program` to its end with `input` on its standard input.
Completed run_program(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                      const std::string& cwd);

}  // namespace tagfind::test

#endif
