// The IFS file layout, byte by byte, and the writer's handling of failures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ConverterTestSupport.h"
#include "converter/IfsWriter.h"

using convtest::TempDir;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Expected encodings, built from the format rather than from the writer.
void be32(Bytes& out, std::uint32_t v) {
    // Most significant byte first: the cast keeps the low 8 bits of each shift, so 0x01020304 is
    // appended as 1, 2, 3, 4 whatever the byte order of the host.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
// Conversion to unsigned is modulo 2^32, which gives the two's complement pattern: -1 becomes FF
// FF FF FF and -2 becomes FF FF FF FE.
void i32(Bytes& out, int v) { be32(out, static_cast<std::uint32_t>(v)); }
void f32(Bytes& out, float v) {
    std::uint32_t bits;
    // Copies the bit pattern rather than the value; 1.5f becomes 3F C0 00 00. A pointer cast would
    // break the aliasing rules.
    std::memcpy(&bits, &v, 4);
    be32(out, bits);
}
void f64(Bytes& out, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    // High word first, so the eight bytes read as one big-endian number: -0.1 gives BF B9 99 99,
    // then 99 99 99 9A.
    be32(out, static_cast<std::uint32_t>(bits >> 32));
    be32(out, static_cast<std::uint32_t>(bits));
}
void str(Bytes& out, const std::string& s) {
    // The prefix counts bytes and no terminator follows, so "root" takes 4 + 4 bytes and an empty
    // string just the four zero bytes of its length.
    i32(out, static_cast<int>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}
void identityTransform(Bytes& out) {
    // 17 doubles, 136 bytes in all. Tests that compute a size or an offset rely on that number.
    for (double v : {0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0}) f64(out, v);
}

// Serialises a tree through a real file and returns its bytes. They are read into the return value
// before the directory goes away with dir. The checks are EXPECT, since the ASSERT macros return
// without a value and do not compile in a function that returns one.
Bytes writeTree(const SceneNode& root) {
    TempDir dir;
    const std::string path = dir.file("tree.ifs");
    {
        IfsWriter writer(path);
        EXPECT_TRUE(writer.isOpen());
        writeNode(root, writer);
        EXPECT_TRUE(writer.close());
    }
    return convtest::readBytes(path);
}

FaceSet* oneTriangle(const std::string& name) {
    FaceSet* faceSet = new FaceSet();
    faceSet->name = name;
    faceSet->coordinates = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    faceSet->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    // Each corner is {coordinate, normal, texture} index. The texture index stays 0 and reaches
    // the file only when a test also fills texCoords, where 0 then selects the first entry.
    faceSet->faces = {{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}};
    return faceSet;
}

}  // namespace

TEST(IfsWriter, EmptyRootIs152Bytes) {
    SceneNode root("root");
    Bytes expected;
    str(expected, "root");
    identityTransform(expected);
    // Without face sets and without children both counts are -1, not 0. Size: 8 for the name, 136
    // for the transform and 4 + 4 for the counts make 152.
    i32(expected, -1);
    i32(expected, -1);
    ASSERT_EQ(expected.size(), 152u);
    EXPECT_EQ(writeTree(root), expected);
}

TEST(IfsWriter, MatchesGoldenFile) {
    // The bytes come from a stored file, so this comparison also catches a mistake that the writer
    // and the encoding helpers above would share. A change of the layout needs a new golden file.
    const Bytes golden = convtest::readBytes(std::string(CONVERTER_GOLDEN_DIR) + "/one_triangle.ifs");
    ASSERT_FALSE(golden.empty()) << "golden file missing";
    SceneNode root("root");
    SceneNode* child = new SceneNode("#7");
    root.getChildren().push_back(child);
    FaceSet* faceSet = oneTriangle("UNKNOWN");
    // Packs to 0xFF7F3F: channels are scaled by 255 and truncated, 127.5 to 127 and 63.75 to 63.
    faceSet->material.diffuse.set(1.0f, 0.5f, 0.25f);
    child->getFaceSets().push_back(faceSet);
    EXPECT_EQ(writeTree(root), golden);
}

TEST(IfsWriter, FaceSetRecordWithOptionalLists) {
    struct Case {
        const char* what;
        bool normals;
        bool texCoords;
        bool faces;
    };
    const Case cases[] = {
        {"normals only", true, false, true},
        {"no normals", false, false, true},
        {"texture coordinates", true, true, true},
        {"no faces", true, false, false},
    };
    // Each case drops or adds one list and builds the whole expected record again, because a
    // missing list changes the corner records further down as well as its own count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneNode root("");
        FaceSet* faceSet = oneTriangle("");
        if (!c.normals) faceSet->normals.clear();
        if (c.texCoords) faceSet->texCoords = {{0.5f, 0.25f}};
        if (!c.faces) faceSet->faces.clear();
        faceSet->material.diffuse.set(0.0f, 0.0f, 1.0f);
        faceSet->material.shininess = 0.75f;
        faceSet->material.flags = 9;
        root.getFaceSets().push_back(faceSet);

        Bytes expected;
        i32(expected, 0);  // empty name: the length alone
        identityTransform(expected);
        i32(expected, 1);
        i32(expected, 0);
        i32(expected, 3);
        for (float v : {0, 0, 0, 1, 0, 0, 0, 1, 0}) f32(expected, v);
        if (c.normals) {
            i32(expected, 3);
            for (int k = 0; k < 3; ++k)
                for (float v : {0, 0, 1}) f32(expected, v);
        } else {
            // An absent normal or texture list is marked by -1 and nothing else, whereas an empty
            // face list further down is written as 0.
            i32(expected, -1);
        }
        if (c.texCoords) {
            i32(expected, 1);
            f32(expected, 0.5f);
            f32(expected, 0.25f);
        } else {
            i32(expected, -1);
        }
        if (c.faces) {
            i32(expected, 1);
            i32(expected, 3);
            // A corner carries an index just for the lists that are present: one integer without
            // normals, two with normals, three with texture coordinates too. A reader must
            // therefore remember which lists it met before it can step through the corners.
            for (int k = 0; k < 3; ++k) {
                i32(expected, k);
                if (c.normals) i32(expected, k);
                if (c.texCoords) i32(expected, 0);
            }
        } else {
            i32(expected, 0);
        }
        // Ambient comes first and is the material's default, as the test does not set it. Diffuse
        // (0, 0, 1) packs to 0x0000FF, so red is the high byte and blue the low one.
        for (int packed : {0x333333, 0x0000FF, 0, 0}) i32(expected, packed);
        f32(expected, 0.75f);
        i32(expected, 9);
        expected.push_back(0);
        expected.push_back(0);
        // The root's child count, after the end of the face set: no children, hence -1.
        i32(expected, -1);
        EXPECT_EQ(writeTree(root), expected);
    }
}

