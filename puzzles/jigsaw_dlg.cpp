/*
 * Runs the jigsaw screens, each one a row of kJigsawInfo. Load checks the row, adopts or resets
 * the saved state buffer, and checks that the library holds the needed files. It then loads the
 * background twice: background_ stays clean and work_ receives the composed scene. Init reads the
 * targets and, on a fresh start, the start records, then loads the piece pictures and builds the
 * pieces from the stored records. stack_ keeps the z order, with its back as the top piece.
 * Dragging saves what lies under the held piece in scratch_, moves the piece with the pointer, and
 * on drop snaps it, checks for a solve and can end the dialog. SaveState writes the pieces back,
 * and OnNetMessage replays grabs, moves and drops received as mirror messages.
 */
#include "puzzles/jigsaw_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "core/file_manager.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/font.h"
#include "graphics/ink_key.h"
#include "platform/virtual_keys.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

constexpr int kFontId = 30008;
constexpr int kBannerTop = 460;
constexpr int kBannerTallTop = 580;
constexpr uint32_t kBannerInk = 0x0094FC;  // (0, 148, 252)
constexpr int kNetGrab = 36905;
constexpr int kNetDrop = 36906;
constexpr int kNetMove = 36907;

// Moving the pointer sends a move message of its own; a forwarded move must not come back.
bool gForwardingMove = false;

}  // namespace

// An out-of-range row gets template 0. The constructor still needs a template, and Load then
// refuses the row.
int JigsawDlg::TemplateOf(int row) {
    return row >= 0 && row < kJigsawRows ? static_cast<int>(kJigsawInfo[row].dialog) : 0;
}

JigsawDlg::JigsawDlg(int row) : PuzzleScreen(TemplateOf(row), kJigsawSolvedBase), askedRow_(row) {}

bool JigsawDlg::Load() {
    const int row = askedRow_;
    PuzzleKeyOn(WinScreen());
    if (row < 0 || row >= kJigsawRows) {
        DebugPrint(1, "JigsawDlg: row %d is not in the table\n", row);
        return false;
    }
    row_ = row;
    info_ = &kJigsawInfo[row];
    library_ = info_->library;
    tolerance_ = static_cast<int>(info_->tolerance);
    pieceCount_ = std::min<int>(info_->pieceCount, kJigsawMaxPieces);
    pictureCount_ = std::min<int>(static_cast<int>(info_->pictureCount), kJigsawMaxPictures);
    helpTopic_ = static_cast<int>(info_->helpTopic);
    skip_ = info_->skip;

    // stateSize_ is filled by the call. The buffer belongs to the game state, and the records,
    // once byte and subclass word are all reached through it.
    state_ = gGameState.PuzzleState(static_cast<int>(info_->stateIndex), 0, &stateSize_);
    // A count that does not fit this row (a foreign or damaged save) is taken as a fresh start
    // rather than trusted to place the once-only byte.
    switch (JigsawCheckState(state_, stateSize_, pieceCount_)) {
        case JigsawStateKind::Stored:
            storedCount_ = pieceCount_;
            break;
        case JigsawStateKind::Fresh:
            storedCount_ = 0;
            break;
        case JigsawStateKind::Foreign:
            DebugPrint(1,
                       "JigsawDlg: row %d: the stored state does not fit %d pieces; starting "
                       "afresh\n",
                       row, pieceCount_);
            storedCount_ = 0;
            // The reset clears everything from the count to the buffer's end, but only when the
            // buffer is at least long enough to reach the records.
            if (state_ != nullptr && stateSize_ >= kJigsawRecordsOffset)
                std::memset(state_ + kJigsawCountOffset, 0,
                            static_cast<size_t>(stateSize_ - kJigsawCountOffset));
            break;
    }
    // The buffer must hold the full layout for pieceCount_, up to the once byte and subclass word,
    // otherwise the screen does not open.
    if (state_ == nullptr || JigsawStateSize(pieceCount_) > stateSize_) {
        DebugPrint(1, "JigsawDlg: row %d: state buffer of %d bytes cannot hold %d pieces\n", row,
                   stateSize_, pieceCount_);
        return false;
    }

    // Every needed file is checked before any picture is loaded, so a missing member stops the
    // screen from opening instead of leaving pieces blank.
    for (const std::string& member : DataMembers())
        if (!LibraryHolds(member)) {
            DebugPrint(1, "JigsawDlg: row %d: no %s in %s; the screen does not open\n", row,
                       member.c_str(), info_->library);
            return false;
        }

    area_ = Rect(info_->area[0], info_->area[1], info_->area[2], info_->area[3], 1);
    skipPosition_ = 0;
    // Every slot gets its index, even ones past pieceCount_, because Unlink and the stack match
    // pieces by index.
    for (int i = 0; i < kJigsawMaxPieces; ++i)
        pieces_[i].index = i;

    background_ = LoadCanvas(info_->library, info_->background);
    // work_ is a second load of the same background file, kept apart so background_ stays a clean
    // copy for erasing pieces.
    work_ = background_ != nullptr ? LoadCanvas(info_->library, info_->background) : nullptr;
    if (background_ == nullptr || work_ == nullptr) {
        DebugPrint(1, "JigsawDlg: row %d: no background %s in %s\n", row, info_->background,
                   info_->library);
        return false;
    }
    PuzzleKeyOn(background_.get());
    PuzzleKeyOn(work_.get());
    if (pgRes != nullptr) font_ = pgRes->GetFont(kFontId);
    background_->font = font_;
    work_->font = font_;
    captionColor_ = PuzzleRgb(info_->captionColor);
    captionBorder_ = PuzzleRgb(info_->captionBorder);
    // PuzzleAtGamerLevel picks column 1 of the award and extra tables, and the score panel exists
    // only at that level and only when the row names one.
    const int level = PuzzleAtGamerLevel() ? 1 : 0;
    award_ = info_->award[level];
    extra_ = info_->extra[level];
    if (PuzzleAtGamerLevel() && info_->panel.id != 0) panel_.emplace(this, info_->panel);
    Customize(background_.get(), 0, nullptr, 8, 16, 0, 0, 640, 480);
    return true;
}

