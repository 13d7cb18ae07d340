/*
 * Tests the reading of binary model files, from whole files down to single blocks. Most tests
 * build the bytes in memory and pass them to readBytes, which writes them to a temporary file,
 * opens it, reads it under a log capture and an allocation tracker, and returns the outcome as a
 * ReadResult. The last two tests call the open, block-read and close functions directly on a file
 * holder. The failure cases check what is kept, what is logged, how much is allocated and whether
 * the holder was closed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "AllocationTracker.h"
#include "ModelFileTestSupport.h"
#include "modelfile/ModelFile.h"

namespace {

using modeltest::Bytes;
using modeltest::LogCapture;
using modeltest::ObjectData;
using modeltest::bare;
using modeltest::cube;
using modeltest::wheel;
using Objects = std::vector<std::unique_ptr<ModelObject>>;

// Compares floats by their bits, because a NaN is unequal even to itself and == would also miss a
// changed payload.
std::uint32_t bitsOf(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

std::vector<std::uint32_t> bitsOf(const std::vector<float>& values) {
    std::vector<std::uint32_t> bits;
    for (float v : values) bits.push_back(bitsOf(v));
    return bits;
}

// The file's bytes, and room for the diagnostic text the capture collects.
std::size_t allocationBound(std::size_t fileSize) { return fileSize + 1024; }

// A file of the running test's own: ctest runs the tests side by side.
std::string tempPath(const std::string& name) {
    // Must be called from within a running test: outside one, current_test_info() is null.
    return ::testing::TempDir() + "modelfile_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           "_" + name;
}

// The outcome of reading a whole file from disk.
struct ReadResult {
    bool ok = false;
    // True when the read left the caller's holder null.
    bool holderClosed = false;
    Objects objects;
    std::string log;
    // In bytes, and only for requests made while readModelFile ran.
    std::size_t largestAllocation = 0;
};

// Runs one whole-file read and gathers everything a test may check. The temporary file is removed
// before returning.
ReadResult readBytes(const std::string& bytes) {
    const std::string path = tempPath("file.bin");
    modeltest::writeFile(path, bytes);
    ReadResult result;
    std::FILE* holder = nullptr;
    openModelFile(holder, path);
    EXPECT_NE(holder, nullptr);
    // Created after the open, so the log holds only what the read reports, and before the tracker,
    // so setting up the capture is not counted.
    LogCapture log;
    {
        // The inner scope ends the tracking before the log text is copied out. Text logged during
        // the read still counts, which is why allocationBound leaves extra room.
        modeltest::AllocationTracker tracker;
        result.ok = readModelFile(holder, result.objects);
        result.largestAllocation = tracker.largestRequest();
    }
    // Nothing in this helper closes the holder; readModelFile has to do it, on success and on
    // failure.
    result.holderClosed = holder == nullptr;
    result.log = log.text();
    std::remove(path.c_str());
    return result;
}

TEST(ModelFile, ReadsEveryFieldOfEveryObject) {
    const ReadResult r = readBytes(modeltest::fileBytes({cube(), wheel(), bare()}).str());
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.holderClosed);
    ASSERT_EQ(r.objects.size(), 3u);

    const ModelObject& a = *r.objects[0];
    // The name field is eight bytes long, "cube" and four zero bytes; the name ends at the first
    // zero.
    EXPECT_EQ(a.name, "cube");
    ASSERT_TRUE(a.mesh);
    EXPECT_EQ(a.mesh->uints, (std::vector<std::uint32_t>{0x01020304u, 0xFFFFFFFFu, 0u}));
    EXPECT_EQ(a.mesh->floatsA, (std::vector<float>{-1.5f, 1e-30f}));
    EXPECT_EQ(a.mesh->positions, (std::vector<float>{0, 1, 2, 3, 4, 5}));
    // Compared as bits, since this value is a NaN.
    EXPECT_EQ(bitsOf(a.mesh->floatsB), (std::vector<std::uint32_t>{0x7FC00123u}));
    EXPECT_TRUE(a.mesh->floatsC.empty());
    ASSERT_TRUE(a.material);
    // 0xFF8040C0: the top byte is ignored.
    EXPECT_EQ(a.material->ambient.r, 128.0f / 255.0f);
    EXPECT_EQ(a.material->ambient.g, 64.0f / 255.0f);
    EXPECT_EQ(a.material->ambient.b, 192.0f / 255.0f);
    EXPECT_EQ(a.material->diffuse.getRGB(), 0xFF0000);
    EXPECT_EQ(a.material->specular.getRGB(), 0x00FF00);
    EXPECT_EQ(a.material->emission.getRGB(), 0x0000FF);
    EXPECT_EQ(a.material->shininess, 0.25f);
    EXPECT_EQ(a.material->flags, 7);

    const ModelObject& b = *r.objects[1];
    EXPECT_EQ(b.name, "wheel");
    EXPECT_EQ(b.mesh->positions, (std::vector<float>{-1, -2, -3}));
    EXPECT_EQ(b.mesh->floatsC, (std::vector<float>{42.0f}));
    EXPECT_TRUE(b.mesh->uints.empty());
    // Read over the defaults: the file's 0x333333 and 0xCCCCCC.
    EXPECT_EQ(b.material->ambient.getRGB(), 0x333333);
    EXPECT_EQ(b.material->diffuse.getRGB(), 0xCCCCCC);

    EXPECT_EQ(r.objects[2]->name, "");
    // Only objects with non-zero texture flags log a line, so cube adds none. wheel's 13-byte file
    // name is cut at its zero byte, and bare's is empty.
    EXPECT_EQ(r.log, "tex filename=wood.png\ntex filename=\n");
}

TEST(ModelFile, NonPositiveLengthsAndCountsReadNothing) {
    Bytes file;
    file.word(0).integer(1);
    file.integer(-3);                                                  // name length
    // Each count is followed directly by the next, with no elements between. A reader that took
    // elements for a negative count would eat into the fields behind it and run out of file.
    // INT_MIN is the extreme case: times 4 it no longer fits in 32 bits.
    for (std::int32_t count : {-1, 0, -7, 0, INT_MIN}) file.integer(count);  // the five arrays
    file.append(modeltest::materialBytes({}));
    file.word(0x1).integer(-1).integer(0).integer(-5);  // texture fields
    const ReadResult r = readBytes(file.str());
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.objects.size(), 1u);
    const ModelObject& o = *r.objects[0];
    EXPECT_EQ(o.name, "");
    for (const std::vector<float>* a : {&o.mesh->floatsA, &o.mesh->positions, &o.mesh->floatsB, &o.mesh->floatsC}) {
        EXPECT_TRUE(a->empty());
    }
    EXPECT_TRUE(o.mesh->uints.empty());
    EXPECT_EQ(r.log, "tex filename=\n");
}

TEST(ModelFile, HeaderOnlyFiles) {
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    };
    // A count of zero or less is a valid file without objects, while a file that ends before its
    // count is an error.
    const Case cases[] = {
        {"count 0", Bytes().word(1).integer(0).str(), true},
        {"negative count", Bytes().word(1).integer(-5).str(), true},
        {"empty file", "", false},
        {"header only", Bytes().word(1).str(), false},
        {"count cut short", Bytes().word(1).raw("\0\0").str(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult r = readBytes(c.bytes);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_TRUE(r.objects.empty());
        EXPECT_TRUE(r.holderClosed);
        // The message must open the log exactly when the case is expected to fail.
        EXPECT_EQ(r.log.find("ERROR: model file ends early") == 0, !c.ok) << r.log;
    }
}

// Every prefix of a three-object file fails, keeps exactly the objects whose
// records it holds whole, and closes the file.
TEST(ModelFile, TruncatedFilesKeepTheWholeObjectsBeforeTheCut) {
    const std::vector<ObjectData> objects = {cube(), wheel(), bare()};
    const std::string full = modeltest::fileBytes(objects).str();
    std::vector<std::size_t> ends;
    // The first object starts at byte 8, after the header word and the object count.
    std::size_t end = 8;
    // ends[i] is the offset just past object i. The records take 108, 129 and 64 bytes, so the
    // ends are 116, 245 and 309.
    for (const ObjectData& o : objects) ends.push_back(end += modeltest::objectBytes(o).size());
    ASSERT_EQ(ends.back(), full.size());

    // Stops one byte short of the full file, the one length that would succeed.
    for (std::size_t n = 0; n < full.size(); ++n) {
        SCOPED_TRACE("first " + std::to_string(n) + " bytes");
        const ReadResult r = readBytes(full.substr(0, n));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.holderClosed);
        // Counts the records that end at or before the cut: 115 bytes hold none, 116 hold the
        // cube. Objects read before the failure must stay in the list.
        std::size_t whole = 0;
        while (whole < ends.size() && ends[whole] <= n) ++whole;
        ASSERT_EQ(r.objects.size(), whole);
        if (whole > 0) {
            EXPECT_EQ(r.objects[0]->name, "cube");
        }
        EXPECT_NE(r.log.find("ERROR: model file ends early: "), std::string::npos) << r.log;
        // The bound is the same for every cut: 309 + 1024 = 1333 bytes.
        EXPECT_LE(r.largestAllocation, allocationBound(full.size()));
    }
}

// A length or count far beyond the file fails at once, allocating no more
// than the file holds, and keeps the object before it.
TEST(ModelFile, AbsurdCountsFailWithoutAllocatingForThem) {
    const Bytes good = modeltest::objectBytes(cube());
    const Bytes materialAndNoTexture = modeltest::materialBytes({}).word(0);
    // Declares two objects, a good cube and then the hostile one, so each case also shows that the
    // cube survives the failure.
    auto withHostile = [&](const Bytes& hostile) { return Bytes().word(0).integer(2).append(good).append(hostile); };
    // array counts from 0, while the case names below count from 1. The other four arrays are
    // empty, and a material, a zero texture word and four spare bytes follow.
    auto meshWithCount = [&](int array, std::int32_t count) {
        Bytes b;
        b.field("x");
        for (int k = 0; k < 5; ++k) b.integer(k == array ? count : 0);
        return b.append(materialAndNoTexture).raw("tail");
    };
    // Writes the three length fields only up to the first non-zero one, so that the ten bytes of
    // text at the end are what that length lays claim to.
    auto textureWith = [&](std::int32_t first, std::int32_t name, std::int32_t data) {
        Bytes b;
        b.field("t").append(modeltest::meshBytes({})).append(modeltest::materialBytes({})).word(0x1);
        b.integer(first);
        if (first == 0) b.integer(name);
        if (first == 0 && name == 0) b.integer(data);
        return b.raw("some bytes");
    };
    struct Case {
        const char* what;
        Bytes file;
    };
    // 0x40000000 floats are 2^32 bytes, a size that becomes 0 in 32-bit arithmetic. The count of
    // 1000 is modest but needs 4000 bytes where 32 are left. A data length of 11 is one more than
    // the ten bytes present.
    const Case cases[] = {
        {"object count", Bytes().word(0).integer(INT_MAX).append(good)},
        {"name length", withHostile(Bytes().integer(INT_MAX).raw("abc"))},
        {"array 1 count", withHostile(meshWithCount(0, INT_MAX))},
        {"array 2 count", withHostile(meshWithCount(1, INT_MAX))},
        {"positions count", withHostile(meshWithCount(2, INT_MAX))},
        {"array 4 count", withHostile(meshWithCount(3, 0x40000000))},
        {"array 5 count", withHostile(meshWithCount(4, 1000))},
        {"first texture field", withHostile(textureWith(INT_MAX, 0, 0))},
        {"texture file name", withHostile(textureWith(0, INT_MAX, 0))},
        {"texture data skipped past the end", withHostile(textureWith(0, 0, INT_MAX))},
        {"texture data one byte past the end", withHostile(textureWith(0, 0, 11))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult r = readBytes(c.file.str());
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.holderClosed);
        ASSERT_EQ(r.objects.size(), 1u);
        EXPECT_EQ(r.objects[0]->name, "cube");
        EXPECT_NE(r.log.find("ERROR: model file ends early: "), std::string::npos) << r.log;
        // Measured against each case's own file size, so a buffer sized from the claimed count
        // would break it.
        EXPECT_LE(r.largestAllocation, allocationBound(c.file.size()));
    }

    // Skipping exactly to the end of the file is no failure.
    const ReadResult r = readBytes(withHostile(textureWith(0, 0, 10)).str());
    EXPECT_TRUE(r.ok) << r.log;
    EXPECT_EQ(r.objects.size(), 2u);
}

TEST(ModelFile, UnsupportedTextureStopsTheReadAndKeepsTheObjectsBefore) {
    ObjectData unsupported = wheel();
    unsupported.name = "unsupported";
    // The tests read textures with flags 0x1, 0x2 and 0x4; 0x9 is refused.
    unsupported.texture.flags = 0x9;
    // A readable object follows the refused one, so a single kept object shows that the read stops
    // there and does not skip ahead.
    const ReadResult r = readBytes(modeltest::fileBytes({cube(), unsupported, bare()}).str());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.holderClosed);
    ASSERT_EQ(r.objects.size(), 1u);
    EXPECT_EQ(r.objects[0]->name, "cube");
    // No file name line appears, so the refusal comes before the texture's name is logged.
    EXPECT_EQ(r.log, "ERROR: not implemented!\n");
}

TEST(ModelFile, NothingIsReadAfterAFailedOpen) {
    std::FILE* holder = nullptr;
    // The directory does not exist, so the open fails and the holder stays null.
    openModelFile(holder, tempPath("no/such/file"));
    EXPECT_EQ(holder, nullptr);

    LogCapture log;
    Objects objects;
    EXPECT_FALSE(readModelFile(holder, objects));
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(readModelMesh(holder), nullptr);
    EXPECT_EQ(readFaceMaterial(holder), nullptr);
    EXPECT_FALSE(readTextureInfo(holder));
    // Closing a null holder is allowed and logs nothing: the four lines expected below come from
    // the four read calls.
    closeModelFile(holder);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(log.text(),
              "ERROR: no model file open\nERROR: no model file open\n"
              "ERROR: no model file open\nERROR: no model file open\n");
}

// The block readers read from where the stream stands and leave it open.
TEST(ModelFile, BlockReadersReadFromTheStreamPosition) {
    modeltest::MeshData mesh;
    mesh.uints = {7};
    mesh.positions = {1, 2, 3};
    // Blocks laid end to end without file header or object name, closed by the first 10 bytes of
    // another material.
    const Bytes blocks = Bytes()
                             .append(modeltest::meshBytes(mesh))
                             .append(modeltest::materialBytes({0x00102030u, 0, 0, 0, 0.5f, 3}))
                             .append(modeltest::textureBytes({0x4, "x", "stone.bmp", "data"}))
                             .raw(modeltest::materialBytes({}).str().substr(0, 10));
    const std::string path = tempPath("blocks.bin");
    modeltest::writeFile(path, blocks.str());
    std::FILE* holder = nullptr;
    openModelFile(holder, path);
    ASSERT_NE(holder, nullptr);

    LogCapture log;
    // The calls must follow the order of the blocks. Each reader starts where the one before it
    // stopped, so taking too many or too few bytes would spoil the values checked next.
    const std::unique_ptr<ModelMesh> m = readModelMesh(holder);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->uints, std::vector<std::uint32_t>{7});
    EXPECT_EQ(m->positions, (std::vector<float>{1, 2, 3}));
    const std::unique_ptr<FaceMaterial> material = readFaceMaterial(holder);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->ambient.getRGB(), 0x102030);
    EXPECT_EQ(material->flags, 3);
    EXPECT_EQ(material->shininess, 0.5f);
    EXPECT_TRUE(readTextureInfo(holder));
    // Ten bytes left: a material needs 24.
    EXPECT_EQ(readFaceMaterial(holder), nullptr);
    // Even a failed block read leaves the file open, unlike readModelFile, so the caller has to
    // close it.
    EXPECT_NE(holder, nullptr);
    closeModelFile(holder);
    EXPECT_EQ(holder, nullptr);
    // Two colours use 8 of the last 10 bytes, so the third one finds 2.
    EXPECT_EQ(log.text(),
              "tex filename=stone.bmp\n"
              "ERROR: model file ends early: a colour needs 4 bytes, 2 are left\n");
}

}  // namespace
