/*
 * Runs the gallery as a chain of steps: each call of RunFrame does one step, and a step hands over
 * by setting state and usually stepStart, from which the timed steps work out how far they are.
 * The page is composed once in a work slot, faded in, and from then on hover changes are painted
 * straight on the back buffer and wiped with the bare background. Clicks lead to the other page,
 * to another screen or into the viewer, which keeps a copy of the gallery to fade back to. Leaving
 * frees the slots and sets the first step again, so the next opening rebuilds everything.
 */
#include "screens/cg_gallery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assets/config.h"
#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "scenario/scr_engine.h"
#include "screens/screen_protocol.h"
#include "screens/screen_shared.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "state/modes.h"
#include "state/sysinfo.h"

namespace {

// Work slots.
constexpr int kOldScreen = 0;  // what was on screen before, for the fade in
constexpr int kPage = 1;       // the page as drawn
constexpr int kSprites = 2;
constexpr int kBareBase = 3;   // the page background without thumbnails
constexpr int kSheet = 4;      // the page's thumbnails
constexpr int kPicture = 5;    // the event picture shown
// The black 800 x 600 frame with the picture in it; at closing it is refilled with what the viewer
// last showed.
constexpr int kViewScreen = 6;
constexpr int kBeforeView = 7;
// The gallery as it looked when the viewer opened, hover included; ViewerOut fades to it.
constexpr int kReturnPage = 8;
constexpr int kLastSlot = 11;

constexpr int32_t kFadeMs = 500;
constexpr int32_t kExitWaitMs = 500;
constexpr int32_t kViewFadeMs = 500;
constexpr int32_t kPulseMs = 500;

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kThumbW = 115, kThumbH = 85;
constexpr int kColumns = 6;
constexpr int kTabSize = 24;

// The area the cell frame and the thumbnails are redrawn in.
constexpr int kCellsX = 35, kCellsY = 122, kCellsW = 731, kCellsH = 367;

// Hover pictures of the bottom buttons 2 to 4 in the sprite sheet: source
// x, y, size, and where they go.
struct SButtonPart {
  int sx, sy, w, h, x, y;
};
// Indexed by bottomButton - 2, so button 2 is entry 0 and button 4 is entry 2.
constexpr SButtonPart kButtonParts[3] = {
    {247, 22, 126, 22, 133, 535},  // scene replay
    {243, 44, 122, 22, 274, 535},  // music room
    {121, 66, 62, 29, 726, 564},   // back
};
constexpr SButtonPart kOwnButton = {121, 0, 98, 22, 18, 535};
// Here x and y are offsets from the thumbnail's corner, not screen positions: the 121 x 91 frame
// stands 3 pixels out on every side of a 115 x 85 thumbnail.
constexpr SButtonPart kCellFrame = {0, 0, 121, 91, -3, -3};

CDib* Back() { return cdib[CDIB_BACK_BUFFER]; }
uint32_t Now() { return static_cast<uint32_t>(ScreenNow()); }
// A negative reading counts as 0, so no step computes its level or angle from a time before its
// start.
int32_t Since(uint32_t start) {
  const int32_t e = ElapsedSince(static_cast<int32_t>(start));
  return e < 0 ? 0 : e;
}

// Right and bottom edges lie outside, so two rectangles that share an edge never both contain the
// pointer.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A slot holding a copy of another surface at its size.
void CopySlot(int dst, int src, HWND hwnd) {
  // A missing source leaves a 0 x 0 slot and copies nothing.
  CDib* from = cdib[src];
  const int w = from ? from->GetWidth() : 0;
  const int h = from ? from->GetHeight() : 0;
  CDib* to = RemakeSlot(dst, hwnd, w, h);
  if (from) BltRect(to, 0, 0, from, 0, 0, w, h);
}

void DrawPart(CDib* dst, const SButtonPart& p, CDib* sprites) {
  BltRectAlpha(dst, p.x, p.y, sprites, p.sx, p.sy, p.w, p.h);
}

// Takes the same place from the bare background, which has no thumbnails, current-tab mark or lit
// own button; restoring over one of those would erase it.
void RestorePart(const SButtonPart& p) { BltRect(Back(), p.x, p.y, cdib[kBareBase], p.x, p.y, p.w, p.h); }

}  // namespace

