// The comment-entry dialog's two procedures (the slot page's and the message
// window's) run on the headless dialog with a scripted user.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/backend.h"
#include "platform/dialog.h"
#include "scenario/scr_comment_dialog.h"
#include "screens/comment_dialog.h"

namespace {

// One dialog procedure with what the tests need to drive it: the global buffer it reads and writes
// back, and its typing limit in bytes, not characters.
struct Procedure {
  const char* name;
  intptr_t (*show)(HWND);
  char* buffer;
  int limit;
};

// Each test loops over this table, so a procedure added here gets the same checks. The limits are
// expected values, compared with what the dialog reports.
const Procedure kProcedures[] = {
    {"slot page", ShowCommentDialog, g_slotComment[0], 28},
    {"message window", ShowScrCommentDialog, g_scrComment, 50},
};

// A handle that stands for no real window. It has to be non-null, because the dialog is centred
// only when it is given a parent.
HWND FakeParent() { return reinterpret_cast<HWND>(0x1000); }

const char kA[] = "\x82\xa0";  // あ, two bytes

// The comment buffers, the scripted user and the dialog records are global, so they are reset
// around each test to keep one test's text out of the next.
class CommentDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetBackend(plat::Backend::kHeadless);
    plat::RecordedDialogs().clear();
  }
  void TearDown() override {
    // The scripted users capture locals of the test by reference, so none may stay installed once
    // the test body has returned.
    plat::SetDialogUser(nullptr);
    plat::RecordedDialogs().clear();
    std::memset(g_slotComment, 0, sizeof g_slotComment);
    std::memset(g_scrComment, 0, sizeof g_scrComment);
  }
};

TEST_F(CommentDialogTest, OpensCentredWithTheBufferAndTheInputMethodOn) {
  for (const Procedure& p : kProcedures) {
    SCOPED_TRACE(p.name);
    std::strcpy(p.buffer, "memo \x82\xa0");
    plat::DialogView seen;
    // This user presses nothing. It copies the view out while the dialog is open, since the input
    // method is already off in the record kept after closing.
    plat::SetDialogUser([&](plat::HDLG d) { seen = plat::ViewDialog(d); });
    plat::RecordedDialogs().clear();
    EXPECT_EQ(p.show(FakeParent()), plat::IDCANCEL);  // left open: closed as cancelled
    EXPECT_EQ(seen.resource, 102);
    EXPECT_EQ(seen.caption, "\x83\x52\x83\x81\x83\x93\x83\x67\x93\xfc\x97\xcd");
    EXPECT_EQ(seen.text, "memo \x82\xa0");
    EXPECT_EQ(seen.limit, p.limit);
    EXPECT_TRUE(seen.imeOpen);
    // The expected corner centres the dialog on an 800x600 area, with integer division dropping an
    // odd half pixel.
    const int w = seen.rect.right - seen.rect.left, h = seen.rect.bottom - seen.rect.top;
    EXPECT_EQ(seen.rect.left, (800 - w) / 2);
    EXPECT_EQ(seen.rect.top, (600 - h) / 2);
    ASSERT_EQ(plat::RecordedDialogs().size(), 1u);
    EXPECT_FALSE(plat::RecordedDialogs()[0].imeOpen);
    EXPECT_STREQ(p.buffer, "memo \x82\xa0");
  }
}

