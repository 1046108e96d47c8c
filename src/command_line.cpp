#include "command_line.h"

#include <algorithm>
#include <memory>
#include <string>

#include "tag_search.h"

namespace tagfind {

namespace {

constexpr unsigned char fold_capital(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

bool matches_option(std::string_view word, std::string_view option) {
    return std::equal(word.begin(), word.end(), option.begin(), option.end(), [](char a, char b) {
        return fold_capital(static_cast<unsigned char>(a)) == fold_capital(static_cast<unsigned char>(b));
    });
}

std::optional<SearchMode> choose_mode(const std::vector<std::string_view>& args) {
    if (args.size() != 2 && args.size() != 3) {
        return std::nullopt;
    }
    const bool second_word = args.size() == 3;
    if (matches_option(args[1], LOTAG_OPTION)) {
        // The lotag search comes first either way, so a second word after
        // "-lotag" asks for both whatever it says.
        return second_word ? SearchMode::both : SearchMode::lotag_only;
    }
    if (!matches_option(args[1], HITAG_OPTION)) {
        return std::nullopt;
    }
    if (!second_word) {
        return SearchMode::hitag_only;
    }
    if (matches_option(args[2], LOTAG_OPTION)) {
        return SearchMode::both;
    }
    return std::nullopt;
}

namespace {

// The run's steps; each way out leaves its text, if any, unflushed in `out`.
int run_steps(const std::vector<std::string_view>& args, MapSource& maps, MapData& map, CharStream& in, TextSink& out) {
    const std::optional<SearchMode> mode = choose_mode(args);
    if (!mode) {
        out.write(USAGE);
        return 1;
    }
    if (!load_map(args[0], maps, map, out)) {
        return 1;
    }
    search_tags(map, *mode, in, out);
    return 0;
}

}  // namespace

int run(const std::vector<std::string_view>& args, MapSource& maps, MapData& map, CharStream& in, TextSink& out) {
    const int status = run_steps(args, maps, map, in, out);
    // The one flush for every way the run ends: a last text without a line
    // end, such as the usage line or a load message, is out too. Output that
    // could not be delivered in full fails the run, however far it got.
    const bool delivered = out.flush();
    return delivered ? status : 1;
}

int run(const std::vector<std::string_view>& args, CharStream& in, TextSink& out) {
    // About 300 KB: too large for every platform's stack.
    const auto map = std::make_unique<MapData>();
    MapFiles files;
    return run(args, files, *map, in, out);
}

namespace {

// The run of the process itself: its own arguments and standard streams.
int run_process(const std::vector<std::string_view>& args) {
    // The process's one map. In static storage it starts as zeros at no cost,
    // where a fresh one on the heap is cleared byte by byte first.
    static MapData map;
    MapFiles files;
    return run(args, files, map, standard_input(), standard_output());
}

}  // namespace

int real_main(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    return run_process(args);
}

#ifdef _WIN32
int real_main(int argc, const wchar_t* const* argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view word(argv[i]);
        words.push_back(utf8_from_utf16(std::u16string(word.begin(), word.end())));
    }
    const std::vector<std::string_view> args(words.begin(), words.end());
    return run_process(args);
}
#endif

}  // namespace tagfind
