// --contact-sheet through the binary: a run that takes more copies than the sheet holds
// thins them out as it goes, so the sheet still spans the whole run up to the clear.
#include <cstdio>

#include "GameRun.h"

namespace {

namespace fs = std::filesystem;

TEST(ContactSheet, ALongRunThinsTheSheetAndItStillReachesTheEnd) {
    const fs::path sheet = GameRun::FreshDir("sheet-file") / "sheet.png";
    // A copy every 0.1 s over a level of about 17 s: more than twice what the sheet holds.
    GameRun::Result r = GameRun::Run("sheet", "--width 270 --height 480 --autoplay --level 0 --levels 1 --seconds 40 "
                                              "--sheet-only --sheet-every 0.1 --contact-sheet " + sheet.string());
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(fs::exists(sheet)) << r.output;
    const auto at = r.output.find("contact sheet: " + sheet.string() + " (");
    ASSERT_NE(at, std::string::npos) << r.output;
    int frames = 0;
    float first = -1, last = -1;
    ASSERT_EQ(std::sscanf(r.output.c_str() + at + sheet.string().size() + 17, "%d frames, %f s to %f s", &frames, &first,
                          &last),
              3)
        << r.output.substr(at, 200);
    EXPECT_LE(frames, 72);
    EXPECT_GE(frames, 36) << "thinning keeps at least half";
    EXPECT_LT(first, 1.0f);
    const auto s = r.Summary();
    ASSERT_EQ(s["levelsCleared"], 1) << s.dump(1);
    // The copy taken at the clear (a moment after it) is the last one kept.
    EXPECT_GE(last, s["levels"][0]["seconds"].get<float>()) << r.output.substr(at, 200);
}

}  // namespace