TEST(IfsWriter, ChildrenAreWrittenDepthFirst) {
    SceneNode root("r");
    SceneNode* a = new SceneNode("a");
    a->getChildren().push_back(new SceneNode("a1"));
    root.getChildren().push_back(a);
    root.getChildren().push_back(new SceneNode("b"));
    // Expected order in the file is r, a, a1, b. The parser accepts exactly one complete record,
    // so a wrong child count or leftover bytes give null here.
    const std::unique_ptr<SceneNode> back = convtest::parseIfs(writeTree(root));
    ASSERT_TRUE(back);
    // Sizes are asserted before indexing, so a wrong tree ends the test instead of reading past
    // the end of a vector.
    ASSERT_EQ(back->getChildren().size(), 2u);
    EXPECT_EQ(back->getChildren()[0]->getName(), "a");
    ASSERT_EQ(back->getChildren()[0]->getChildren().size(), 1u);
    EXPECT_EQ(back->getChildren()[0]->getChildren()[0]->getName(), "a1");
    EXPECT_EQ(back->getChildren()[1]->getName(), "b");
}

TEST(IfsWriter, MaterialColoursAreClampedThenPacked) {
    struct Case {
        geom::Color color;
        int packed;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In-range channels are truncated, not rounded: 0.999 * 255 = 254.745 gives FE and 0.5 gives
    // 7F. NaN has to come out as 0; it compares false with both bounds, so a clamp must handle it
    // on purpose.
    const Case cases[] = {
        {{1.0f, 1.0f, 1.0f}, 0xFFFFFF},
        {{0.999f, 0.0f, 0.0f}, 0xFE0000},
        {{0.5f, 0.5f, 0.5f}, 0x7F7F7F},
        // Out of range: each channel is clamped to its own byte.
        {{0.0f, 2.0f, 0.0f}, 0x00FF00},
        {{2.0f, -1.0f, nan}, 0xFF0000},
        {{-0.5f, 1e30f, 0.25f}, 0x00FF3F},
        {{0.0f, 0.0f, -1e30f}, 0x000000},
    };
    for (const Case& c : cases) {
        SceneNode root("");
        FaceSet* faceSet = new FaceSet();
        faceSet->material.diffuse = c.color;
        root.getFaceSets().push_back(faceSet);
        const Bytes bytes = writeTree(root);
        // name, transform, face-set count, then the face set: name, three
        // absent lists, face count 0, ambient, diffuse.
        const std::size_t at = 4 + 136 + 4 + 4 + 12 + 4 + 4;
        // The offset is 168 and holds only for an empty node name, an empty face set name and no
        // lists or faces.
        ASSERT_GE(bytes.size(), at + 4);
        // The high bytes are widened to 32 bits unsigned before shifting; a plain byte promotes to
        // int, where FF << 24 does not fit.
        const std::uint32_t word = (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
                                   (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
        EXPECT_EQ(static_cast<int>(word), c.packed);
    }
}

TEST(IfsWriter, PathThatCannotBeCreatedWritesNothing) {
    TempDir dir;
    const std::string path = dir.file("missing/out.ifs");
    IfsWriter writer(path);
    EXPECT_FALSE(writer.isOpen());
    SceneNode root("root");
    // Writing to a writer that never opened must be harmless, since callers may walk the whole
    // tree before they look at the result of close().
    writeNode(root, writer);
    EXPECT_FALSE(writer.close());
    EXPECT_FALSE(writer.error().empty());
    EXPECT_TRUE(convtest::listDir(dir.path()).empty());
}

// Three rounds on one path: discard(), destruction without close(), then close(). Only the last
// may change the target, and after each round the directory must list out.ifs alone, which shows
// that no temporary file is left behind.
TEST(IfsWriter, ReplacesAnExistingFileOnlyWhenComplete) {
    TempDir dir;
    const std::string path = dir.file("out.ifs");
    convtest::writeBytes(path, Bytes{'o', 'l', 'd'});
    {
        IfsWriter writer(path);
        writer.writeInt(1);
        // Until the close, the old file stands and the new one is elsewhere.
        EXPECT_EQ(convtest::readBytes(path), (Bytes{'o', 'l', 'd'}));
        writer.discard();
    }
    EXPECT_EQ(convtest::readBytes(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(convtest::listDir(dir.path()), std::vector<std::string>{"out.ifs"});
    {
        IfsWriter writer(path);
        writer.writeInt(0x01020304);
    }  // without close() nothing is published
    EXPECT_EQ(convtest::readBytes(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(convtest::listDir(dir.path()), std::vector<std::string>{"out.ifs"});
    {
        IfsWriter writer(path);
        writer.writeInt(0x01020304);
        EXPECT_TRUE(writer.close());
    }
    EXPECT_EQ(convtest::readBytes(path), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(convtest::listDir(dir.path()), std::vector<std::string>{"out.ifs"});
}

TEST(IfsWriter, ReplacedFileKeepsItsPermissionBits) {
    TempDir dir;
    const std::string path = dir.file("out.ifs");
    // None of these is 0644 or 0600, the usual modes of a newly created file or a mkstemp file, so
    // a match means the bits were carried over. All keep owner write, which the next round needs
    // to refill the file. The trace prints them in decimal: 0640 shows as 416.
    for (const mode_t mode : {0640, 0604, 0755}) {
        SCOPED_TRACE(mode);
        convtest::writeBytes(path, Bytes{'o', 'l', 'd'});
        // Set explicitly, because the umask would filter a mode given at creation.
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        IfsWriter writer(path);
        writer.writeInt(5);
        ASSERT_TRUE(writer.close()) << writer.error();
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The mask strips the file type, which st_mode holds in its upper bits.
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(convtest::readBytes(path), (Bytes{0, 0, 0, 5}));
    }
}

TEST(IfsWriter, EveryValidNameIsUsable) {
    TempDir dir;
    // 255 bytes is the usual limit for one name. At that length nothing can be appended, so a
    // temporary name made of the target name plus a suffix would fail.
    for (const std::size_t length : {1u, 200u, 249u, 255u}) {
        SCOPED_TRACE(length);
        const std::string path = dir.file(std::string(length, 'n'));
        IfsWriter writer(path);
        writer.writeInt(1);
        EXPECT_TRUE(writer.close()) << writer.error();
        EXPECT_EQ(convtest::readBytes(path), (Bytes{0, 0, 0, 1}));
    }
}

TEST(IfsWriter, TargetsThatCannotBeWrittenAreFoundBeforeWriting) {
    TempDir dir;
    convtest::writeBytes(dir.file("plain"), Bytes{'x'});
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);
    // In order: the directory does not exist, a regular file stands where a directory is needed,
    // and the target itself is a directory.
    const std::vector<std::string> blocked = {dir.file("missing/out.ifs"), dir.file("plain/out.ifs"),
                                              dir.file("folder")};
    for (const std::string& path : blocked) {
        SCOPED_TRACE(path);
        const std::string reason = IfsWriter::checkTarget(path);
        // The reason must name the path, so that the message is useful on its own. An empty string
        // means that the target can be written.
        EXPECT_NE(reason.find(path), std::string::npos) << reason;
        IfsWriter writer(path);
        EXPECT_FALSE(writer.isOpen());
        EXPECT_FALSE(writer.close());
    }
    for (const std::string& path : {dir.file("new.ifs"), dir.file("plain"), std::string("/dev/null")})
        EXPECT_EQ(IfsWriter::checkTarget(path), "") << path;
    // Neither the checks nor the failed writers may leave anything: new.ifs passes the check but
    // must not be created by it.
    EXPECT_EQ(convtest::listDir(dir.path()), (std::vector<std::string>{"folder", "plain"}));
}

TEST(IfsWriter, InterruptRemovesTheTemporaryFile) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        TempDir dir;
        // Flushed before the fork, or the child would inherit pending output and could print it a
        // second time.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The handlers are installed in the child alone, so the test process keeps its own. If the
        // signal does not kill the child, it leaves through _exit(0), which skips destructors; the
        // child's copy of dir would otherwise delete the directory that the parent is about to
        // inspect.
        if (child == 0) {
            IfsWriter::removeTemporaryOnInterrupt();
            IfsWriter writer(dir.file("out.ifs"));
            writer.writeInt(1);
            ::raise(signalNumber);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child has to die of the signal itself. A handler that cleans up and then exits
        // normally fails here, as the parent process could not tell that it was interrupted.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        EXPECT_TRUE(convtest::listDir(dir.path()).empty());
    }
}

TEST(IfsWriter, FailedWriteGivesUpTheFile) {
    TempDir dir;
    const std::string path = dir.file("out.ifs");
    IfsWriter writer(path);
    writer.writeInt(7);
    writer.markFailed("simulated");
    // A later write must neither clear the failure nor replace its message.
    writer.writeInt(8);
    EXPECT_FALSE(writer.close());
    EXPECT_EQ(writer.error(), "simulated");
    EXPECT_TRUE(convtest::listDir(dir.path()).empty());
}

TEST(IfsWriter, ScalarEncodings) {
    TempDir dir;
    const std::string path = dir.file("values.ifs");
    {
        IfsWriter writer(path);
        writer.writeInt(-2);
        writer.writeFloat(1.5f);
        // Not exact in binary, so both halves of the double carry bits and a detour through float
        // would show.
        writer.writeDouble(-0.1);
        writer.writeBool(true);
        writer.writeBool(false);
        writer.writeString("ab");
        writer.writeString("");
        writer.writeAxisAngle({0.25f, 0.5f, 0.75f, 2.0f});
        writer.writeVector({1.1f, 0, 0});
        writer.writeFloat2({3.0f, 4.0f});
        ASSERT_TRUE(writer.close());
    }
    Bytes expected;
    i32(expected, -2);
    f32(expected, 1.5f);
    f64(expected, -0.1);
    expected.push_back(1);
    expected.push_back(0);
    str(expected, "ab");
    i32(expected, 0);
    for (double v : {0.25, 0.5, 0.75, 2.0}) f64(expected, v);
    f64(expected, static_cast<double>(1.1f));  // widened, not rounded anew
    f64(expected, 0);
    f64(expected, 0);
    f32(expected, 3.0f);
    f32(expected, 4.0f);
    EXPECT_EQ(convtest::readBytes(path), expected);
}

// Values and blocks of every size land in order, whether they fill the
// writer's buffer exactly, straddle its end or exceed it.
TEST(IfsWriter, LongRunsOfValuesAndLargeBlocksKeepTheirOrder) {
    TempDir dir;
    const std::string path = dir.file("long.ifs");
    Bytes expected;
    // Far longer than one integer or float record, so block writes mix with tiny ones. The pattern
    // steps by 7 modulo 256 and runs through all 256 values before repeating, which exposes small
    // shifts.
    Bytes block(200 * 1024);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7 + 3);
    {
        IfsWriter writer(path);
        for (int i = 0; i < 40000; ++i) {
            writer.writeInt(i);
            i32(expected, i);
            // True for i = 0, 9999, 19998, 29997 and 39996: five blocks, each starting at a
            // different fill level.
            if (i % 9999 == 0) {
                writer.write(block.data(), 1, block.size());
                expected.insert(expected.end(), block.begin(), block.end());
            }
            // Single bytes break the four-byte alignment, so that later integers and floats can be
            // split by the end of a buffer.
            if (i % 3 == 0) {
                writer.writeBool(true);
                expected.push_back(1);
            }
            if (i % 5 == 0) {
                const float v = static_cast<float>(i) * 0.5f;
                writer.writeFloat3({v, -v, v + 1.0f});
                writer.writeFloat2({-v, 2.0f});
                for (float f : {v, -v, v + 1.0f, -v, 2.0f}) f32(expected, f);
            }
        }
        // A block of length zero must add nothing and must not count as a failure.
        writer.write(block.data(), 1, 0);
        ASSERT_TRUE(writer.close());
    }
    EXPECT_EQ(convtest::readBytes(path), expected);
}

// A face set whose lists and corners fill the writer's buffer many times
// over: every record lands whole and in order, wherever the buffer ends.
TEST(IfsWriter, FaceSetLargerThanTheBuffer) {
    const int count = 9000;
    SceneNode root("");
    FaceSet* faceSet = new FaceSet();
    root.getFaceSets().push_back(faceSet);
    Bytes expected;
    i32(expected, 0);
    identityTransform(expected);
    i32(expected, 1);
    i32(expected, 0);
    for (int list = 0; list < 2; ++list) {
        i32(expected, count);
        for (int i = 0; i < count; ++i) {
            // Different factors keep the two lists apart, so swapping them is noticed. At i = 0
            // one component is negative zero, whose sign bit must survive.
            const float v = static_cast<float>(i) * (list == 0 ? 0.25f : -0.125f);
            (list == 0 ? faceSet->coordinates : faceSet->normals).emplace_back(v, v + 1.0f, -v);
            for (float f : {v, v + 1.0f, -v}) f32(expected, f);
        }
    }
    i32(expected, count);
    for (int i = 0; i < count; ++i) {
        faceSet->texCoords.push_back({static_cast<float>(i), 0.5f});
        f32(expected, static_cast<float>(i));
        f32(expected, 0.5f);
    }
    i32(expected, count);
    for (int i = 0; i < count; ++i) {
        // Triangles and quads alternate, giving records of 4 + 36 = 40 and 4 + 48 = 52 bytes, so
        // buffer ends fall at varying places within a record.
        const int corners = 3 + i % 2;
        Face face;
        i32(expected, corners);
        for (int k = 0; k < corners; ++k) {
            // The strides 1, 2 and 3 make the indices differ from the second corner on, and the
            // modulo keeps them in range: i = 8999, k = 1 gives 0, 1, 2.
            const CornerIndex corner{(i + k) % count, (i + 2 * k) % count, (i + 3 * k) % count};
            face.push_back(corner);
            for (int index : {corner.coordIndex, corner.normalIndex, corner.texCoordIndex}) i32(expected, index);
        }
        faceSet->faces.push_back(face);
    }
    for (int packed : {0x333333, 0xCCCCCC, 0, 0}) i32(expected, packed);
    f32(expected, faceSet->material.shininess);
    i32(expected, faceSet->material.flags);
    expected.push_back(0);
    expected.push_back(0);
    i32(expected, -1);
    // Guards the purpose of the test: about 702,000 bytes are expected against a bound of 524,288.
    // Lowering count too far fails here instead of quietly testing less.
    ASSERT_GT(expected.size(), 8u * 64 * 1024);
    EXPECT_EQ(writeTree(root), expected);
}

// A device that refuses the data: the failure is reported, not hidden in a
// buffer.
TEST(IfsWriter, WriteToAFullDeviceFails) {
    struct stat info {};
    if (::stat("/dev/full", &info) != 0) GTEST_SKIP() << "no /dev/full";
    IfsWriter writer("/dev/full");
    // Opening the device succeeds and only writing fails, with ENOSPC. The 40 bytes below are few
    // enough to wait in a buffer, so close() has to flush them and pass on the error.
    ASSERT_TRUE(writer.isOpen());
    for (int i = 0; i < 10; ++i) writer.writeInt(i);
    EXPECT_FALSE(writer.close());
    EXPECT_EQ(writer.error(), "cannot write '/dev/full': " + std::string(std::strerror(ENOSPC)));
}
