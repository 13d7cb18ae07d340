// The filter the STEP reader reads through: lists without references in
// records of unrecognised types become empty, all other text passes.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "converter/StepFileFilter.h"

namespace {

// Recognises KNOWN and LENGTH_MEASURE only.
bool known(const std::string& type) { return type == "KNOWN" || type == "LENGTH_MEASURE"; }

// what goes into the failure message, text is the input and filtered is the exact output, compared
// byte for byte.
struct FilterCase {
    const char* what;
    const char* text;
    const char* filtered;
};

// An emptied list keeps its own brackets. The outermost list without a reference goes as a whole,
// so ((1.,2.),(3.,-4.E-05)) becomes one () and not ((),()). A list that holds a reference at any
// depth keeps its numbers, while its sibling lists are still judged on their own. The record's own
// parameter brackets stay even when nothing in them is a reference.
const FilterCase kCases[] = {
    {"lists of numbers go", "#1=ODD('a',#2,3,((1.,2.),(3.,-4.E-05)),(5,6));", "#1=ODD('a',#2,3,(),());"},
    {"a list with a reference stays, its other lists go", "#1=ODD(((1,2),#3,(4,(5))));", "#1=ODD(((),#3,()));"},
    {"a reference deep down keeps every list around it", "#1=ODD((((#3),1),2),(7));", "#1=ODD((((#3),1),2),());"},
    {"recognised types pass", "#1=KNOWN((1,2),(3));", "#1=KNOWN((1,2),(3));"},
    {"complex records pass", "#1=(ODD((1,2))OTHER((3)));", "#1=(ODD((1,2))OTHER((3)));"},
    {"types in lower case pass", "#1=odd((1,2));#2=Odd((1));", "#1=odd((1,2));#2=Odd((1));"},
    {"spaces and line breaks", "#1 = ODD (\n ( 1 , 2 ) ,\r\n#2 ) ;\n", "#1 = ODD (\n () ,\r\n#2 ) ;\n"},
    {"typed parameters stay, lists of them go", "#1=ODD(LENGTH_MEASURE(2.),(SIZE (1.)),SIZE(#4));",
     "#1=ODD(LENGTH_MEASURE(2.),(),SIZE(#4));"},
    {"a string's brackets, marks and semicolons are text", "#1=ODD(('x(#2);''',1),'a)b;');#2=ODD((1));",
     "#1=ODD((),'a)b;');#2=ODD(());"},
    {"binary values", "#1=ODD((\"0A#(\"));#2=ODD((1));", "#1=ODD(());#2=ODD(());"},
    {"comments are text", "/* #1=ODD((1)); */#2=ODD((1) /* ) # */ ,(2/*(*/));", "/* #1=ODD((1)); */#2=ODD(() /* ) # */ ,());"},
    {"the header passes", "HEADER;FILE_NAME('#1=ODD((1));',('a'),(''));ENDSEC;DATA;#1=ODD((1));ENDSEC;",
     "HEADER;FILE_NAME('#1=ODD((1));',('a'),(''));ENDSEC;DATA;#1=ODD(());ENDSEC;"},
    {"references by value name", "#1=ODD((@2),(3));", "#1=ODD((@2),());"},
    {"the end of the file within a list ends what is filtered", "#1=ODD((1,(2),3", "#1=ODD((1,(),3"},
    {"a semicolon within a list ends what is filtered", "#1=ODD(((1),2;#2=ODD((1));", "#1=ODD(((),2;#2=ODD(());"},
    {"a name that is no record", "#x=ODD((1));#1=ODD((1));", "#x=ODD((1));#1=ODD(());"},
    {"empty input", "", ""},
};

// Runs the filter as the stream buffer of an istream, the way a reader would use it, with chunk
// setting its read size. The three objects lean on each other by pointer or reference, so they are
// declared in the order text, filter, stream and destroyed the other way round.
std::string viaStream(const std::string& text, std::size_t chunk) {
    std::istringstream in(text);
    StepFileFilter filter(in, known, chunk);
    std::istream filtered(&filter);
    std::string out;
    char c;
    while (filtered.get(c)) out.push_back(c);
    return out;
}

}  // namespace