std::vector<std::string> JigsawDlg::PieceFiles() const {
    std::vector<std::string> files;
    // The start file is needed only when no stored positions exist. The target file is always
    // needed.
    if (storedCount_ == 0) files.emplace_back(info_->startFile);
    files.emplace_back(info_->targetFile);
    return files;
}

bool JigsawDlg::LibraryHolds(const std::string& member) const {
    if (pgFileManager == nullptr) return false;
    // Each call opens and closes the library for one member, so a missing file manager or a
    // library that fails to open makes every member count as missing.
    FileEntry* library = pgFileManager->Open(info_->library, 0);
    if (library == nullptr) return false;  // noted as it failed to open
    const bool found = pgFileManager->FindMember(library, member.c_str(), nullptr) >= 0;
    (void)pgFileManager->Close(library);
    return found;
}

JigsawDlg::~JigsawDlg() {
    // A held piece means GrabPiece hid and confined the pointer, so both are undone before the
    // dialog goes.
    if (held_ != nullptr) {
        if (MouseMan* mouse = Mouse()) {
            mouse->ShowMouse();
            mouse->ConfineToScreen();
        }
        held_ = nullptr;
    }
    scratch_.reset();
    for (auto& p : pictures_)
        p.reset();
    work_.reset();
    // The focus capture is released only if this dialog still holds it.
    if (pgWinMan != nullptr && pgWinMan->FocusCapture() == this)
        pgWinMan->SetFocusCapture(nullptr, 0);
}

uint8_t* JigsawDlg::OnceByte() const {
    // The once byte sits right after the records for this row's piece count, and the subclass word
    // 4 bytes past it. Both move when pieceCount_ changes.
    return state_ + JigsawOnceOffset(pieceCount_);
}

uint8_t* JigsawDlg::SubclassWord() const {
    return state_ + JigsawOnceOffset(pieceCount_) + 4;
}

const Rect* JigsawDlg::PanelRect() {
    if (!panel_) return nullptr;
    // The returned pointer is to a member copy that is refreshed on every call.
    panelRect_ = panel_->PanelRect();
    return &panelRect_;
}

// ---- opening ----

