// tavrosk: converts a STEP model into an IFS scene file.
#include <memory>

#include "converter/ConverterMain.h"
#include "converter/StepImport.h"

namespace {

std::unique_ptr<ModelImport> makeStepImport() { return std::make_unique<StepImport>(); }

}  // namespace

int main(int argc, char** argv) {
    const converter::ProgramTexts texts{"STEP converter options", "STEP (.stp) input file"};
    return converter::runConverterMain(argc, argv, texts, makeStepImport);
}
