#include "converter/StepImport.h"

#include <HeaderSection_FileDescription.hxx>
#include <HeaderSection_FileName.hxx>
#include <HeaderSection_FileSchema.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_EntityIterator.hxx>
#include <Interface_ReaderLib.hxx>
#include <STEPConstruct.hxx>
#include <STEPConstruct_Styles.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Reader.hxx>
#include <StepData_ReadWriteModule.hxx>
#include <StepData_StepModel.hxx>
#include <StepVisual_Colour.hxx>
#include <StepVisual_ColourRgb.hxx>
#include <StepVisual_StyledItem.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopoDS_Shape.hxx>
#include <TransferBRep.hxx>
#include <Transfer_Binder.hxx>
#include <Transfer_IteratorOfProcessForTransient.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include <fstream>
#include <iostream>
#include <memory>
#include <unordered_map>

#include "converter/CadSignals.h"
#include "converter/LeakCheck.h"
#include "converter/ShapeGroup.h"
#include "converter/StepFileFilter.h"
#include "converter/TransferFailures.h"

namespace {

std::string text(const Handle(TCollection_HAsciiString)& value) {
    return value.IsNull() ? std::string() : std::string(value->ToCString());
}

bool isLabelledKind(const TopoDS_Shape& shape) {
    const TopAbs_ShapeEnum kind = shape.ShapeType();
    return kind == TopAbs_SHELL || kind == TopAbs_COMPOUND || kind == TopAbs_SOLID;
}

// Reads the file into the reader's model through a filter that leaves out
// the lists of entities the reader would keep unread: the model's roots,
// shapes, labels and styles are those of the file itself.
bool readFiltered(STEPControl_Reader& reader, const std::string& path) {
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open()) return false;
    StepFileFilter filter(file, stepReaderTypes(reader.WS()->Protocol()));
    std::istream text(&filter);
    return underCadSignals([&] { return reader.ReadStream(path.c_str(), text); }) == IFSelect_RetDone;
}

// Label tags: every shape, compound or solid transferred from an entity gets
// the entity's label ("#" and its instance number).
void collectLabels(const Handle(Transfer_TransientProcess)& process, const Handle(StepData_StepModel)& model,
                   const geom::Color& defaultColor, ShapeGroup& group) {
    Transfer_IteratorOfProcessForTransient results = process->CompleteResult(true);
    for (results.Start(); results.More(); results.Next()) {
        const Handle(Transfer_Binder)& binder = results.Value();
        if (binder.IsNull() || !binder->HasResult() || !results.HasStarting()) continue;
        const TopoDS_Shape shape = TransferBRep::ShapeResult(binder);
        if (shape.IsNull() || !isLabelledKind(shape)) continue;
        group.getTags().emplace_back(shape, text(model->StringLabel(results.Starting())), defaultColor);
    }
}

// Colour tags: every style whose item was transferred to a shape of this
// root gives that shape the style's surface, boundary or curve colour.
void collectColors(const Handle(Transfer_TransientProcess)& process, const STEPConstruct_Styles& styles,
                   const geom::Color& defaultColor, ShapeGroup& group) {
    for (int j = 1; j <= styles.NbStyles(); ++j) {
        const Handle(StepVisual_StyledItem) style = styles.Style(j);
        // Newer schemas may style something that is not a representation item.
        if (style.IsNull() || style->Item().IsNull()) continue;
        const TopoDS_Shape shape = STEPConstruct::FindShape(process, style->Item());
        if (shape.IsNull()) continue;
        Handle(StepVisual_Colour) surfaceColor;
        Handle(StepVisual_Colour) boundaryColor;
        Handle(StepVisual_Colour) curveColor;
        Handle(StepVisual_Colour) renderColor;
        double renderTransparency = 0.0;
        bool isComponent = false;
        styles.GetColors(style, surfaceColor, boundaryColor, curveColor, renderColor, renderTransparency,
                         isComponent);
        geom::Color color = defaultColor;
        if (!surfaceColor.IsNull())
            stepColorToRgb(surfaceColor, color);
        else if (!boundaryColor.IsNull())
            stepColorToRgb(boundaryColor, color);
        else if (!curveColor.IsNull())
            stepColorToRgb(curveColor, color);
        group.getColorTags().emplace_back(shape, std::string(), color);
    }
}

}  // namespace

void stepColorToRgb(const Handle(StepVisual_Colour)& stepColor, geom::Color& color) {
    const Handle(StepVisual_ColourRgb) rgb = Handle(StepVisual_ColourRgb)::DownCast(stepColor);
    if (rgb.IsNull()) return;
    color.set(static_cast<float>(rgb->Red()), static_cast<float>(rgb->Green()), static_cast<float>(rgb->Blue()));
}

