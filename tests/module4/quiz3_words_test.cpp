// Quiz 3's words: pressing an answer plays the word of the frame it shows, every one of
// the seven, the last included.
#include <string>

#include "tests/module4/module4_fixture.hpp"

namespace m4test {
namespace {

class Quiz3Words : public Module4 {
 protected:
  void SetUp() override {
    Module4::SetUp();
    showQuiz(3);
    ASSERT_EQ(quiz()->symbolName(), "Q3_61");
    h.advance(1001);  // the set settles and its answers are wired
  }
};

TEST_F(Quiz3Words, EachOfTheSevenAnswersPlaysItsOwnWord) {
  // A deal shows three of the seven; the first answer item is made to show each in turn.
  auto answer = in("b1");
  ASSERT_TRUE(answer);
  for (int k = 1; k <= 7; ++k) {
    const std::string word = "R826004w" + std::to_string(k);
    answer->gotoAndStop(k);
    int before = plays(word);
    h.press(*answer);
    h.release(1000, 100);  // no line comes of it
    EXPECT_EQ(plays(word), before + 1) << "answer " << k;
    EXPECT_EQ(quizText("channelPS"), word) << "answer " << k;
  }
}

}  // namespace
}  // namespace m4test
