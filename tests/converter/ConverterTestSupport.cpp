/*
 * Gives the converter tests their models, their ways to run a conversion and their means to
 * inspect the result. Shapes are built in memory and written as STEP or IGES, then converted
 * either in this process with runImport or by a child process with runProgram. The IFS output is
 * parsed back into a SceneNode tree, which the tests walk, print or measure. Model writers call
 * silenceCadMessages first, because it registers the translators they depend on. Helpers that
 * prepare a test throw std::runtime_error on failure, whereas the IFS readers return null and a
 * reason.
 */
#include "ConverterTestSupport.h"

#include <APIHeaderSection_MakeHeader.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <IGESBasic_Name.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <IGESData_GlobalSection.hxx>
#include <IGESData_IGESEntity.hxx>
#include <IGESData_IGESModel.hxx>
#include <IGESGraph_Color.hxx>
#include <IGESGraph_DefinitionLevel.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPCAFControl_Controller.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Writer.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TColStd_HArray1OfInteger.hxx>
#include <TDocStd_Document.hxx>
#include <TransferBRep.hxx>
#include <TransferBRep_ShapeMapper.hxx>
#include <Transfer_FinderProcess.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Pnt.hxx>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

#include "converter/LeakCheck.h"

namespace convtest {

// ---- files -------------------------------------------------------------

TempDir::TempDir() {
    // An empty TMPDIR counts as unset. Otherwise the pattern would start at the root directory.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/convtest.XXXXXX";
    // mkdtemp replaces the six X in place, so it needs the writable buffer, and afterwards pattern
    // holds the name of the directory it created.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
}

TempDir::~TempDir() {
    // With an error code remove_all reports failures instead of throwing, which matters in a
    // destructor that may run while a failed test unwinds.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

bool fileExists(const std::string& path) {
    struct stat info {};
    // lstat looks at the name itself and does not follow links, so a symbolic link whose target is
    // gone still counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

// A file that cannot be opened yields an empty vector, just like an empty file. Callers that must
// tell the two apart ask fileExists first, as readIfs does.
std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A directory that cannot be opened gives an empty list. Hidden names are included, so leftover
// temporary files show up, and the result is sorted because readdir promises no order.
std::vector<std::string> listDir(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(d)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ---- IFS reading -------------------------------------------------------

namespace {

// A cursor over the bytes of an IFS file, with numbers stored high byte first. Each read checks
// the remaining length before it moves, so pos never passes the end, and a short file ends in an
// exception that names the offset.
class ByteReader {
public:
    explicit ByteReader(const std::vector<std::uint8_t>& bytes_) : bytes(bytes_) {}

    bool atEnd() const { return pos == bytes.size(); }
    std::size_t offset() const { return pos; }

    std::uint32_t u32() {
        need(4);
        std::uint32_t v = 0;
        // The value is shifted up before the next byte goes in: 00 00 01 02 becomes 1 * 256 + 2 =
        // 258.
        for (int i = 0; i < 4; ++i) v = (v << 8) | bytes[pos++];
        return v;
    }
    int i32() { return static_cast<int>(u32()); }
    float f32() {
        const std::uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    double f64() {
        // The high half is read in a statement of its own, because C++ does not fix the order in
        // which the two operands of | are evaluated. It is held in 64 bits so that the shift by 32
        // is defined.
        const std::uint64_t hi = u32();
        const std::uint64_t bits = (hi << 32) | u32();
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    std::uint8_t byte() {
        need(1);
        return bytes[pos++];
    }
    std::string str() {
        // A length of 0 and a negative length both give an empty string, so an absent name and an
        // empty one look alike to the caller.
        const int n = i32();
        if (n <= 0) return std::string();
        need(static_cast<std::size_t>(n));
        std::string s(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                      bytes.begin() + static_cast<std::ptrdiff_t>(pos) + n);
        pos += static_cast<std::size_t>(n);
        return s;
    }
    // A count of -1 (absent) or more.
    int count() {
        const int n = i32();
        // By now pos has moved past the count, so pos - 4 names the place where it starts.
        if (n < -1) throw std::runtime_error("negative count at " + std::to_string(pos - 4));
        // Each counted element takes at least one byte, so a count larger than the rest of the
        // file must be wrong. Stopping here keeps a damaged count from driving a very long loop.
        if (n > 0 && static_cast<std::size_t>(n) > bytes.size() - pos)
            throw std::runtime_error("count beyond the file at " + std::to_string(pos - 4));
        return n;
    }

private:
    void need(std::size_t n) {
        // Subtracting is sound because pos never exceeds the size. The sum pos + n could wrap
        // around for a huge n and let the read through.
        if (bytes.size() - pos < n) throw std::runtime_error("file ends early at " + std::to_string(pos));
    }

    // Only a reference: the vector has to outlive the reader.
    const std::vector<std::uint8_t>& bytes;
    std::size_t pos = 0;
};

geom::Color unpack(int packed) { return geom::Color(packed); }

// An absent list arrives as n = -1 and leaves out as it was. The three locals fix the order of the
// reads, which would be unspecified if the calls stood directly in the argument list.
void readFloat3s(ByteReader& in, int n, std::vector<Float3>& out) {
    for (int i = 0; i < n; ++i) {
        const float x = in.f32();
        const float y = in.f32();
        const float z = in.f32();
        out.emplace_back(x, y, z);
    }
}

// Reads one face set in file order: name, coordinates, normals, texture coordinates, faces,
// material. The unique_ptr frees the object if the data breaks off midway, and on success
// ownership passes to the caller.
FaceSet* readFaceSet(ByteReader& in) {
    std::unique_ptr<FaceSet> faceSet(new FaceSet());
    faceSet->name = in.str();
    readFloat3s(in, in.count(), faceSet->coordinates);
    const int normals = in.count();
    readFloat3s(in, normals, faceSet->normals);
    const int texCoords = in.count();
    for (int i = 0; i < texCoords; ++i) {
        Float2 t;
        t.x = in.f32();
        t.y = in.f32();
        faceSet->texCoords.push_back(t);
    }
    const int faces = in.count();
    // Unlike the lists before it, the face list may not be absent. A count of 0 is accepted.
    if (faces < 0) throw std::runtime_error("face count -1");
    for (int f = 0; f < faces; ++f) {
        const int corners = in.count();
        Face face;
        for (int c = 0; c < corners; ++c) {
            CornerIndex corner;
            corner.coordIndex = in.i32();
            // The file holds an index of a kind only if the matching list has entries, so nothing
            // may be read otherwise. A triangle with normals but no texture coordinates takes 3 *
            // 2 indices, or 24 bytes. Reading a third index per corner would shift everything that
            // follows.
            corner.normalIndex = normals > 0 ? in.i32() : -1;
            corner.texCoordIndex = texCoords > 0 ? in.i32() : -1;
            face.push_back(corner);
        }
        faceSet->faces.push_back(face);
    }
    FaceMaterial& m = faceSet->material;
    m.ambient = unpack(in.i32());
    m.diffuse = unpack(in.i32());
    m.specular = unpack(in.i32());
    m.emission = unpack(in.i32());
    m.shininess = in.f32();
    m.flags = in.i32();
    // Two zero bytes have to close the material. Besides checking the format, this catches a
    // reader that has lost its place.
    if (in.byte() != 0 || in.byte() != 0) throw std::runtime_error("material trailer not zero");
    return faceSet.release();
}

SceneNode* readNode(ByteReader& in, int depth) {
    // Bounds the recursion, so a damaged file cannot exhaust the stack. The root has depth 0,
    // which allows 1001 levels.
    if (depth > 1000) throw std::runtime_error("tree too deep");
    std::unique_ptr<SceneNode> node(new SceneNode(in.str()));
    // The transform is 17 doubles in a fixed order: translation 3, rotation 4, scale orientation
    // 4, scale 3 and centre 3. They are narrowed to float, so comparisons should allow for float
    // precision.
    double t[17];
    for (double& v : t) v = in.f64();
    node->transform.translation.set(static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2]));
    node->transform.rotation = {static_cast<float>(t[3]), static_cast<float>(t[4]), static_cast<float>(t[5]),
                                static_cast<float>(t[6])};
    node->transform.scaleOrientation = {static_cast<float>(t[7]), static_cast<float>(t[8]),
                                        static_cast<float>(t[9]), static_cast<float>(t[10])};
    node->transform.scale.set(static_cast<float>(t[11]), static_cast<float>(t[12]), static_cast<float>(t[13]));
    node->transform.center.set(static_cast<float>(t[14]), static_cast<float>(t[15]), static_cast<float>(t[16]));
    const int faceSets = in.count();
    // An empty list has one valid spelling, -1. Accepting 0 as well would hide a writer that
    // breaks the format. The same rule holds for the children below.
    if (faceSets == 0) throw std::runtime_error("face-set count 0 (absent lists are written as -1)");
    for (int i = 0; i < faceSets; ++i) node->getFaceSets().push_back(readFaceSet(in));
    const int children = in.count();
    if (children == 0) throw std::runtime_error("child count 0 (absent lists are written as -1)");
    for (int i = 0; i < children; ++i) node->getChildren().push_back(readNode(in, depth + 1));
    return node.release();
}

}  // namespace

// Turns every parse failure into a null result, with the reason in error if the caller passed one.
// On success error is left as it was.
std::unique_ptr<SceneNode> parseIfs(const std::vector<std::uint8_t>& bytes, std::string* error) {
    try {
        ByteReader in(bytes);
        std::unique_ptr<SceneNode> root(readNode(in, 0));
        // The root has to use up the whole file, so leftover bytes count as a failure even when
        // the tree itself parsed.
        if (!in.atEnd()) throw std::runtime_error("trailing bytes after the root at " + std::to_string(in.offset()));
        return root;
    } catch (const std::exception& e) {
        if (error != nullptr) *error = e.what();
        return nullptr;
    }
}

std::unique_ptr<SceneNode> readIfs(const std::string& path, std::string* error) {
    // Without this check a missing file would be read as zero bytes and reported as one that ends
    // early at 0.
    if (!fileExists(path)) {
        if (error != nullptr) *error = "no file " + path;
        return nullptr;
    }
    return parseIfs(readBytes(path), error);
}

namespace {
// Collects in pre-order: a node's own face sets come first, followed by those of each child's
// subtree in child order.
void collectFaceSets(const SceneNode& node, std::vector<const FaceSet*>& out) {
    for (const FaceSet* f : node.getFaceSets()) out.push_back(f);
    for (const SceneNode* c : node.getChildren()) collectFaceSets(*c, out);
}
}  // namespace

namespace {
// Writes one line per node, indented by two spaces per level, with the diffuse colour and the face
// count of each face set. A node "box" at depth 1 with one red set "f" of four faces gives "  node
// 'box' [f FF0000 4]".
void describe(const SceneNode& node, int depth, std::ostringstream& out) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << "node '" << node.getName() << "'";
    for (const FaceSet* f : node.getFaceSets()) {
        char rgb[16];
        std::snprintf(rgb, sizeof rgb, "%06X", static_cast<unsigned>(f->material.diffuse.getRGB()));
        out << " [" << f->name << " " << rgb << " " << f->faces.size() << "]";
    }
    out << "\n";
    for (const SceneNode* c : node.getChildren()) describe(*c, depth + 1, out);
}
}  // namespace

std::string describeTree(const SceneNode& node) {
    std::ostringstream out;
    describe(node, 0, out);
    return out.str();
}

// The pointers are borrowed from the tree and stay valid only as long as it lives and its face
// sets are not removed.
std::vector<const FaceSet*> allFaceSets(const SceneNode& node) {
    std::vector<const FaceSet*> out;
    collectFaceSets(node, out);
    return out;
}

// ---- CAD models ----------------------------------------------------------

void silenceCadMessages() {
    // The initialiser of a local static runs once, even with several threads, so each helper can
    // call this function freely and only the first call does the work.
    static const bool done = [] {
        Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
        // The translators the tests read and write with, registered once,
        // as the programs do, out of the leak checker's sight.
        registerOutsideLeakCheck([] {
            STEPControl_Controller::Init();
            STEPCAFControl_Controller::Init();
            IGESControl_Controller::Init();
            XCAFApp_Application::GetApplication();
        });
        return true;
    }();
    (void)done;
}

namespace {

Handle(TCollection_HAsciiString) hstr(const std::string& s) { return new TCollection_HAsciiString(s.c_str()); }

}  // namespace

TopoDS_Shape makeBox(double x, double y, double z, double dx, double dy, double dz) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

// Reversing the shell flips the orientation of its faces, so their normals point into the box
// instead of out of it.
TopoDS_Shell inwardBoxShell(double x, double y, double z, double size) {
    TopoDS_Shell shell = BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), size, size, size).Shell();
    shell.Reverse();
    return shell;
}

TopoDS_Solid hollowCube(double outer, double inner) {
    // Centres the cavity: with outer 10 and inner 4 it starts at 3 and ends at 7 on each axis.
    // inner has to be smaller than outer for the walls to have any thickness.
    const double at = (outer - inner) / 2.0;
    const TopoDS_Shell outerShell = BRepPrimAPI_MakeBox(outer, outer, outer).Shell();
    TopoDS_Shell voidShell = BRepPrimAPI_MakeBox(gp_Pnt(at, at, at), inner, inner, inner).Shell();
    // The normals of a solid's shells point away from its material, which for the cavity means
    // into the empty space. Without the reversal the inner shell would not bound a void.
    voidShell.Reverse();
    BRep_Builder builder;
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, outerShell);
    builder.Add(solid, voidShell);
    return solid;
}

