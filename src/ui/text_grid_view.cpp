/*
 * Shows a TextGrid as a Qt table in which row 0 and column 0 appear as headers and a corner cell.
 * The model shifts indexes by one between table and grid and writes edits straight into the grid
 * it refers to. The view remembers a design width per column and widens a column when a text needs
 * more. Code that changes the grid elsewhere must call the view's sync(), which updates the model
 * first, then the corner and the widths. The flags syncing_ and fitting_ keep the view's signal
 * handlers from answering changes it makes itself.
 */
#include "ui/text_grid_view.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

namespace qz1::ui {

namespace {

// Fixed cells drawn the way a string grid draws them: button face, a grid
// line on the right and at the bottom, the text from the left edge, cut off
// where the cell ends. Beyond the last cell the grid's background shows.
class FixedCellHeader : public QHeaderView {
 public:
  FixedCellHeader(Qt::Orientation o, QWidget* parent) : QHeaderView(o, parent) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    setAutoFillBackground(true);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
  }

 protected:
  // The base class is not called, so nothing of the style's own header look is drawn. Without a
  // model the cell is drawn with an empty text.
  void paintSection(QPainter* p, const QRect& rect, int logical) const override {
    if (!rect.isValid()) return;
    paint_fixed_cell(*p, rect, model() ? model()->headerData(logical, orientation()).toString() : QString(), palette());
  }

 public:
  // Static so that CornerCell can draw itself the same way. The dark lines come after the light
  // ones and therefore own the shared pixels at the top right and bottom left. The clip is set
  // only after the lines and leaves out the last pixel column and row, so a long text cannot run
  // over the grid line. save and restore keep the clip and pen from reaching the next cell.
  static void paint_fixed_cell(QPainter& p, const QRect& rect, const QString& text, const QPalette& pal) {
    p.save();
    p.fillRect(rect, pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(rect.topLeft(), rect.topRight());
    p.drawLine(rect.topLeft(), rect.bottomLeft());
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(rect.topRight(), rect.bottomRight());
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    p.setPen(pal.color(QPalette::ButtonText));
    p.setClipRect(rect.adjusted(0, 0, -1, -1));
    p.drawText(rect.adjusted(2, 0, -1, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    p.restore();
  }
};

// A cell editor whose every change reaches the grid at once, so a command
// started while a cell is still being edited sees what the cell shows.
class LiveEditDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // textEdited fires for the user's typing but not for setText, so a refresh of the editor from
  // the model does not commit again. commitData is a non-const signal while createEditor is const,
  // hence the cast. An editor that is no line edit commits in Qt's usual way.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      auto* self = const_cast<LiveEditDelegate*>(this);
      QObject::connect(line, &QLineEdit::textEdited, self, [self, line] { emit self->commitData(line); });
    }
    return editor;
  }
};

// The top-left fixed cell, in the corner between the two headers.
class CornerCell : public QWidget {
 public:
  explicit CornerCell(QWidget* parent) : QWidget(parent) {}
  void set_text(const QString& t) {
    if (t == text_) return;
    text_ = t;
    update();
  }
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    FixedCellHeader::paint_fixed_cell(p, rect(), text_, palette());
  }

 private:
  QString text_;
};

}  // namespace

TextGridModel::TextGridModel(TextGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {
  // These hold the size Qt has been told about. After the grid is resized they differ from it
  // until sync() announces the change.
  shown_cols_ = grid_.col_count();
  shown_rows_ = grid_.row_count();
}

// Data cells are the grid cells from (1, 1) on; model (row, column) is grid
// cell (column + 1, row + 1).
int TextGridModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // A grid with only the fixed row has no data rows; 5 grid rows give 4.
  return shown_rows_ > 1 ? shown_rows_ - 1 : 0;
}

int TextGridModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return shown_cols_ > 1 ? shown_cols_ - 1 : 0;
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  int col = index.column() + 1;
  int row = index.row() + 1;
  // The grid may have shrunk since the last sync(), so an index inside the shown size can still
  // lie outside the grid.
  if (!grid_.contains(col, row)) return {};
  if (role == Qt::DisplayRole || role == Qt::EditRole) return QString::fromStdString(grid_.cell(col, row));
  return {};
}

// The dataChanged signal sent here is also what makes the view fit the edited column again.
bool TextGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  int col = index.column() + 1;
  int row = index.row() + 1;
  if (!grid_.contains(col, row)) return false;
  grid_.cell(col, row) = value.toString().toStdString();
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  return true;
}

