// The sample game heard: every file its screens name is there (no missing-file box in the wall
// room or the fight room), and the keeper answers a reply with speech streamed from the disc
// and its caption in the scene's caption box.
#include <string>
#include <vector>

#include "tests/e2e/sample_run.h"

namespace {

using namespace e2e;

class SampleSoundTest : public SampleRunTest {};

// Pixels in the keeper's caption colour (0, 148, 252) in the band below the scene.
int CaptionPixels(const std::string& dump) {
    int count = 0;
    for (int y = 420; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const int p = DumpPixel(dump, x, y);
            count += p >= 0 && ((p >> 10) & 31) <= 2 && ((p >> 5) & 31) >= 16 &&
                     ((p >> 5) & 31) <= 20 && (p & 31) >= 29;
        }
    return count;
}

// The wall room's four screens and the fight game, each left with Esc as soon as it shows:
// their narrations and the fight game's tune are on the disc, so nothing reports a missing file.
TEST_F(SampleSoundTest, TheWallAndFightRoomsFindEveryFileTheyName) {
    Sample();
    for (const char* room : {"/R16", "/R18"}) {
        std::string script = "2900 activate\n";
        for (int k = 0; k < 8; ++k)
            script += KeyAt(3500 + 1000 * k, "ESCAPE");
        const testkit::ProgramRun run = Start({"/D", room, "/I"}, script + "12000 close\n");
        EXPECT_EQ(run.exitCode, 0) << room << run.output;
        EXPECT_FALSE(Has(run, "cannot open D:")) << room << run.output;
        EXPECT_FALSE(Has(run, "runs past the data")) << room << run.output;
        EXPECT_FALSE(Has(run, "not built yet")) << room << run.output;
    }
}

// Scene 1: "Who are you?" clicked on its bullet, where the dump shows it (the row's own ground is
// see-through); the keeper's answer streams
// from C01.001 while the reply menu waits again, its caption drawn in the keeper's blue in the
// band below the scene, and the stream plays to its end.
TEST_F(SampleSoundTest, TheKeeperAnswersWithSpeechAndItsCaption) {
    Sample();
    const int bulletX = 336;
    const testkit::ProgramRun look =
        Start({"/D", "/C1", "/I"}, "2900 activate\n" + DumpAt(3000) + "4000 close\n");
    ASSERT_EQ(look.exitCode, 0) << look.output;
    const std::vector<int> rows = BulletRows(Get("SCRN0000.TGA"), bulletX);
    ASSERT_EQ(rows.size(), 3u) << look.output;
    fs::remove(game_ / "SCRN0000.TGA");

    const std::string script = "2900 activate\n" + DumpAt(3000) + ClickAt(3200, bulletX, rows[0]) +
                               DumpAt(3900) + "15000 close\n";
    const testkit::ProgramRun run = Start({"/D", "/C1", "/I"}, script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string menu = Get("SCRN0000.TGA");
    const std::string answer = Get("SCRN0001.TGA");
    ASSERT_NE(DumpPixel(menu, 0, 0), -1) << run.output;
    ASSERT_NE(DumpPixel(answer, 0, 0), -1) << run.output;
    EXPECT_EQ(BulletRows(menu, bulletX), rows);
    EXPECT_TRUE(ReplyBulletAt(menu, bulletX, rows[0]));
    EXPECT_EQ(CaptionPixels(menu), 0);
    EXPECT_GT(CaptionPixels(answer), 50) << run.output;
    // The reply menu is offered again while the keeper speaks.
    EXPECT_EQ(BulletRows(answer, bulletX), rows);
    EXPECT_FALSE(Has(run, "cannot open D:")) << run.output;
    EXPECT_FALSE(Has(run, "runs past the data")) << run.output;
    EXPECT_TRUE(Has(run, "Sound3D: the stream played to its end")) << run.output;
}

}  // namespace