// Makes the six sides of a cube as separate faces. Each one gets its own polygon and so its own
// edges and vertices, which means that neighbours touch in space but share no topology until
// something sews them.
std::vector<TopoDS_Face> looseCubeFaces(double s) {
    // Corners of each face, counter-clockwise seen from outside.
    const double q[6][4][3] = {
        {{0, 0, 0}, {0, s, 0}, {s, s, 0}, {s, 0, 0}},  // z = 0, normal -z
        {{0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}},  // z = s, normal +z
        {{0, 0, 0}, {s, 0, 0}, {s, 0, s}, {0, 0, s}},  // y = 0, normal -y
        {{0, s, 0}, {0, s, s}, {s, s, s}, {s, s, 0}},  // y = s, normal +y
        {{0, 0, 0}, {0, 0, s}, {0, s, s}, {0, s, 0}},  // x = 0, normal -x
        {{s, 0, 0}, {s, s, 0}, {s, s, s}, {s, 0, s}},  // x = s, normal +x
    };
    std::vector<TopoDS_Face> faces;
    for (const auto& quad : q) {
        // The last argument closes the polygon from the fourth corner back to the first. The
        // corner order sets the normal: for the first face, (0,s,0) x (s,s,0) gives (0,0,-s*s),
        // which points to -z.
        BRepBuilderAPI_MakePolygon polygon(gp_Pnt(quad[0][0], quad[0][1], quad[0][2]),
                                           gp_Pnt(quad[1][0], quad[1][1], quad[1][2]),
                                           gp_Pnt(quad[2][0], quad[2][1], quad[2][2]),
                                           gp_Pnt(quad[3][0], quad[3][1], quad[3][2]), true);
        faces.push_back(BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face());
    }
    return faces;
}