TEST_F(CommentDialogTest, OkCopiesTheTypedTextBackCancelKeepsTheBuffer) {
  for (const Procedure& p : kProcedures) {
    SCOPED_TRACE(p.name);
    // 40 two-byte characters make 80 bytes, more than either limit, so the typing must be cut off.
    std::string many;
    for (int i = 0; i < 40; ++i) many += kA;
    std::string atLimit;
    // Both limits are even, so whole characters fill them exactly: 14 for 28 bytes and 25 for 50.
    for (int i = 0; i < p.limit / 2; ++i) atLimit += kA;
    // For limit 28 this is 27 times a, then b. The two-byte character would make 29 bytes and is
    // refused whole, yet the last free byte still takes the b.
    const std::string halfOver = std::string(size_t(p.limit - 1), 'a') + "b";
    const struct {
      const char* what;
      std::function<void(plat::HDLG)> user;
      intptr_t result;
      std::string buffer;
    } cases[] = {
        {"typing stops at the limit", [&](plat::HDLG d) {
           plat::EraseInDialog(d, 100);
           plat::TypeIntoDialog(d, many.c_str());
           plat::PressDialogButton(d, plat::IDOK);
         }, plat::IDOK, atLimit},
        {"a two-byte character that would pass the limit is refused", [&](plat::HDLG d) {
           plat::EraseInDialog(d, 100);
           plat::TypeIntoDialog(d, std::string(size_t(p.limit - 1), 'a').c_str());
           plat::TypeIntoDialog(d, kA);
           plat::TypeIntoDialog(d, "b");
           plat::PressDialogButton(d, plat::IDOK);
         }, plat::IDOK, halfOver},
        {"erasing takes whole characters", [&](plat::HDLG d) {
           // One erase must remove both bytes of the last character. Removing a single byte would
           // leave a stray lead byte before the exclamation mark.
           plat::EraseInDialog(d, 1);
           plat::TypeIntoDialog(d, "!");
           plat::PressDialogButton(d, plat::IDOK);
         }, plat::IDOK, "old!"},
        {"an empty edit clears the buffer", [&](plat::HDLG d) {
           plat::EraseInDialog(d, 100);
           plat::PressDialogButton(d, plat::IDOK);
         }, plat::IDOK, ""},
        {"cancel keeps the buffer", [&](plat::HDLG d) {
           plat::TypeIntoDialog(d, "zzz");
           plat::PressDialogButton(d, plat::IDCANCEL);
         }, plat::IDCANCEL, std::string("old") + kA},
        {"other commands are ignored", [&](plat::HDLG d) {
           plat::PressDialogButton(d, 1002);
           EXPECT_FALSE(plat::ViewDialog(d).ended);
           plat::PressDialogButton(d, plat::IDOK);
         }, plat::IDOK, std::string("old") + kA},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // The buffer is refilled for each case because the case before may have changed it.
      std::strcpy(p.buffer, (std::string("old") + kA).c_str());
      plat::SetDialogUser(c.user);
      plat::RecordedDialogs().clear();
      EXPECT_EQ(p.show(FakeParent()), c.result);
      EXPECT_EQ(std::string(p.buffer), c.buffer);
      ASSERT_EQ(plat::RecordedDialogs().size(), 1u);
      EXPECT_FALSE(plat::RecordedDialogs()[0].imeOpen) << "closed on the way out";
    }
  }
}

TEST_F(CommentDialogTest, ABufferWithoutItsEndStopsInsideItself) {
  for (const Procedure& p : kProcedures) {
    SCOPED_TRACE(p.name);
    // All 256 bytes are filled, leaving no terminator. The 255 characters expected back put the
    // terminator in the last byte, and also show that the typing limit does not shorten text
    // already in the buffer.
    std::memset(p.buffer, 'A', 256);
    plat::SetDialogUser([](plat::HDLG d) { plat::PressDialogButton(d, plat::IDOK); });
    EXPECT_EQ(p.show(FakeParent()), plat::IDOK);
    EXPECT_EQ(std::strlen(p.buffer), 255u);
  }
  // Without a parent the dialog stays where it opened.
  plat::RecordedDialogs().clear();
  plat::SetDialogUser(nullptr);
  EXPECT_EQ(ShowCommentDialog(nullptr), plat::IDCANCEL);
  ASSERT_EQ(plat::RecordedDialogs().size(), 1u);
  EXPECT_EQ(plat::RecordedDialogs()[0].rect.left, 0);
}

}  // namespace