CCgGallery::CCgGallery() {
  for (int c = 0; c < kCells; ++c) {
    const int col = c % kColumns, line = c / kColumns;
    cellRect[c] = RECT{38 + 122 * col, 125 + 92 * line, 153 + 122 * col, 210 + 92 * line};
  }
  for (int k = 0; k < kPages; ++k) tabRect[k] = RECT{686 + 33 * k, 67, 710 + 33 * k, 91};
  bottomRect[0] = RECT{18, 535, 116, 557};
  bottomRect[1] = RECT{133, 535, 259, 557};
  bottomRect[2] = RECT{274, 535, 396, 557};
  bottomRect[3] = RECT{726, 564, 788, 593};
  page = PageFromConfig(g_config.cgPage);
}

CCgGallery::~CCgGallery() {}

int8_t CCgGallery::PageFromConfig(uint8_t stored) { return stored < kPages ? static_cast<int8_t>(stored) : 0; }

bool CCgGallery::VariantSeen(int row, int variant) {
  if (row < 0 || row >= kCgRows || variant < 0 || variant >= kCgVariants) return false;
  return g_config.cgSeen[row][variant] != 0 && g_cgVariantNames[row][variant] != nullptr;
}

int CCgGallery::SeenVariants(int row) {
  int n = 0;
  for (int v = 0; v < kCgVariants; ++v) n += VariantSeen(row, v) ? 1 : 0;
  return n;
}

int CCgGallery::NextSeenVariant(int row, int after) {
  // Any negative `after` starts the search at variant 0, and the search does not wrap round to
  // earlier variants.
  for (int v = std::max(after + 1, 0); v < kCgVariants; ++v)
    if (VariantSeen(row, v)) return v;
  return -1;
}

void CCgGallery::PlaceView(int width, int height) {
  pictureW = std::max(width, 0);
  pictureH = std::max(height, 0);
  if (pictureW <= kScreenW) {
    // A 640 x 480 picture lands at 80, 60. A side of exactly 800 or 600 still counts as fitting.
    viewX = kScreenW / 2 - pictureW / 2;
    viewW = pictureW;
  } else {
    viewX = 0;
    viewW = kScreenW;
  }
  if (pictureH <= kScreenH) {
    viewY = kScreenH / 2 - pictureH / 2;
    viewH = pictureH;
  } else {
    viewY = 0;
    viewH = kScreenH;
  }
  viewSrcX = viewSrcY = 0;
  // One oversized side is enough; Viewer then treats the left button as a drag instead of a step
  // to the next variant.
  viewLarge = (pictureW > kScreenW || pictureH > kScreenH) ? 1 : 0;
}

void CCgGallery::ApplyDragOffset() {
  // An axis that fits keeps its centred place; clamping it too would move
  // the source out of the picture and nothing would be drawn.
  if (pictureW > kScreenW) viewSrcX = std::clamp(dragOffsetX, 0, pictureW - kScreenW);
  // Only the source position is limited here, the drag offset is not. With a picture 900 high the
  // source stops at 300 even when the offset has reached 450.
  if (pictureH > kScreenH) viewSrcY = std::clamp(dragOffsetY, 0, pictureH - kScreenH);
}

bool CCgGallery::RunFrame(HWND hwnd) {
  switch (state) {
    case STEP_BUILD: Build(hwnd); break;
    case STEP_FADE_IN: FadeIn(); break;
    case STEP_INPUT: HandleInput(hwnd); break;
    case STEP_EXIT_WAIT: ExitWait(); break;
    case STEP_LEAVE: Leave(); break;
    case STEP_VIEWER_IN: ViewerIn(); break;
    case STEP_VIEWER: Viewer(hwnd); break;
    case STEP_VIEWER_OUT: ViewerOut(); break;
    case STEP_BACK_PULSE: BackPulse(); break;
    case STEP_PAGE_CHANGE: ChangePage(hwnd); break;
    default: break;
  }
  return true;
}

// Expects `page` to be set already. The bare copy has to be taken before DrawPage paints on kPage,
// or wiping a hover would bring back thumbnails and marks. File numbers start at 1, so page 0
// loads cg_base01.bmp.
void CCgGallery::LoadPage(HWND hwnd) {
  char name[64];
  std::snprintf(name, sizeof name, "system\\cg_base%02d.bmp", page + 1);
  LoadSlot(kPage, hwnd, name);
  CopySlot(kBareBase, kPage, hwnd);
  std::snprintf(name, sizeof name, "system\\sam_cg%02d.bmp", page + 1);
  LoadSlot(kSheet, hwnd, name);
}

