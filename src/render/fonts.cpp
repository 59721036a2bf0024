/*
 * Chooses the window font by asking Qt's font database which families exist. Two fixed names come
 * first and one searched Japanese face last, so that QFont can fall back along the list.
 */
#include "render/fonts.h"

#include <QFontDatabase>

namespace qz1::ui {

namespace {

bool looks_sans(const QString& family) {
  QString f = family.toLower();
  if (f.contains("mincho") || f.contains("明朝")) return false;
  // "sans-serif" contains "serif" too, so only a name without "sans" is turned down here.
  if (f.contains("serif") && !f.contains("sans")) return false;
  return true;
}

// A Japanese family that is not a serif face, preferring Gothic faces.
QString any_japanese_sans() {
  const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
  for (const QString& f : families)
    if (looks_sans(f) && (f.contains("Gothic", Qt::CaseInsensitive) || f.contains("ゴシック"))) return f;
  for (const QString& f : families)
    if (looks_sans(f)) return f;
  return {};
}

}  // namespace

QStringList ui_font_families() {
  const QStringList installed = QFontDatabase::families();
  QStringList out;
  for (const QString& f : {QString(kDesignFontFamily), QString("IPAPGothic")})
    if (installed.contains(f)) out << f;
  QString jp = any_japanese_sans();
  if (!jp.isEmpty() && !out.contains(jp)) out << jp;
  return out;
}

QFont ui_font(int pixel_size) {
  QFont font;
  QStringList families = ui_font_families();
  // With nothing found, the font keeps Qt's default family instead of an empty list.
  if (!families.isEmpty()) font.setFamilies(families);
  font.setPixelSize(pixel_size);
  return font;
}

}  // namespace qz1::ui
