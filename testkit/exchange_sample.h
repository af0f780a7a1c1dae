// The sample game's telephone exchange, reached from the box room's travel strip: destination 2,
// the phone room's operator (character scene 19), and below it the sub-destination 3, the
// switchboard (room 3), whose drawer of telephone tokens fills more of the inventory than its
// panel shows at once, in a world of its own whose ten textures give its load a progress window
// that moves on part of the way.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game/camera_state.h"
#include "testkit/sample_story.h"

namespace testkit {

inline constexpr int kSampleExchangeDestination = 2;     // travel row 2: scene 19
inline constexpr int kSampleSwitchboardDestination = 3;  // row 3, closed: row 2's sub-destination
inline constexpr int kSampleOperatorScene = 19;
inline constexpr int kSampleSwitchboardRoom = 3;
inline constexpr int kSampleSwitchboardWorld = 60;
inline constexpr int kSampleSwitchboardTextures = 10;
inline constexpr int kSampleOperatorSetUpVar = 290;
inline constexpr int kSampleOperatorPutThroughVar = 291;
inline constexpr int kSampleSwitchboardSetUpVar = 292;
// The tokens in the switchboard's drawer: more than the panel's 20 slots.
inline constexpr int kSampleFirstToken = 100;
inline constexpr int kSampleTokenCount = 24;

// Scene 19: the operator, over the hotel's title picture. Her set-up notes topics 4-14 (what
// she has heard on the line) in the notebook and offers four replies: a greeting, "Can you put
// me through?", a notebook topic and "Goodbye." Putting through offers five: the keeper, the
// archive, the switchboard, nobody and "Goodbye."; the switchboard sets byte variable 291 and
// goes there, "Goodbye." goes back to the box room, anything else back to the four replies.
std::string OperatorSceneProgram();
// The operator's replies as the reply menu shows them: her four (the third carries the mark
// "^1 " in the program), and the five of putting through.
inline constexpr const char* kSampleOperatorReplies[] = {
    "Good evening.", "Can you put me through?", "Ask about something in the notebook", "Goodbye."};
inline constexpr const char* kSampleOperatorPutThrough[] = {
    "The keeper at the gate, please.", "The archive, please.", "The switchboard, please.",
    "Nobody, thank you.", "Goodbye."};
// Room 3: its set-up puts the 24 tokens from item 100 on into the inventory and sets byte
// variable 292.
std::string SwitchboardRoomProgram();

// The operator's scene and the switchboard's room (their map records and programs, into 'out')
// and the switchboard's world (data folder 60 of the disc in 'folder'), seen from 'viewpoints'.
// False when a file cannot be written or a program does not assemble.
bool AddSampleExchange(const std::filesystem::path& folder,
                       const std::vector<CameraState>& viewpoints, StoryMembers& out);

}  // namespace testkit