TEST(StepFileFilter, EmptiesOnlyListsWithoutReferencesOfUnrecognisedTypes) {
    for (const FilterCase& c : kCases) {
        EXPECT_EQ(StepFileFilter::filter(c.text, known), c.filtered) << c.what;
        // Any split of the input into chunks gives the same text.
        for (std::size_t chunk : {1, 2, 3, 7})
            EXPECT_EQ(viaStream(c.text, chunk), c.filtered) << c.what << ", chunks of " << chunk;
    }
}

// The number list is 148,889 characters long, so it spans several chunks even at 65536. The
// reference list has 16,886 characters and crosses chunk ends at 4096.
TEST(StepFileFilter, LongListsAcrossManyChunks) {
    std::string numbers, refs, expected;
    for (int i = 0; i < 20000; ++i) numbers += (i ? "," : "") + std::to_string(i) + ".5";
    for (int i = 1; i < 3000; ++i) refs += (i > 1 ? ",#" : "#") + std::to_string(i);
    const std::string text = "#1=KNOWN((" + numbers + "));\n#2=TRIANGLES('t',#1,((" + numbers + "),(" + numbers +
                             ")),(" + refs + "));\n#3=KNOWN(#2);\n";
    // Both number lists sit in one outer list without references, so the pair shrinks to a single
    // (). The reference list and the recognised record come out whole.
    const std::string want = "#1=KNOWN((" + numbers + "));\n#2=TRIANGLES('t',#1,(),(" + refs + "));\n#3=KNOWN(#2);\n";
    EXPECT_EQ(viaStream(text, 4096), want);
    EXPECT_EQ(viaStream(text, 65536), want);
}

// The question is put for #1 and #2, which makes two. The complex record #3 has no single type
// name before its bracket, and HEADER starts no numbered record, so neither reaches the callback.
TEST(StepFileFilter, AsksOncePerRecord) {
    int asked = 0;
    const auto counting = [&asked](const std::string& type) {
        ++asked;
        return type == "KNOWN";
    };
    EXPECT_EQ(StepFileFilter::filter("#1=KNOWN((1));#2=ODD((1));#3=(ODD());HEADER;", counting),
              "#1=KNOWN((1));#2=ODD(());#3=(ODD());HEADER;");
    EXPECT_EQ(asked, 2);
}

TEST(StepFileFilter, RandomTextPassesWholeWhenEveryTypeIsKnownAndSplitsAlike) {
    // Text made of the characters that steer the filter, with record starts
    // sprinkled in: recognised types leave it untouched, and any split into
    // chunks gives what the whole text gives.
    const std::string pieces[] = {"#1=ODD(", "#2 = KNOWN (", "#3=(", "(", ")", "(", ")", ",", ";", "'", "''", "\"",
                                  "/*", "*/", "/", "*", "#7", "@8", "1.5", "AB_2", " ", "\n", "LENGTH_MEASURE("};
    // The fixed seed gives the same texts on each run with the same library, so a failing round
    // can be repeated. The bounds of pick are inclusive, hence the minus one. Brackets are listed
    // twice among the pieces to make nesting more likely.
    std::mt19937 random(27);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    const auto everything = [](const std::string&) { return true; };
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int n = 0; n < 40; ++n) text += pieces[pick(random)];
        EXPECT_EQ(StepFileFilter::filter(text, everything), text) << text;
        const std::string whole = StepFileFilter::filter(text, known);
        // Filtering can only take characters away. This holds for malformed text too, such as an
        // unclosed string or comment, where no exact output is spelt out.
        EXPECT_LE(whole.size(), text.size()) << text;
        for (std::size_t chunk : {1, 5}) EXPECT_EQ(viaStream(text, chunk), whole) << text << ", chunks of " << chunk;
    }
}