// Section 2 of the horizontal header reads grid cell (3, 0), and section 2 of the vertical header
// reads (0, 3).
QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) {
    if (!grid_.contains(section + 1, 0)) return {};
    return QString::fromStdString(grid_.cell(section + 1, 0));
  }
  if (!grid_.contains(0, section + 1)) return {};
  return QString::fromStdString(grid_.cell(0, section + 1));
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// A changed size needs a full reset, which also drops the current cell and the selection. The new
// counts are stored between begin and end, so views see the old size before the reset and the new
// one after it.
void TextGridModel::sync() {
  if (grid_.col_count() != shown_cols_ || grid_.row_count() != shown_rows_) {
    beginResetModel();
    shown_cols_ = grid_.col_count();
    shown_rows_ = grid_.row_count();
    endResetModel();
    return;
  }
  // With fixed cells alone there is no valid index(0, 0) to report. The headers are announced
  // separately, because a grid without data rows can still have column headings.
  if (rowCount() > 0 && columnCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
  if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
  if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

TextGridView::TextGridView(TextGrid& grid, QWidget* parent)
    : QTableView(parent), model_(new TextGridModel(grid, this)), corner_(new CornerCell(this)) {
  setHorizontalHeader(new FixedCellHeader(Qt::Horizontal, this));
  setVerticalHeader(new FixedCellHeader(Qt::Vertical, this));
  setModel(model_);
  setItemDelegate(new LiveEditDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // Qt's own corner button would select all cells; CornerCell takes its place.
  setCornerButtonEnabled(false);
  setWordWrap(false);
  for (QHeaderView* h : {horizontalHeader(), verticalHeader()}) {
    // A low minimum lets small design widths take effect instead of being raised to the style's
    // minimum.
    h->setMinimumSectionSize(4);
    h->setHighlightSections(false);
    h->setSectionsClickable(false);
  }
  set_editing(true);
  set_user_resizable(false);

  // An edited cell may need a wider column (or allow a narrower one again);
  // only the columns that changed are measured.
  connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& tl, const QModelIndex& br) {
    // During sync() the whole grid is reported as changed, and sync() fits the columns itself
    // afterwards, so fitting here would measure everything twice.
    if (syncing_ || !tl.isValid() || !br.isValid()) return;
    fit_columns(tl.column() + 1, br.column() + 1);
  });
  // A width the user drags a column to is its design width from then on;
  // the column does not get narrower than its texts.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int width) {
    // sectionResized also fires for widths set by apply_col_width. Without this test a column
    // widened for a long text would take that width as its design width and never narrow again. A
    // drag to 30 pixels over content that needs 50 stores 30 and shows 50.
    if (fitting_) return;
    design_widths_[logical + 1] = width;
    fit_columns(logical + 1, logical + 1);
  });
}

// The counts are read before the model syncs, since afterwards the old size is gone and a rebuilt
// grid could not be recognised. The corner is no header section, so its text is renewed by hand.
void TextGridView::sync() {
  const int cols = model_->columnCount();
  const int rows = model_->rowCount();
  syncing_ = true;
  model_->sync();
  syncing_ = false;
  // A grid built anew starts from the default widths again, as its header
  // does.
  if (model_->columnCount() != cols || model_->rowCount() != rows) design_widths_.clear();
  static_cast<CornerCell*>(corner_)->set_text(corner_text());
  fit_columns();
  updateGeometries();
}

void TextGridView::set_default_sizes(int col_width, int row_height) {
  default_col_width_ = col_width;
  default_row_height_ = row_height;
  horizontalHeader()->setDefaultSectionSize(col_width);
  verticalHeader()->setDefaultSectionSize(row_height);
  // The horizontal header is grid row 0, so its height is set apart from the data rows.
  horizontalHeader()->setFixedHeight(row_height);
  fit_columns();
}

void TextGridView::set_col_width(int col, int width) {
  // The upper bound is inclusive because grid columns count the fixed one: with 4 data columns, 0
  // to 4 are valid. Other values are ignored.
  if (col < 0 || col > model_->columnCount()) return;
  design_widths_[col] = width;
  fit_columns(col, col);
  updateGeometries();
}

int TextGridView::design_col_width(int col) const {
  // Looked up with find, so that asking for a width does not add an entry to the map.
  auto it = design_widths_.find(col);
  return it != design_widths_.end() ? it->second : default_col_width_;
}

int TextGridView::data_cell_padding() const {
  // QStyledItemDelegate keeps the focus-frame margin plus one pixel free on
  // each side of the text; the grid line takes one more.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  // With a focus-frame margin of 2, margin is 3 and the result is 2 * 3 + 1 + 1 = 8 pixels with
  // the grid shown, 7 without.
  return 2 * margin + (showGrid() ? 1 : 0) + 1;
}

// The header may have another font than the cells, so each kind has its own cache. The cached
// numbers hold only as long as the fonts do; changeEvent() empties both.
int TextGridView::text_advance(const std::string& text, bool fixed) {
  if (text.empty()) return 0;
  auto& cache = fixed ? fixed_advance_ : data_advance_;
  auto it = cache.find(text);
  if (it != cache.end()) return it->second;
  const QFontMetrics fm(fixed ? horizontalHeader()->font() : font());
  const int w = fm.horizontalAdvance(QString::fromStdString(text));
  cache.emplace(text, w);
  return w;
}

