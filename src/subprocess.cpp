/*
 * Runs a program as a child process with pipes on its standard input and output, so that a test
 * can feed it and read what it prints. The constructor forks and starts the program; write_input
 * and close_input feed it, while read_until and read_all both append to output_ and return
 * everything read so far. wait collects the exit status and leaves the destructor no process to
 * kill. run_program chains these steps for a single exchange.
 */
#include "subprocess.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tagfind::test {

#ifndef _WIN32

struct Subprocess::Impl {
    pid_t pid = -1;
    int input = -1;   // the parent's end of the child's standard input
    int output = -1;  // the parent's end of the child's standard output
    // Set at end of file or on a read error; neither reading method touches the pipe after that.
    bool output_ended = false;
};

namespace {

// Resets the descriptor to -1, so that the destructor after close_input does not close a number
// that may by then belong to another file.
void close_fd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

Subprocess::Subprocess(const std::string& program, const std::vector<std::string>& args, const std::string& cwd)
    : impl_(std::make_unique<Impl>()) {
    // A child that ends before taking all its input must not end the test with it.
    ::signal(SIGPIPE, SIG_IGN);
    int to_child[2];
    int from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(to_child[0], STDIN_FILENO);
        ::dup2(from_child[1], STDOUT_FILENO);
        ::close(to_child[0]);
        ::close(to_child[1]);
        ::close(from_child[0]);
        ::close(from_child[1]);
        // Exit status 127, as a shell gives, tells that the directory or the program could not be
        // used. _exit skips the exit handlers and stdio buffers copied from the parent.
        if (::chdir(cwd.c_str()) == 0) {
            ::execv(program.c_str(), argv.data());
        }
        ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    // The parent has closed its copy of the child's output end by now; while it held one, no read
    // would see end of file.
    impl_->pid = pid;
    impl_->input = to_child[1];
    impl_->output = from_child[0];
    ::fcntl(impl_->input, F_SETFD, FD_CLOEXEC);
    ::fcntl(impl_->output, F_SETFD, FD_CLOEXEC);
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
    }
}

Subprocess::~Subprocess() {
    close_fd(impl_->input);
    close_fd(impl_->output);
    // A pid of -1 must not reach kill, which would signal every process it may.
    if (impl_->pid > 0) {
        ::kill(impl_->pid, SIGKILL);
        ::waitpid(impl_->pid, nullptr, 0);
    }
}

void Subprocess::write_input(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(impl_->input, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;  // the child has stopped reading; what it printed tells the rest
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void Subprocess::close_input() {
    close_fd(impl_->input);
}

// Returns once the output ends with `wanted`, the time is up or the output has ended; the caller
// tells which from the text.
std::string Subprocess::read_until(std::string_view wanted, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto done = [&] {
        return output_.size() >= wanted.size() &&
               output_.compare(output_.size() - wanted.size(), wanted.size(), wanted) == 0;
    };
    while (!done() && !impl_->output_ended) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Less than a millisecond left rounds down to 0 and ends the wait; a negative timeout
        // would make poll block without limit.
        if (left.count() <= 0) {
            break;
        }
        pollfd p{impl_->output, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(impl_->output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            impl_->output_ended = true;
            break;
        }
        output_.append(buffer, static_cast<std::size_t>(n));
    }
    return output_;
}

std::string Subprocess::read_all() {
    char buffer[4096];
    while (!impl_->output_ended) {
        const ssize_t n = ::read(impl_->output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            impl_->output_ended = true;
            break;
        }
        output_.append(buffer, static_cast<std::size_t>(n));
    }
    return output_;
}

int Subprocess::wait() {
    int status = 0;
    while (::waitpid(impl_->pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Once reaped, the pid may be reused, so the destructor must not signal it.
    impl_->pid = -1;
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // A child ended by a signal reports as in a shell: SIGKILL, 9, gives 137.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

#endif

Completed run_program(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                      const std::string& cwd) {
    Subprocess child(program, args, cwd);
    child.write_input(input);
    // A child that reads to the end of its input finishes only after this.
    child.close_input();
    std::string output = child.read_all();
    const int status = child.wait();
    return {status, std::move(output)};
}

}  // namespace tagfind::test
