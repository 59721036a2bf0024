/*
 * Builds the material table window, one row per symbol with a colour swatch, a name and a value,
 * and connects it to the shared context. Typing goes straight into the row texts, while refresh
 * carries the data back to the widgets after the document reports a change. Colours live apart
 * from the texts, in the input's material table, and clicking a swatch either edits one or selects
 * it for painting. Commands, swatch clicks and finished name edits pass through handle. The rows
 * must be built before the first refresh, which uses each row's widgets.
 */
#include "ui/material_window.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>

#include "materials/material_file.h"
#include "materials/material_table.h"
#include "model/errors.h"
#include "render/fonts.h"
#include "ui/app_context.h"
#include "ui/colour_swatch.h"
#include "ui/drawing_window.h"

namespace qz1::ui {

TForm_mat* Form_mat = nullptr;

namespace {

constexpr int kClientWidth = 382;
constexpr int kClientHeight = 721;
constexpr int kRowPitch = 18;
// Label and pattern alternate, separated by bars, so this filter offers two choices and the save
// filter one.
const char* const kReadFilter = "material data files (*.mdf)|*.mdf|all files (*.*)|*.*";
const char* const kSaveFilter = "material data files (*.mdf)|*.mdf";

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// Sets both roles because a line edit paints its field with Base, while plain widgets use Window.
void set_background(QWidget* w, uint32_t rgb) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Base, QColor::fromRgb(rgb));
  pal.setColor(QPalette::Window, QColor::fromRgb(rgb));
  w->setPalette(pal);
}

QLabel* header_label(QWidget* parent, const char* name, QRect geometry, const QString& text, uint32_t rgb) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setGeometry(geometry);
  // A label paints no background of its own by default, so without this the Window colour set
  // below would not show.
  l->setAutoFillBackground(true);
  QPalette pal = l->palette();
  pal.setColor(QPalette::Window, QColor::fromRgb(rgb));
  l->setPalette(pal);
  return l;
}

}  // namespace

TForm_mat::TForm_mat(AppContext& ctx) : ctx_(ctx), image1_(25, 33, QImage::Format_RGB32) {
  ctx_.creation_log.push_back("Form_mat");
  setObjectName("Form_mat");
  // The table follows the document; its values wait while a calculation
  // runs (the calculation took them when it started).
  connect(&ctx_.doc, &Document::modelChanged, this, &TForm_mat::refresh);
  disable_while_calculating(this, ctx_.doc);
  setWindowTitle("Material Table");
  setFont(ui_font(12));
  image1_.fill(Qt::white);

  QMenu* file = menuBar()->addMenu("ファイル");
  file->setObjectName("K1");
  file->setFont(font());
  N1 = file->addAction("物性値データの読み込み");
  N1->setObjectName("N1");
  N3 = file->addAction("物性データの保存");
  N3->setObjectName("N3");
  connect(N1, &QAction::triggered, this, [this] { handle([this] { read_mat(); }); });
  connect(N3, &QAction::triggered, this, [this] { handle([this] { save_mat(); }); });

  auto* client = new QWidget(this);
  client->setObjectName("client");
  setCentralWidget(client);

  Label1 =
      header_label(client, "Label1", QRect(8, 2, 193, 30), "記号・色       \u3000\u3000   \u3000  材料名", 0xFFFFFF);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Label4 = header_label(client, "Label4", QRect(201, 0, 51, 30), "熱伝導率W/(㎡K)", 0xF7FFEF);
  Label4->setAlignment(Qt::AlignCenter);
  Label4->setWordWrap(true);
  Label3 = header_label(client, "Label3", QRect(252, 0, 47, 31), "熱抵抗㎡K/W", 0xFFEFEF);
  Label3->setAlignment(Qt::AlignCenter);
  Label3->setWordWrap(true);

  ScrollBox1 = new QScrollArea(client);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setGeometry(0, 34, 390, 670);
  auto* box = new QWidget;
  box->setObjectName("ScrollBox1_client");
  build_rows(box);
  // The scroll area does not resize its widget by default, so the size is set here. The height
  // ends at the last row's bottom edge: that row starts at 18 * (kSymbolCount - 1) + 2 and is 18
  // high. The width is the value column's right edge, 265 + 70 = 335, plus 2.
  box->resize(265 + 70 + 2, kRowPitch * (kSymbolCount - 1) + 2 + 18);
  ScrollBox1->setWidget(box);

  // The menu bar takes its height from the window, so it is added to leave the client area its
  // full 721 pixels.
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());

  // Rows start with their default colours; then the default material file
  // fills symbols, names and values (its failure is reported by message).
  // The working folder comes first, so the program keeps which file it read
  // for the log line at start and ヘルプ > QZ1について.
  set_default_colours(ctx_.st);
  // A candidate list already in the context takes precedence; the built-in list is used only when
  // that one is empty.
  const std::vector<std::string> candidates =
      ctx_.material_candidates.empty() ? default_material_candidates() : ctx_.material_candidates;
  const std::string found = find_default_material_file(candidates);
  // The path is recorded only when loading returned 0 and a file was found, and it is made
  // absolute so that it stays meaningful if the working folder changes.
  if (default_data_set(ctx_.st, candidates) == 0 && !found.empty())
    ctx_.default_material_file = QFileInfo(QString::fromStdString(found)).absoluteFilePath().toStdString();
  // Fills the still empty fields, and by doing so also sets the first accepted names that
  // name_edited falls back on.
  refresh();
}

