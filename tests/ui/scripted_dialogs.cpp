/*
 * Each dialog call logs its arguments and the asking window, then takes its reply from the head of
 * one queue shared by all kinds. Answers must therefore be scripted in the exact order the dialogs
 * appear. Messages use up no answer.
 */
#include "ui/scripted_dialogs.h"

#include <QPrinter>
#include <QWidget>

namespace qz1::ui {

namespace {

// Goes up to the top-level window, so a button passed as parent is logged under the window it sits
// in. A null parent gives an empty name.
std::string window_name(QWidget* parent) {
  if (!parent) return "";
  QWidget* w = parent->window();
  return w ? w->objectName().toStdString() : "";
}

const char* kind_name(ScriptedDialogService::Kind k) {
  switch (k) {
    case ScriptedDialogService::Kind::OpenFile:
      return "open file";
    case ScriptedDialogService::Kind::SaveFile:
      return "save file";
    case ScriptedDialogService::Kind::Colour:
      return "colour";
    case ScriptedDialogService::Kind::Print:
      return "print";
    case ScriptedDialogService::Kind::Question:
      return "question";
  }
  return "?";
}

}  // namespace

ScriptedDialogService::Answer ScriptedDialogService::next(Kind kind) {
  if (answers_.empty()) {
    faults_.push_back(std::string("no answer scripted for a ") + kind_name(kind) + " dialog");
    return {kind, false, "", 0};
  }
  // The unmatched answer stays at the head. With only a save answer queued, an open request is
  // cancelled with a fault, and a later save request still gets its answer.
  if (answers_.front().kind != kind) {
    faults_.push_back(std::string("a ") + kind_name(kind) + " dialog was asked while the script expected a " +
                      kind_name(answers_.front().kind) + " dialog");
    return {kind, false, "", 0};
  }
  Answer a = answers_.front();
  answers_.pop_front();
  return a;
}

std::optional<std::string> ScriptedDialogService::open_file(QWidget* parent, const FileRequest& request) {
  requests_.push_back({Kind::OpenFile, request, 0, window_name(parent)});
  Answer a = next(Kind::OpenFile);
  if (!a.accept) return std::nullopt;
  return a.path;
}

std::optional<std::string> ScriptedDialogService::save_file(QWidget* parent, const FileRequest& request) {
  requests_.push_back({Kind::SaveFile, request, 0, window_name(parent)});
  Answer a = next(Kind::SaveFile);
  if (!a.accept) return std::nullopt;
  // The real dialog adds the default extension to a bare name; so does the script.
  return with_default_extension(a.path, request.default_ext);
}

std::optional<uint32_t> ScriptedDialogService::choose_colour(QWidget* parent, uint32_t initial) {
  requests_.push_back({Kind::Colour, {}, initial, window_name(parent)});
  Answer a = next(Kind::Colour);
  if (!a.accept) return std::nullopt;
  // Keeps the low 24 bits: 0xFF123456 comes back as 0x123456.
  return a.colour & 0xFFFFFFu;
}

bool ScriptedDialogService::print_dialog(QWidget* parent, QPrinter& printer) {
  requests_.push_back({Kind::Print, {}, 0, window_name(parent)});
  Answer a = next(Kind::Print);
  if (!a.accept) return false;
  // Output goes to the scripted path instead of a printer. A cancelled dialog returns earlier and
  // leaves the printer as it was.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(a.path));
  return true;
}

void ScriptedDialogService::message(QWidget* parent, const std::string& text) {
  messages_.push_back({text, window_name(parent)});
}

Reply ScriptedDialogService::question(QWidget* parent, const std::string& text) {
  questions_.push_back({text, window_name(parent)});
  // Looks at the head before calling next(), which would log a fault for a question that was left
  // unscripted on purpose.
  if (answers_.empty() || answers_.front().kind != Kind::Question) return Reply::No;
  Answer a = next(Kind::Question);
  // The accept flag is not consulted: cancel_next(Kind::Question) leaves reply at its default, so
  // the caller gets Reply::Cancel, not No.
  return a.reply;
}

std::vector<std::string> ScriptedDialogService::message_texts() const {
  std::vector<std::string> out;
  for (const Message& m : messages_) out.push_back(m.text);
  return out;
}

}  // namespace qz1::ui
