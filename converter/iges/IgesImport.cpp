#include "converter/iges/IgesImport.h"

#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESData_DefList.hxx>
#include <IGESData_DefType.hxx>
#include <IGESData_GlobalSection.hxx>
#include <IGESData_IGESEntity.hxx>
#include <IGESData_IGESModel.hxx>
#include <IGESData_LevelListEntity.hxx>
#include <IGESGraph_Color.hxx>
#include <Interface_Static.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopoDS_Shape.hxx>
#include <TransferBRep.hxx>
#include <Transfer_Binder.hxx>
#include <Transfer_IteratorOfProcessForTransient.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include <iostream>
#include <memory>

#include "converter/CadSignals.h"
#include "converter/LeakCheck.h"
#include "converter/TransferFailures.h"
#include "converter/iges/IgesShapeGroup.h"

namespace {

std::string text(const Handle(TCollection_HAsciiString)& value) {
    return value.IsNull() ? std::string() : std::string(value->ToCString());
}

// Every transferred shape except wires and vertices gets its entity's tag.
void collectTags(const Handle(Transfer_TransientProcess)& process, const geom::Color& defaultColor,
                 IgesShapeGroup& group) {
    Transfer_IteratorOfProcessForTransient results = process->CompleteResult(true);
    int k = 0;
    for (results.Start(); results.More(); results.Next(), ++k) {
        const Handle(Transfer_Binder)& binder = results.Value();
        if (binder.IsNull() || !binder->HasResult() || !results.HasStarting()) continue;
        const Handle(IGESData_IGESEntity) entity = Handle(IGESData_IGESEntity)::DownCast(results.Starting());
        if (entity.IsNull()) continue;
        const TopoDS_Shape shape = TransferBRep::ShapeResult(binder);
        if (shape.IsNull() || shape.ShapeType() == TopAbs_WIRE || shape.ShapeType() == TopAbs_VERTEX) continue;
        std::string name;
        igesEntityName(entity, name, k);
        geom::Color color = defaultColor;
        igesEntityColor(entity, color);
        group.getTags().emplace_back(shape, name, color);
    }
}

}  // namespace

void igesEntityName(const Handle(IGESData_IGESEntity)& entity, std::string& name, int k) {
    if (entity->HasName()) {
        const Handle(TCollection_HAsciiString) value = entity->NameValue();
        value->LeftAdjust();
        value->RightAdjust();
        name = value->ToCString();
        return;
    }
    const std::string index = std::to_string(k);
    switch (entity->DefLevel()) {
        case IGESData_DefOne:
            name = std::to_string(entity->Level()) + "_" + index;
            return;
        case IGESData_DefSeveral: {
            const Handle(IGESData_LevelListEntity) levels = entity->LevelList();
            if (!levels.IsNull() && levels->NbLevelNumbers() > 0) {
                name = std::to_string(levels->LevelNumber(1)) + "_" + index;
                return;
            }
            break;
        }
        default:
            break;
    }
    name = "SHAPE_" + index;
}

void igesEntityColor(const Handle(IGESData_IGESEntity)& entity, geom::Color& color) {
    switch (entity->DefColor()) {
        case IGESData_DefValue: {
            const int number = entity->RankColor();
            if (number == -1)
                std::cout << "Quantity color = -1" << std::endl;
            else
                color = igesColorNumberToRgb(number);
            return;
        }
        case IGESData_DefReference: {
            const Handle(IGESGraph_Color) definition = Handle(IGESGraph_Color)::DownCast(entity->Color());
            if (definition.IsNull()) return;
            double red = 0.0;
            double green = 0.0;
            double blue = 0.0;
            definition->RGBIntensity(red, green, blue);  // percentages
            color.set(static_cast<float>(red) / 100.0f, static_cast<float>(green) / 100.0f,
                      static_cast<float>(blue) / 100.0f);
            return;
        }
        default:
            return;
    }
}

geom::Color igesColorNumberToRgb(int number) {
    switch (number) {
        case 1: return geom::Color(0x2F4F4F);  // dark slate grey where the IGES table has black
        case 2: return geom::Color(0xFF0000);
        case 3: return geom::Color(0x00FF00);
        case 4: return geom::Color(0x0000FF);
        case 5: return geom::Color(0xFFFF00);
        case 6: return geom::Color(0xFF00FF);
        case 7: return geom::Color(0x00FFFF);
        default: return geom::Color(0xFFFFFF);
    }
}

IgesImport::IgesImport() = default;

bool IgesImport::transfer(const std::string& path, Groups& groups, std::unique_ptr<ShapeWalk>& spareFaceGroup) {
    registerOutsideLeakCheck([] { IGESControl_Controller::Init(); });
    Interface_Static::SetIVal("read.surfacecurve.mode", 3);
    IGESControl_Reader reader;
    if (underCadSignals([&] { return reader.ReadFile(path.c_str()); }) != IFSelect_RetDone)
        return refuse("it is not an IGES file the reader understands");
    // The IGES reader takes nearly any text as a model; one without a
    // single root to transfer is no IGES model.
    if (reader.NbRootsForTransfer() == 0) return refuse("it holds no IGES entity to convert");
    releaseRoot();
    readHeader(reader.IGESModel());
    const Handle(Transfer_TransientProcess) process = reader.WS()->TransferReader()->TransientProcess();

    std::unique_ptr<IgesShapeGroup> spareFaces(new IgesShapeGroup(&params));
    const int rootCount = reader.NbRootsForTransfer();
    int transferred = 0;
    TransferFailures failures(reader.WS());
    for (int i = 1; i <= rootCount; ++i) {
        underCadSignals([&] { return reader.TransferOneRoot(i); });
        failures.noteEntities(process);
        if (reader.NbShapes() == 0) {
            failures.noteRootWithoutShape();
            continue;
        }
        ++transferred;
        const TopoDS_Shape shape = reader.Shape(1);
        IgesShapeGroup* group = spareFaces.get();
        if (shape.ShapeType() != TopAbs_FACE) {
            groups.emplace_back(new IgesShapeGroup(&params));
            group = static_cast<IgesShapeGroup*>(groups.back().get());
        }
        group->addRoot(shape);
        collectTags(process, params.defaultColor, *group);
        process->Clear();
        reader.ClearShapes();
    }
    if (transferred == 0) return refuse("none of its entities could be converted");
    failures.report(path, rootCount);
    spareFaceGroup = std::move(spareFaces);
    return true;
}

void IgesImport::readHeader(const Handle(IGESData_IGESModel)& model) {
    const IGESData_GlobalSection global = model->GlobalSection();
    author = text(global.AuthorName());
    originalFile = text(global.FileName());
    senderSystem = text(global.SendName());
    date = text(global.Date());
    if (listener == nullptr) return;
    listener->info("author", author);
    listener->info("original-file", originalFile);
    listener->info("sender-system", senderSystem);
    listener->info("date", date);
}
