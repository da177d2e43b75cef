// The mercury program renders headless frames of the RenderCheck scene, and a
// machine without a usable EGL gets a clear message instead of a crash. Runs end
// without a leak report (the GL driver stays loaded to the end, so what it keeps
// is its own and suppressed by module).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct RunResult {
    int status;
    std::string output;
};

RunResult RunMercury(const std::string& env, const std::string& args) {
    const std::string exe = std::string(MERCURY_BINARY_DIR) + "/mercury";
    // In the sanitizer build every run is checked for leaks, with the suppressions the test script uses.
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions='" + std::string(MERCURY_SOURCE_DIR) +
                            "/scripts/lsan.supp' " + env + " '" + exe + "' " + args + " 2>&1";
    RunResult r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.output += buf;
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

class MercuryRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test build always builds the program; its absence is a failure, not a skip.
        ASSERT_TRUE(std::filesystem::exists(std::string(MERCURY_BINARY_DIR) + "/mercury"))
            << "the mercury program is not built";
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_ = (std::filesystem::temp_directory_path() /
                        ("mercury_rendercheck_" + std::to_string(getpid()))).string();
};

TEST_F(MercuryRunTest, RenderCheckRecordsLitFrames) {
    const RunResult r = RunMercury("", "--headless --quiet --scene RenderCheck --frames 3 --record '" + dir_ + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    for (int i = 1; i <= 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%06d.png", i);
        ASSERT_TRUE(std::filesystem::exists(dir_ + name)) << name;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* img = stbi_load((dir_ + "/frame_000003.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    // The frame is not one flat colour: count distinct brightness levels.
    bool seen[256] = {};
    int distinct = 0;
    for (int i = 0; i < w * h; i += 7) {
        const int l = (img[i * 4] + img[i * 4 + 1] + img[i * 4 + 2]) / 3;
        if (!seen[l]) seen[l] = true, ++distinct;
    }
    EXPECT_GT(distinct, 60);
    stbi_image_free(img);
}

TEST_F(MercuryRunTest, RunsEndWithoutALeakReport) {
    for (const char* args : {"--headless --scene Empty --frames 3", "--headless --scene Empty --frames 3 --render off"}) {
        SCOPED_TRACE(args);
        const RunResult r = RunMercury("", args);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("LeakSanitizer"), std::string::npos) << r.output;
    }
}

TEST_F(MercuryRunTest, NoUsableEglIsAClearError) {
    const RunResult r = RunMercury("LIBGL_DRIVERS_PATH=/nonexistent __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json",
                             "--headless --quiet --scene Empty --frames 1");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("headless rendering"), std::string::npos) << r.output;
}

// --render: off runs the scene without drawing or saving; other values are bad arguments.
TEST_F(MercuryRunTest, RenderOffAndBadRenderValues) {
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"--render off --frames 3 --record '" + dir_ + "'", 0, "--record saves no frames with --render off"},
        {"--render maybe --frames 1", 2, "mercury: RenderSubsystem: --render expects on or off, not \"maybe\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult r = RunMercury("", "--headless --scene RenderCheck " + c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_FALSE(std::filesystem::exists(dir_)) << "no frames, no folder";
        if (c.status == 2) {
            EXPECT_EQ(r.output, c.says) << "a single line";
        }
    }
}

}  // namespace