// Writes every root by a transfer of its own. Header values are set on the writer's model after
// the transfers and before Write, which puts that model into the file. The author and description
// lists count from 1.
void writeStep(const std::vector<TopoDS_Shape>& roots, const std::string& path, const StepHeader& header) {
    silenceCadMessages();
    STEPControl_Writer writer;
    for (const TopoDS_Shape& root : roots) writer.Transfer(root, STEPControl_AsIs);
    APIHeaderSection_MakeHeader made(writer.Model());
    made.SetAuthorValue(1, hstr(header.author));
    made.SetName(hstr(header.originalFile));
    made.SetOriginatingSystem(hstr(header.senderSystem));
    made.SetTimeStamp(hstr(header.date));
    made.SetDescriptionValue(1, hstr(header.description));
    if (writer.Write(path.c_str()) != IFSelect_RetDone) throw std::runtime_error("cannot write " + path);
}

// Writes the faces in the ordinary way first, then edits the finished file in place, because the
// writer does not put bare faces into a representation.
void writeStepLooseFaces(const std::vector<TopoDS_Face>& faces, const std::string& path) {
    writeStep(std::vector<TopoDS_Shape>(faces.begin(), faces.end()), path);
    unwrapFaceModels(path, faces.size());
}

// Splits the data section into records. "#12 = OPEN_SHELL('',(#13));" gives the id "#12", the type
// "OPEN_SHELL" and the arguments "('',(#13))" without the semicolon. This works on text as the
// STEP writer lays it out and is no general STEP parser: it depends on "DATA;" and "ENDSEC;"
// standing alone on their lines and on blanks around the equals sign.
std::vector<StepRecord> stepRecords(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<StepRecord> records;
    std::string line;
    std::string pending;
    bool inData = false;
    while (std::getline(in, line)) {
        if (!inData) {
            inData = line == "DATA;";
            continue;
        }
        if (line == "ENDSEC;") break;
        pending += line;
        // A record may run over several lines, which are joined without a separator until one ends
        // in a semicolon.
        if (pending.empty() || pending.back() != ';') continue;
        StepRecord record;
        record.text = pending;
        // Cleared before the check for " = ", so that a skipped record does not stick to the front
        // of the next one.
        pending.clear();
        const std::size_t eq = record.text.find(" = ");
        if (eq == std::string::npos) continue;
        record.id = record.text.substr(0, eq);
        const std::size_t open = record.text.find('(', eq);
        // A compound record opens its parenthesis right after the equals sign, so its type comes
        // out empty.
        record.type = record.text.substr(eq + 3, open - eq - 3);
        record.args = record.text.substr(open, record.text.size() - 1 - open);
        records.push_back(record);
    }
    return records;
}

