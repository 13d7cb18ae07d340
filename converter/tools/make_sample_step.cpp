// Writes a sample STEP model: a grid of n x n drilled blocks, each with its
// own RGB surface colour, as one compound. Serves the demo (small grid) and
// the converter benchmark (a few thousand faces).
//
//   make_sample_step <output.step> [n]      (n = 3 by default)
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Controller.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "converter/LeakCheck.h"

namespace {

// A 10 x 10 x 5 block with a vertical hole of radius 2.5 through its middle.
TopoDS_Shape drilledBlock() {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(10.0, 10.0, 5.0).Shape();
    const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), 2.5, 7.0).Shape();
    return BRepAlgoAPI_Cut(block, hole).Shape();
}

bool writeSample(const std::string& path, int n) {
    const TopoDS_Shape block = drilledBlock();
    BRep_Builder builder;
    TopoDS_Compound grid;
    builder.MakeCompound(grid);
    std::vector<TopoDS_Shape> blocks;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            gp_Trsf shift;
            shift.SetTranslation(gp_Vec(12.0 * i, 12.0 * j, 0.0));
            // A copy with its own geometry, so that every face is a face of its own.
            blocks.push_back(BRepBuilderAPI_Transform(block, shift, true).Shape());
            builder.Add(grid, blocks.back());
        }
    }

    Handle(TDocStd_Document) doc;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    Handle(XCAFDoc_ColorTool) colors = XCAFDoc_DocumentTool::ColorTool(doc->Main());
    const TDF_Label gridLabel = shapes->AddShape(grid, false);
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const double t = blocks.size() > 1 ? static_cast<double>(k) / static_cast<double>(blocks.size() - 1) : 0.0;
        const TDF_Label label = shapes->AddSubShape(gridLabel, blocks[k]);
        colors->SetColor(label, Quantity_Color(0.2 + 0.7 * t, 0.35, 0.9 - 0.7 * t, Quantity_TOC_RGB),
                         XCAFDoc_ColorSurf);
    }
    STEPCAFControl_Writer writer;
    const bool ok = writer.Transfer(doc, STEPControl_AsIs) && writer.Write(path.c_str()) == IFSelect_RetDone;
    XCAFApp_Application::GetApplication()->Close(doc);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: make_sample_step <output.step> [n]\n";
        return 2;
    }
    const int n = argc == 3 ? std::atoi(argv[2]) : 3;
    if (n < 1 || n > 200) {
        std::cerr << "n must lie between 1 and 200\n";
        return 2;
    }
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    registerOutsideLeakCheck([] {
        STEPCAFControl_Controller::Init();
        XCAFApp_Application::GetApplication();
    });
    try {
        if (!writeSample(argv[1], n)) {
            std::cerr << "cannot write " << argv[1] << "\n";
            return 1;
        }
    } catch (const Standard_Failure& e) {
        std::cerr << "Error: " << e.GetMessageString() << "\n";
        return 1;
    }
    std::cout << argv[1] << ": " << n * n << " drilled blocks, " << 7 * n * n << " faces\n";
    return 0;
}
