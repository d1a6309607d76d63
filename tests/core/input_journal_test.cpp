/*
 * Runs journal text through ParseInputJournal and checks the event list it builds, ordered by
 * frame, and the error text for a line it turns down.
 */
#include "core/input_journal.h"

#include <gtest/gtest.h>

TEST(InputJournal, ParsesEveryEventAndSplitsClicks) {
  const char* text =
      "# a comment\n"
      "5 click 100 200\n"
      "2 move 1 2   # trailing comment\n"
      "\n"
      "7 wheel -1\n"
      "8 key Enter\n"
      "9 keyup vk:0x41\n"
      "10 drop models/my ball.x\n"
      "11 rclick 3 4\n";
  std::vector<JournalEvent> ev;
  std::string err;
  ASSERT_TRUE(ParseInputJournal(text, ev, err)) << err;
  // Seven commands make eleven events: click and rclick give three each (click is a move, a press,
  // and a release one frame later), the rest one.
  ASSERT_EQ(ev.size(), 11u);
  EXPECT_EQ(ev[0].frame, 2);
  EXPECT_EQ(ev[1].kind, JournalEvent::Move);
  EXPECT_EQ(ev[2].kind, JournalEvent::Down);
  EXPECT_EQ(ev[2].frame, 5);
  EXPECT_EQ(ev[3].kind, JournalEvent::Up);
  EXPECT_EQ(ev[3].frame, 6);
  EXPECT_EQ(ev[4].wheel, -1);
  EXPECT_EQ(ev[5].vk, 0x0D);
  EXPECT_EQ(ev[6].vk, 0x41);
  EXPECT_EQ(ev[7].path, "models/my ball.x");
  EXPECT_EQ(ev[10].kind, JournalEvent::RUp);
  EXPECT_EQ(ev[10].frame, 12);
}

TEST(InputJournal, RejectsMalformedLinesWithTheirNumber) {
  const char* bad[] = {"x move 1 2", "-1 move 1 2", "1 move 1", "1 jump", "1 key Hyper", "1 wheel", "1 drop",
                       "1 key vk:0x100"};
  for (const char* line : bad) {
    std::vector<JournalEvent> ev;
    std::string err;
    EXPECT_FALSE(ParseInputJournal(std::string("0 move 0 0\n") + line + "\n", ev, err)) << line;
    EXPECT_EQ(err.rfind("line 2:", 0), 0u) << err;
    EXPECT_TRUE(ev.empty());
  }
}
