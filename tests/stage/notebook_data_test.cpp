// The notebook's tables as the script commands fill them.
#include <string>
#include <vector>

#include "harness/engine_fixture.h"

namespace {

using NotebookDataTest = EngineTest;

std::vector<int> Persons() {
  const CScrEngine& e = *g_scrEngine;
  return std::vector<int>(e.personList, e.personList + e.personCount);
}
std::vector<int> Evidence() {
  const CScrEngine& e = *g_scrEngine;
  return std::vector<int>(e.evidenceList, e.evidenceList + e.evidenceCount);
}

TEST_F(NotebookDataTest, PeopleAreListedOnceInTheOrderTheyAreNamed) {
  Start(
      "OP_SET_PERSON_PHOTO 7, 1\n"   // values may come before the person is named
      "OP_SET_PERSON_JOB 7, 3\n"
      "OP_SET_PERSON_RELATION 7, 4\n"
      "OP_SET_PERSON 5, 1\n"
      "OP_SET_PERSON 9, 0\n"         // named but not yet known: still listed
      "OP_NOP_98\n"
      "OP_SET_PERSON 5, 2\n"         // again: new level, same place
      "OP_SET_PERSON 0, 1\n"         // id 0 after others is appended like any other
      "OP_NOP_101\n"
      "OP_SET_MAP_MARKER 8, 1\n"
      "OP_SET_MAP_MARKER 0, 3\n"
      "OP_END\n");
  EXPECT_EQ(RunScript(), 12);
  EXPECT_EQ(g_app->mode, MODE_TITLE);
  EXPECT_EQ(Persons(), (std::vector<int>{5, 9, 0}));
  EXPECT_EQ(e().personNameLevel[5], 2);
  EXPECT_EQ(e().personNameLevel[9], 0);
  EXPECT_EQ(e().personNameLevel[0], 1);
  // Person 7 is not listed, but what the script said about them is kept.
  EXPECT_EQ(e().personPhoto[7], 1);
  EXPECT_EQ(e().personJobRow[7], 3);
  EXPECT_EQ(e().personRelationRow[7], 4);
  EXPECT_EQ(e().mapMarker[8], 1);
  EXPECT_EQ(e().mapMarker[0], 3);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(NotebookDataTest, EvidenceAgainOnlyChangesItsValue) {
  Start(
      "OP_ADD_EVIDENCE 200, 1\n"
      "OP_ADD_EVIDENCE 3, 1\n"
      "OP_ADD_EVIDENCE 200, 5\n"
      "OP_ADD_EVIDENCE 0, 2\n"
      "OP_END\n");
  RunScript();
  EXPECT_EQ(Evidence(), (std::vector<int>{200, 3, 0}));
  EXPECT_EQ(e().evidenceState[200], 5);
  EXPECT_EQ(e().evidenceState[3], 1);
  EXPECT_EQ(e().evidenceState[0], 2);
}

TEST_F(NotebookDataTest, EveryEvidenceIdFillsTheListWithoutWrapping) {
  std::string src;
  for (int id = 255; id >= 0; --id) src += "OP_ADD_EVIDENCE " + std::to_string(id) + ", 7\n";
  src += "OP_ADD_EVIDENCE 100, 9\nOP_END\n";
  Start(src);
  RunScript();
  ASSERT_EQ(e().evidenceCount, 255);
  EXPECT_EQ(e().evidenceList[0], 255);
  EXPECT_EQ(e().evidenceList[254], 1);
  // The 256th id finds no room but its value is still stored.
  EXPECT_EQ(e().evidenceState[0], 7);
  EXPECT_EQ(e().evidenceState[100], 9);
  EXPECT_EQ(g_app->mode, MODE_TITLE);
}

TEST_F(NotebookDataTest, OutOfRangePersonsAndMarkersAreSkipped) {
  const char* refused[] = {
      "OP_SET_PERSON 40, 1",      "OP_SET_PERSON 255, 1",    "OP_SET_PERSON_PHOTO 40, 1",
      "OP_SET_PERSON_JOB 40, 1",  "OP_SET_PERSON_RELATION 40, 1", "OP_SET_MAP_MARKER 9, 1",
  };
  for (const char* cmd : refused) {
    SCOPED_TRACE(cmd);
    Start(std::string("OP_SET_PERSON 39, 1\n") + cmd + "\nOP_END\n");
    RunSkipped(4, "Bad ");
    // Nothing spilled into the neighbouring tables.
    EXPECT_EQ(e().personPhoto[0], 0);
    EXPECT_EQ(e().personSpare1[0], 0);
    EXPECT_EQ(e().personJobRow[0], 0);
    EXPECT_EQ(e().personRelationRow[0], 0);
    EXPECT_EQ(e().personSpare2[0], 0);
    EXPECT_EQ(e().pressedButton, 0);
    EXPECT_EQ(e().personCount, 1);
  }
}

}  // namespace
