// The floor of a STEP conversion: read and transfer the file with
// OpenCASCADE and mesh the result with the converter's default mesh
// parameters, nothing else. The reader (its model and transfer objects) is
// gone before the meshing starts, as it should be in any program that does
// the same work, so that the mesher can reuse its memory. Prints the seconds
// each phase took.
//
//   mesh_floor <input.step> [deflection] [angle]
#include <BRepMesh_IncrementalMesh.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPControl_Reader.hxx>
#include <TopoDS_Shape.hxx>

#include <chrono>
#include <cstdlib>
#include <iostream>

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: mesh_floor <input.step> [deflection] [angle]\n";
        return 2;
    }
    // The converter passes its float parameters on widened to double.
    const double deflection = static_cast<float>(argc > 2 ? std::atof(argv[2]) : 0.1);
    const double angle = static_cast<float>(argc > 3 ? std::atof(argv[3]) : 0.5);
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));

    const double start = now();
    TopoDS_Shape shape;
    {
        STEPControl_Reader reader;
        if (reader.ReadFile(argv[1]) != IFSelect_RetDone) {
            std::cerr << "cannot read " << argv[1] << "\n";
            return 1;
        }
        reader.TransferRoots();
        shape = reader.OneShape();
    }
    const double read = now();
    BRepMesh_IncrementalMesh mesher(shape, deflection, false, angle);
    const double meshed = now();
    std::cout << "read " << read - start << " mesh " << meshed - read << " total " << meshed - start << "\n";
    return 0;
}
