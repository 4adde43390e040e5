// The event-picture gallery in the real program on the headless harness,
// over flat fixture art (one colour per piece) so that what it draws can be
// told apart pixel by pixel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/screens.h"
#include "assets/config.h"
#include "demo/bmp_file.h"
#include "demo/paint.h"
#include "gfx/dib.h"
#include "harness/demo_run.h"
#include "scenario/scr_engine.h"
#include "screens/cg_gallery.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "state/modes.h"

namespace {

using harness::kParked;

// Colours are written as red, green, blue with no alpha byte, the form BackPixel results are
// compared with. The two page backgrounds differ, so one pixel tells which page is up.
constexpr uint32_t kBase[2] = {0x203040, 0x402030};
constexpr uint32_t kFrame = 0xF0F000;
constexpr uint32_t kMarker[2] = {0x00F000, 0x00F0F0};
constexpr uint32_t kTabLit[2] = {0xF00000, 0xF000F0};
constexpr uint32_t kOwnButton = 0x0000F0;
constexpr uint32_t kSceneLit = 0xC06000;
constexpr uint32_t kMusicLit = 0x60C000;
constexpr uint32_t kBackLit = 0x6000C0;

// Red tells the page and green the cell: page 0, cell 2 gives 0x801011. The last cell, 23, gives
// green 184, which still fits its byte.
uint32_t ThumbColour(int page, int cell) { return uint32_t(0x80 + 0x20 * page) << 16 | uint32_t(cell * 8) << 8 | 0x11; }
// Row 2, variant 1 gives 0x303077. The blue byte 0x77 sets these apart from thumbnails, whose blue
// is 0x11.
uint32_t PictureColour(int row, int variant) { return uint32_t(0x10 * (row + 1)) << 16 | uint32_t(0x30 * variant) << 8 | 0x77; }
// The large pictures: each pixel tells where it comes from.
uint32_t LargeColour(int x, int y) { return uint32_t(x / 8) << 16 | uint32_t(y / 8) << 8 | 0x80; }

struct SSize {
  int w, h;
};
// Sizes of the fixture pictures by row and variant; 800x600 otherwise.
SSize PictureSize(int row, int variant) {
  // Row 2 mixes sizes that fit the 800x600 screen, so centring changes from variant to variant.
  // The 1600x400 picture overflows in width only, and the 1200x900 one in both directions.
  if (row == 2 && variant == 0) return {640, 480};
  if (row == 2 && variant == 2) return {200, 100};
  if (row == 4 && variant == 1) return {1600, 400};
  if (row == 5 && variant == 1) return {1200, 900};
  return {800, 600};
}
// One side over the screen is enough: 1600x400 is large although its height fits, while exactly
// 800x600 is not.
bool IsLarge(SSize s) { return s.w > 800 || s.h > 600; }

// ASSERT_TRUE needs a function returning void and leaves only this one, so after a failed write
// the caller still goes on to the other files, with the failure recorded.
void Write(const std::string& dir, const std::string& rel, const CDib& d, int bits) {
  ASSERT_TRUE(demo::WriteBmp(dir + "/" + rel, d, bits)) << rel;
}

// Writes under the file names the gallery loads. The rectangles must match the places the gallery
// cuts its pieces from, or the pixel checks would read the wrong colour.
void WriteGalleryArt(const std::string& dir) {
  for (int p = 0; p < 2; ++p) {
    std::unique_ptr<CDib> base(demo::NewSurface(800, 600, kBase[p], 255));
    Write(dir, "system/cg_base0" + std::to_string(p + 1) + ".bmp", *base, 24);
    // Six columns of 115 by four rows of 85 make 690x340.
    std::unique_ptr<CDib> sheet(demo::NewSurface(690, 340, 0, 255));
    // Cells run row by row: cell 8 is column 2, row 1, so it lies at x 230, y 85.
    for (int c = 0; c < 24; ++c) demo::SetRect(sheet.get(), 115 * (c % 6), 85 * (c / 6), 115, 85, ThumbColour(p, c), 255);
    Write(dir, "system/sam_cg0" + std::to_string(p + 1) + ".bmp", *sheet, 24);
  }
  // The sheet starts with alpha 0 so that only the pieces painted below are opaque. It is saved in
  // 32 bits because a 24-bit file would lose that alpha.
  std::unique_ptr<CDib> sprites(demo::NewSurface(373, 143, 0, 0));
  CDib* s = sprites.get();
  // The frame is a thumbnail plus 3 pixels on each side: 115 + 6 by 85 + 6. It is solid, so a
  // thumbnail pixel seen inside it proves that the thumbnail lies on top.
  demo::SetRect(s, 0, 0, 121, 91, kFrame, 255);
  for (int k = 0; k < 2; ++k) {
    // The piece for the second tab sits 33 pixels right of the first, the markers in the row at y
    // 95 and the lit tabs in the row at y 119.
    demo::SetRect(s, 33 * k, 95, 24, 24, kMarker[k], 255);
    demo::SetRect(s, 33 * k, 119, 24, 24, kTabLit[k], 255);
  }
  demo::SetRect(s, 121, 0, 98, 22, kOwnButton, 255);
  demo::SetRect(s, 247, 22, 126, 22, kSceneLit, 255);
  demo::SetRect(s, 243, 44, 122, 22, kMusicLit, 255);
  demo::SetRect(s, 121, 66, 62, 29, kBackLit, 255);
  Write(dir, "system/cg_p.bmp", *sprites, 32);

  for (int row = 0; row < kCgRows; ++row)
    for (int v = 0; v < kCgVariants; ++v) {
      // A null name marks a variant without a picture; no file is written for it.
      const char* name = g_cgVariantNames[row][v];
      if (!name) continue;
      const SSize size = PictureSize(row, v);
      std::unique_ptr<CDib> pic(demo::NewSurface(size.w, size.h, PictureColour(row, v), 255));
      // The flat fill is replaced by a position pattern of 8x8 blocks. Dividing by 8 keeps the
      // coordinates within a byte, as 1599 / 8 is 199, so a pixel shows which part of the picture
      // is on screen.
      if (IsLarge(size))
        for (int y = 0; y < size.h; ++y)
          for (int x = 0; x < size.w; ++x) pic->SetPixel(x, y, 0xFF000000u | LargeColour(x, y));
      Write(dir, std::string("bmp/") + name, *pic, 24);
    }
}

// The two flags are captured by value because the setup function runs after this one has returned.
// Both folders are made even without art, so a run without it has empty folders rather than absent
// ones.
harness::Options GalleryFixture(bool withArt = true, bool withMusic = false) {
  harness::Options o;
  o.setup = [withArt, withMusic](const std::string& dir) {
    std::filesystem::create_directories(dir + "/system");
    std::filesystem::create_directories(dir + "/bmp");
    if (withArt) WriteGalleryArt(dir);
    if (withMusic) harness::WriteTone(dir, "bgm/bgm01.ogg", 1000, 330);
  };
  return o;
}

// The rectangle comes from a gallery object made just for this, so the tests hold no coordinates
// of their own and can ask before the screen has been opened.
RECT CellRect(int c) {
  static const CCgGallery g;
  return g.cellRect[c];
}
RECT TabRect(int k) {
  static const CCgGallery g;
  return g.tabRect[k];
}
RECT BottomRect(int b) {
  static const CCgGallery g;
  return g.bottomRect[b];
}
using harness::CentreX;
using harness::CentreY;

// Starts the program in a known state and drives the gallery through mouse and time. Tests set
// their seen flags after construction, which clears them, and before Open, after which they read
// the resulting page.
class GalleryRun : public harness::GameRun {
 public:
  // The base class starts the program first; only then are the globals set here. The mode is
  // parked so that no screen reacts until Open, and the cursor goes to a corner so that nothing
  // begins highlighted.
  explicit GalleryRun(const harness::Options& o = GalleryFixture()) : harness::GameRun(o) {
    g_config.noTransitions = 0;
    g_scrEngine->noTransitions = 0;
    // Every seen flag starts at 0, so a test sees only the cells it marks itself.
    std::memset(g_config.cgSeen, 0, sizeof g_config.cgSeen);
    g_config.cgPage = 0;
    g_app->mode = kParked;
    MoveTo(5, 5);
    RunFrames(1);
  }