// Creates the widgets of each row, with the row index captured by value in their handlers. Rows
// are 18 pixels apart, so row 3 has its name field at y = 54 and its swatch at y = 56.
void TForm_mat::build_rows(QWidget* box) {
  for (int i = 0; i < kSymbolCount; ++i) {
    const size_t k = static_cast<size_t>(i);
    auto* sym = new QLabel(box);
    sym->setObjectName(QString("Symbol_%1").arg(i));
    sym->setGeometry(2, kRowPitch * i + 2, 15, 18);
    symbol_labels[k] = sym;

    auto* swatch = new ColourSwatch(i, box);
    swatch->setObjectName(QString("Shape_%1").arg(i));
    swatch->setGeometry(15, kRowPitch * i + 2, 50, 18);
    connect(swatch, &ColourSwatch::pressed, this,
            [this](int row, Qt::MouseButton button) { handle([this, row, button] { ShapeMouseDown(row, button); }); });
    swatches[k] = swatch;

    auto* name = new QLineEdit(box);
    name->setObjectName(QString("Name_%1").arg(i));
    name->setGeometry(65, kRowPitch * i, 200, 18);
    name->setTextMargins(0, 0, 0, 0);
    // Row 0 and the rows from kSymR on have fixed names; values follow a different rule below, so
    // a row may have a fixed name and an editable value.
    name->setReadOnly(i == 0 || i >= kSymR);
    // textEdited fires for typing but not for setText, so refresh can fill the field without
    // writing back here. The row therefore holds unchecked text until editingFinished runs
    // name_edited.
    connect(name, &QLineEdit::textEdited, this,
            [this, k](const QString& t) { ctx_.st.mat_rows[k].name = t.toStdString(); });
    connect(name, &QLineEdit::editingFinished, this, [this, i] { handle([this, i] { name_edited(i); }); });
    name_fields[k] = name;

    auto* value = new QLineEdit(box);
    value->setObjectName(QString("Value_%1").arg(i));
    value->setGeometry(265, kRowPitch * i, 70, 18);
    value->setTextMargins(0, 0, 0, 0);
    value->setReadOnly(i == 0 || is_air_layer(i));
    if (is_solid(i))
      set_background(value, 0xF7FFEF);
    else if (i >= kSymR && i <= kSymY)
      set_background(value, 0xFFEFFF);
    connect(value, &QLineEdit::textEdited, this,
            [this, k](const QString& t) { ctx_.st.mat_rows[k].value = t.toStdString(); });
    value_fields[k] = value;
  }
}

void TForm_mat::handle(const std::function<void()>& command) {
  run_handler(ctx_, this, command);
}