void JigsawDlg::Init() {
    CentreOnScreen();

    // Targets, read only as far as the table holds.
    targets_.clear();
    FileEntry* library =
        pgFileManager != nullptr ? pgFileManager->Open(info_->library, 0) : nullptr;
    if (library != nullptr) {
        uint8_t* bytes = nullptr;
        const int32_t size = pgFileManager->ReadMember(library, info_->targetFile, &bytes);
        std::unique_ptr<uint8_t[]> owned(bytes);
        if (bytes != nullptr && size > 0)
            targets_ = JigsawReadTargets({bytes, static_cast<size_t>(size)});
        if (targets_.empty())
            DebugPrint(1, "JigsawDlg: row %d: no targets in %s\n", row_, info_->targetFile);
        // On a fresh start the record area is zeroed and then filled from the start file. If the
        // file has fewer than kJigsawRecordSize*pieceCount_ bytes, the remaining pieces read as
        // all-zero records, and a longer file is cut to that size.
        if (storedCount_ == 0) {
            uint8_t* start = nullptr;
            const int32_t got = pgFileManager->ReadMember(library, info_->startFile, &start);
            std::unique_ptr<uint8_t[]> ownedStart(start);
            const int want = kJigsawRecordSize * pieceCount_;
            std::memset(state_ + kJigsawRecordsOffset, 0, static_cast<size_t>(want));
            if (start != nullptr && got > 0)
                std::memcpy(state_ + kJigsawRecordsOffset, start,
                            static_cast<size_t>(std::min(got, want)));
            else
                DebugPrint(1, "JigsawDlg: row %d: no start file %s\n", row_, info_->startFile);
            // On a fresh start of a row whose pieces can turn, the tip banner is shown.
            if (info_->turnStep != 0) banner_ = 1;
        }
        (void)pgFileManager->Close(library);
    }
    targetCount_ = static_cast<int>(targets_.size());

    int largest = 1;
    for (int n = 0; n < pictureCount_; ++n) {
        char name[32];
        // The pictures are numbered from 0 with the row's format. The largest side across all of
        // them sizes the square scratch canvas used for saving under a piece and for rotating it.
        std::snprintf(name, sizeof name, info_->pictureFormat, n);
        pictures_[n] = LoadCanvas(info_->library, name);
        if (pictures_[n] == nullptr) {
            DebugPrint(1, "JigsawDlg: row %d: piece picture %s missing\n", row_, name);
            continue;
        }
        PuzzleKeyOn(pictures_[n].get());
        largest = std::max({largest, pictures_[n]->width, pictures_[n]->height});
    }

    const std::vector<JigsawStored> stored =
        JigsawReadRecords(state_ + kJigsawRecordsOffset, pieceCount_);
    // The face count is clamped to 1 or 2 so that it can index facePictures and faceOrientation.
    const int faces = std::clamp<int>(info_->faces, 1, 2);
    for (int i = 0; i < pieceCount_; ++i) {
        JigsawPiece& p = pieces_[i];
        p.index = i;
        p.faceCount = static_cast<uint8_t>(faces);
        for (int f = 0; f < faces; ++f) {
            // Each face starts at orientation f, the number SetOrientation later compares with the
            // wanted orientation.
            p.facePictures[f] = PieceImageId(i, faces, f);
            p.faceOrientation[f] = static_cast<uint8_t>(f);
        }
        p.face = 0;
        p.picture = p.facePictures[0];
        p.turnStep = info_->turnStep;
        p.flags = info_->pieceFlags;
        p.scale = 100;
        const int w = p.picture != nullptr ? p.picture->width : 1;
        const int h = p.picture != nullptr ? p.picture->height : 1;
        // Only the top-left corner comes from the stored record. The size comes from the face
        // picture, or 1x1 when it is missing.
        p.rect =
            Rect(stored[i].left, stored[i].top, stored[i].left + w - 1, stored[i].top + h - 1, 0);
        p.orientation = 0;
        p.z = stored[i].z;
        // Pieces flagged nearest take whichever target lies closest to them. Others take the
        // target at their own index while one exists, and keep their previous target otherwise.
        if (p.flags & kPieceNearest) {
            NearestTarget(p);
        } else if (i < targetCount_) {
            p.targetX = targets_[i].x;
            p.targetY = targets_[i].y;
            p.targetIndex = static_cast<uint8_t>(i);
        }
    }

    scratch_ = work_->CreateCompatible(largest, largest);
    if (scratch_ == nullptr) DebugPrint(1, "JigsawDlg: no scratch canvas of %d pixels\n", largest);

    // stack_ is ordered by the stored z values, and the stored orientation is then applied to each
    // piece in it, which rotates its picture.
    stack_ = JigsawStackFromZ(stored);
    for (int i : stack_)
        SetOrientation(pieces_[i], stored[i].orientation & 7, 0);
    // cursor_ points at the top of the stack, where the next hit test starts.
    cursor_ = static_cast<int>(stack_.size()) - 1;

    // The Exit button's label is part of the face.
    Window* exit = GetDlgItem(kIdOK);
    const char* text = exit != nullptr ? exit->GetText() : nullptr;
    if (text != nullptr && font_ != nullptr) {
        // The label is centred on the button in dialog coordinates and drawn into both canvases,
        // so every later repaint keeps it.
        const int x = exit->Left() - Left() + (exit->Width() - font_->TextWidth(text)) / 2;
        const int ty = exit->Top() - Top() + (exit->Height() - font_->height) / 2;
        for (Canvas* c : {background_.get(), work_.get()}) {
            const uint32_t saved = c->color;
            c->SetColor(captionColor_.Rgb());
            c->DrawHotKeyTextAt(x, ty, text);
            c->color = saved;
        }
    }

    RestoreState();
    if (pgWinMan != nullptr) {
        pgWinMan->SetFocusCapture(this, 1);
        SetFocus();
        // Timers for the narration and the first tick start only after RestoreState, once the
        // dialog holds the focus capture.
        pgWinMan->SetTimer(this, kJigsawNarrationTimer, 1000);
        pgWinMan->SetTimer(this, kJigsawFirstTickTimer, 100);
    }
}

