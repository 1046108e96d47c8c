// An observer of the search dialogue that keeps what it is told, for the
// tests of search_tags and run.
#ifndef TAGFIND_RECORDING_OBSERVER_H
#define TAGFIND_RECORDING_OBSERVER_H

#include <cstddef>
#include <optional>
#include <vector>

#include "tag_search.h"

namespace tagfind::test {

// One piece told: a prompt (no line) or a report line, and where it lies.
struct ToldPiece {
    TagField field = TagField::lotag;
    std::optional<ReportLine> line;
    std::size_t offset = 0;
    std::size_t length = 0;
};

class RecordingObserver final : public DialogueObserver {
public:
    void prompt_written(TagField field, std::size_t offset, std::size_t length) override {
        pieces.push_back({field, std::nullopt, offset, length});
    }
    void line_written(TagField field, const ReportLine& line, std::size_t offset, std::size_t length) override {
        pieces.push_back({field, line, offset, length});
    }

    std::vector<ToldPiece> pieces;
};

}  // namespace tagfind::test

#endif
