#include "subprocess.h"

#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <filesystem>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tagfind::test {

namespace {

bool ends_with(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

#ifndef _WIN32

struct Subprocess::Impl {
    pid_t pid = -1;
    int input = -1;   // the parent's end of the child's standard input
    int output = -1;  // the parent's end of the child's standard output
    bool output_ended = false;
};

namespace {

void close_fd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Appends what one read of the pipe brings, waiting for it; false at the
// pipe's end or on an error.
bool read_some(int pipe, std::string& output) {
    char buffer[4096];
    ssize_t n = 0;
    do {
        n = ::read(pipe, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        return false;
    }
    output.append(buffer, static_cast<std::size_t>(n));
    return true;
}

}  // namespace

Subprocess::Subprocess(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                       const ChildSetup& setup)
    : impl_(std::make_unique<Impl>()) {
    // A child that ends before taking all its input must not end the test with it.
    static_cast<void>(::signal(SIGPIPE, SIG_IGN));
    const bool output_piped = setup.output_file.empty() && !setup.output_closed;
    int to_child[2];
    int from_child[2] = {-1, -1};
    if (::pipe(to_child) != 0 || (output_piped && ::pipe(from_child) != 0)) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    // Only the child's ends: each end of a pipe has flags of its own.
    if (setup.nonblocking_input) {
        ::fcntl(to_child[0], F_SETFL, ::fcntl(to_child[0], F_GETFL) | O_NONBLOCK);
    }
    if (setup.nonblocking_output && output_piped) {
        ::fcntl(from_child[1], F_SETFL, ::fcntl(from_child[1], F_GETFL) | O_NONBLOCK);
    }
    std::vector<std::string> words;
#ifdef TAGFIND_TEST_LAUNCHER
    // A cross build's programs start through the emulator that runs the tests.
    words = {TAGFIND_TEST_LAUNCHER};
#endif
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec from here on.
        ::dup2(to_child[0], STDIN_FILENO);
        ::close(to_child[0]);
        ::close(to_child[1]);
        if (output_piped) {
            ::dup2(from_child[1], STDOUT_FILENO);
            ::close(from_child[0]);
            ::close(from_child[1]);
        } else if (setup.output_closed) {
            ::close(STDOUT_FILENO);
        } else {
            const int file = ::open(setup.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (file < 0 || ::dup2(file, STDOUT_FILENO) < 0) {
                ::_exit(127);
            }
            ::close(file);
        }
        // What an exec keeps of this process's dispositions are the ignored
        // signals (this process ignores SIGPIPE), so the child gets all defaults.
        for (int number = 1; number < NSIG; ++number) {
            static_cast<void>(::signal(number, SIG_DFL));
        }
        for (const int number : setup.ignored_signals) {
            static_cast<void>(::signal(number, SIG_IGN));
        }
        if (setup.file_size_limit > 0) {
            const rlimit limit{static_cast<rlim_t>(setup.file_size_limit), static_cast<rlim_t>(setup.file_size_limit)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                ::_exit(127);
            }
        }
        if (::chdir(cwd.c_str()) == 0) {
            // Searched for in PATH only when it holds no slash: an emulator named bare.
            ::execvp(argv[0], argv.data());
        }
        ::_exit(127);
    }
    ::close(to_child[0]);
    impl_->pid = pid;
    impl_->input = to_child[1];
    ::fcntl(impl_->input, F_SETFD, FD_CLOEXEC);
    if (output_piped) {
        ::close(from_child[1]);
        impl_->output = from_child[0];
        ::fcntl(impl_->output, F_SETFD, FD_CLOEXEC);
    } else {
        impl_->output_ended = true;
    }
    if (pid < 0) {
        const int error = errno;
        close_fd(impl_->input);
        close_fd(impl_->output);
        throw std::system_error(error, std::generic_category(), "fork");
    }
}

Subprocess::~Subprocess() {
    close_fd(impl_->input);
    close_fd(impl_->output);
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

void Subprocess::close_output() {
    close_fd(impl_->output);
    impl_->output_ended = true;
}

std::string Subprocess::read_until(std::string_view wanted, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto done = [&] { return ends_with(output_, wanted); };
    while (!done() && !impl_->output_ended) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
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
        impl_->output_ended = !read_some(impl_->output, output_);
    }
    return output_;
}

std::string Subprocess::read_all() {
    while (!impl_->output_ended) {
        impl_->output_ended = !read_some(impl_->output, output_);
    }
    return output_;
}

int Subprocess::wait() {
    int status = 0;
    while (::waitpid(impl_->pid, &status, 0) < 0 && errno == EINTR) {
    }
    impl_->pid = -1;
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

#else  // _WIN32

struct Subprocess::Impl {
    HANDLE process = nullptr;
    HANDLE input = nullptr;   // the parent's end of the child's standard input
    HANDLE output = nullptr;  // the parent's end of the child's standard output
    bool output_ended = false;
};

namespace {

void close_handle(HANDLE& handle) {
    if (handle != nullptr) {
        ::CloseHandle(handle);
        handle = nullptr;
    }
}

// Appends `arg` quoted so that the child's C runtime splits the command line
// back into the same word: backslashes count only before a quote.
void append_argument(std::string& line, const std::string& arg) {
    if (!line.empty()) {
        line += ' ';
    }
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += arg;  // left bare, so that the child's start-up still expands a wildcard in it
        return;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, '\\');
    line += '"';
}

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), units);
    return wide;
}

// Reads what the pipe holds, or waits for the next bytes when it holds none;
// false once the child has closed its end.
bool read_some(HANDLE pipe, std::string& output) {
    char buffer[4096];
    DWORD got = 0;
    if (!::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) || got == 0) {
        return false;
    }
    output.append(buffer, got);
    return true;
}

}  // namespace

