#pragma once
// Reads an IGES file into the converter's scene tree, as the STEP import
// does, with the header taken from the global section and one tag per
// transferred shape carrying its entity's name and colour.

#include <Standard_Handle.hxx>

#include <memory>
#include <string>

#include "converter/ModelImport.h"
#include "geometry/Color.h"

class IGESData_IGESEntity;
class IGESData_IGESModel;

class IgesImport : public ModelImport {
public:
    IgesImport();

    // Fills the header strings from the global section and reports them.
    void readHeader(const Handle(IGESData_IGESModel)& model);

    const std::string& getOriginalFile() const { return originalFile; }
    const std::string& getAuthor() const { return author; }
    const std::string& getSenderSystem() const { return senderSystem; }
    const std::string& getDate() const { return date; }

protected:
    bool transfer(const std::string& path, Groups& groups, std::unique_ptr<ShapeWalk>& spareFaces) override;

private:
    std::string originalFile;
    std::string author;
    std::string senderSystem;
    std::string date;
};

// The entity's name without surrounding blanks; an unnamed entity is named
// after its level and k, the index of its transfer result within its root.
void igesEntityName(const Handle(IGESData_IGESEntity)& entity, std::string& name, int k);
// Sets color from the entity's colour number or colour definition; without
// either it keeps its value.
void igesEntityColor(const Handle(IGESData_IGESEntity)& entity, geom::Color& color);
geom::Color igesColorNumberToRgb(int number);