StepFileFilter::TypeTest stepReaderTypes(const Handle(Interface_Protocol)& protocol) {
    auto answers = std::make_shared<std::unordered_map<std::string, bool>>();
    return [protocol, answers](const std::string& type) {
        const auto known = answers->find(type);
        if (known != answers->end()) return known->second;
        const TCollection_AsciiString name(type.c_str());
        bool recognised = false;
        Interface_ReaderLib modules(protocol);
        for (modules.Start(); modules.More() && !recognised; modules.Next()) {
            const Handle(StepData_ReadWriteModule) module = Handle(StepData_ReadWriteModule)::DownCast(modules.Module());
            recognised = !module.IsNull() && module->CaseStep(name) > 0;
        }
        answers->emplace(type, recognised);
        return recognised;
    };
}

StepImport::StepImport() = default;

bool StepImport::transfer(const std::string& path, Groups& groups, std::unique_ptr<ShapeWalk>& spareFaceGroup) {
    registerOutsideLeakCheck([] { STEPControl_Controller::Init(); });
    STEPControl_Reader reader;
    if (!readFiltered(reader, path)) return refuse("it is not a STEP file the reader understands");
    releaseRoot();
    readHeader(reader.StepModel());
    const Handle(StepData_StepModel) model = reader.StepModel();
    const Handle(Transfer_TransientProcess) process = reader.WS()->TransferReader()->TransientProcess();

    STEPConstruct_Styles styles(reader.WS());
    styles.LoadStyles();
    std::cout << "Number of styles " << styles.NbStyles() << std::endl;

    std::unique_ptr<ShapeGroup> spareFaces(new ShapeGroup(&params));
    const int rootCount = reader.NbRootsForTransfer();
    std::cout << "Number of roots: " << rootCount << std::endl;
    TransferFailures failures(reader.WS());
    for (int i = 1; i <= rootCount; ++i) {
        std::cout << "------ Transferring root [" << i << "] -------" << std::endl;
        underCadSignals([&] { return reader.TransferRoot(i); });
        failures.noteEntities(process);
        if (reader.NbShapes() == 0) {
            failures.noteRootWithoutShape();
            continue;
        }
        const TopoDS_Shape shape = reader.OneShape();
        ShapeGroup* group = spareFaces.get();
        if (shape.ShapeType() != TopAbs_FACE) {
            groups.emplace_back(new ShapeGroup(&params));
            group = static_cast<ShapeGroup*>(groups.back().get());
        }
        group->addRoot(shape);
        if (params.readNamesAndColors) {
            collectLabels(process, model, params.defaultColor, *group);
            std::cout << "Number of label info: " << group->getTags().size() << std::endl;
            collectColors(process, styles, params.defaultColor, *group);
            std::cout << "Number of color info: " << group->getColorTags().size() << std::endl;
        }
        process->Clear();
        reader.ClearShapes();
    }
    failures.report(path, rootCount);
    spareFaceGroup = std::move(spareFaces);
    return true;
}

void StepImport::readHeader(const Handle(StepData_StepModel)& model) {
    Interface_EntityIterator header = model->Header();
    for (header.Start(); header.More(); header.Next()) {
        const Handle(Standard_Transient) entity = header.Value();
        const auto fileDescription = Handle(HeaderSection_FileDescription)::DownCast(entity);
        const auto fileName = Handle(HeaderSection_FileName)::DownCast(entity);
        const auto fileSchema = Handle(HeaderSection_FileSchema)::DownCast(entity);
        if (!fileDescription.IsNull()) {
            if (fileDescription->NbDescription() > 0) description = text(fileDescription->DescriptionValue(1));
        } else if (!fileName.IsNull()) {
            if (fileName->NbAuthor() > 0) author = text(fileName->AuthorValue(1));
            originalFile = text(fileName->Name());
            date = text(fileName->TimeStamp());
            senderSystem = text(fileName->OriginatingSystem());
        } else if (!fileSchema.IsNull()) {
            if (fileSchema->NbSchemaIdentifiers() > 0) schema = text(fileSchema->SchemaIdentifiersValue(1));
        }
    }
    if (listener == nullptr) return;
    listener->info("author", author);
    listener->info("original-file", originalFile);
    listener->info("sender-system", senderSystem);
    listener->info("date", date);
    listener->info("description", description);
    listener->info("schema", schema);
}