Subprocess::Subprocess(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                       const ChildSetup& setup)
    : impl_(std::make_unique<Impl>()) {
    if (!setup.output_file.empty() || setup.output_closed || setup.nonblocking_input || setup.nonblocking_output ||
        !setup.ignored_signals.empty() || setup.file_size_limit != 0) {
        throw std::invalid_argument("a child's setup other than the default is for POSIX only");
    }
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    HANDLE child_input = nullptr;
    HANDLE child_output = nullptr;
    if (!::CreatePipe(&child_input, &impl_->input, &inheritable, 0) ||
        !::CreatePipe(&impl_->output, &child_output, &inheritable, 0)) {
        const DWORD error = ::GetLastError();
        close_handle(child_input);
        close_handle(impl_->input);
        close_handle(impl_->output);
        throw std::system_error(static_cast<int>(error), std::system_category(), "CreatePipe");
    }
    // Only the child's ends are inherited: a parent end left in the child
    // would keep the child's input from ever ending.
    ::SetHandleInformation(impl_->input, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(impl_->output, HANDLE_FLAG_INHERIT, 0);

    // Relative to this process's folder, not to the child's.
    const std::filesystem::path application = std::filesystem::absolute(std::filesystem::u8path(program));
    std::string line;
    append_argument(line, application.u8string());
    for (const std::string& arg : args) {
        append_argument(line, arg);
    }
    // The wide call, so that every argument arrives as written, whatever the
    // ANSI code page can spell.
    std::wstring wide_line = widen(line);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_input;
    startup.hStdOutput = child_output;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (::CreateProcessW(application.c_str(), wide_line.data(), nullptr, nullptr, TRUE, 0, nullptr, widen(cwd).c_str(),
                         &startup, &started)) {
        ::CloseHandle(started.hThread);
        impl_->process = started.hProcess;
    }
    const DWORD error = ::GetLastError();
    close_handle(child_input);
    close_handle(child_output);
    if (impl_->process == nullptr) {
        close_handle(impl_->input);
        close_handle(impl_->output);
        throw std::system_error(static_cast<int>(error), std::system_category(),
                                "CreateProcess " + application.u8string());
    }
}

Subprocess::~Subprocess() {
    close_handle(impl_->input);
    close_handle(impl_->output);
    if (impl_->process != nullptr) {
        ::TerminateProcess(impl_->process, 1);
        ::WaitForSingleObject(impl_->process, INFINITE);
        close_handle(impl_->process);
    }
}

void Subprocess::write_input(std::string_view bytes) {
    while (!bytes.empty() && impl_->input != nullptr) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20U));
        if (!::WriteFile(impl_->input, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return;  // the child has stopped reading; what it printed tells the rest
        }
        bytes.remove_prefix(written);
    }
}

void Subprocess::close_input() {
    close_handle(impl_->input);
}

void Subprocess::close_output() {
    close_handle(impl_->output);
    impl_->output_ended = true;
}

std::string Subprocess::read_until(std::string_view wanted, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto done = [&] { return ends_with(output_, wanted); };
    // An anonymous pipe cannot be waited on with a time limit, so it is
    // polled: a read is started only once there is something to read.
    while (!done() && !impl_->output_ended && impl_->output != nullptr) {
        DWORD available = 0;
        if (!::PeekNamedPipe(impl_->output, nullptr, 0, nullptr, &available, nullptr)) {
            impl_->output_ended = true;
            break;
        }
        if (available > 0) {
            impl_->output_ended = !read_some(impl_->output, output_);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            break;
        } else {
            ::Sleep(5);
        }
    }
    return output_;
}

std::string Subprocess::read_all() {
    while (!impl_->output_ended && impl_->output != nullptr) {
        impl_->output_ended = !read_some(impl_->output, output_);
    }
    return output_;
}

int Subprocess::wait() {
    if (impl_->process == nullptr) {
        return -1;
    }
    ::WaitForSingleObject(impl_->process, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(impl_->process, &status);
    close_handle(impl_->process);
    // An exit by an unhandled exception reports the exception's code, whose
    // top bit is set; it stays non-zero as an int.
    return static_cast<int>(status);
}

#endif

Completed run_program(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                      const std::string& cwd) {
    Subprocess child(program, args, cwd);
    child.write_input(input);
    child.close_input();
    std::string output = child.read_all();
    const int status = child.wait();
    return {status, std::move(output)};
}

}  // namespace tagfind::test
