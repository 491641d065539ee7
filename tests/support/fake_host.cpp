/*
 * Logs each host callback a run makes as a text entry in events, and answers prompts and questions
 * from the scripted queues, one answer per call. The two prompts read the current fields and write
 * their answer back into fields.PromptAnswer, so the run fills the fields before the call and
 * reads the answer after it.
 */
#include "tests/support/fake_host.h"

#include "platform/cp932.h"
#include "tests/support/temp_dir.h"

namespace orimo::test {

void FakeHost::SetBusy(BusyKind kind, bool on) {
  busy = on;
  events.push_back(std::string("busy:") + (kind == BusyKind::Organise ? "organise:" : "resize:") + (on ? "on" : "off"));
}

void FakeHost::ProcessMessages() {
  ++processCalls;
  // The hook gets the count after this call's increment, so the first call passes 1.
  if (onProcessMessages) onProcessMessages(processCalls);
}

bool FakeHost::AskOkCancel(const std::string& text, const std::string& caption) {
  events.push_back("okcancel:" + caption + ":" + text);
  if (questionAnswers.empty()) return true;
  bool a = questionAnswers.front();
  questionAnswers.pop_front();
  return a;
}

bool FakeHost::AskYesNo(const std::string& text, const std::string& caption) {
  events.push_back("yesno:" + caption + ":" + text);
  // The hook runs before an answer is taken, so it can still push onto questionAnswers and have
  // this same question use that answer.
  if (onYesNo) onYesNo();
  if (questionAnswers.empty()) return true;
  bool a = questionAnswers.front();
  questionAnswers.pop_front();
  return a;
}

void FakeHost::ShowDuplicatePrompt() {
  events.push_back("duplicate:" + fields.SourceFile + "|" + fields.TargetFile + "|" + fields.CurrentExt);
  fields.PromptAnswer = AnswerSkip;
  if (!duplicateAnswers.empty()) {
    fields.PromptAnswer = duplicateAnswers.front();
    duplicateAnswers.pop_front();
  }
}

void FakeHost::ShowNonExifPrompt() {
  events.push_back("nonexif:" + fields.SourceFile + "|" + std::to_string(fields.ExifFailStage) + "|" +
                   fields.CurrentExt);
  fields.PromptAnswer = AnswerSkip;
  if (!nonExifAnswers.empty()) {
    fields.PromptAnswer = nonExifAnswers.front();
    nonExifAnswers.pop_front();
  }
}

std::vector<std::string> FakeHost::LogMessages() const {
  std::string text = FromCp932(ReadFile(log->LogPath()));
  std::vector<std::string> messages;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Each line ends in CR LF, and the step past that pair means a final CR LF adds no empty
    // entry: for "A\r\n", pos becomes 3, which equals the size, and the loop stops with one
    // message.
    std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // "YYMMDD  (hh:mm:ss) message"; an empty line (after an end message) is kept as "".
    messages.push_back(line.size() >= 19 ? line.substr(19) : line);
    pos = end + 2;
  }
  return messages;
}

}  // namespace orimo::test
