#include "command_line.h"

#include <algorithm>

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

std::optional<SearchMode> choose_mode(const CommandLine& line) {
    if (line.count != 2 && line.count != 3) {
        return std::nullopt;
    }
    const bool second_word = line.count == 3;
    if (matches_option(line.words[1], LOTAG_OPTION)) {
        // The lotag search comes first either way, so a second word after
        // "-lotag" asks for both whatever it says.
        return second_word ? SearchMode::both : SearchMode::lotag_only;
    }
    if (!matches_option(line.words[1], HITAG_OPTION)) {
        return std::nullopt;
    }
    if (!second_word) {
        return SearchMode::hitag_only;
    }
    if (matches_option(line.words[2], LOTAG_OPTION)) {
        return SearchMode::both;
    }
    return std::nullopt;
}

namespace {

// The run's steps; each way out leaves its text, if any, unflushed in `out`.
void run_steps(const CommandLine& line, MapSource& maps, MapData& map, CharStream& in, TextSink& out,
               DialogueObserver* observer, RunOutcome& outcome) {
    outcome.mode = choose_mode(line);
    if (!outcome.mode) {
        out.write(USAGE);
        return;
    }
    outcome.load = load_map(line.words[0], maps, map, out);
    if (outcome.load.status != LoadStatus::loaded) {
        return;
    }
    // Nothing has been written yet: the usage line and the load messages each
    // end the run, and a load that succeeds writes nothing. So the offsets
    // that the searches tell the observer are the run's own.
    outcome.searches = search_tags(map, *outcome.mode, in, out, observer);
    outcome.status = 0;
}

}  // namespace

RunOutcome run(const CommandLine& line, MapSource& maps, MapData& map, CharStream& in, TextSink& out,
               DialogueObserver* observer) {
    RunOutcome outcome;
    run_steps(line, maps, map, in, out, observer, outcome);
    // The one flush for every way the run ends: a last text without a line
    // end, such as the usage line or a load message, is out too. Output that
    // could not be delivered in full fails the run, however far it got.
    if (!out.flush()) {
        outcome.status = 1;
    }
    return outcome;
}

}  // namespace tagfind
