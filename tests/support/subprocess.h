// Runs a program as a child process with pipes on its standard input and
// output, for the end-to-end tests. A program that cannot be started throws
// std::system_error, which fails the test that tried.
#ifndef TAGFIND_SUBPROCESS_H
#define TAGFIND_SUBPROCESS_H

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tagfind::test {

class Subprocess {
public:
    // Starts `program` with `args` (after its own name) in the folder `cwd`.
    Subprocess(const std::string& program, const std::vector<std::string>& args, const std::string& cwd);
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;
    ~Subprocess();

    void write_input(std::string_view bytes);
    void close_input();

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