Canvas* JigsawDlg::PieceImageId(int piece, int faces, int face) {
    // Pictures are laid out piece-major. With 2 faces, piece 3 face 1 is picture 7. An index past
    // pictureCount_ gives nullptr, and such a piece is neither drawn nor hit.
    const int n = piece * faces + face;
    return n >= 0 && n < pictureCount_ ? pictures_[n].get() : nullptr;
}

// ---- painting ----

void JigsawDlg::Paint() {
    if (work_ == nullptr || background_ == nullptr) return;
    // Every paint rebuilds work_ from the clean background and then draws the pieces in stack
    // order, bottom first.
    CopyCanvasRect(work_.get(), 0, 0, background_.get(),
                   Rect(0, 0, background_->width - 1, background_->height - 1, 0));
    // On a 480-pixel screen the banner goes into work_ before the pieces, so pieces lie over it.
    // On taller screens it is drawn on the screen below the dialog after the surround.
    if (banner_ && ScreenHeight() == 480) ShowTipBanner(1);
    for (int i : stack_)
        DrawPiece(pieces_[i], work_.get(), 0);
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    CopyCanvasRect(screen, Left(), Top(), work_.get(),
                   Rect(0, 0, work_->width - 1, work_->height - 1, 0));
    pgWinMan->EndPaint();
    // The paint bracket gives the screen back as it found it: the key colour is set outside it,
    // for the panel's text.
    PuzzleKeyOn(WinScreen());
    PaintSurround();
    if (banner_ && ScreenHeight() >= 600) ShowTipBanner(1);
    if (panel_) {
        // The panel is started on the first paint that finds it not started.
        if (!panel_->counts.Started()) panel_->Start();
        panel_->Draw(WinScreen(), 3);
    }
}

void JigsawDlg::DrawPiece(const JigsawPiece& piece, Canvas* canvas, int flags) {
    if (piece.picture == nullptr || canvas == nullptr) return;
    // The saver restores the canvas's ink and key settings when the draw returns.
    CanvasStateSaver saved(canvas);
    canvas->SetInk(InkCopy, -1);
    canvas->SetKeySkip(1);
    const int w = piece.picture->width;
    const int h = piece.picture->height;
    Rect drawn = piece.rect;
    if (piece.scale == 100) {
        canvas->Blit(piece.rect.left, piece.rect.top, piece.picture);
    } else {
        // A scaled piece is centred across its rect. For example, width 80 at scale 50 gives sw =
        // 40 and x = left + 20. Vertically it is centred, or laid on the rect's bottom when the
        // piece has kPieceRefBottom.
        const int sw = std::max(1, w * piece.scale / 100);
        const int sh = std::max(1, h * piece.scale / 100);
        const int x = piece.rect.left + (RectWidth(piece.rect) - sw) / 2;
        const int y = (piece.flags & kPieceRefBottom)
                          ? piece.rect.bottom - sh + 1
                          : piece.rect.top + (RectHeight(piece.rect) - sh) / 2;
        canvas->StretchBlit(x, y, x + sw - 1, y + sh - 1, piece.picture, 0, 0, w - 1, h - 1);
        drawn = Rect(x, y, x + sw - 1, y + sh - 1, 0);
    }
    // Flag bit 0 also copies the area actually drawn from work_ to the screen.
    if (flags & 1) CopyToScreen(drawn);
}

void JigsawDlg::CopyToScreen(const Rect& r) {
    if (pgWinMan == nullptr || work_ == nullptr) return;
    // The rect is clipped to work_, so a piece partly dragged off it copies only its visible part.
    const Rect c = r.Intersect(0, 0, work_->width - 1, work_->height - 1);
    if (c.IsEmpty()) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    CopyCanvasRect(screen, Left() + c.left, Top() + c.top, work_.get(), c);
    pgWinMan->EndPaint();
    // The work canvas has no score panel in it: a piece that lay under the panel, taken away,
    // would wipe the panel's labels off the screen until the next full paint.
    const Rect* panel = PanelRect();
    if (panel != nullptr && panel_->counts.Started() &&
        !MoveRect(c, Left(), Top()).Intersect(*panel).IsEmpty()) {
        PuzzleKeyOn(WinScreen());
        panel_->Draw(WinScreen(), 3);
    }
}

void JigsawDlg::RestoreBackground(const JigsawPiece& piece) {
    // Copies the clean background under the piece's rect into work_, which erases the piece from
    // it.
    CopyCanvasRect(work_.get(), piece.rect.left, piece.rect.top, background_.get(), piece.rect);
}

void JigsawDlg::SaveUnder(const Rect& r) {
    if (scratch_ == nullptr || work_ == nullptr) return;
    const int w = RectWidth(r), h = RectHeight(r);
    // scratch_ is resized to exactly the rect, because RestoreUnder copies the whole of scratch_
    // back. If the resize fails, nothing is saved.
    if (scratch_->width != w || scratch_->height != h) {
        if (!scratch_->SetSize(w, h)) return;
    }
    CopyCanvasRect(scratch_.get(), 0, 0, work_.get(), r);
}

