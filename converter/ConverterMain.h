#pragma once
// The entry point that both converter programs share: options, progress
// listener, one conversion and the writing of the IFS file. The programs
// differ only in two texts of the options description and in the import
// object they create.

#include <memory>

#include "converter/ModelImport.h"

namespace converter {

struct ProgramTexts {
    const char* caption;           // caption of the options description
    const char* inputDescription;  // help text of the input option
};

using ImportFactory = std::unique_ptr<ModelImport> (*)();

// Exit codes.
enum ExitCode : int {
    EXIT_CONVERTED = 0,            // a conversion ran (also when the input could not be read)
    EXIT_USAGE = 1,                // help shown, or no input given
    EXIT_BAD_COMMAND_LINE = 2,     // the command line was rejected
    EXIT_CONVERSION_FAILED = 3,    // the CAD library (or anything else) raised an error
    EXIT_OUTPUT_FAILED = 4,        // the output file could not be created or written
};

// Runs one conversion from a command line. Narrow arguments reach the
// program as they are; wide ones are converted with the global locale.
int runConverter(int argc, const char* const argv[], const ProgramTexts& texts, ImportFactory makeImport);
int runConverter(int argc, const wchar_t* const argv[], const ProgramTexts& texts, ImportFactory makeImport);

// The programs' entry: sets the CAD library's signal handling and the
// removal of a half-written output on interrupts up, then runs the
// conversion on the command line as the system hands it over (file names
// are bytes, whatever the locale).
int runConverterMain(int argc, char** argv, const ProgramTexts& texts, ImportFactory makeImport);

}  // namespace converter
