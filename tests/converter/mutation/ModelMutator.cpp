#include "mutation/ModelMutator.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <utility>
#include <vector>

namespace convtest {

namespace {

int uniform(std::mt19937& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

// Start offsets of the lines of the text (a last line without a newline
// counts).
std::vector<std::size_t> lineStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        starts.push_back(at);
        if (text.find('\n', at) == std::string::npos) break;
    }
    return starts;
}

std::string flipBytes(std::string text, std::mt19937& random) {
    if (text.empty()) return text;
    const int flips = uniform(random, 1, 8);
    for (int k = 0; k < flips; ++k) {
        const std::size_t at = static_cast<std::size_t>(uniform(random, 0, static_cast<int>(text.size()) - 1));
        text[at] = static_cast<char>(text[at] ^ (1 << uniform(random, 0, 7)));
    }
    return text;
}

// Removes a few single lines or a run of lines, or cuts the file short.
std::string cutLines(std::string text, std::mt19937& random) {
    const std::vector<std::size_t> starts = lineStarts(text);
    if (starts.size() < 2) return text.substr(0, text.size() / 2);
    const int last = static_cast<int>(starts.size()) - 1;
    switch (uniform(random, 0, 2)) {
        case 0:  // the file ends in the middle of a line
            return text.substr(0, static_cast<std::size_t>(uniform(random, 0, static_cast<int>(text.size()) - 1)));
        case 1: {  // a run of up to 20 lines
            const int first = uniform(random, 0, last);
            const int end = std::min(last + 1, first + uniform(random, 1, 20));
            const std::size_t to = end > last ? text.size() : starts[static_cast<std::size_t>(end)];
            return text.erase(starts[static_cast<std::size_t>(first)], to - starts[static_cast<std::size_t>(first)]);
        }
        default: {  // a few single lines, the last ones first so that offsets hold
            std::vector<int> lines;
            for (int k = uniform(random, 1, 4); k > 0; --k) lines.push_back(uniform(random, 0, last));
            std::sort(lines.rbegin(), lines.rend());
            lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
            for (const int line : lines) {
                const std::size_t from = starts[static_cast<std::size_t>(line)];
                const std::size_t to = line == last ? text.size() : starts[static_cast<std::size_t>(line) + 1];
                text.erase(from, to - from);
            }
            return text;
        }
    }
}

// The spans of the digits of the references in the text: "#123" in a STEP
// file; in an IGES file the integers of the parameter data (columns 1 to 64
// of the lines marked P), among which the pointers to directory entries are.
std::vector<std::pair<std::size_t, std::size_t>> referenceDigits(const std::string& text) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    const bool step = text.find("ISO-10303-21") != std::string::npos;
    std::size_t lineStart = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\n') {
            lineStart = at + 1;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(text[at]))) continue;
        const std::size_t end = text.find_first_not_of("0123456789", at);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        bool reference = false;
        if (step) {
            reference = at > 0 && text[at - 1] == '#';
        } else {
            const std::size_t lineEnd = text.find('\n', lineStart);
            const std::size_t length = (lineEnd == std::string::npos ? text.size() : lineEnd) - lineStart;
            reference = length >= 73 && text[lineStart + 72] == 'P' && stop - lineStart <= 64 &&
                        (at == lineStart || text[at - 1] == ',');
        }
        if (reference) spans.emplace_back(at, stop - at);
        at = stop - 1;
    }
    return spans;
}

// Rewrites a few references with other numbers of the same width, so that
// the layout of the file (IGES columns) stays as it was.
std::string breakReferences(std::string text, std::mt19937& random) {
    const std::vector<std::pair<std::size_t, std::size_t>> spans = referenceDigits(text);
    if (spans.empty()) return flipBytes(std::move(text), random);
    const int changes = uniform(random, 1, 6);
    for (int k = 0; k < changes; ++k) {
        const auto& [at, width] = spans[static_cast<std::size_t>(uniform(random, 0, static_cast<int>(spans.size()) - 1))];
        for (std::size_t d = 0; d < width; ++d) text[at + d] = static_cast<char>('0' + uniform(random, 0, 9));
    }
    return text;
}

}  // namespace

Mutation mutationOf(int index) {
    switch (index % 3) {
        case 0: return Mutation::FlipBytes;
        case 1: return Mutation::CutLines;
        default: return Mutation::BreakReferences;
    }
}

const char* mutationName(Mutation kind) {
    switch (kind) {
        case Mutation::FlipBytes: return "flipped bytes";
        case Mutation::CutLines: return "cut lines";
        default: return "broken references";
    }
}

std::string mutateModel(const std::string& text, Mutation kind, std::mt19937& random) {
    switch (kind) {
        case Mutation::FlipBytes: return flipBytes(text, random);
        case Mutation::CutLines: return cutLines(text, random);
        default: return breakReferences(text, random);
    }
}

}  // namespace convtest
