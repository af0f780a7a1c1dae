#include "puzzles/special_screen_launchers.h"

#include "core/debug_log.h"
#include "game/game_state.h"

// Grows by one entry per launch and is never cleared here, so whoever reads it empties it when a
// fresh record is needed.
std::vector<SpecialScreenLaunch> gSpecialScreenLaunches;
uint8_t gStandInPuzzleOutcome = 0;

namespace {

void LaunchStandIn(const char* screen, int32_t a, int32_t b) {
    DebugPrint(2, "%s::Run(%d, %d): screen not built yet\n", screen, a, b);
    gSpecialScreenLaunches.push_back({screen, a, b});
    gGameState.SetByteVar(kPuzzleOutcomeVar, gStandInPuzzleOutcome);
}

}  // namespace

// Only logs the request at level 5; no state is changed.
void ResetPuzzleTimeUsed(int n) {
    DebugPrint(5, "ResetPuzzleTimeUsed(%d): puzzle clocks not built yet\n", n);
}

// Every launcher below passes its own class name to LaunchStandIn, and that name is the one
// recorded.
void KeypadCodePuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("KeypadCodePuzzle", a, b);
}

void JigsawPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("JigsawPuzzle", a, b);
}

void DominoPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("DominoPuzzle", a, b);
}

void KeygPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("KeygPuzzle", a, b);
}

void BriefcasePuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("BriefcasePuzzle", a, b);
}

void BraillePuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("BraillePuzzle", a, b);
}

void CircuitPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("CircuitPuzzle", a, b);
}

void PasscardPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("PasscardPuzzle", a, b);
}

void NameTagPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("NameTagPuzzle", a, b);
}

void GearPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("GearPuzzle", a, b);
}

void BrickRowsPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("BrickRowsPuzzle", a, b);
}

void AtmPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("AtmPuzzle", a, b);
}

void PhonePuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("PhonePuzzle", a, b);
}

void BrainPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("BrainPuzzle", a, b);
}

void VideoPhoneDlg::Run(int32_t a, int32_t b) {
    LaunchStandIn("VideoPhoneDlg", a, b);
}

void MagKeyPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("MagKeyPuzzle", a, b);
}

void BrickPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("BrickPuzzle", a, b);
}

void CellDoorPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("CellDoorPuzzle", a, b);
}

void FightGame::Run(int32_t a, int32_t b) {
    LaunchStandIn("FightGame", a, b);
}

void LetterKeyPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("LetterKeyPuzzle", a, b);
}

void ChessJigsaw::Run(int32_t a, int32_t b) {
    LaunchStandIn("ChessJigsaw", a, b);
}

void CompTerminalDlg::Run(int32_t a, int32_t b) {
    LaunchStandIn("CompTerminalDlg", a, b);
}

void KeypadPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("KeypadPuzzle", a, b);
}

void ChessPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("ChessPuzzle", a, b);
}

void CredoPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("CredoPuzzle", a, b);
}

void VersePuzzleDlg::Run(int32_t a, int32_t b) {
    LaunchStandIn("VersePuzzleDlg", a, b);
}

void ClockPuzzle::Run(int32_t a, int32_t b) {
    LaunchStandIn("ClockPuzzle", a, b);
}

void PassPictureDlg::Run(int32_t a, int32_t b) {
    LaunchStandIn("PassPictureDlg", a, b);
}