// Measures the fixed cell at the top along with the data cells. A heading of 70 pixels needs 70 +
// 4 = 74 and beats a data text of 60 with a padding of 8, which needs 68. A column of empty texts
// gives 0, which leaves the design width in force.
int TextGridView::content_width(int col) {
  const TextGrid& g = model_->grid();
  if (col < 0 || col >= g.col_count()) return 0;
  // Row 0 and column 0 are fixed cells, drawn with the header's padding.
  const int data_padding = data_cell_padding();
  int widest = 0;
  for (int row = 0; row < g.row_count(); ++row) {
    const std::string& text = g.cell(col, row);
    if (text.empty()) continue;
    const bool fixed = row == 0 || col == 0;
    widest = std::max(widest, text_advance(text, fixed) + (fixed ? kFixedCellPadding : data_padding));
  }
  return widest;
}

// Column 0 is the vertical header, so its width is fixed on that widget; grid column 3 is table
// column 2. fitting_ is raised around the change so that the sectionResized handler ignores it.
void TextGridView::apply_col_width(int col, int width) {
  fitting_ = true;
  if (col == 0) {
    if (verticalHeader()->width() != width || verticalHeader()->minimumWidth() != width)
      verticalHeader()->setFixedWidth(width);
  } else if (columnWidth(col - 1) != width) {
    setColumnWidth(col - 1, width);
  }
  fitting_ = false;
}

void TextGridView::fit_columns() {
  fit_columns(0, model_->columnCount());
}

// The range is clamped, so callers may pass bounds outside the grid, and an empty range does
// nothing. With a design width of 64, content of 74 gives 74 and content of 50 gives 64. Column 0
// sets where the data area and the corner end, so the geometry is renewed when it is included.
void TextGridView::fit_columns(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, model_->columnCount());
  if (first > last) return;
  for (int col = first; col <= last; ++col) apply_col_width(col, std::max(design_col_width(col), content_width(col)));
  if (first == 0) updateGeometries();
}

void TextGridView::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    // The cached advances were measured with the old font or style, so they go before the columns
    // are fitted again.
    data_advance_.clear();
    fixed_advance_.clear();
    fit_columns();
  }
}

void TextGridView::set_row_height(int row, int height) {
  if (row == 0)
    horizontalHeader()->setFixedHeight(height);
  else if (row - 1 < model_->rowCount())
    setRowHeight(row - 1, height);
  updateGeometries();
}

int TextGridView::col_width(int col) const {
  return col == 0 ? verticalHeader()->width() : columnWidth(col - 1);
}

int TextGridView::row_height(int row) const {
  return row == 0 ? horizontalHeader()->height() : rowHeight(row - 1);
}

// Fixed cells cannot become current. A position outside the grid gives an invalid index and leaves
// the present selection alone.
void TextGridView::select_cell(int col, int row) {
  if (col < 1 || row < 1) return;
  QModelIndex idx = model_->index(row - 1, col - 1);
  if (!idx.isValid()) return;
  setCurrentIndex(idx);
  selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect);
  scrollTo(idx);
}

int TextGridView::current_col() const {
  QModelIndex idx = currentIndex();
  return idx.isValid() ? idx.column() + 1 : -1;
}

int TextGridView::current_row() const {
  QModelIndex idx = currentIndex();
  return idx.isValid() ? idx.row() + 1 : -1;
}

// Only the triggers that open an editor change here; the model goes on reporting its cells as
// editable.
void TextGridView::set_editing(bool on) {
  editing_ = on;
  if (on)
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
  else
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TextGridView::set_user_resizable(bool on) {
  // Fixed stops the user's dragging but not resizing from code, so fit_columns() works in both
  // modes.
  QHeaderView::ResizeMode mode = on ? QHeaderView::Interactive : QHeaderView::Fixed;
  horizontalHeader()->setSectionResizeMode(mode);
  verticalHeader()->setSectionResizeMode(mode);
}

QString TextGridView::corner_text() const {
  const TextGrid& g = model_->grid();
  if (!g.contains(0, 0)) return {};
  return QString::fromStdString(g.cell(0, 0));
}

void TextGridView::updateGeometries() {
  // The base class has to run first, because it places the headers whose sizes the corner cell
  // copies. Raising the cell keeps it above Qt's own corner widget.
  QTableView::updateGeometries();
  // The top-left fixed cell sits in the corner between the two headers.
  int fw = frameWidth();
  corner_->setGeometry(fw, fw, verticalHeader()->width(), horizontalHeader()->height());
  corner_->setVisible(!verticalHeader()->isHidden() && !horizontalHeader()->isHidden());
  corner_->raise();
}

}  // namespace qz1::ui
