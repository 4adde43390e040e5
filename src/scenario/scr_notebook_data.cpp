// The notebook's story tables: people met, evidence collected and the map
// markers. Each command runs at once; the lists keep the order of discovery.
#include "scenario/scr_engine.h"
#include "state/app.h"

namespace {

const SScrCommand* MoveOn(const SScrCommand* c) {
  if (g_app) g_app->mode = MODE_SCRIPT;
  return c->Next();
}

// Appends id unless it is among the first `count` entries; a full list takes
// no more (the count must not wrap and start the list over).
void AppendUnique(uint8_t* list, uint8_t& count, int capacity, uint8_t id) {
  for (int i = 0; i < count; ++i)
    if (list[i] == id) return;
  if (count >= capacity) return;
  list[count++] = id;
}

}  // namespace

const SScrCommand* CScrEngine::CmdSetPerson(const SScrCommand* c) {
  if (c->b2 >= kPersonCount) return SkipCommand("Bad Person Number", c, c->b2);
  personNameLevel[c->b2] = c->b3;
  AppendUnique(personList, personCount, kPersonCount, c->b2);
  return MoveOn(c);
}

const SScrCommand* CScrEngine::CmdSetPersonPhoto(const SScrCommand* c) {
  if (c->b2 >= kPersonCount) return SkipCommand("Bad Person Number", c, c->b2);
  personPhoto[c->b2] = c->b3;
  return MoveOn(c);
}

const SScrCommand* CScrEngine::CmdNop98(const SScrCommand* c) { return MoveOn(c); }

const SScrCommand* CScrEngine::CmdSetPersonJob(const SScrCommand* c) {
  if (c->b2 >= kPersonCount) return SkipCommand("Bad Person Number", c, c->b2);
  personJobRow[c->b2] = c->b3;
  return MoveOn(c);
}

const SScrCommand* CScrEngine::CmdSetPersonRelation(const SScrCommand* c) {
  if (c->b2 >= kPersonCount) return SkipCommand("Bad Person Number", c, c->b2);
  personRelationRow[c->b2] = c->b3;
  return MoveOn(c);
}

const SScrCommand* CScrEngine::CmdNop101(const SScrCommand* c) { return MoveOn(c); }

const SScrCommand* CScrEngine::CmdSetMapMarker(const SScrCommand* c) {
  if (c->b2 >= sizeof mapMarker) return SkipCommand("Bad Marker Number", c, c->b2);
  mapMarker[c->b2] = c->b3;
  return MoveOn(c);
}

const SScrCommand* CScrEngine::CmdAddEvidence(const SScrCommand* c) {
  // Ids run 0..255 but the count is a byte: 255 entries at most.
  evidenceState[c->b2] = c->b3;
  AppendUnique(evidenceList, evidenceCount, 255, c->b2);
  return MoveOn(c);
}
