// solvanto.dll as the Java VM uses it: loaded from its path into a process
// that has no MinGW runtime, every native method found by its undecorated
// name, and called through the address the DLL hands out. The DLL carries
// its own C++ runtime, so its std::cout is not this program's: what it logs
// is read back from its log file.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "com_korvalent_pqm_WQmLibrary.h"

namespace {

class Dll {
public:
    explicit Dll(const char* path) : handle_(LoadLibraryA(path)) {}
    ~Dll() { unload(); }
    Dll(const Dll&) = delete;
    Dll& operator=(const Dll&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    void* find(const std::string& name) const {
        return reinterpret_cast<void*>(GetProcAddress(handle_, name.c_str()));
    }
    // Unloading runs the DLL's static destructors (the log file is closed).
    void unload() {
        if (handle_ != nullptr) FreeLibrary(handle_);
        handle_ = nullptr;
    }

private:
    HMODULE handle_;
};

// The DLL's export of a native method, typed as the JNI header declares it
// (calling convention included); `method` is the mangled JNI name's tail.
#define DLL_FUNCTION(dll, method)                                                \
    reinterpret_cast<decltype(&Java_com_korvalent_pqm_WQmLibrary_##method)>( \
        (dll).find("Java_com_korvalent_pqm_WQmLibrary_" #method))

// The names of the functions that the generated JNI header declares.
std::vector<std::string> declaredFunctions() {
    std::ifstream header(SOLVANTO_JNI_HEADER);
    std::vector<std::string> names;
    const std::regex declaration("JNICALL (Java_[A-Za-z0-9_]+)");
    std::smatch match;
    for (std::string line; std::getline(header, line);)
        if (std::regex_search(line, match, declaration)) names.push_back(match[1]);
    return names;
}

std::string fileText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The L-shaped hexagon (0,0) (2,0) (2,1) (1,1) (1,2) (0,2) as a point list of
// the DLL; the general decomposition cuts it in two at its reflex corner.
jlong lShape(const Dll& dll) {
    const auto newPointList = DLL_FUNCTION(dll, newPointList);
    const auto add = DLL_FUNCTION(dll, PointList_1add);
    const jlong polygon = newPointList(nullptr, nullptr);
    for (const auto& [x, y] : {std::pair{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})
        add(nullptr, nullptr, polygon, static_cast<jfloat>(x), static_cast<jfloat>(y));
    return polygon;
}

TEST(DllLoad, EveryNativeMethodIsExportedByItsName) {
    Dll dll(SOLVANTO_DLL);
    ASSERT_TRUE(dll.loaded()) << "LoadLibrary failed with error " << GetLastError();
    const std::vector<std::string> names = declaredFunctions();
    ASSERT_FALSE(names.empty()) << SOLVANTO_JNI_HEADER;
    for (const std::string& name : names) EXPECT_NE(dll.find(name), nullptr) << name;
}

TEST(DllLoad, DecomposesAPolygonThroughItsExports) {
    Dll dll(SOLVANTO_DLL);
    ASSERT_TRUE(dll.loaded());
    const jlong polygon = lShape(dll);
    const jlong splitter = DLL_FUNCTION(dll, newConcaveSplitter)(nullptr, nullptr, polygon);
    ASSERT_NE(splitter, 0);
    DLL_FUNCTION(dll, ConcaveSplitter_1deconcavize)(nullptr, nullptr, splitter, JNI_FALSE);
    ASSERT_EQ(DLL_FUNCTION(dll, ConcaveSplitter_1size)(nullptr, nullptr, splitter), 2);
    // One diagonal: both of its ends belong to both parts.
    jint corners = 0;
    for (jint i = 0; i < 2; ++i) {
        const jlong part = DLL_FUNCTION(dll, ConcaveSplitter_1getPointList)(nullptr, nullptr, splitter, i);
        ASSERT_NE(part, 0);
        corners += DLL_FUNCTION(dll, PointList_1getPointCount)(nullptr, nullptr, part);
        DLL_FUNCTION(dll, disposePointList)(nullptr, nullptr, part);
    }
    EXPECT_EQ(corners, 8);
    DLL_FUNCTION(dll, disposeConcaveSplitter)(nullptr, nullptr, splitter);
    DLL_FUNCTION(dll, disposePointList)(nullptr, nullptr, polygon);
}

TEST(DllLoad, LogGoesToLogTxtAndIsWholeAfterUnloading) {
    std::remove("log.txt");
    Dll dll(SOLVANTO_DLL);
    ASSERT_TRUE(dll.loaded());
    DLL_FUNCTION(dll, init)(nullptr, nullptr, JNI_TRUE);
    const jlong polygon = lShape(dll);
    const jlong splitter = DLL_FUNCTION(dll, newConcaveSplitter)(nullptr, nullptr, polygon);
    DLL_FUNCTION(dll, ConcaveSplitter_1deconcavize)(nullptr, nullptr, splitter, JNI_FALSE);
    EXPECT_EQ(DLL_FUNCTION(dll, ConcaveSplitter_1getPointList)(nullptr, nullptr, splitter, -1), 0);
    DLL_FUNCTION(dll, disposeConcaveSplitter)(nullptr, nullptr, splitter);
    DLL_FUNCTION(dll, disposePointList)(nullptr, nullptr, polygon);
    dll.unload();

    const std::string log = fileText("log.txt");
    EXPECT_NE(log.find("Grid cell size: 8"), std::string::npos) << log;
    EXPECT_NE(log.find("ConcaveSplitter_getPointList: index -1 out of range for 2 parts"), std::string::npos)
        << log;
}

}  // namespace