void CCgGallery::CountSeen() {
  // Rows of the picture table run on across the pages: cell 3 of page 1 is row 27. DrawThumbnails
  // and UpdateHover rely on these counts, so they must be refreshed whenever the page changes.
  for (int c = 0; c < kCells; ++c) cellSeen[c] = static_cast<uint8_t>(SeenVariants(page * kCells + c));
}

void CCgGallery::DrawThumbnails(int dstSlot) {
  CDib* dst = dstSlot == CDIB_BACK_BUFFER ? Back() : cdib[dstSlot];
  for (int c = 0; c < kCells; ++c) {
    if (!cellSeen[c]) continue;
    BltRect(dst, cellRect[c].left, cellRect[c].top, cdib[kSheet], kThumbW * (c % kColumns), kThumbH * (c / kColumns),
            kThumbW, kThumbH);
  }
}

void CCgGallery::DrawPage() {
  DrawThumbnails(kPage);
  BltRectAlpha(cdib[kPage], tabRect[page].left, tabRect[page].top, cdib[kSprites], 33 * page, 95, kTabSize, kTabSize);
  DrawPart(cdib[kPage], kOwnButton, cdib[kSprites]);
}

void CCgGallery::Build(HWND hwnd) {
  if (g_app) g_app->repaintRect = RECT{0, 0, kScreenW, kScreenH};
  NewSlotCopy(kOldScreen, hwnd, Back());
  LoadSlot(kSprites, hwnd, "system\\cg_p.bmp");
  LoadPage(hwnd);
  CountSeen();
  DrawPage();
  StartExtrasMusic(hwnd);
  // The composed page shows no hover, so both the current and the previous values start at none
  // and the first UpdateHover draws whatever the pointer is on.
  cell = prevCell = tab = prevTab = bottomButton = prevBottomButton = 0;
  // Taken after the loading, so slow files do not eat into the fade.
  stepStart = Now();
  state = STEP_FADE_IN;
}

void CCgGallery::FadeIn() {
  if (!FadeFrameDone(cdib[kPage], cdib[kOldScreen], StepLevel(Since(stepStart), kFadeMs))) return;
  stepStart = Now();
  state = STEP_INPUT;
}

// Finds what the pointer is on, numbered from 1 with 0 for none, and repaints only the kinds that
// changed since the last call. Without a mouse state the position is -1, -1, which hits nothing.
void CCgGallery::UpdateHover() {
  const int x = g_mouseState ? g_mouseState->x : -1;
  const int y = g_mouseState ? g_mouseState->y : -1;

  cell = 0;
  for (int c = 0; c < kCells; ++c)
    if (Inside(cellRect[c], x, y)) {
      cell = static_cast<uint8_t>(c + 1);
      break;
    }
  // A cell without a seen picture neither lights up nor takes a click.
  if (cell && cellSeen[cell - 1] == 0) cell = 0;

  tab = 0;
  for (int k = 0; k < kPages; ++k)
    if (Inside(tabRect[k], x, y)) {
      tab = static_cast<uint8_t>(k + 1);
      break;
    }
  // The current page's tab is no target. Besides making the click pointless, a hover there would
  // later be wiped from the bare background and take the current-tab mark with it.
  if (tab == page + 1) tab = 0;

  bottomButton = 0;
  for (int b = 0; b < 4; ++b)
    if (Inside(bottomRect[b], x, y)) {
      bottomButton = static_cast<uint8_t>(b + 1);
      break;
    }
  // Clearing the gallery's own button also keeps the index bottomButton - 2 from going negative
  // below.
  if (bottomButton == 1) bottomButton = 0;

  if (cell != prevCell) {
    // The whole grid is wiped because a frame reaches past its thumbnail: frames span x 35 to 766
    // and y 122 to 489. The frame goes down first and the thumbnails over it.
    BltRect(Back(), kCellsX, kCellsY, cdib[kBareBase], kCellsX, kCellsY, kCellsW, kCellsH);
    if (cell) {
      const RECT& r = cellRect[cell - 1];
      BltRectAlpha(Back(), r.left + kCellFrame.x, r.top + kCellFrame.y, cdib[kSprites], kCellFrame.sx, kCellFrame.sy,
                   kCellFrame.w, kCellFrame.h);
    }
    DrawThumbnails(CDIB_BACK_BUFFER);
  }
  if (tab != prevTab) {
    if (prevTab) {
      const RECT& r = tabRect[prevTab - 1];
      BltRect(Back(), r.left, r.top, cdib[kBareBase], r.left, r.top, kTabSize, kTabSize);
    }
    if (tab) {
      const RECT& r = tabRect[tab - 1];
      BltRectAlpha(Back(), r.left, r.top, cdib[kSprites], 33 * (tab - 1), 119, kTabSize, kTabSize);
    }
  }
  if (bottomButton != prevBottomButton) {
    if (prevBottomButton) RestorePart(kButtonParts[prevBottomButton - 2]);
    if (bottomButton) DrawPart(Back(), kButtonParts[bottomButton - 2], cdib[kSprites]);
  }
  prevCell = cell;
  prevTab = tab;
  prevBottomButton = bottomButton;
}

