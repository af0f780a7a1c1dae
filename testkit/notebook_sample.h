// The sample game's notebook: its page "notebook.gif" for the picture library, the character
// scene that asks about its topics, and that scene's still in "Stills.ls".
#pragma once

#include <string>
#include <vector>

#include "testkit/library_writer.h"

namespace testkit {

// Scene 3: its set-up entry puts topics 1-14 into the notebook (with topic 3 of a new game,
// two pages) and offers three replies, the second asking about a notebook topic. A topic
// picked sets byte variable 213 and goes back to the replies; "Goodbye" sets byte variable 214.
inline constexpr int kSampleNotebookScene = 3;
inline constexpr int kSampleTopicPickedVar = 213;
inline constexpr int kSampleSceneLeftVar = 214;
inline constexpr int kSampleNotebookTopics = 14;

// "notebook.gif": a slanted cream page with ruled lines and a tab at its top for the close
// label, on the see-through magenta, 227 x 253.
LibraryMember NotebookPage();
// The program text of scene 3 for the script assembler.
std::string NotebookSceneProgram();
// "Stills.ls": the still of scene 3.
std::vector<LibraryMember> SceneStills();

}  // namespace testkit