namespace {

// Replaces every reference #from (not followed by a digit) with #to.
std::string replaceReference(const std::string& text, const std::string& from, const std::string& to) {
    std::string out;
    std::size_t at = 0;
    while (true) {
        const std::size_t hit = text.find(from, at);
        if (hit == std::string::npos) break;
        const std::size_t after = hit + from.size();
        // Keeps longer numbers intact: replacing #12 by #7 turns "#12,#123" into "#7,#123".
        const bool whole = after == text.size() || !std::isdigit(static_cast<unsigned char>(text[after]));
        out += text.substr(at, hit - at) + (whole ? to : from);
        // The search goes on behind the hit in the source text, so inserted references are never
        // searched again.
        at = after;
    }
    return out + text.substr(at);
}

// The single reference of an argument list "('',(#n))".
std::string onlyReference(const std::string& args) {
    // For "('',(#13))" this returns "#13", the text from the hash up to the first closing
    // parenthesis. It expects a list with exactly one reference.
    const std::size_t hash = args.find('#');
    const std::size_t end = args.find(')', hash);
    return args.substr(hash, end - hash);
}

}  // namespace

void unwrapFaceModels(const std::string& path, std::size_t count) {
    // The writer wraps each face into a surface model of one open shell; let
    // each representation hold its face directly instead.
    const std::vector<StepRecord> records = stepRecords(path);
    // The two maps form a chain from model to shell and from shell to face, which the loop below
    // follows to find the face that replaces each model.
    std::map<std::string, std::string> shellOfModel;
    std::map<std::string, std::string> faceOfShell;
    for (const StepRecord& record : records) {
        if (record.type == "SHELL_BASED_SURFACE_MODEL") shellOfModel[record.id] = onlyReference(record.args);
        if (record.type == "OPEN_SHELL") faceOfShell[record.id] = onlyReference(record.args);
    }
    // Expects one surface model per face. The check comes before anything is written, so the file
    // stays as it was when the structure differs.
    if (shellOfModel.size() != count) throw std::runtime_error("unexpected structure in " + path);
    const std::vector<std::uint8_t> bytes = readBytes(path);
    const std::string original(bytes.begin(), bytes.end());
    // The header is kept byte for byte, up to and including "DATA;" and its newline, which are six
    // characters.
    std::string text = original.substr(0, original.find("DATA;\n") + 6);
    for (const StepRecord& record : records) {
        // The wrapping records are dropped and the remaining ones keep their numbers. The gaps do
        // no harm, since STEP ids need not be consecutive.
        if (record.type == "SHELL_BASED_SURFACE_MODEL" || record.type == "OPEN_SHELL") continue;
        std::string line = record.text;
        // With model #15, shell #16 and face #17, a list "(#11,#15)" becomes "(#11,#17)". A model
        // whose shell is not in the map makes at() throw.
        for (const auto& entry : shellOfModel)
            line = replaceReference(line, entry.first, faceOfShell.at(entry.second));
        text += line + "\n";
    }
    // stepRecords stops at the end of the data section, so the closing lines have to be added
    // again.
    text += "ENDSEC;\nEND-ISO-10303-21;\n";
    writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Colours cannot travel with a bare shape, so the shapes go through an XCAF document that holds
// shapes and colours on labels. The STEPCAF writer then transfers the whole document at once.
void writeStepWithColors(const std::vector<ColoredShape>& shapes, const std::string& path) {
    silenceCadMessages();
    Handle(TDocStd_Document) doc;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    Handle(XCAFDoc_ShapeTool) shapeTool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    Handle(XCAFDoc_ColorTool) colorTool = XCAFDoc_DocumentTool::ColorTool(doc->Main());
    for (const ColoredShape& item : shapes) {
        // The false keeps a compound as one shape instead of breaking it up into an assembly.
        const TDF_Label label = shapeTool->AddShape(item.shape, false);
        if (item.color) colorTool->SetColor(label, *item.color, XCAFDoc_ColorSurf);
        for (const auto& part : item.partColors) {
            // A part colour needs a label of its own below the shape's label, so part.first has to
            // be a sub-shape of item.shape.
            const TDF_Label partLabel = shapeTool->AddSubShape(label, part.first);
            colorTool->SetColor(partLabel, part.second, XCAFDoc_ColorSurf);
        }
    }
    STEPCAFControl_Writer writer;
    if (!writer.Transfer(doc, STEPControl_AsIs) || writer.Write(path.c_str()) != IFSelect_RetDone)
        throw std::runtime_error("cannot write " + path);
    // The application object is shared by the whole process and would keep the document open
    // beyond this call.
    XCAFApp_Application::GetApplication()->Close(doc);
}

// Writes the shapes first and then decorates the IGES entities made from them with names, colours
// and levels. The mode goes to the writer unchanged: 0 writes faces, 1 writes BRep entities.
void writeIges(const std::vector<TopoDS_Shape>& shapes, int mode, const std::vector<IgesAttributes>& attributes,
               const std::string& path, const IgesHeader& header) {
    silenceCadMessages();
    IGESControl_Controller::Init();
    IGESControl_Writer writer("MM", mode);
    for (const TopoDS_Shape& shape : shapes) writer.AddShape(shape);
    // The transfer process remembers which entity each shape became, so the lookups below work
    // only after the AddShape calls.
    const Handle(Transfer_FinderProcess) process = writer.TransferProcess();
    for (const IgesAttributes& a : attributes) {
        Handle(Standard_Transient) found;
        // Attributes can be attached only to a shape that has an entity of its own. Throwing here
        // stops a test from going on with a model that lacks them.
        if (!process->FindTypedTransient(TransferBRep::ShapeMapper(process, a.shape),
                                         STANDARD_TYPE(IGESData_IGESEntity), found))
            throw std::runtime_error("no IGES entity for a shape");
        const Handle(IGESData_IGESEntity) entity = Handle(IGESData_IGESEntity)::DownCast(found);
        if (!a.name.empty()) {
            Handle(IGESBasic_Name) name = new IGESBasic_Name();
            name->Init(1, hstr(a.name));
            // Both steps are needed: the writer has to hold the name entity for it to reach the
            // file, and the property links it to the shape's entity.
            writer.AddEntity(name);
            entity->AddProperty(name);
        }
        if (a.colorNumber != 0) entity->InitColor(nullptr, a.colorNumber);
        // If a number and percentages are both given, the colour entity set here replaces the
        // number set just before.
        if (a.colorPercent) {
            Handle(IGESGraph_Color) color = new IGESGraph_Color();
            color->Init((*a.colorPercent)[0], (*a.colorPercent)[1], (*a.colorPercent)[2], hstr(""));
            writer.AddEntity(color);
            entity->InitColor(color);
        }
        // A single level number takes precedence, and the list counts only when the number is 0.
        // The OCCT array starts at 1, so three levels fill positions 1 to 3.
        if (a.level != 0) {
            entity->InitLevel(nullptr, a.level);
        } else if (!a.levels.empty()) {
            Handle(TColStd_HArray1OfInteger) numbers = new TColStd_HArray1OfInteger(1, static_cast<int>(a.levels.size()));
            for (std::size_t i = 0; i < a.levels.size(); ++i) numbers->SetValue(static_cast<int>(i) + 1, a.levels[i]);
            Handle(IGESGraph_DefinitionLevel) levels = new IGESGraph_DefinitionLevel();
            levels->Init(numbers);
            writer.AddEntity(levels);
            entity->InitLevel(levels);
        }
    }
    // This is a local copy, so the changed names reach the model only through SetGlobalSection.
    IGESData_GlobalSection global = writer.Model()->GlobalSection();
    global.SetAuthorName(hstr(header.author));
    global.SetFileName(hstr(header.fileName));
    global.SetSendName(hstr(header.sendName));
    writer.Model()->SetGlobalSection(global);
    // Completes the model once all entities, attributes and header values are in place, so it has
    // to come last before Write.
    writer.ComputeModel();
    if (!writer.Write(path.c_str())) throw std::runtime_error("cannot write " + path);
}

// ---- import objects ------------------------------------------------------

namespace {

// Turns the three kinds of callback into one list of strings, which keeps their order relative to
// each other. The prefixes are those the program prints with --verbose, so both ways of running
// can be checked alike.
class RecordingListener : public converter::ProgressListener {
public:
    void progress(int value) override { events.push_back("prg:" + std::to_string(value)); }
    void message(const std::string& text) override { events.push_back("msg:" + text); }
    void info(const std::string& key, const std::string& value) override {
        events.push_back("info:" + key + "=" + value);
    }
    std::vector<std::string> events;
};

// Captures what is written to std::cout while it lives.
}  // namespace

// Runs a read in this process and returns its outcome, the listener's events and the lines printed
// to std::cout. The listener lives on this stack frame, so it is detached before the function
// returns and the import object keeps no pointer to it.
ImportRun runImport(ModelImport& import, const std::string& path) {
    silenceCadMessages();
    RecordingListener listener;
    import.setListener(&listener);
    ImportRun result;
    {
        // The text is taken while the capture still lives, and the block then ends it before
        // control goes back to the test.
        StreamCapture capture(std::cout);
        result.ok = import.read(path);
        result.out = lines(capture.text());
    }
    import.setListener(nullptr);
    result.events = listener.events;
    return result;
}

// ---- programs ----------------------------------------------------------

RunResult runProgram(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
    // The output files get a directory of their own, so listings of the work directory show only
    // what the program made. Files also spare the parent from draining pipes, where a child could
    // block once a pipe is full.
    TempDir capture;
    const std::string outPath = capture.file("stdout");
    const std::string errPath = capture.file("stderr");
    // argStrings owns the characters that argv points to, so it must not change after this point.
    // The same holds for envStrings and envp.
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The given entries replace those of the same name.
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The name keeps its equals sign, so a given "LANG=C" replaces "LANG=..." but leaves
        // "LANGUAGE=..." alone.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& given : options.environment) replaced = replaced || given.rfind(name, 0) == 0;
        if (!replaced) envStrings.push_back(entry);
    }
    envStrings.insert(envStrings.end(), options.environment.begin(), options.environment.end());
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Empties the stdio buffers, so the child does not start with a copy of pending output that
    // could be written twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // All strings and pointer arrays were built before the fork, so the child only makes system
    // calls and allocates nothing. It leaves through _exit, which skips the exit handlers
    // inherited from the test program.
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // 126 stands for a failed set-up and 127 for a program that could not be started. Both
        // reach the test as ordinary exit codes.
        if (out < 0 || err < 0) ::_exit(126);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The output files are opened before the directory changes. A relative program path,
        // however, is looked up from workDir, since execve comes later.
        if (!options.workDir.empty() && ::chdir(options.workDir.c_str()) != 0) ::_exit(126);
        // A negative value means no limit, while 0 is a real one. Ignored signals stay ignored
        // across execve, so a write beyond the limit fails with an error the program can handle
        // instead of killing it.
        if (options.fileSizeLimit >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit {};
            limit.rlim_cur = static_cast<rlim_t>(options.fileSizeLimit);
            limit.rlim_max = static_cast<rlim_t>(options.fileSizeLimit);
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    RunResult result;
    int status = 0;
    // A limit of 0 or less waits as long as the program runs. Otherwise the child is polled every
    // 5 ms against a steady clock, which changes of the system time do not affect.
    if (options.timeLimit > 0.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.timeLimit);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                // After the kill a blocking wait collects the child, so no zombie remains and
                // status reports SIGKILL.
                result.timedOut = true;
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            ::usleep(5000);
        }
    } else {
        ::waitpid(pid, &status, 0);
    }
    // Only one of the two fields carries information: a normal end gives its code and signal 0, a
    // death by signal gives -1 and the signal's number.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    const std::vector<std::uint8_t> out = readBytes(outPath);
    const std::vector<std::uint8_t> err = readBytes(errPath);
    result.out.assign(out.begin(), out.end());
    result.err.assign(err.begin(), err.end());
    return result;
}

// A final newline adds no entry: "a\nb\n" gives two lines, "a\n\n" gives "a" and an empty one, and
// empty text gives none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) result.push_back(line);
    return result;
}

// ---- geometry --------------------------------------------------------------

Vec3 toVec(const Float3& f) { return {f.x, f.y, f.z}; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Uses the first three corners only, and the length of the result is twice the area of their
// triangle. (0,0,0), (1,0,0), (0,1,0) give (0,0,1), so counter-clockwise corners point towards the
// viewer. Three corners on one line give a zero vector. A face with fewer than three corners or an
// index of -1 makes at() throw.
Vec3 windingNormal(const FaceSet& faceSet, const Face& face) {
    const Vec3 a = toVec(faceSet.coordinates.at(static_cast<std::size_t>(face.at(0).coordIndex)));
    const Vec3 b = toVec(faceSet.coordinates.at(static_cast<std::size_t>(face.at(1).coordIndex)));
    const Vec3 c = toVec(faceSet.coordinates.at(static_cast<std::size_t>(face.at(2).coordIndex)));
    return cross(sub(b, a), sub(c, a));
}

}  // namespace convtest