void JigsawDlg::RestoreUnder(const Rect& r) {
    if (scratch_ == nullptr || work_ == nullptr) return;
    // The restore assumes that the last SaveUnder was for a rect of this size, which is how
    // MoveHeldPiece and TurnHeldPiece pair them.
    CopyCanvasRect(work_.get(), r.left, r.top, scratch_.get(),
                   Rect(0, 0, scratch_->width - 1, scratch_->height - 1, 0));
}

void JigsawDlg::RedrawPieces(const JigsawPiece* piece) {
    for (int i : stack_)
        DrawPiece(pieces_[i], work_.get(), 0);
    if (piece != nullptr) CopyToScreen(piece->rect);
}

void JigsawDlg::ShowTipBanner(int show) {
    char text[76] = {};
    if (pgRes != nullptr) pgRes->GetString(kStrJigsawTip, text, sizeof text);
    // The width is measured only when showing and kept in bannerWidth_, so a later hide erases the
    // same box.
    if (show && font_ != nullptr) bannerWidth_ = font_->TextWidth(text);
    const bool tall = ScreenHeight() >= 600;
    if (!tall) {
        // The short-screen banner lies in work_ along its bottom, from y 460 to 479. Showing it
        // only changes work_, and the next Paint or CopyToScreen puts it on screen.
        const Rect box(0, kBannerTop, bannerWidth_ + 9, 479, 0);
        if (show) {
            FillCanvasRect(work_.get(), box, 0);
            if (work_ != nullptr && font_ != nullptr) {
                const uint32_t saved = work_->color;
                work_->SetColor(kBannerInk);
                work_->DrawFontText(5, kBannerTop, text);
                work_->color = saved;
            }
        } else {
            CopyCanvasRect(work_.get(), box.left, box.top, background_.get(), box);
            CopyToScreen(box);
        }
    } else if (pgWinMan != nullptr) {
        // On tall screens the banner is drawn straight onto the screen at y 580, below the
        // 480-pixel dialog, and hiding fills its box with colour 0.
        const Rect box(0, kBannerTallTop, bannerWidth_ + 9, 599, 0);
        Canvas* screen = pgWinMan->BeginPaint(nullptr);
        if (show && font_ != nullptr) {
            Font* const saved = screen->font;
            screen->font = font_;
            screen->SetColor(kBannerInk);
            screen->DrawFontText(5, kBannerTallTop, text);
            screen->font = saved;
        } else if (!show) {
            FillCanvasRect(screen, box, 0);
        }
        pgWinMan->EndPaint();
    }
    banner_ = show ? 1 : 0;
}

// ---- pieces ----

Point JigsawDlg::ReferencePoint(const JigsawPiece& piece) const {
    return JigsawReferencePoint(piece.rect, piece.flags);
}

void JigsawDlg::NearestTarget(JigsawPiece& piece) {
    const int t = JigsawNearestTarget(ReferencePoint(piece), targets_);
    // With no targets the index is negative, and the piece keeps the target it had.
    if (t < 0) return;
    piece.targetX = targets_[t].x;
    piece.targetY = targets_[t].y;
    piece.targetIndex = static_cast<uint8_t>(t);
}

JigsawPiece* JigsawDlg::PieceAtNext(int x, int y) {
    // The search starts at cursor_, clipped to the top of the stack, and walks downward so the
    // topmost piece wins. A hit leaves cursor_ just below it, so the next call at the same point
    // finds the piece underneath. A miss sets cursor_ to -1.
    for (int k = std::min(cursor_, static_cast<int>(stack_.size()) - 1); k >= 0; --k) {
        JigsawPiece& p = pieces_[stack_[k]];
        if (p.picture == nullptr) continue;
        if (x < p.rect.left || x > p.rect.right || y < p.rect.top || y > p.rect.bottom) continue;
        // Outside the picture (-1) counts as not hit, as does a key-colour pixel.
        if (p.picture->IsPixelKey(x - p.rect.left, y - p.rect.top) != 0) continue;
        cursor_ = k - 1;
        return &p;
    }
    cursor_ = -1;
    return nullptr;
}

JigsawPiece* JigsawDlg::PieceAt(int x, int y) {
    cursor_ = static_cast<int>(stack_.size()) - 1;
    return PieceAtNext(x, y);
}

void JigsawDlg::Unlink(JigsawPiece& piece) {
    // Removes every entry equal to the piece's index. PushFront then appends it at the back, the
    // top of the stack, which is drawn last and hit first.
    stack_.erase(std::remove(stack_.begin(), stack_.end(), piece.index), stack_.end());
}

