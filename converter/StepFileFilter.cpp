#include "converter/StepFileFilter.h"

#include <sstream>
#include <utility>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLetter(char c) { return isUpper(c) || (c >= 'a' && c <= 'z'); }

// The characters that can change the state outside filtered records: the
// end of a record, the start of a string or comment, and between records
// the start of a name.
bool stopsPlainText(char c, bool between) {
    return c == ';' || c == '\'' || c == '"' || c == '/' || (between && c == '#');
}

}  // namespace

StepFileFilter::StepFileFilter(std::istream& source, TypeTest recognised, std::size_t chunk)
    : source_(&source), recognised_(std::move(recognised)), chunk_(chunk > 0 ? chunk : 1) {}

std::string StepFileFilter::filter(const std::string& text, TypeTest recognised) {
    std::istringstream in(text);
    StepFileFilter filter(in, std::move(recognised));
    std::istream filtered(&filter);
    std::ostringstream out;
    out << filtered.rdbuf();
    return out.str();
}

StepFileFilter::int_type StepFileFilter::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    while (out_.empty() && !ended_) {
        source_->read(chunk_.data(), static_cast<std::streamsize>(chunk_.size()));
        const std::streamsize got = source_->gcount();
        if (got > 0) take(chunk_.data(), static_cast<std::size_t>(got));
        if (!*source_) {
            // Whatever is still open passes as it stands.
            ended_ = true;
            out_ += pending_;
            pending_.clear();
            open_.clear();
        }
    }
    if (out_.empty()) return traits_type::eof();
    ready_.swap(out_);
    out_.clear();
    setg(&ready_[0], &ready_[0], &ready_[0] + ready_.size());
    return traits_type::to_int_type(ready_[0]);
}

void StepFileFilter::take(const char* text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        // Runs of plain text pass at once.
        if (lexeme_ == Lexeme::Code && (record_ == Record::Passing || record_ == Record::Between)) {
            const bool between = record_ == Record::Between;
            std::size_t end = i;
            while (end < size && !stopsPlainText(text[end], between)) ++end;
            out_.append(text + i, end - i);
            if (end == size) return;
            i = end;
        } else if (lexeme_ == Lexeme::String) {
            std::size_t end = i;
            while (end < size && text[end] != '\'') ++end;
            (open_.empty() ? out_ : pending_).append(text + i, end - i);
            if (end == size) return;
            i = end;
        }
        const char c = text[i];
        switch (lexeme_) {
            case Lexeme::String:
                emit(c);
                if (c == '\'') lexeme_ = Lexeme::StringQuote;
                continue;
            case Lexeme::StringQuote:
                // A doubled apostrophe stands for one within the string.
                if (c == '\'') {
                    emit(c);
                    lexeme_ = Lexeme::String;
                    continue;
                }
                lexeme_ = Lexeme::Code;
                break;
            case Lexeme::Binary:
                emit(c);
                if (c == '"') lexeme_ = Lexeme::Code;
                continue;
            case Lexeme::Comment:
                emit(c);
                if (c == '*') lexeme_ = Lexeme::CommentStar;
                continue;
            case Lexeme::CommentStar:
                emit(c);
                if (c == '/')
                    lexeme_ = Lexeme::Code;
                else if (c != '*')
                    lexeme_ = Lexeme::Comment;
                continue;
            case Lexeme::Slash:
                if (c == '*') {
                    emit(c);
                    lexeme_ = Lexeme::Comment;
                    continue;
                }
                lexeme_ = Lexeme::Code;
                break;
            case Lexeme::Code:
                break;
        }
        code(c);
    }
}

void StepFileFilter::code(char c) {
    if (c == '\'')
        lexeme_ = Lexeme::String;
    else if (c == '"')
        lexeme_ = Lexeme::Binary;
    else if (c == '/')
        lexeme_ = Lexeme::Slash;

    switch (record_) {
        case Record::Between:
            emit(c);
            if (c == '#') record_ = Record::Name;
            return;
        case Record::Name:
            emit(c);
            if (c == '=')
                record_ = Record::AfterName;
            else if (!isDigit(c) && !isSpace(c))
                record_ = c == ';' ? Record::Between : Record::Passing;
            return;
        case Record::AfterName:
            emit(c);
            if (isUpper(c)) {
                type_.assign(1, c);
                record_ = Record::Type;
            } else if (!isSpace(c)) {
                // A complex record, or text the filter does not follow.
                record_ = c == ';' ? Record::Between : Record::Passing;
            }
            return;
        case Record::Type:
        case Record::AfterType:
            emit(c);
            if (record_ == Record::Type && (isUpper(c) || isDigit(c) || c == '_')) {
                type_.push_back(c);
            } else if (isSpace(c)) {
                record_ = Record::AfterType;
            } else if (c == '(') {
                startRecord();
            } else {
                record_ = c == ';' ? Record::Between : Record::Passing;
            }
            return;
        case Record::Passing:
            emit(c);
            if (c == ';') record_ = Record::Between;
            return;
        case Record::Filtering:
            filtered(c);
            return;
    }
}

void StepFileFilter::startRecord() {
    if (recognised_(type_)) {
        record_ = Record::Passing;
        return;
    }
    record_ = Record::Filtering;
    open_.clear();
    inToken_ = false;
    keyword_ = false;
}

void StepFileFilter::filtered(char c) {
    if (c == '(') {
        // A '(' right after a keyword opens a typed parameter, any other a list.
        open_.push_back(Open{pending_.size(), !keyword_, false});
        emit(c);
        inToken_ = keyword_ = false;
        return;
    }
    if (c == ')') {
        emit(c);
        inToken_ = keyword_ = false;
        if (open_.empty()) return;  // the record's own parameter list
        const Open closed = open_.back();
        open_.pop_back();
        if (closed.list && !closed.reference) {
            pending_.resize(closed.start);
            pending_ += "()";
        } else if (closed.reference && !open_.empty()) {
            open_.back().reference = true;
        }
        if (open_.empty()) {
            out_ += pending_;
            pending_.clear();
        }
        return;
    }
    if (c == ';') {
        // The record's end; within open parentheses, text the filter does
        // not follow, which passes as it stands.
        closeRecord();
        emit(c);
        return;
    }
    if ((c == '#' || c == '@') && !open_.empty()) open_.back().reference = true;
    emit(c);
    if (isLetter(c) || c == '_') {
        if (!inToken_) inToken_ = keyword_ = true;
    } else if (isDigit(c) || c == '.' || c == '+' || c == '-' || c == '#' || c == '@' || c == '$' || c == '*') {
        if (!inToken_) {
            inToken_ = true;
            keyword_ = false;
        }
    } else if (isSpace(c) || c == '/') {
        inToken_ = false;  // a keyword stays the last token across spaces and comments
    } else {
        inToken_ = keyword_ = false;
    }
}

void StepFileFilter::closeRecord() {
    out_ += pending_;
    pending_.clear();
    open_.clear();
    record_ = Record::Between;
}
