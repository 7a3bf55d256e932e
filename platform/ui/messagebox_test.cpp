// Message boxes: recorded, printed, answered from a script or by the default button.
#include "platform/ui/messagebox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "platform/base/error.h"

namespace {

// Message box state lives in one process-wide BoxState. The fixture resets it before and after
// each test so that queued answers, the environment script and quiet mode do not leak between
// tests.
class MessageBox : public testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    // Unsetting the variable first matters: ReadMessageBoxAnswers empties the queue and then
    // rereads the environment, so this leaves the queue empty.
    unsetenv("QX_MESSAGEBOX_ANSWERS");
    platform::test::ReadMessageBoxAnswers();
    platform::test::ClearMessageBoxes();
    // Quiet keeps the test output free of boxes; the printing test turns it off itself.
    platform::test::SetMessageBoxesQuiet(true);
  }
};

TEST_F(MessageBox, DefaultButtonOfEachStyle) {
  struct Case {
    const char* name;
    UINT type;
    int answer;
  };
  // Example: MB_YESNO | MB_DEFBUTTON3 gives index 2, but the yes-no row has only two buttons, so
  // DefaultButton falls back to the first, IDYES.
  const Case cases[] = {
      {"ok", MB_OK | MB_ICONERROR, IDOK},
      {"ok-cancel", MB_OKCANCEL, IDOK},
      {"ok-cancel, second default", MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {"yes-no", MB_YESNO | MB_ICONQUESTION, IDYES},
      {"yes-no, second default", MB_YESNO | MB_DEFBUTTON2, IDNO},
      {"yes-no, third default past the last button", MB_YESNO | MB_DEFBUTTON3, IDYES},
      {"yes-no-cancel, third default", MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {"abort-retry-ignore, second default", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {"retry-cancel", MB_RETRYCANCEL | MB_ICONWARNING | MB_TOPMOST, IDRETRY},
      {"cancel-try-continue, third default", MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", c.type), c.answer);
  }
  // Zeroing the error first shows that the failing call set ERROR_INVALID_MSGBOX_STYLE itself.
  SetLastError(0);
  // Style 7 is one past the seven button rows, so the box is refused with 0.
  EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", 7), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_MSGBOX_STYLE);
  // The refused box is not recorded, so the count equals the number of cases.
  EXPECT_EQ(platform::test::MessageBoxes().size(), std::size(cases));
}

TEST_F(MessageBox, ScriptedAnswersComeFirstAndInOrder) {
  // The two queued answers serve the first two boxes; the third finds the queue empty and gets its
  // default, IDNO from MB_DEFBUTTON2.
  platform::test::QueueMessageBoxAnswers({IDNO, IDCANCEL});
  EXPECT_EQ(MessageBoxW(nullptr, u"\u4E0A\u66F8\u304D\u3057\u307E\u3059\u304B", u"QX", MB_YESNO),
            IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"second", nullptr, MB_OKCANCEL | MB_ICONWARNING), IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, u"third", u"QX", MB_YESNO | MB_DEFBUTTON2), IDNO);

  std::vector<platform::test::MessageBoxRecord> boxes = platform::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, u"\u4E0A\u66F8\u304D\u3057\u307E\u3059\u304B");
  EXPECT_EQ(boxes[0].caption, u"QX");
  EXPECT_EQ(boxes[0].type, MB_YESNO);
  EXPECT_EQ(boxes[0].answer, IDNO);
  EXPECT_EQ(boxes[1].caption, u"Error");  // a box without a caption
  EXPECT_EQ(boxes[1].type, MB_OKCANCEL | MB_ICONWARNING);
  EXPECT_EQ(boxes[2].answer, IDNO);
  platform::test::ClearMessageBoxes();
  EXPECT_TRUE(platform::test::MessageBoxes().empty());
}

TEST_F(MessageBox, AnswersFromTheEnvironment) {
  // Trace: "7" gives 7; " yes" is trimmed to 6; "bogus" is skipped; "Cancel" matches
  // case-insensitively as 2. The fourth box then falls back to its default, IDOK.
  setenv("QX_MESSAGEBOX_ANSWERS", "7, yes,bogus,Cancel", 1);
  platform::test::ReadMessageBoxAnswers();
  EXPECT_EQ(MessageBoxW(nullptr, u"a", u"b", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"a", u"b", MB_YESNO), IDYES);
  EXPECT_EQ(MessageBoxW(nullptr, u"a", u"b", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, u"a", u"b", MB_OKCANCEL), IDOK);
}

TEST_F(MessageBox, PrintsCaptionAndTextInUtf8UnlessQuiet) {
  platform::test::SetMessageBoxesQuiet(false);
  testing::internal::CaptureStderr();
  // The caption and text are written as UTF-8 in the form "caption: text" followed by a newline.
  MessageBoxW(nullptr, u"\u7528\u7D19\u304C\u3042\u308A\u307E\u305B\u3093", u"QX48", MB_OK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "QX48: \xE7\x94\xA8\xE7\xB4\x99\xE3\x81\x8C\xE3\x81\x82\xE3\x82\x8A\xE3\x81\xBE\xE3\x81"
            "\x9B\xE3\x82\x93\n");
  platform::test::SetMessageBoxesQuiet(true);
  testing::internal::CaptureStderr();
  MessageBoxW(nullptr, u"quiet", u"QX48", MB_OK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(MessageBox, ThreadsShareOneScriptWithoutLosingAnswers) {
  constexpr int kThreads = 4;
  constexpr int kBoxes = 50;
  std::vector<int> script(kThreads * kBoxes);
  // The answers 100 to 299 are not buttons of MB_OK. A queued answer is returned without being
  // checked against the style, so each value stays traceable.
  for (std::size_t i = 0; i < script.size(); ++i) script[i] = 100 + static_cast<int>(i);
  platform::test::QueueMessageBoxAnswers(script);
  std::vector<std::vector<int>> answers(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread appends only to its own vector, so the only state the threads share is the
    // message box queue.
    threads.emplace_back([t, &answers] {
      for (int i = 0; i < kBoxes; ++i)
        answers[t].push_back(MessageBoxW(nullptr, u"x", u"y", MB_OK));
    });
  }
  for (std::thread& th : threads) th.join();
  std::vector<int> all;
  for (const std::vector<int>& a : answers) all.insert(all.end(), a.begin(), a.end());
  std::sort(all.begin(), all.end());
  // Sorted together, the answers equal the script, so each queued answer was taken exactly once
  // even though the threads interleave.
  EXPECT_EQ(all, script);
  EXPECT_EQ(platform::test::MessageBoxes().size(), script.size());
}

// A front end's answerer sees each box and chooses; an answer that is not a
// button of the box gives the default button; removing it brings back the
// scripted answers.
TEST_F(MessageBox, AnswererChoosesUntilRemoved) {
  std::vector<std::u16string> seen;
  int next = IDCANCEL;
  platform::ui::SetMessageBoxAnswerer(
      [&](const std::u16string& text, const std::u16string& caption, UINT type) {
        seen.push_back(caption + u":" + text);
        EXPECT_EQ(type & 0xF, MB_OKCANCEL);
        return next;
      });
  // While an answerer is installed the queue is left untouched; this IDOK is only used after the
  // answerer is removed.
  platform::test::QueueMessageBoxAnswers({IDOK});
  EXPECT_EQ(MessageBoxW(nullptr, u"本文", u"見出し", MB_OKCANCEL), IDCANCEL);
  next = IDYES;
  // IDYES is not a button of OK/Cancel, so the box takes its default, IDCANCEL from MB_DEFBUTTON2;
  // the null caption reaches the answerer as "Error".
  EXPECT_EQ(MessageBoxW(nullptr, u"b", nullptr, MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  // An empty answerer hands boxes back to the queue, so the next box gets the queued IDOK rather
  // than its default.
  platform::ui::SetMessageBoxAnswerer(nullptr);
  EXPECT_EQ(MessageBoxW(nullptr, u"c", u"d", MB_OKCANCEL | MB_DEFBUTTON2), IDOK);
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"見出し:本文", u"Error:b"}));
  ASSERT_EQ(platform::test::MessageBoxes().size(), 3u);
  EXPECT_EQ(platform::test::MessageBoxes()[0].answer, IDCANCEL);
  EXPECT_EQ(platform::ui::MessageBoxButtons(MB_YESNOCANCEL),
            (std::vector<int>{IDYES, IDNO, IDCANCEL}));
  // 0xF is past the known styles, so no buttons are returned.
  EXPECT_TRUE(platform::ui::MessageBoxButtons(0xF).empty());
}

}  // namespace