void JigsawDlg::PushFront(JigsawPiece& piece) {
    Unlink(piece);
    stack_.push_back(piece.index);
}

void JigsawDlg::ConfineHeld() {
    MouseMan* mouse = Mouse();
    if (held_ == nullptr || mouse == nullptr) return;
    // area_ is in dialog coordinates, so it is moved to screen coordinates to match the pointer
    // before the confinement is computed from the grab point.
    const Rect screenArea = MoveRect(area_, Left(), Top());
    const Rect c = JigsawGrabConfinement(last_, MoveRect(held_->rect, Left(), Top()), screenArea);
    mouse->ConfineMouse(c.left, c.top, c.right, c.bottom);
}

void JigsawDlg::GrabPiece(JigsawPiece& piece, int x, int y) {
    // The steps go in order. The piece is raised and erased from work_, and the others are redrawn
    // so work_ shows the scene without it. Only then is the area under its rect saved, which keeps
    // scratch_ free of the held piece.
    PushFront(piece);
    RestoreBackground(piece);
    for (int i : stack_)
        if (i != piece.index) DrawPiece(pieces_[i], work_.get(), 0);
    SaveUnder(piece.rect);
    if (MouseMan* mouse = Mouse()) mouse->HideMouse(1);
    DrawPiece(piece, work_.get(), 1);
    held_ = &piece;
    // last_ is in screen coordinates while piece rects are in dialog coordinates. Only pointer
    // deltas move the rect, so the two never mix.
    last_ = Point(x, y);
    ConfineHeld();
}

void JigsawDlg::MoveHeldPiece(int x, int y) {
    if (held_ == nullptr) return;
    const Rect old = held_->rect;
    RestoreUnder(old);
    // The rect shifts by the pointer's delta. For example, last (100,100) moved to (105,98) shifts
    // it by (5,-2). Copying the old rect afterwards puts the area the piece left back on the
    // screen.
    held_->rect = MoveRect(old, x - last_.x, y - last_.y);
    last_ = Point(x, y);
    SaveUnder(held_->rect);
    DrawPiece(*held_, work_.get(), 1);
    CopyToScreen(old);
}

void JigsawDlg::SnapHeldPiece() {
    if (held_ == nullptr) return;
    // A nearest-flagged piece picks its target again at the drop, from wherever it now lies.
    if (held_->flags & kPieceNearest) NearestTarget(*held_);
    int dx = 0, dy = 0;
    if (!JigsawSnapStep(held_->rect, held_->flags, held_->orientation,
                        Point(held_->targetX, held_->targetY), tolerance_, &dx, &dy))
        return;
    // The snap offset goes through OnMouseMove while held_ is still set, so it gets the same panel
    // check and redraw as a real move.
    OnMouseMove(last_.x + dx, last_.y + dy);
}

void JigsawDlg::DropHeldPiece() {
    SnapHeldPiece();
    if (MouseMan* mouse = Mouse()) {
        mouse->ShowMouse();
        mouse->ConfineToScreen();
    }
    // held_ is cleared before the solved check, so ending the dialog finds no piece held.
    held_ = nullptr;
    if (IsSolved()) EndDialog(0);
}

int JigsawDlg::IsSolved() {
    std::vector<JigsawPlacement> placed(static_cast<size_t>(pieceCount_));
    for (int i = 0; i < pieceCount_; ++i) {
        placed[i].rect = pieces_[i].rect;
        placed[i].orientation = pieces_[i].orientation;
        placed[i].target = Point(pieces_[i].targetX, pieces_[i].targetY);
    }
    // Rows 3 and 5 are passed to the check with the cards flag set.
    const bool cards = row_ == 3 || row_ == 5;
    if (!JigsawAllPlaced(placed, tolerance_, targets_, targetCount_, cards)) return 0;
    gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
    return 1;
}

void JigsawDlg::SetOrientation(JigsawPiece& piece, int orientation, int keepInside) {
    const int o = orientation & 7;
    // The orientation is kept to 0-7, and the face alternates with it. With two faces, orientation
    // 3 gives face 1.
    const int face = o % std::max<int>(piece.faceCount, 1);
    piece.face = static_cast<uint8_t>(face);
    piece.picture = piece.facePictures[face];
    if (piece.picture != nullptr) {
        const int r = piece.faceOrientation[face];
        const JigsawTurn turn = JigsawTurnPlan(r, o);
        // Pictures are turned in place with scratch_ as the work canvas, which is grown first when
        // its area is smaller than the picture's.
        if (turn.quarters > 0 && scratch_ != nullptr &&
            int64_t{scratch_->width} * scratch_->height <
                int64_t{piece.picture->width} * piece.picture->height)
            (void)scratch_->SetSize(piece.picture->width, piece.picture->height);
        int done = 0;
        for (int q = 0; q < turn.quarters; ++q) {
            if (scratch_ == nullptr || piece.picture->Rotate(scratch_.get(), turn.direction) == 0) {
                DebugPrint(1, "JigsawDlg: piece %d could not be turned\n", piece.index);
                break;
            }
            ++done;
        }
        // Each completed quarter turn counts 2 of the 8 orientation steps. A failed rotation stops
        // the loop, so only the quarters actually done are recorded.
        piece.faceOrientation[face] = static_cast<uint8_t>((r + 2 * done * turn.direction) & 7);
        // The rect takes the turned picture's size, so an odd number of quarters swaps its width
        // and height.
        piece.rect.right = piece.rect.left + piece.picture->width - 1;
        piece.rect.bottom = piece.rect.top + piece.picture->height - 1;
    }
    piece.orientation = static_cast<uint8_t>(o);
    if (keepInside)
        piece.rect = JigsawKeepInside(piece.rect, area_, PanelRect(), Point(Left(), Top()),
                                      ScreenWidth(), ScreenHeight());
}

