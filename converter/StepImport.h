#pragma once
// Reads a STEP file into the converter's scene tree: the header goes to the
// listener, every root entity is transferred to a shape, entity labels and
// style colours are attached to the shapes as tags, single-face roots are
// gathered into one group and every other root forms a group of its own.
// Counts and phase timings are printed on standard output.

#include <Standard_Handle.hxx>

#include <memory>
#include <string>

#include "converter/ModelImport.h"
#include "converter/StepFileFilter.h"
#include "geometry/Color.h"

class Interface_Protocol;
class StepData_StepModel;
class StepVisual_Colour;

class StepImport : public ModelImport {
public:
    StepImport();

    // Fills the header strings from the model and reports them.
    void readHeader(const Handle(StepData_StepModel)& model);

    const std::string& getOriginalFile() const { return originalFile; }
    const std::string& getAuthor() const { return author; }
    const std::string& getSenderSystem() const { return senderSystem; }
    const std::string& getDate() const { return date; }
    const std::string& getDescription() const { return description; }
    const std::string& getSchema() const { return schema; }

protected:
    bool transfer(const std::string& path, Groups& groups, std::unique_ptr<ShapeWalk>& spareFaces) override;

private:
    std::string originalFile;
    std::string author;
    std::string senderSystem;
    std::string date;
    std::string description;
    std::string schema;
};

// Sets color from an RGB STEP colour; any other kind (a pre-defined colour
// among them) leaves it unchanged.
void stepColorToRgb(const Handle(StepVisual_Colour)& stepColor, geom::Color& color);

// The reader's own test whether it recognises an entity type (one of the
// protocol's modules gives the type a case number), asked once a name.
StepFileFilter::TypeTest stepReaderTypes(const Handle(Interface_Protocol)& protocol);
