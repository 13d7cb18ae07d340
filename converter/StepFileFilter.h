#pragma once
// A STEP file as the reader's input stream, with the lists the reader would
// keep unread left out.
//
// The reader keeps a record of an entity type it does not recognise as an
// undefined entity, whose content no transfer reads: only its references to
// other entities count (they decide which entities are roots). Holding such
// a record's lists costs the reader time that grows with the square of their
// lengths; the tessellated presentation data of AP242 files (lists of
// thousands of coordinates and indices) takes most of a read that way.
//
// The filter gives every nested list of such a record that holds no entity
// reference as an empty list "()"; everything else passes unchanged: the
// header section, comments, records of recognised types, complex records
// and, in the filtered records, the scalar parameters, the typed parameters
// and every list that holds a reference. A record it cannot follow to its
// end (a semicolon or the end of the file within a list) is filtered no
// further: the rest of it passes as it stands.

#include <functional>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

class StepFileFilter : public std::streambuf {
public:
    // True for an entity type name the reader recognises.
    using TypeTest = std::function<bool(const std::string& type)>;

    StepFileFilter(std::istream& source, TypeTest recognised, std::size_t chunk = 1 << 16);

    // The whole filtered text of `text` at once.
    static std::string filter(const std::string& text, TypeTest recognised);

protected:
    int_type underflow() override;

private:
    enum class Record { Between, Name, AfterName, Type, AfterType, Passing, Filtering };
    enum class Lexeme { Code, Slash, Comment, CommentStar, String, StringQuote, Binary };

    // One list (or typed parameter) open in a filtered record.
    struct Open {
        std::size_t start;  // its '(' in pending_
        bool list;          // not a typed parameter
        bool reference;     // holds an entity reference
    };

    void take(const char* text, std::size_t size);
    void code(char c);
    void filtered(char c);
    void startRecord();
    void emit(char c) { (open_.empty() ? out_ : pending_).push_back(c); }
    void closeRecord();

    std::istream* source_ = nullptr;
    TypeTest recognised_;
    std::vector<char> chunk_;
    std::string out_;      // filtered text not yet handed out
    std::string ready_;    // the text the get area shows
    std::string pending_;  // a filtered record's open lists
    std::vector<Open> open_;
    std::string type_;
    Record record_ = Record::Between;
    Lexeme lexeme_ = Lexeme::Code;
    bool inToken_ = false;  // within a keyword, number, enumeration or reference
    bool keyword_ = false;  // the last token was a keyword
    bool ended_ = false;
};
