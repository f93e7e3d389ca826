#include "stage/sound/note_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "tests/unit/sound/synthetic_notes.h"

namespace velmora::sound {
namespace {

// A bank keeps the notes it is given, at the rate it is told, sample for sample: nothing in
// it resamples. A borrowing bank shows the caller's own notes, with no copy to double the
// memory.
TEST(NoteBankTest, KeepsTheNotesExactly) {
  const std::vector<testing::Samples> notes{testing::DecayingSine(440.0, 0.5, 3000),
                                            testing::Click(7, 0.9, 20)};
  const NoteBank made(notes, kNoteRate);
  const NoteBank at_device_rate(notes, 48000);
  const NoteBank borrowing = NoteBank::Borrowing(notes);
  const std::pair<const NoteBank*, int> banks[] = {
      {&made, kNoteRate}, {&at_device_rate, 48000}, {&borrowing, kNoteRate}};
  for (const auto& [bank, rate] : banks) {
    EXPECT_EQ(bank->rate(), rate);
    ASSERT_EQ(bank->size(), notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
      EXPECT_TRUE(std::ranges::equal(bank->note(i), notes[i])) << i << " at " << rate;
    }
  }
  EXPECT_EQ(borrowing.note(0).data(), notes[0].data());
  EXPECT_NE(made.note(0).data(), notes[0].data());
}

}  // namespace
}  // namespace velmora::sound
