// The travel strip and panel on the game screen over a memory screen under the headless back
// end: the program's resources (with location names added), the panel's pictures and
// "travel.ls" on drive C:, a fresh game state with disc 1 reachable, and a host that notes the
// rooms and scenes a journey enters.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app_active.h"
#include "core/disc_locator.h"
#include "core/file_manager.h"
#include "core/program_resources.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas16.h"
#include "graphics/screen_canvas.h"
#include "interface/game_screen.h"
#include "interface/travel_panel.h"
#include "interface/travel_strip.h"
#include "platform/headless_backend.h"
#include "platform/memory_surface.h"
#include "platform/messages.h"
#include "platform/resource_module.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "testkit/travel_data.h"
#include "windows/resource32.h"
#include "windows/win_man.h"

namespace travel_test {

struct JourneyHost : GameHost {
    int EnterCharacterScene(int scene, int entry) override {
        log.push_back("scene " + std::to_string(scene) + " " + std::to_string(entry));
        return 1;
    }
    int LoadRoom(int room, int viewpoint) override {
        log.push_back("room " + std::to_string(room) + " " + std::to_string(viewpoint));
        return 1;
    }
    int IsDestinationOpen(int destination) override {
        return pgTravelStrip != nullptr ? pgTravelStrip->IsDestinationOpen(destination) : 1;
    }
    int ShowHelpTopic(Window*, int topic) override {
        helpTopic = topic;
        return 1;
    }
    std::vector<std::string> log;
    int helpTopic = -1;
};

// The destinations whose pictures "travel.ls" holds.
inline const std::vector<int> kPictured = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 15,
                                           16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 56, 58};

class TravelFixture : public testing::Test {
protected:
    explicit TravelFixture(int width = 800, int height = 600)
        : backend_(std::make_unique<plat::HeadlessBackend>()), surface_(width, height, 16) {
        plat::ResetMessageSystem();
        gAppActive.store(1);
        winMan_ = std::make_unique<WinMan>(new Canvas16(&surface_), nullptr);
        screenCanvas_.emplace(pgScreenCanvas, winMan_->Screen());
    }
    ~TravelFixture() override {
        screen_.reset();
        stripInstall_.reset();
        strip_.reset();
        resInstall_.reset();
        screenCanvas_.reset();
        winMan_->CancelUserExit();
        winMan_.reset();
        plat::ResetMessageSystem();
        gReachableDiscs = savedDiscs_;
        gHardDiscs = savedHard_;
    }

    void SetUp() override {
        ASSERT_TRUE(InstallProgramResources());
        module_ = *plat::GetModuleHandle(nullptr);
        for (int id : {1, 4, 9})
            module_.SetString(TravelPanel::kNameStringBase + id, "Place " + std::to_string(id));
        res_ = std::make_unique<Resource32>(&module_);
        resInstall_.emplace(pgRes, res_.get());
        for (const testkit::LibraryMember& m :
             testkit::TravelPanelPictures(winMan_->Screen()->width))
            drive_.Put(m.name, m.data);
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("travel.ls"),
                                              testkit::TravelLibraryMembers(kPictured)));
        gGameState.ResetGame();
        gReachableDiscs = 1;
        gHardDiscs = 1;  // disc 1 on a hard drive: no journey asks for it
        MakeStrip();
        screen_ = std::make_unique<GameScreen>(strip_.get());
    }
    // The strip the screen's panel attaches to; a test may put a recording one in first.
    virtual void MakeStrip() {
        strip_ = std::make_unique<TravelStrip>();
        stripInstall_.emplace(pgTravelStrip, strip_.get());
    }

    TravelPanel& Panel() { return *screen_->GetTravelPanel(); }
    TravelStrip& Strip() { return *pgTravelStrip; }
    Canvas* Composition() { return Panel().Composition(); }

    // The travel list, newest first as the game keeps it; every listed id available.
    static void SetList(const std::vector<int>& ids, int firstShown = 0) {
        gGameState.SetWord(kDestinationListOffset + kListCount, static_cast<uint16_t>(ids.size()));
        gGameState.SetWord(kDestinationListOffset + kListFirstShown,
                           static_cast<uint16_t>(firstShown));
        for (size_t i = 0; i < ids.size(); ++i) {
            gGameState.SetWord(kDestinationListOffset + kStateListHead + 2 * static_cast<int>(i),
                               static_cast<uint16_t>(ids[i]));
            if (ids[i] >= 0) gGameState.SetState(kDestinationStates, ids[i], 1);
        }
    }
    // The composition picture's value of a colour.
    uint32_t Value(uint32_t rgb) {
        Canvas16 probe(1, 1);
        return probe.SetColorRGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                 static_cast<uint8_t>(rgb));
    }
    // The middle of a strip slot on the screen.
    Point SlotCentre(int slot) {
        const Rect& r = Strip().Layout().slots[slot];
        return Point(Panel().Left() + (r.left + r.right) / 2,
                     Panel().Top() + (r.top + r.bottom) / 2);
    }
    // Opens the panel at once.
    void Open() {
        Panel().Open(1, 0);
        ASSERT_EQ(Panel().State(), SlidePanel::kOpen);
    }

    plat::ScopedBackend backend_;
    plat::MemorySurface surface_;
    std::unique_ptr<WinMan> winMan_;
    std::optional<testkit::ScopedInstall<Canvas>> screenCanvas_;
    plat::ResourceModule module_;
    std::unique_ptr<Resource32> res_;
    std::optional<testkit::ScopedInstall<Resource32>> resInstall_;
    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> filesInstall_{pgFileManager, &files_};
    JourneyHost host_;
    ScopedGameHost hostInstall_{host_};
    uint8_t savedDiscs_ = gReachableDiscs;
    uint8_t savedHard_ = gHardDiscs;
    std::unique_ptr<TravelStrip> strip_;
    std::optional<testkit::ScopedInstall<TravelStrip>> stripInstall_;
    std::unique_ptr<GameScreen> screen_;
};

}  // namespace travel_test