void JigsawDlg::TurnHeldPiece(int delta) {
    if (delta == 0 || held_ == nullptr) return;
    const Rect old = held_->rect;
    RestoreUnder(old);
    // For example, orientation 7 with delta 2 gives 9 & 7 = 1. keepInside pulls the turned rect
    // back inside the area, the screen and clear of the panel.
    SetOrientation(*held_, (held_->orientation + delta) & 7, 1);
    SaveUnder(held_->rect);
    DrawPiece(*held_, work_.get(), 1);
    CopyToScreen(old);
    const Rect s = MoveRect(held_->rect, Left(), Top());
    // If the turn leaves the pointer right of or below the turned piece, the pointer is moved to
    // the piece's centre so later deltas still drag it.
    if (last_.x > s.right || last_.y > s.bottom) {
        last_ = Point(s.left + RectWidth(s) / 2, s.top + RectHeight(s) / 2);
        if (MouseMan* mouse = Mouse()) mouse->SetMousePos(last_.x, last_.y);
    }
    ConfineHeld();
}

bool JigsawDlg::SortByBottom(int direction) {
    std::vector<Rect> rects(static_cast<size_t>(pieceCount_));
    for (int i = 0; i < pieceCount_; ++i)
        rects[i] = pieces_[i].rect;
    if (!JigsawSortByBottom(stack_, rects, direction)) return false;
    // The sort reorders stack_, so the hit cursor goes back to the top.
    cursor_ = static_cast<int>(stack_.size()) - 1;
    return true;
}

// ---- input ----

void JigsawDlg::PassToChild(int x, int y, bool down) {
    if (pgWinMan == nullptr) return;
    // The capture is dropped so the child window gets the click. It is retaken afterwards unless
    // the click ended the dialog, as the Exit button does.
    pgWinMan->SetFocusCapture(nullptr, 0);
    Window* w = pgWinMan->InWindow(x, y);
    if (w != nullptr && w != this) {
        if (down)
            w->OnLBDown(x, y);
        else
            w->OnLBUp(x, y);
    }
    if (IsEnded()) return;
    pgWinMan->SetFocusCapture(this, 1);
    SetFocus();
}

void JigsawDlg::OnLBDown(int x, int y) {
    if (banner_) ShowTipBanner(0);
    JigsawPiece* piece = PieceAt(x - Left(), y - Top());
    // A fixed piece cannot be grabbed, and a click on it goes to the window under the pointer, not
    // to the piece beneath.
    if (piece != nullptr && (piece->flags & kPieceFixed)) piece = nullptr;
    if (piece != nullptr)
        GrabPiece(*piece, x, y);
    else
        PassToChild(x, y, true);
}

void JigsawDlg::OnLBUp(int x, int y) {
    if (held_ != nullptr)
        DropHeldPiece();
    else
        PassToChild(x, y, false);
}

void JigsawDlg::OnMouseMove(int x, int y) {
    // A move forwarded to a child can come back here as a move message, and the flag makes that
    // return pass do nothing.
    if (gForwardingMove) return;
    if (held_ == nullptr) {
        if (pgWinMan == nullptr) return;
        Window* w = pgWinMan->InWindow(x, y);
        if (w != nullptr && w != this) {
            gForwardingMove = true;
            w->OnMouseMove(x, y);
            gForwardingMove = false;
            pgWinMan->SetFocusCapture(this, 1);
            SetFocus();
        }
        return;
    }
    if (const Rect* panel = PanelRect()) {
        // A held piece is kept off the score panel by changing the pointer's target. When that
        // changes it, the real pointer is moved there too.
        const Point to =
            JigsawKeepOffPanel(last_, MoveRect(held_->rect, Left(), Top()), *panel, Point(x, y));
        if (to != Point(x, y)) {
            x = to.x;
            y = to.y;
            if (MouseMan* mouse = Mouse()) mouse->SetMousePos(x, y);
        }
    }
    if (x != last_.x || y != last_.y) MoveHeldPiece(x, y);
}

