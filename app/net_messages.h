// The game messages that players of one shared game would exchange, and what each does here. A
// message is a signed 32-bit total size at byte 0, a 16-bit code at byte 12, a signed 32-bit
// parameter at byte 16 and its payload from byte 20; bytes 4-11 are not read. Messages come from
// outside the program: every size, text and index is checked before it is used. The program has
// no connection of its own; whatever delivers messages hands them to DispatchNetMessage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct CameraState;

inline constexpr int kNetHeaderSize = 20;
inline constexpr int kNetCodeOffset = 12;
inline constexpr int kNetParamOffset = 16;

// Message codes; the turn codes 8197-8201 are the chat strip's (menus/chat_dlg.h).
inline constexpr int kNetChatText = 4100;
inline constexpr int kNetNewGame = 8202;
inline constexpr int kNetGameStateBytes = 8203;
inline constexpr int kNetHostSaved = 12300;
inline constexpr int kNetConnectionLost = 12301;
inline constexpr int kNetCamera = 16400;
inline constexpr int kNetVerbMenu = 16401;
inline constexpr int kNetVerbChosen = 16402;
inline constexpr int kNetInventoryOpen = 20499;
inline constexpr int kNetInventoryClose = 20500;
inline constexpr int kNetCombine = 20503;
inline constexpr int kNetExamine = 20504;
inline constexpr int kNetExamined = 20505;
inline constexpr int kNetTravelOpen = 24603;
inline constexpr int kNetTravelClose = 24604;
inline constexpr int kNetTravelSelect = 24605;
inline constexpr int kNetTravel = 24606;
inline constexpr int kNetNotebookOpen = 28703;
inline constexpr int kNetNotebookClose = 28704;
inline constexpr int kNetReplyValue = 28705;
inline constexpr int kNetNotebookPage = 28706;
inline constexpr int kNetResponse = 32805;
inline constexpr int kNetSpecialScreen = 36902;
inline constexpr int kNetPuzzleFirst = 36903;
inline constexpr int kNetPuzzleLast = 36908;

// The parameter of a puzzle message: which kind of screen the named window must be.
inline constexpr int kNetPuzzleDialog = 0;
inline constexpr int kNetPuzzleJigsaw = 1;

inline constexpr char kNetHostPlayerLine[] = "You are now the HOST player";
inline constexpr char kNetHostSavedLine[] = "HOST just saved the game";
inline constexpr char kNetLostText[] =
    "The remote connection has been lost.\nThe game will continue without the connection";
inline constexpr char kNetLostCaption[] = "WARNING";

// What the messages act on. The program's objects answer through AppNetMessageTarget; a test
// hands its own.
class NetMessageTarget {
public:
    virtual ~NetMessageTarget() = default;
    // The chat strip: a line (system 1 for the program's own lines), a turn message with its
    // text (null when it has none).
    virtual void AddChatLine(const char* text, int system) = 0;
    virtual void ChatTurn(int own, int code, const char* text) = 0;
    virtual void ConnectionLost() = 0;
    virtual void BeginNewGame() = 0;
    // 'bytes' lie inside the game state record from 'offset' on.
    virtual void WriteGameState(size_t offset, std::span<const uint8_t> bytes) = 0;
    virtual void SetCamera(const CameraState& state) = 0;
    virtual void ShowVerbMenu(int region, int x, int y) = 0;
    virtual void EndVerbMenu(int choice) = 0;
    // Open 1 slides the panel open; 0 leaves peek mode and closes it.
    virtual void InventoryPanel(int open) = 0;
    virtual void CombineItems(int a, int positionA, int b, int positionB) = 0;
    virtual void ExamineItem(int item) = 0;
    virtual void RemoteExamined() = 0;
    virtual void TravelPanel(int open) = 0;
    virtual void SelectDestination(int row) = 0;
    virtual void TravelTo(int row) = 0;
    // Open 1 slides the notebook open; 0 closes and clears it.
    virtual void NotebookPanel(int open) = 0;
    virtual void ShowNotebookPage(int page) = 0;
    virtual void SetReplyValue(int value) = 0;
    virtual void ChooseResponse(int response) = 0;
    virtual void RunSpecialScreen(int entry, int32_t a, int32_t b) = 0;
    // A puzzle message for the top-level window 'window', which must be a screen of 'kind';
    // 'payload' is the whole payload (its first two values are the header).
    virtual void PuzzleMessage(int code, int window, int kind,
                               std::span<const uint8_t> payload) = 0;
};

// The program's objects, each skipped while it does not exist.
class AppNetMessageTarget : public NetMessageTarget {
public:
    void AddChatLine(const char* text, int system) override;
    void ChatTurn(int own, int code, const char* text) override;
    void ConnectionLost() override;
    void BeginNewGame() override;
    void WriteGameState(size_t offset, std::span<const uint8_t> bytes) override;
    void SetCamera(const CameraState& state) override;
    void ShowVerbMenu(int region, int x, int y) override;
    void EndVerbMenu(int choice) override;
    void InventoryPanel(int open) override;
    void CombineItems(int a, int positionA, int b, int positionB) override;
    void ExamineItem(int item) override;
    void RemoteExamined() override;
    void TravelPanel(int open) override;
    void SelectDestination(int row) override;
    void TravelTo(int row) override;
    void NotebookPanel(int open) override;
    void ShowNotebookPage(int page) override;
    void SetReplyValue(int value) override;
    void ChooseResponse(int response) override;
    void RunSpecialScreen(int entry, int32_t a, int32_t b) override;
    void PuzzleMessage(int code, int window, int kind, std::span<const uint8_t> payload) override;
};

// Not called by the game: acts on one message, for whatever delivers them (nothing does). 'own'
// is set for the player's own messages, which most codes ignore.
// 1 when the message was acted on; 0 when it was ignored (own, or a code that does nothing) or
// refused (a size, text or value that does not fit; a debug line says which).
int DispatchNetMessage(int own, std::span<const uint8_t> message, NetMessageTarget& target);
// The same on the program's objects.
int DispatchNetMessage(int own, std::span<const uint8_t> message);