  // Opens the gallery as the title's extras entry does and waits for input.
  bool Open() {
    g_scrEngine->sceneReplay = 1;
    g_scrEngine->openedFromGame = 0;
    g_app->mode = MODE_CG_GALLERY;
    // False means the page did not reach its input step within the default 3000 ms.
    return At(CCgGallery::STEP_INPUT);
  }
  bool At(uint8_t state, uint32_t maxMs = 3000) {
    // The pointer is tested first because the gallery object may not exist yet when the wait
    // begins. The lambda takes the wanted step by value.
    return RunUntil([state] { return g_cgGallery && g_cgGallery->state == state; }, maxMs);
  }
  // Moves there and lets a frame see it.
  void Hover(int x, int y) {
    MoveTo(x, y);
    RunFrames(2);
  }
  void ClickCell(int c) {
    const RECT r = CellRect(c);
    Click(CentreX(r), CentreY(r));
  }
  // Opens the viewer on a cell and waits until it shows its picture.
  bool View(int c) {
    ClickCell(c);
    // For a cell that cannot be opened the step is never reached, so this returns false once the
    // time is up.
    return At(CCgGallery::STEP_VIEWER);
  }
  // A click in the viewer; waits until it shows the next variant or the
  // page again, and for the button to be up.
  void ViewerClick() {
    // Taken before the click: the viewer is already in STEP_VIEWER, so only a changed variant
    // shows that the click has worked.
    const int32_t shown = g_cgGallery->variantIndex;
    Click(400, 300);
    RunUntil([shown] {
      // Either outcome ends the wait, since a click on the last seen variant leads back to the
      // page. A timeout is not reported here; the caller's checks on state and variant show it.
      return g_cgGallery && (g_cgGallery->state == CCgGallery::STEP_INPUT ||
                             (g_cgGallery->state == CCgGallery::STEP_VIEWER && g_cgGallery->variantIndex != shown));
    }, 3000);
    RunFor(60);
  }
};

TEST(CgGalleryPage, SeenCellsShowThumbnailsAndOnlyLiveItemsReactToHover) {
  GalleryRun run;
  // On the first page the cell number is the table row. One seen variant is enough to show a cell,
  // and it need not be variant 0, as the flag for cell 2 shows.
  g_config.cgSeen[0][0] = 1;  // cell 0
  g_config.cgSeen[2][1] = 1;  // cell 2
  ASSERT_TRUE(run.Open());
  CCgGallery* g = g_cgGallery;
  EXPECT_EQ(g->cellSeen[0], 1);
  EXPECT_EQ(g->cellSeen[1], 0);
  EXPECT_EQ(g->cellSeen[2], 1);
  const RECT c0 = CellRect(0), c1 = CellRect(1), c2 = CellRect(2);
  EXPECT_EQ(run.BackPixel(c0.left + 50, c0.top + 40), ThumbColour(0, 0));
  EXPECT_EQ(run.BackPixel(c1.left + 50, c1.top + 40), kBase[0]);
  EXPECT_EQ(run.BackPixel(c2.left + 50, c2.top + 40), ThumbColour(0, 2));
  // The tab of the current page carries its marker, while the other tab shows bare background
  // until the cursor is over it.
  EXPECT_EQ(run.BackPixel(TabRect(0).left + 5, TabRect(0).top + 5), kMarker[0]);
  EXPECT_EQ(run.BackPixel(TabRect(1).left + 5, TabRect(1).top + 5), kBase[0]);
  EXPECT_EQ(run.BackPixel(20, 540), kOwnButton);

  // A seen cell: the frame shows 3 pixels round its thumbnail.
  run.Hover(CentreX(c2), CentreY(c2));
  // The hovered cell is stored one higher than its index, leaving 0 for none: cell 2 reads 3.
  EXPECT_EQ(g->cell, 3);
  EXPECT_EQ(run.BackPixel(c2.left - 2, c2.top - 2), kFrame);
  EXPECT_EQ(run.BackPixel(c2.left + 1, c2.top + 1), ThumbColour(0, 2));
  // An unseen cell: no frame, and the old one is gone.
  run.Hover(CentreX(c1), CentreY(c1));
  EXPECT_EQ(g->cell, 0);
  EXPECT_EQ(run.BackPixel(c2.left - 2, c2.top - 2), kBase[0]);
  EXPECT_EQ(run.BackPixel(c1.left - 2, c1.top - 2), kBase[0]);
  // A click here must lead nowhere, so there is no step to wait for; 200 ms pass and the page must
  // still be taking input.
  run.Click(CentreX(c1), CentreY(c1));
  run.RunFor(200);
  EXPECT_EQ(g->state, CCgGallery::STEP_INPUT);

  // The tab of the page shown and the gallery's own button are inert.
  const RECT t0 = TabRect(0), t1 = TabRect(1);
  run.Hover(CentreX(t0), CentreY(t0));
  EXPECT_EQ(g->tab, 0);
  EXPECT_EQ(run.BackPixel(t0.left + 5, t0.top + 5), kMarker[0]);
  run.Click(CentreX(t0), CentreY(t0));
  run.RunFor(200);
  EXPECT_EQ(g->state, CCgGallery::STEP_INPUT);
  EXPECT_EQ(g->page, 0);
  const RECT own = BottomRect(0);
  run.Hover(CentreX(own), CentreY(own));
  // The value 0 stands both for no button and for the gallery's own, which is why hovering it
  // changes nothing.
  EXPECT_EQ(g->bottomButton, 0);
  run.Click(CentreX(own), CentreY(own));
  run.RunFor(200);
  EXPECT_EQ(g->state, CCgGallery::STEP_INPUT);
  EXPECT_EQ(g_app->mode, MODE_CG_GALLERY);

  // The other tab and the buttons light up and are restored when left.
  run.Hover(CentreX(t1), CentreY(t1));
  // Tabs count from one as well, so the second tab reads 2.
  EXPECT_EQ(g->tab, 2);
  EXPECT_EQ(run.BackPixel(t1.left + 5, t1.top + 5), kTabLit[1]);
  const RECT scene = BottomRect(1), music = BottomRect(2), back = BottomRect(3);
  run.Hover(CentreX(scene), CentreY(scene));
  // Moving on to a button must also put back the background under the tab just left.
  EXPECT_EQ(run.BackPixel(t1.left + 5, t1.top + 5), kBase[0]);
  EXPECT_EQ(g->bottomButton, CCgGallery::BOTTOM_SCENE_REPLAY);
  EXPECT_EQ(run.BackPixel(scene.left + 3, scene.top + 3), kSceneLit);
  run.Hover(CentreX(music), CentreY(music));
  EXPECT_EQ(run.BackPixel(scene.left + 3, scene.top + 3), kBase[0]);
  EXPECT_EQ(run.BackPixel(music.left + 3, music.top + 3), kMusicLit);
  run.Hover(CentreX(back), CentreY(back));
  EXPECT_EQ(run.BackPixel(music.left + 3, music.top + 3), kBase[0]);
  EXPECT_EQ(run.BackPixel(back.left + 3, back.top + 3), kBackLit);
}

TEST(CgGalleryPage, TabShowsTheSecondPageWithItsOwnRows) {
  GalleryRun run;
  g_config.cgSeen[0][0] = 1;
  // The second page starts at row 24, so its cell 3 is row 27.
  g_config.cgSeen[24 + 3][0] = 1;  // page 2, cell 3: a row the table leaves empty
  ASSERT_TRUE(run.Open());
  const RECT t1 = TabRect(1);
  run.Click(CentreX(t1), CentreY(t1));
  // Both conditions are needed. The step alone is true before the click takes effect, and the page
  // number alone does not say that the new page is ready for input.
  ASSERT_TRUE(run.RunUntil([] { return g_cgGallery->page == 1 && g_cgGallery->state == CCgGallery::STEP_INPUT; }, 2000));
  CCgGallery* g = g_cgGallery;
  EXPECT_EQ(run.BackPixel(400, 100), kBase[1]);
  EXPECT_EQ(run.BackPixel(TabRect(1).left + 5, TabRect(1).top + 5), kMarker[1]);
  EXPECT_EQ(run.BackPixel(TabRect(0).left + 5, TabRect(0).top + 5), kBase[1]);
  for (int c = 0; c < 24; ++c) EXPECT_EQ(g->cellSeen[c], 0) << c;  // row 0 is page 1's
  const RECT c3 = CellRect(3);
  EXPECT_EQ(run.BackPixel(c3.left + 50, c3.top + 40), kBase[1]);
  // The flag for this cell is set, but without a picture in the table the cell stays blank and its
  // click does nothing.
  run.Click(CentreX(c3), CentreY(c3));
  run.RunFor(300);
  EXPECT_EQ(g->state, CCgGallery::STEP_INPUT);
  EXPECT_EQ(g_config.cgPage, 0);  // only the right-click exit stores it
}

TEST(CgGalleryViewer, StepsThroughTheSeenVariantsThenCloses) {
  // The cases rest on row 2 having pictures for variants 0 to 2, so a table without them stops the
  // test here.
  ASSERT_TRUE(g_cgVariantNames[2][0] && g_cgVariantNames[2][1] && g_cgVariantNames[2][2]);
  struct Case {
    uint8_t seen[4];
    // The variants expected in order, with unseen ones skipped: flags 1, 0, 1, 0 give 0, then 2.
    std::vector<int> shown;
  } cases[] = {
      {{1, 0, 1, 0}, {0, 2}},
      {{0, 0, 1, 0}, {2}},
      {{1, 1, 1, 0}, {0, 1, 2}},
      {{0, 1, 0, 9}, {1}},  // variant 3 of this row has no picture
  };
  GalleryRun run;
  for (const Case& k : cases) {
    // All four flags of the row are replaced, so nothing carries over from the case before.
    std::memcpy(g_config.cgSeen[2], k.seen, 4);
    ASSERT_TRUE(run.Open());
    // The cell holds the number of variants that are both seen and have a picture. The last case
    // gives 1, although two of its flags are set.
    EXPECT_EQ(g_cgGallery->cellSeen[2], k.shown.size());
    ASSERT_TRUE(run.View(2));
    for (size_t i = 0; i < k.shown.size(); ++i) {
      ASSERT_EQ(g_cgGallery->state, CCgGallery::STEP_VIEWER) << i;
      EXPECT_EQ(g_cgGallery->variantIndex, k.shown[i]);
      const SSize s = PictureSize(2, k.shown[i]);
      // The picture is centred on the screen: 640x480 lands at 80, 60 and 200x100 at 300, 250.
      EXPECT_EQ(g_cgGallery->viewX, 400 - s.w / 2);
      EXPECT_EQ(g_cgGallery->viewY, 300 - s.h / 2);
      EXPECT_EQ(g_cgGallery->viewLarge, 0);
      EXPECT_EQ(run.BackPixel(400, 300), PictureColour(2, k.shown[i]));
      // For the 800x600 variant this reads x -1, outside the screen, which must give 0 as well.
      EXPECT_EQ(run.BackPixel(400 - s.w / 2 - 1, 300), 0u);  // black round it
      EXPECT_EQ(run.BackPixel(400 - s.w / 2, 300 - s.h / 2), PictureColour(2, k.shown[i]));
      run.ViewerClick();
    }
    // The loop clicked once for each variant shown, and the last of those clicks must have closed
    // the viewer.
    EXPECT_EQ(g_cgGallery->state, CCgGallery::STEP_INPUT);
    const RECT c2 = CellRect(2);
    EXPECT_EQ(run.BackPixel(c2.left + 50, c2.top + 40), ThumbColour(0, 2));
    // Back on the page; the cursor left the cell, and its frame with it.
    EXPECT_EQ(run.BackPixel(c2.left - 2, c2.top - 2), kBase[0]);
    // Leaves the gallery between cases, so that the next Open enters it anew and reads the changed
    // flags.
    g_app->mode = kParked;
    run.RunFrames(2);
  }
}

TEST(CgGalleryViewer, LargePictureIsDraggedWithinItsEdgesAndOnlyClosesOnRightClick) {
  ASSERT_TRUE(g_cgVariantNames[5][1] && g_cgVariantNames[5][2]);
  GalleryRun run;
  // Variant 0 is left unseen, so the viewer opens on variant 1. Variant 2 is seen too, which gives
  // a click somewhere to move on to if it wrongly did so.
  g_config.cgSeen[5][1] = 1;  // 1200x900
  g_config.cgSeen[5][2] = 1;
  ASSERT_TRUE(run.Open());
  ASSERT_TRUE(run.View(5));
  CCgGallery* g = g_cgGallery;
  EXPECT_EQ(g->variantIndex, 1);
  EXPECT_EQ(g->viewLarge, 1);
  // A side longer than the screen starts at 0 instead of being centred.
  EXPECT_EQ(g->viewX, 0);
  EXPECT_EQ(g->viewY, 0);
  EXPECT_EQ(run.BackPixel(0, 0), LargeColour(0, 0));

  // A click does not move on to the next variant.
  run.Click(400, 300);
  run.RunFor(200);
  EXPECT_EQ(g->state, CCgGallery::STEP_VIEWER);
  EXPECT_EQ(g->variantIndex, 1);

  struct Drag {
    int dx, dy;
    // The picture offset expected at the screen's top left. It moves against the cursor, so each
    // is the old offset minus the drag: 100 - 50 is 50, and 96 - 16 is 80. The far limits are 1200
    // - 800 and 900 - 600.
    int srcX, srcY;
  } drags[] = {
      {-100, -96, 100, 96},    // grab and pull up-left: the picture follows
      {50, 16, 50, 80},        // from where the last drag left it
      {-2000, -2000, 400, 300},  // held at the far edges
      {3000, 3000, 0, 0},      // and at the near ones
  };
  for (const Drag& d : drags) {
    run.ButtonDown(SDL_BUTTON_LEFT, 400, 300);
    // The press has to be seen at the starting point before the cursor moves, or there would be no
    // grab position to measure from.
    run.RunFrames(3);
    run.MoveTo(400 + d.dx, 300 + d.dy);
    run.RunFrames(3);
    run.ButtonUp(SDL_BUTTON_LEFT, 400 + d.dx, 300 + d.dy);
    run.RunFrames(3);
    EXPECT_EQ(g->viewSrcX, d.srcX);
    EXPECT_EQ(g->viewSrcY, d.srcY);
    EXPECT_EQ(g->dragging, 0);
    // Two opposite corners are checked: the offset shows at the top left, and offset plus 799, 599
    // at the bottom right.
    EXPECT_EQ(run.BackPixel(0, 0), LargeColour(d.srcX, d.srcY));
    EXPECT_EQ(run.BackPixel(799, 599), LargeColour(d.srcX + 799, d.srcY + 599));
    // The button is up by now, so going back to the middle must not move the picture; the next
    // case relies on the offset just checked.
    run.MoveTo(400, 300);
    run.RunFrames(2);
  }
  EXPECT_EQ(g->variantIndex, 1);

  // A right click while the left button still drags closes the viewer and
  // ends the drag.
  run.ButtonDown(SDL_BUTTON_LEFT, 400, 300);
  run.RunFrames(3);
  run.MoveTo(350, 250);
  run.RunFrames(2);
  // The left button stays down through the right click, so closing itself must clear the drag
  // rather than a release.
  EXPECT_EQ(g->dragging, 1);
  run.RightClick(350, 250);
  ASSERT_TRUE(run.At(CCgGallery::STEP_INPUT));
  EXPECT_EQ(g->dragging, 0);
  // The release comes after the viewer has closed and must leave the page as it is.
  run.ButtonUp(SDL_BUTTON_LEFT, 350, 250);
  run.RunFrames(2);
  EXPECT_EQ(run.BackPixel(CellRect(5).left + 50, CellRect(5).top + 40), ThumbColour(0, 5));

  // Opened again, the picture starts at its corner and a drag starts from
  // there, not from where the last one was left.
  ASSERT_TRUE(run.View(5));
  EXPECT_EQ(g->viewSrcX, 0);
  run.MoveTo(400, 300);
  run.RunFrames(2);
  run.ButtonDown(SDL_BUTTON_LEFT, 400, 300);
  run.RunFrames(3);
  run.MoveTo(390, 300);
  run.RunFrames(3);
  // Moving 10 pixels left gives 10. An offset kept from the drag before, which ended at 50, would
  // give 60.
  EXPECT_EQ(g->viewSrcX, 10);
  EXPECT_EQ(g->viewSrcY, 0);
  run.ButtonUp(SDL_BUTTON_LEFT, 390, 300);
  run.RunFrames(2);
}

TEST(CgGalleryViewer, WidePictureMovesOnlyAlongItsLongSide) {
  ASSERT_TRUE(g_cgVariantNames[4][1]);
  GalleryRun run;
  g_config.cgSeen[4][1] = 1;  // 1600x400
  ASSERT_TRUE(run.Open());
  ASSERT_TRUE(run.View(4));
  CCgGallery* g = g_cgGallery;
  EXPECT_EQ(g->viewLarge, 1);
  EXPECT_EQ(g->viewX, 0);
  // The height fits, so it is centred: (600 - 400) / 2 is 100. Only the width starts at 0.
  EXPECT_EQ(g->viewY, 100);
  EXPECT_EQ(g->viewH, 400);
  run.MoveTo(400, 300);
  run.RunFrames(2);
  run.ButtonDown(SDL_BUTTON_LEFT, 400, 300);
  run.RunFrames(3);
  run.MoveTo(200, 100);
  run.RunFrames(3);
  // The cursor moves 200 both ways, but a 400 pixel high picture shown in full has no room to move
  // vertically.
  EXPECT_EQ(g->viewSrcX, 200);
  EXPECT_EQ(g->viewSrcY, 0);
  EXPECT_EQ(run.BackPixel(0, 100), LargeColour(200, 0));
  // Screen row 499 is the picture's last row, 399, and row 99 is still the black above it.
  EXPECT_EQ(run.BackPixel(0, 499), LargeColour(200, 399));
  EXPECT_EQ(run.BackPixel(0, 99), 0u);
  run.ButtonUp(SDL_BUTTON_LEFT, 200, 100);
  run.RunFrames(2);
  EXPECT_EQ(g->dragOffsetY, 0);
}

TEST(CgGalleryExit, OnlyTheRightClickExitStoresThePage) {
  enum Way { RIGHT_CLICK, BACK, SCENE_REPLAY, MUSIC_ROOM };
  struct Case {
    Way way;
    uint8_t mode;
    // The run starts with page 0 stored and every case leaves from page 1, so 1 means the exit
    // stored the page and 0 that it did not.
    uint8_t storedPage;
    // Whether the gallery's surfaces are gone once the new mode is set, judged by slot 3. The two
    // ways to other extras screens leave it filled.
    bool slotsFreed;
  } cases[] = {
      {RIGHT_CLICK, MODE_TITLE, 1, true},
      {BACK, MODE_TITLE, 0, true},
      {SCENE_REPLAY, MODE_SCENE_REPLAY, 0, false},
      {MUSIC_ROOM, MODE_MUSIC_ROOM, 0, false},
  };
  for (const Case& k : cases) {
    // A new run for each case, because the one before has left for another screen and may have
    // changed the stored page.
    GalleryRun run;
    ASSERT_TRUE(run.Open());
    const RECT t1 = TabRect(1);
    run.Click(CentreX(t1), CentreY(t1));
    ASSERT_TRUE(run.RunUntil([] { return g_cgGallery->page == 1; }, 2000));
    // The wait above watches only the page number; this gives the page time to take input again
    // before the exit click.
    run.RunFor(100);
    if (k.way == RIGHT_CLICK) {
      run.RightClick(400, 50);
    } else {
      const RECT b = BottomRect(k.way == BACK ? 3 : k.way == SCENE_REPLAY ? 1 : 2);
      run.Click(CentreX(b), CentreY(b));
    }
    const uint8_t mode = k.mode;
    ASSERT_TRUE(run.RunUntil([mode] { return g_app->mode == mode; }, 3000)) << k.way;
    EXPECT_EQ(g_config.cgPage, k.storedPage) << k.way;
    EXPECT_EQ(cdib[3] == nullptr, k.slotsFreed) << k.way;
  }
}

TEST(CgGalleryExit, WaitAndPulseTakeTheirTime) {
  for (bool back : {false, true}) {
    GalleryRun run;
    ASSERT_TRUE(run.Open());
    uint32_t start = 0;
    if (back) {
      const RECT b = BottomRect(3);
      run.Click(CentreX(b), CentreY(b));
      ASSERT_TRUE(run.At(CCgGallery::STEP_BACK_PULSE));
      // The clock is read as soon as the step is seen, so the 150 ms spent looking at the glow
      // count towards the total.
      start = run.Now();
      run.RunFor(150);
      // The glow adds to the lit button.
      const uint32_t px = run.BackPixel(BottomRect(3).left + 3, BottomRect(3).top + 3);
      EXPECT_GT(px & 0xFF, kBackLit & 0xFF);
    } else {
      run.RightClick(400, 50);
      ASSERT_TRUE(run.At(CCgGallery::STEP_EXIT_WAIT));
      start = run.Now();
    }
    ASSERT_TRUE(run.RunUntilMode(MODE_TITLE, 3000));
    // Both exits take about half a second. The upper bound leaves room for frame steps and for the
    // change of mode.
    EXPECT_GE(run.Now() - start, 480u) << back;
    EXPECT_LE(run.Now() - start, 700u) << back;
  }
}

TEST(CgGalleryConfig, StoredPageOutsideTheTwoPagesOpensTheFirst) {
  struct Case {
    // As signed bytes 200 is -56 and 255 is -1, so the cases cover values that are too large as
    // well as ones that could turn negative.
    uint8_t stored;
    int8_t page;
  } cases[] = {{0, 0}, {1, 1}, {2, 0}, {7, 0}, {200, 0}, {255, 0}};
  GalleryRun run;
  g_config.cgSeen[0][0] = 1;
  // Row 47 is cell 23 of the second page and row 30 its cell 6, the two cells checked below.
  g_config.cgSeen[47][0] = 1;  // rows past the table's pictures stay hidden
  g_config.cgSeen[30][3] = 1;
  for (const Case& k : cases) {
    g_config.cgPage = k.stored;
    ASSERT_TRUE(run.Open());
    EXPECT_EQ(g_cgGallery->page, k.page) << int(k.stored);
    EXPECT_EQ(run.BackPixel(400, 100), kBase[k.page]) << int(k.stored);
    // The flag belongs to row 0, so cell 0 counts it on the first page only; on the second, cell 0
    // is row 24.
    EXPECT_EQ(g_cgGallery->cellSeen[0], k.page == 0 ? 1 : 0);
    EXPECT_EQ(g_cgGallery->cellSeen[23], 0);
    EXPECT_EQ(g_cgGallery->cellSeen[6], 0);
    g_app->mode = kParked;
    run.RunFrames(2);
  }
}

TEST(CgGalleryConfig, SeenBytesCountPerVariantWithoutWrapping) {
  ASSERT_TRUE(g_cgVariantNames[5][3]);
  GalleryRun run;
  // Four flags of 64 add up to 256, which is 0 in a byte. Counting each nonzero flag once gives 4
  // instead, and the single 255 gives 1.
  std::memset(g_config.cgSeen[5], 64, 4);
  g_config.cgSeen[1][0] = 255;
  ASSERT_TRUE(run.Open());
  EXPECT_EQ(g_cgGallery->cellSeen[5], 4);
  EXPECT_EQ(g_cgGallery->cellSeen[1], 1);
}

TEST(CgGalleryMissing, MissingPicturesDrawNothingAndTheScreenRunsOn) {
  GalleryRun run(GalleryFixture(false));
  g_config.cgSeen[0][0] = 1;
  ASSERT_TRUE(run.Open());
  ASSERT_TRUE(run.View(0));
  EXPECT_EQ(g_cgGallery->viewLarge, 0);
  // A picture that failed to load has no width, so centring puts it at 400 - 0 / 2.
  EXPECT_EQ(g_cgGallery->viewX, 400);
  EXPECT_EQ(run.BackPixel(400, 300), 0u);
  // The first right click closes the viewer and the second leaves the gallery.
  run.RightClick(400, 300);
  ASSERT_TRUE(run.At(CCgGallery::STEP_INPUT));
  run.RightClick(400, 300);
  EXPECT_TRUE(run.RunUntilMode(MODE_TITLE, 3000));
}

TEST(CgGalleryMusic, ExtrasTrackStartsUnlessItIsOnOrMusicIsOff) {
  struct Case {
    const char* before;
    uint8_t bgmOff;
    bool keepsChannel;  // the old channel goes on playing
    bool plays;         // a new channel with the extras track
    const char* after;
  } cases[] = {
      {nullptr, 0, false, true, "bgm01.ogg"},
      {"BGM01.OGG", 0, true, false, "BGM01.OGG"},
      {"bgm14a.ogg", 0, false, true, "bgm01.ogg"},
      {nullptr, 1, false, false, "bgm01.ogg"},
      {"bgm14a.ogg", 1, false, false, "bgm01.ogg"},
      {nullptr, 2, false, true, "bgm01.ogg"},  // only 1 switches the music off
  };
  GalleryRun run(GalleryFixture(true, true));
  for (const Case& k : cases) {
    // The test owns the channel between cases and removes the one left by the case before.
    if (g_bgm) {
      g_bgm->Stop();
      delete g_bgm;
    }
    // With nothing loaded its stream is null, which later tells an untouched channel from one
    // playing the extras track.
    CBgmChannel* old = new CBgmChannel();  // a channel with nothing loaded
    g_bgm = old;
    std::free(g_scrEngine->bgmName);
    // The name is heap memory released with free, so it has to come from strdup and not point at
    // the literal.
    g_scrEngine->bgmName = k.before ? strdup(k.before) : nullptr;
    g_config.bgmOff = k.bgmOff;
    ASSERT_TRUE(run.Open());
    if (k.keepsChannel) {
      EXPECT_EQ(g_bgm, old);
      // The same track in other letter case counts as already on: the channel stays and the name
      // keeps its spelling.
      EXPECT_EQ(g_bgm->Stream(), nullptr);
    } else if (k.plays) {
      ASSERT_NE(g_bgm, nullptr);
      // The stream is checked rather than the address, as a new channel could be given the memory
      // of the old one.
      EXPECT_NE(g_bgm->Stream(), nullptr) << (k.before ? k.before : "null");
    } else {
      // With the music off the old channel goes too, yet the name below still changes to the
      // extras track.
      EXPECT_EQ(g_bgm, nullptr);
    }
    ASSERT_NE(g_scrEngine->bgmName, nullptr);
    EXPECT_STREQ(g_scrEngine->bgmName, k.after);
    g_app->mode = kParked;
    run.RunFrames(2);
  }
}

}  // namespace
