#pragma once
// Shared helpers of the converter tests: a reader that parses IFS files
// back, generators of small CAD models written with OpenCASCADE at test time,
// a runner for the converter programs, and geometric checks.

#include <Quantity_Color.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "converter/ModelImport.h"
#include "converter/SceneNode.h"

namespace convtest {

// ---- files -------------------------------------------------------------

// A fresh directory, removed with its contents at the end of the scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }

private:
    std::string dir;
};

bool fileExists(const std::string& path);
std::vector<std::uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// Names of the entries of a directory, sorted.
std::vector<std::string> listDir(const std::string& path);

// ---- IFS reading -------------------------------------------------------

// Parses a whole IFS file back into a scene tree. Returns null (and says why)
// when the bytes are not exactly one well-formed node record. Normal and
// texture indices are read only where the format writes them.
std::unique_ptr<SceneNode> parseIfs(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);
std::unique_ptr<SceneNode> readIfs(const std::string& path, std::string* error = nullptr);

// Every face set of a tree, depth first in file order.
std::vector<const FaceSet*> allFaceSets(const SceneNode& node);

// ---- CAD models ----------------------------------------------------------

// The CAD library reports on standard output, which the tests read: its
// reports are dropped.
void silenceCadMessages();

TopoDS_Shape makeBox(double x, double y, double z, double dx, double dy, double dz);
// The closed shell of a box with every face pointing into the box.
TopoDS_Shell inwardBoxShell(double x, double y, double z, double size);
// A cube of side outer with a cubic void of side inner at its centre, both at
// the origin's corner: the void shell is the solid's second shell.
TopoDS_Solid hollowCube(double outer, double inner);
// The six faces of a cube of the given side, each built on its own edges
// (they share nothing, so sewing has to join them), all pointing outward.
std::vector<TopoDS_Face> looseCubeFaces(double size);

struct StepHeader {
    std::string author = "Test Author";
    std::string originalFile = "original.stp";
    std::string senderSystem = "test generator";
    std::string date = "2024-05-06T07:08:09";
    std::string description = "test model";
};

// Writes the shapes as roots of one STEP file (plain writer).
void writeStep(const std::vector<TopoDS_Shape>& roots, const std::string& path,
               const StepHeader& header = StepHeader());
// Writes each face as a root of its own that transfers to the bare face.
void writeStepLooseFaces(const std::vector<TopoDS_Face>& faces, const std::string& path);
// One entity instance of a STEP file's data section.
struct StepRecord {
    std::string id;    // "#12"
    std::string type;  // "COLOUR_RGB"; empty for complex instances
    std::string args;  // the parenthesised argument list
    std::string text;  // the whole record
};
std::vector<StepRecord> stepRecords(const std::string& path);
// Rewrites a STEP file written from count single faces so that each
// representation holds its face directly.
void unwrapFaceModels(const std::string& path, std::size_t count);
// Prints a scene tree (names, face-set counts and colours) for diagnostics.
std::string describeTree(const SceneNode& node);

struct ColoredShape {
    TopoDS_Shape shape;
    std::optional<Quantity_Color> color;  // colour of the shape itself
    std::vector<std::pair<TopoDS_Shape, Quantity_Color>> partColors;  // colours of sub-shapes
};
// Writes the shapes as free shapes of an XDE document (one root each) with
// their surface colours.
void writeStepWithColors(const std::vector<ColoredShape>& shapes, const std::string& path);

// Attributes given to the IGES entity that a shape is written as.
struct IgesAttributes {
    TopoDS_Shape shape;
    std::string name;           // a name property; empty: none
    int colorNumber = 0;        // 0: none
    std::optional<std::array<double, 3>> colorPercent;  // a colour definition entity
    int level = 0;              // 0: none
    std::vector<int> levels;    // a level list (used when level is 0)
};

struct IgesHeader {
    std::string author = "Test Author";
    std::string fileName = "model.igs";
    std::string sendName = "test generator";
};

// Writes the shapes with OpenCASCADE's IGES writer: mode 0 writes faces
// (trimmed surfaces), mode 1 B-rep entities (solids, shells, faces).
void writeIges(const std::vector<TopoDS_Shape>& shapes, int mode, const std::vector<IgesAttributes>& attributes,
               const std::string& path, const IgesHeader& header = IgesHeader());

// ---- import objects ------------------------------------------------------

// What is written to a standard stream within a scope.
class StreamCapture {
public:
    explicit StreamCapture(std::ostream& stream_) : stream(stream_), saved(stream_.rdbuf(buffer.rdbuf())) {}
    ~StreamCapture() { stream.rdbuf(saved); }
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;
    std::string text() const { return buffer.str(); }

private:
    std::ostream& stream;
    std::ostringstream buffer;
    std::streambuf* saved;
};

struct ImportRun {
    bool ok = false;
    std::vector<std::string> out;     // lines written to std::cout
    std::vector<std::string> events;  // listener calls as "prg:", "msg:" and "info:key=value" lines
};

// Reads the file with the import object, recording what it reports.
ImportRun runImport(ModelImport& import, const std::string& path);

// ---- programs ----------------------------------------------------------

struct RunResult {
    int exitCode = -1;  // -1 when the program did not exit normally
    int signal = 0;     // the signal that ended the program, 0 when none did
    bool timedOut = false;  // killed after the time limit
    std::string out;
    std::string err;
};

struct RunOptions {
    std::string workDir;              // empty: the current directory
    long fileSizeLimit = -1;          // bytes; -1: no limit
    std::vector<std::string> environment;  // NAME=value entries, replacing those of the same name
    double timeLimit = 0.0;           // wall seconds after which the program is killed; 0: none
};

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = RunOptions());

std::vector<std::string> lines(const std::string& text);

// ---- geometry --------------------------------------------------------------

struct Vec3 {
    double x, y, z;
};
Vec3 toVec(const Float3& f);
Vec3 sub(const Vec3& a, const Vec3& b);
Vec3 cross(const Vec3& a, const Vec3& b);
double dot(const Vec3& a, const Vec3& b);
// Normal of a triangle of a face set by its corner order (not normalised).
Vec3 windingNormal(const FaceSet& faceSet, const Face& face);

}  // namespace convtest
