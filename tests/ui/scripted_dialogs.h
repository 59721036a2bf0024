// A dialog service that answers from a script and records what was asked:
// the tests drive the windows with it, without a person and without a display.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "ui/dialogs.h"

namespace qz1::ui {

class ScriptedDialogService : public DialogService {
 public:
  enum class Kind { OpenFile, SaveFile, Colour, Print, Question };

  struct Answer {
    Kind kind;
    bool accept = false;
    std::string path;             // file dialogs; for Print the PDF file to write
    uint32_t colour = 0;          // colour dialog
    Reply reply = Reply::Cancel;  // question
  };

  struct Request {
    Kind kind;
    FileRequest file;     // file dialogs
    uint32_t colour = 0;  // colour dialog: the colour it started with
    std::string window;   // objectName of the parent window
  };

  struct Message {
    std::string text;
    std::string window;  // objectName of the window that showed it
  };
  // A question asked, with the window that asked it; the same form as a message.
  using Question = Message;

  // Script the next answers, in the order the dialogs will be asked.
  void answer_open(const std::string& path) { answers_.push_back({Kind::OpenFile, true, path, 0}); }
  void answer_save(const std::string& path) { answers_.push_back({Kind::SaveFile, true, path, 0}); }
  void answer_colour(uint32_t colour) { answers_.push_back({Kind::Colour, true, "", colour}); }
  void answer_print_to_pdf(const std::string& path) { answers_.push_back({Kind::Print, true, path, 0}); }
  void cancel_next(Kind kind) { answers_.push_back({kind, false, "", 0}); }
  void answer_question(Reply reply) { answers_.push_back({Kind::Question, true, "", 0, reply}); }

  std::optional<std::string> open_file(QWidget* parent, const FileRequest& request) override;
  std::optional<std::string> save_file(QWidget* parent, const FileRequest& request) override;
  std::optional<uint32_t> choose_colour(QWidget* parent, uint32_t initial) override;
  bool print_dialog(QWidget* parent, QPrinter& printer) override;
  void message(QWidget* parent, const std::string& text) override;
  // Takes the next answer when it is one for a question. A question the script
  // does not answer there is answered いいえ, as the tests that script no
  // question expect; every question asked is kept in questions().
  Reply question(QWidget* parent, const std::string& text) override;

  const std::vector<Request>& requests() const { return requests_; }
  const std::vector<Question>& questions() const { return questions_; }
  const std::vector<Message>& messages() const { return messages_; }
  std::vector<std::string> message_texts() const;
  void clear_messages() { messages_.clear(); }

  // Answers scripted but never asked for.
  size_t unused_answers() const { return answers_.size(); }
  // Dialogs asked with no matching answer at the head of the script (they
  // were cancelled); a test that sees one has a script out of step.
  const std::vector<std::string>& script_faults() const { return faults_; }

 private:
  // Takes the next answer if it is of `kind`; otherwise records a fault and
  // returns a cancelled answer.
  Answer next(Kind kind);

  std::deque<Answer> answers_;
  std::vector<Request> requests_;
  std::vector<Message> messages_;
  std::vector<Question> questions_;
  std::vector<std::string> faults_;
};

}  // namespace qz1::ui
