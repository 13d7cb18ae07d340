// melvoran: converts an IGES model into an IFS scene file.
#include <memory>

#include "converter/ConverterMain.h"
#include "converter/iges/IgesImport.h"

namespace {

std::unique_ptr<ModelImport> makeIgesImport() { return std::make_unique<IgesImport>(); }

}  // namespace

int main(int argc, char** argv) {
    const converter::ProgramTexts texts{"IGES converter options", "IGES (.igs, .iges) input file"};
    return converter::runConverterMain(argc, argv, texts, makeIgesImport);
}