void JigsawDlg::OnKeyDown(int key) {
    switch (key) {
        case plat::VK_ESCAPE:
            EndDialog(0);
            return;
        case plat::VK_LEFT:
            // The arrows turn a held piece by its own turnStep, and only for pieces that can turn.
            if (held_ != nullptr && held_->turnStep != 0) TurnHeldPiece(-held_->turnStep);
            return;
        case plat::VK_RIGHT:
            if (held_ != nullptr && held_->turnStep != 0) TurnHeldPiece(held_->turnStep);
            return;
        case plat::VK_F1:
        case plat::VK_F4:
            PuzzleScreen::OnKeyDown(key);
            return;
        default:
            return;
    }
}

void JigsawDlg::PointerBeforeHelp() {
    helpHolding_ = held_ != nullptr;
    // While a piece is held the pointer is where the last move left it.
    helpPointer_ = last_;
    MouseMan* mouse = Mouse();
    if (helpHolding_ && mouse != nullptr) {
        mouse->ShowMouse();
        mouse->ConfineToScreen();
    }
}

void JigsawDlg::PointerAfterHelp() {
    if (!helpHolding_) return;
    if (MouseMan* mouse = Mouse()) mouse->HideMouse(1);
    if (held_ != nullptr) {
        // The release ends the hold at the pointer as it is now.
        OnMouseMove(helpPointer_.x, helpPointer_.y);
        OnLBUp(helpPointer_.x, helpPointer_.y);
    }
}

void JigsawDlg::OnCommand(Window* sender, int /*code*/) {
    if (sender == nullptr) return;
    if (sender->GetID() == kIdOK || sender->GetID() == kIdCancel) EndDialog(0);
}

// ---- state ----

void JigsawDlg::SaveState() {
    // Nothing is written without a state buffer. The base class saves its part first.
    if (state_ == nullptr) return;
    PuzzleScreen::SaveState();
    std::vector<JigsawStored> out(static_cast<size_t>(pieceCount_));
    // z is the piece's position in stack_. Stack {4,1,0} gives piece 4 z 0, piece 1 z 1 and piece
    // 0 z 2.
    for (size_t k = 0; k < stack_.size(); ++k)
        pieces_[stack_[k]].z = static_cast<uint8_t>(k);
    for (int i = 0; i < pieceCount_; ++i) {
        out[i].left = static_cast<int16_t>(pieces_[i].rect.left);
        out[i].top = static_cast<int16_t>(pieces_[i].rect.top);
        out[i].orientation = pieces_[i].orientation;
        out[i].z = pieces_[i].z;
    }
    PutLe16(state_ + kJigsawCountOffset, static_cast<uint16_t>(pieceCount_));
    JigsawWriteRecords(state_ + kJigsawRecordsOffset, out);
}

// ---- the mirror ----

void JigsawDlg::OnNetMessage(int type, const uint8_t* bytes, size_t size) {
    // A mirror message needs 25 bytes: four little-endian 32-bit values at offsets 8 to 23, then
    // an outcome byte at 24. The first 8 bytes are not read.
    constexpr size_t kNeeded = 8 + 16 + 1;
    if (bytes == nullptr || size < kNeeded) {
        DebugPrint(1, "JigsawDlg: a mirror message of %zu bytes is too short\n", size);
        return;
    }
    const int index = ReadLe32(bytes + 8);
    const int x = ReadLe32(bytes + 12);
    const int y = ReadLe32(bytes + 16);
    const int orientation = ReadLe32(bytes + 20);
    switch (type) {
        case kPuzzleNetOutcome:
            gGameState.SetByteVar(kPuzzleOutcomeVar, bytes[24]);
            return;
        case kNetGrab: {
            JigsawPiece* found = nullptr;
            // A grab names a piece by index, and it is taken only if that index is in stack_.
            // After the grab, control falls to the shared move-and-turn code below.
            for (auto k = stack_.rbegin(); k != stack_.rend(); ++k)
                if (*k == index) found = &pieces_[*k];
            if (found == nullptr) return;
            GrabPiece(*found, x, y);
            break;
        }
        case kNetDrop:
            if (held_ == nullptr) return;
            // A drop moves to the sent point and releases, without applying the sent orientation.
            if (x != last_.x || y != last_.y) MoveHeldPiece(x, y);
            DropHeldPiece();
            return;
        case kNetMove:
            break;
        default:
            return;
    }
    if (held_ == nullptr) return;
    if (x != last_.x || y != last_.y) MoveHeldPiece(x, y);
    // The turn is the difference between orientations. For example, held at 2 with 6 sent gives
    // TurnHeldPiece(4).
    if (orientation != held_->orientation) TurnHeldPiece(orientation - held_->orientation);
}

// ---- the plain jigsaw ----