// The left click goes to the first match of tab, cell and bottom button, and is cleared so that no
// later step sees it again. The right button is looked at last, so when both are down its exit
// step replaces the state set by the left one.
void CCgGallery::HandleInput(HWND hwnd) {
  UpdateHover();
  const bool left = g_mouseState && g_mouseState->leftButton;
  if (left && tab) {
    g_mouseState->leftButton = 0;
    PlayClickSound("se\\sys_a002.ogg");
    state = STEP_PAGE_CHANGE;
  } else if (left && cell) {
    g_mouseState->leftButton = 0;
    PlayClickSound("se\\sys_g004.ogg");
    // Turns the 1-based cell into a table row: cell 4 on page 1 is row 24 + 4 - 1 = 27.
    OpenViewer(hwnd, page * kCells + cell - 1);
  } else if (left && bottomButton) {
    g_mouseState->leftButton = 0;
    switch (bottomButton) {
      case BOTTOM_SCENE_REPLAY:
        PlayClickSound("se\\sys_a002.ogg");
        if (g_app) g_app->mode = MODE_SCENE_REPLAY;
        break;
      case BOTTOM_MUSIC_ROOM:
        PlayClickSound("se\\sys_a002.ogg");
        if (g_app) g_app->mode = MODE_MUSIC_ROOM;
        break;
      case BOTTOM_BACK:
        PlayClickSound("se\\sys_010.ogg");
        stepStart = Now();
        state = STEP_BACK_PULSE;
        break;
      default: break;
    }
  }
  if (g_mouseState && g_mouseState->rightButton) {
    g_mouseState->rightButton = 0;
    stepStart = Now();
    state = STEP_EXIT_WAIT;
  }
}

void CCgGallery::ExitWait() {
  // Shows the page without any hover while the wait runs.
  CopyToBackBuffer(cdib[kPage]);
  if (Since(stepStart) < kExitWaitMs && !StepSkipRequested()) return;
  g_config.cgPage = static_cast<uint8_t>(page);
  state = STEP_LEAVE;
}

void CCgGallery::Leave() {
  EndDrag();
  FreeSlots(kPage, kLastSlot);
  state = STEP_BUILD;
  if (g_app) g_app->mode = MODE_TITLE;
}

void CCgGallery::OpenViewer(HWND hwnd, int row) {
  const int first = NextSeenVariant(row, -1);
  if (first < 0) return;
  viewRow = row;
  variantIndex = first;
  // Copied once here and not for each variant, so that closing after several pictures still leads
  // back to the gallery.
  NewSlotCopy(kReturnPage, hwnd, Back());
  ShowVariant(hwnd);
}

void CCgGallery::ShowVariant(HWND hwnd) {
  const char* file = (viewRow >= 0 && viewRow < kCgRows && variantIndex >= 0 && variantIndex < kCgVariants)
                         ? g_cgVariantNames[viewRow][variantIndex]
                         : nullptr;
  const std::string name = std::string("bmp\\") + (file ? file : "");
  CDib* picture = LoadSlot(kPicture, hwnd, name.c_str());
  // The fade starts from what is on screen now, either the gallery or the variant before.
  NewSlotCopy(kBeforeView, hwnd, Back());
  CDib* screen = RemakeSlot(kViewScreen, hwnd, kScreenW, kScreenH);
  screen->FillRect(0, 0, kScreenW, kScreenH, 0);
  EndDrag();
  // Each picture starts at its top left corner, whatever was dragged before.
  dragOffsetX = dragOffsetY = 0;
  PlaceView(picture->GetWidth(), picture->GetHeight());
  BltRect(screen, viewX, viewY, picture, viewSrcX, viewSrcY, viewW, viewH);
  stepStart = Now();
  state = STEP_VIEWER_IN;
}