void TForm_mat::refresh() {
  for (size_t k = 0; k < static_cast<size_t>(kSymbolCount); ++k) {
    const MaterialRowText& r = ctx_.st.mat_rows[k];
    // Each text is set only when it differs, since setText would move the cursor and drop the undo
    // history of a field being edited.
    if (symbol_labels[k]->text() != q(r.symbol)) symbol_labels[k]->setText(q(r.symbol));
    if (name_fields[k]->text() != q(r.name)) {
      // Changed from outside the field (a file was read): the new baseline.
      name_fields[k]->setText(q(r.name));
      accepted_names_[k] = r.name;
    }
    if (value_fields[k]->text() != q(r.value)) value_fields[k]->setText(q(r.value));
    swatches[k]->set_colour(ctx_.st.input.mat_table[k].colour);
  }
}

void TForm_mat::read_mat() {
  FileRequest request;
  request.filter = kReadFilter;
  std::optional<std::string> path = ctx_.dialogs.open_file(this, request);
  if (!path) return;
  read_material_file(ctx_.st, *path);
}

void TForm_mat::save_mat() {
  FileRequest request;
  request.filter = kSaveFilter;
  request.default_ext = "mdf";
  request.confirm_overwrite = true;
  std::optional<std::string> path = ctx_.dialogs.save_file(this, request);
  if (!path) return;
  // The file is written as always; values it cannot hold are pointed out.
  std::vector<std::string> lost = write_material_file(ctx_.st, *path);
  // The message comes after the write, so it informs the user but does not stop the save.
  if (!lost.empty()) ctx_.dialogs.message(this, values_lost_as_zero_message(*path, lost));
}

// The right button edits the row's colour, and a cancelled dialog changes nothing. Any other
// button makes the row's colour the current paint colour.
void TForm_mat::ShapeMouseDown(int row, Qt::MouseButton button) {
  if (row < 0 || row >= kSymbolCount) return;
  const size_t k = static_cast<size_t>(row);
  if (button == Qt::RightButton) {
    std::optional<uint32_t> chosen = ctx_.dialogs.choose_colour(this, swatches[k]->colour());
    if (!chosen) return;
    ctx_.st.input.mat_table[k].colour = *chosen;
    swatches[k]->set_colour(*chosen);
    // The drawing's painted regions take the material's new colour.
    if (Form_cal2d) Form_cal2d->repaint_regions();
    return;
  }
  // Select the material for painting, with its colour as a picture stores it,
  // so the drawing finds the material again by comparing colours.
  {
    QPainter p(&image1_);
    p.fillRect(QRect(0, 0, 10, 10), QColor::fromRgb(swatches[k]->colour()));
  }
  // The sample lies inside the 10 by 10 filled square. An RGB32 pixel reads back with its top byte
  // set, so the mask keeps the colour alone: 0xFF3366CC becomes 0x3366CC.
  uint32_t stored = static_cast<uint32_t>(image1_.pixel(5, 5)) & 0xFFFFFFu;
  ctx_.st.paint_color = stored;
  ctx_.st.input.mat_table[k].colour = stored;
}

// Accepts or rejects a finished name. editingFinished can fire on Return and again when focus
// leaves; the second call finds the text equal to the accepted name and returns.
void TForm_mat::name_edited(int row) {
  if (row < 0 || row >= kSymbolCount || checking_name_) return;
  const size_t k = static_cast<size_t>(row);
  std::string name = name_fields[k]->text().toStdString();
  if (name == accepted_names_[k]) return;
  std::string problem = material_name_problem(name);
  if (problem.empty()) {
    accepted_names_[k] = name;
    ctx_.st.mat_rows[k].name = name;
    return;
  }
  // Put the previous name back before the message takes the focus away.
  checking_name_ = true;
  // Typing has already put the rejected text into the row, so both row and field go back. If "A"
  // was accepted and "B" is refused, both read "A" again, and a further editingFinished caused by
  // the message matches the accepted name.
  ctx_.st.mat_rows[k].name = accepted_names_[k];
  name_fields[k]->setText(q(accepted_names_[k]));
  checking_name_ = false;
  // Thrown last, once the state is consistent; it leaves through handle, and the Focus names the
  // field concerned.
  throw UserError(problem, Focus{name_fields[k]->objectName().toStdString()});
}

}  // namespace qz1::ui
