/*
 * Turns a command line into one conversion and an exit code, for narrow and wide arguments alike.
 * runOnCommandLine parses into a variables map and an Options struct, and rejects bad values and
 * unusable output paths before convert does the costly work. convert copies the settings into the
 * import object, lets it read the model and streams the resulting node tree through an IfsWriter.
 * Failures become one line on standard error: parser errors are handled close to the parsing,
 * other exceptions at the end of runOnCommandLine. runConverterMain adds the process-wide set-up,
 * which has to precede the reading.
 */
#include "converter/ConverterMain.h"

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <OSD_Signal.hxx>
#include <Standard_Failure.hxx>
#include <Standard_Type.hxx>
#include <boost/program_options.hpp>

#include <sys/stat.h>

#include <cmath>
#include <exception>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "converter/CadSignals.h"
#include "converter/HeapPolicy.h"
#include "converter/IfsWriter.h"
#include "converter/ProgressInfo.h"

namespace po = boost::program_options;

namespace converter {

namespace {

// The options that carry a value; the switches are not copied here and are looked up in the
// variables map. The numeric defaults are repeated in describeOptions, and those take effect once
// po::notify overwrites the members, so a changed default has to be changed in both places.
struct Options {
    std::string input;
    std::string output;
    float sewingTolerance = 0.1f;
    float meshDeflection = 0.1f;
    float meshAngle = 0.5f;
};

// The description keeps pointers to the members of options, and po::notify stores the values
// through them. The Options object therefore has to outlive the parsing.
po::options_description describeOptions(const ProgramTexts& texts, Options& options) {
    po::options_description description(texts.caption, 80, 40);
    description.add_options()
        ("help", "produce help message")
        ("input,i", po::value<std::string>(&options.input), texts.inputDescription)
        ("ouput,o", po::value<std::string>(&options.output)->default_value("out.ifs"), "IFS format output file")
        ("sewing-tolerance,s", po::value<float>(&options.sewingTolerance)->default_value(0.1f), "sewing tolerance")
        ("mesh-deflection,d", po::value<float>(&options.meshDeflection)->default_value(0.1f), "Mesh deflection")
        ("mesh-angle,a", po::value<float>(&options.meshAngle)->default_value(0.5f), "Mesh discretization angle")
        ("sewing-nonmanifold", "Sewing: consider also non manifolds")
        ("sewing-degenerated", "Sewing: elaborate degenerated edges")
        ("sewing-cutfree", "Sewing: cut free edges")
        ("mesh-relative", "Mesh: consider deflection as relative to edge's size")
        ("verbose", "Verbose progress messages");
    return description;
}

// Standard output carries the program's own lines, which the calling
// application reads, and standard error one line per failure: the CAD
// library's own reports are dropped.
void silenceCadMessages() {
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
}

// The text on one line, without the memory addresses that texts of the CAD
// library may carry.
std::string oneCleanLine(const std::string& text) {
    // Static, so that the expression is compiled once, on the first call.
    static const std::regex address("(0x[0-9a-fA-F]+|Address:? *[0-9a-fA-F]+)( *:)?");
    // An address goes together with a colon that follows it: "bad edge 0x1f : null" loses "0x1f :"
    // and keeps "bad edge" and "null".
    std::string line = std::regex_replace(text, address, "");
    // Line breaks become blanks before the ends are looked for, so that a trailing newline is
    // trimmed as well.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    const std::size_t first = line.find_first_not_of(' ');
    const std::size_t last = line.find_last_not_of(' ');
    // A text of blanks alone, or one that held just an address, gives an empty string;
    // describeFailure then leaves out the colon and the message.
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

// A caught signal is told apart first and reported by its type name alone; other failures add
// their cleaned message when there is one.
std::string describeFailure(const Standard_Failure& failure) {
    const std::string type = failure.DynamicType()->Name();
    if (failure.IsKind(STANDARD_TYPE(OSD_Signal))) return "the CAD library crashed on it (" + type + ")";
    const std::string message = oneCleanLine(failure.GetMessageString());
    return "the CAD library failed (" + type + (message.empty() ? "" : ": " + message) + ")";
}

// Why an option value cannot be used, or empty when it can: the mesh
// deflection and angle must be finite and positive, the sewing tolerance
// finite and not negative.
std::string checkOptionValues(const Options& options) {
    struct Check {
        const char* option;
        float value;
        bool zeroAllowed;
    };
    const Check checks[] = {
        {"--sewing-tolerance", options.sewingTolerance, true},
        {"--mesh-deflection", options.meshDeflection, false},
        {"--mesh-angle", options.meshAngle, false},
    };
    for (const Check& check : checks) {
        // With 0, the sewing tolerance passes through zeroAllowed while a mesh deflection of 0 is
        // refused. NaN compares false both times and so is not positive; infinity is positive and
        // is stopped by isfinite.
        const bool positive = check.value > 0.0f || (check.zeroAllowed && check.value == 0.0f);
        if (std::isfinite(check.value) && positive) continue;
        std::ostringstream message;
        message << "the value " << check.value << " of option '" << check.option
                << "' is invalid: it must be a finite number " << (check.zeroAllowed ? "not below 0" : "above 0");
        // The first bad value ends the check, so one message names one option.
        return message.str();
    }
    return std::string();
}

// True when both paths name one existing file (the same path, another path
// to it, or a link).
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    // An inode number is unique only within its device, hence both are compared. If either stat
    // fails, as for an output that does not exist yet, the result is false and the conversion may
    // go on.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Reads the model and writes the scene file. The exit code.
int convert(const po::variables_map& vm, const Options& options, ImportFactory makeImport) {
    silenceCadMessages();
    // Declared before the import object, which is given its address, so that it is destroyed after
    // it.
    ProgressInfo listener(vm.count("verbose") > 0);
    std::unique_ptr<ModelImport> import = makeImport();
    import->setListener(&listener);
    import->sewingTolerance() = options.sewingTolerance;
    import->sewingNonManifold() = vm.count("sewing-nonmanifold") > 0;
    import->sewingDegenerated() = vm.count("sewing-degenerated") > 0;
    import->sewingCutFree() = vm.count("sewing-cutfree") > 0;
    import->meshDeflection() = options.meshDeflection;
    import->meshAngle() = options.meshAngle;
    import->meshRelative() = vm.count("mesh-relative") > 0;

    listener.message("Loading...");
    listener.progress(-1);
    // The guard covers the read alone. A signal raised in it arrives as an exception that leaves
    // this function, so no writer is opened and an existing output file stays as it was.
    if (underCadSignals([&] { return import->read(options.input); })) {
        listener.message("Writing...");
        listener.progress(-1);
        IfsWriter writer(options.output);
        // A writer that failed to open has already recorded its reason, and close() below returns
        // false for it. If writeNode throws, the writer's destructor discards the temporary file.
        if (writer.isOpen()) writeNode(*import->getRoot(), writer);
        // For a regular output file, close() is what renames the temporary file to the output
        // name; until it succeeds, the old content remains in place.
        if (!writer.close()) {
            std::cerr << "Error: the output file was not written: " << writer.error() << std::endl;
            return EXIT_OUTPUT_FAILED;
        }
    } else {
        // The calling application relies on exit code 0 here.
        const std::string& reason = import->getReadError();
        std::cerr << "Error: cannot read input file '" << options.input << "'" << (reason.empty() ? "" : ": ")
                  << reason << std::endl;
    }
    // Also reached when the input could not be read, but not after a failed write.
    listener.progress(100);
    return EXIT_CONVERTED;
}

// The entry on a command line of either character type.
template <class Char>
int runOnCommandLine(int argc, const Char* const argv[], const ProgramTexts& texts, ImportFactory makeImport) {
    Options options;
    try {
        const po::options_description description = describeOptions(texts, options);
        po::variables_map vm;
        // The inner try maps parser and value errors to EXIT_BAD_COMMAND_LINE; without it they
        // would reach the outer handlers and end as EXIT_CONVERSION_FAILED.
        try {
            const po::basic_parsed_options<Char> parsed =
                po::basic_command_line_parser<Char>(argc, argv).options(description).run();
            // The parser hands over arguments without an option name instead of refusing them.
            for (const po::basic_option<Char>& option : parsed.options)
                if (option.string_key.empty())
                    throw po::error("an argument without an option name was given (the input goes after -i)");
            po::store(parsed, vm);
            // Copies the stored values and defaults into options; before this call the struct
            // holds just its initial values.
            po::notify(vm);
        } catch (const po::error& e) {
            std::cerr << "Error: " << oneCleanLine(e.what()) << " (--help lists the options)" << std::endl;
            return EXIT_BAD_COMMAND_LINE;
        }
        if (vm.count("help")) {
            std::cout << description << "\n";
            return EXIT_USAGE;
        }
        // The input option has no default, so its count is 0 unless it was given.
        if (!vm.count("input")) {
            std::cout << "input file is required \n" << description << "\n";
            return EXIT_USAGE;
        }
        const std::string invalid = checkOptionValues(options);
        if (!invalid.empty()) {
            std::cerr << "Error: " << invalid << std::endl;
            return EXIT_BAD_COMMAND_LINE;
        }
        // Tested ahead of the target check, because a writable input file would pass that one and
        // then be replaced by the output.
        if (sameFile(options.input, options.output)) {
            std::cerr << "Error: the output file '" << options.output << "' is the input file '" << options.input
                      << "'" << std::endl;
            return EXIT_BAD_COMMAND_LINE;
        }
        // Finds an unusable target before the model is read; the writer checks again when it
        // opens, since the folder may have changed meanwhile.
        const std::string blocked = IfsWriter::checkTarget(options.output);
        if (!blocked.empty()) {
            std::cerr << "Error: the output file cannot be written: " << blocked << std::endl;
            return EXIT_OUTPUT_FAILED;
        }
        return convert(vm, options, makeImport);
    } catch (const Standard_Failure& e) {
        std::cerr << "Error: cannot convert '" << options.input << "': " << describeFailure(e) << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "Error: cannot convert '" << options.input << "': " << oneCleanLine(e.what()) << std::endl;
    } catch (...) {
        std::cerr << "Error: cannot convert '" << options.input << "': unexpected failure" << std::endl;
    }
    return EXIT_CONVERSION_FAILED;
}

}  // namespace

int runConverter(int argc, const wchar_t* const argv[], const ProgramTexts& texts, ImportFactory makeImport) {
    return runOnCommandLine(argc, argv, texts, makeImport);
}

int runConverter(int argc, const char* const argv[], const ProgramTexts& texts, ImportFactory makeImport) {
    return runOnCommandLine(argc, argv, texts, makeImport);
}

// The interrupt handlers are installed last, so that for SIGINT, SIGTERM and SIGHUP they replace
// any that the CAD library's set-up put there. Callers of runConverter get none of this set-up and
// keep their process's handlers and heap settings.
int runConverterMain(int argc, char** argv, const ProgramTexts& texts, ImportFactory makeImport) {
    tuneHeapForReading();
    enableCadSignals();
    IfsWriter::removeTemporaryOnInterrupt();
    // File names are bytes: the arguments go to the options as the system
    // hands them over, whatever the locale.
    return runConverter(argc, argv, texts, makeImport);
}

}  // namespace converter