void CCgGallery::ViewerIn() {
  if (!FadeFrameDone(cdib[kViewScreen], cdib[kBeforeView], StepLevel(Since(stepStart), kViewFadeMs))) return;
  // Drops a click made during the fade; otherwise it would at once skip to the next variant or
  // start a drag.
  if (g_mouseState) g_mouseState->leftButton = 0;
  state = STEP_VIEWER;
}

void CCgGallery::Viewer(HWND hwnd) {
  if (!viewLarge) {
    if (TakeLeftClick()) {
      // Clicks walk forward through the seen variants, and the one after the last closes the
      // viewer. A large picture takes only the right button for closing.
      const int next = NextSeenVariant(viewRow, variantIndex);
      if (next >= 0) {
        variantIndex = next;
        ShowVariant(hwnd);
      } else {
        CloseViewer();
      }
    }
  } else {
    const int x = g_mouseState ? g_mouseState->x : 0;
    const int y = g_mouseState ? g_mouseState->y : 0;
    if (g_mouseState && g_mouseState->leftButton) {
      if (!dragging) {
        dragging = 1;
        dragAnchorX = x;
        dragAnchorY = y;
      }
      // The source moves against the pointer so that the picture follows the hand: moving from x
      // 400 to 370 adds 30 to the offset.
      dragOffsetX += dragAnchorX - x;
      dragOffsetY += dragAnchorY - y;
      dragAnchorX = x;
      dragAnchorY = y;
      ApplyDragOffset();
    } else if (dragging) {
      // Takes over the limited position at release. If the offset ran to 350 where 200 is the
      // limit, the next drag starts from 200 and responds at once.
      dragOffsetX = viewSrcX;
      dragOffsetY = viewSrcY;
      EndDrag();
    }
    // The target area does not change during a drag, so the black margins of the opening fade stay
    // valid.
    BltRect(Back(), viewX, viewY, cdib[kPicture], viewSrcX, viewSrcY, viewW, viewH);
  }
  if (g_mouseState && g_mouseState->rightButton) {
    g_mouseState->rightButton = 0;
    CloseViewer();
  }
}

void CCgGallery::CloseViewer() {
  EndDrag();
  // Takes the picture as it stands, dragged position included, as the start of the fade.
  NewSlotCopy(kViewScreen, nullptr, Back());
  stepStart = Now();
  state = STEP_VIEWER_OUT;
}

void CCgGallery::ViewerOut() {
  if (!FadeFrameDone(cdib[kReturnPage], cdib[kViewScreen], StepLevel(Since(stepStart), kViewFadeMs))) return;
  if (g_mouseState) g_mouseState->leftButton = 0;
  // The hover values are left alone: the copy just faded to shows that same hover, so UpdateHover
  // wipes it correctly if the pointer has moved.
  state = STEP_INPUT;
}

void CCgGallery::BackPulse() {
  const int32_t e = Since(stepStart);
  if (e >= kPulseMs || StepSkipRequested()) {
    state = STEP_LEAVE;
    return;
  }
  // Maps the 500 ms to half a sine wave: 125 ms is 45 degrees and a glow of 127, 250 ms is 90
  // degrees and the peak of 180.
  const int d = static_cast<int>(static_cast<int64_t>(e) * 180 / kPulseMs);
  const int glow = static_cast<int>(std::floor(180 * SinDeg(d)));
  const SButtonPart& back = kButtonParts[BOTTOM_BACK - 2];
  // In the first half the glow is added on top of the earlier frames and builds up. From 90
  // degrees on the button is wiped first, so the falling value shows as dimming.
  if (d >= 90) RestorePart(back);
  if (g_blend && glow > 0) g_blend->AddAlpha(Back(), back.x, back.y, cdib[kSprites], back.sx, back.sy, back.w, back.h, glow);
}

void CCgGallery::ChangePage(HWND hwnd) {
  // `tab` still holds the tab clicked in HandleInput. The page must change before the three calls
  // below, which all read it.
  if (tab >= 1 && tab <= kPages) page = static_cast<int8_t>(tab - 1);
  LoadPage(hwnd);
  CountSeen();
  DrawPage();
  CopyToBackBuffer(cdib[kPage]);
  // The whole page is drawn afresh: no hover is shown any more.
  cell = prevCell = tab = prevTab = bottomButton = prevBottomButton = 0;
  state = STEP_INPUT;
}

void CCgGallery::EndDrag() {
  // The platform has no explicit capture: a held button keeps the pointer
  // with the window, so ending the drag is only our own flag.
  dragging = 0;
}
