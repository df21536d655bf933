/*
 * Maps stored font names to the families that draw them, and back. The lookups share one table,
 * which starts with the system's generic families and the expected family of each bundled font.
 * Registering then overwrites a bundled entry with the family that Qt reads from the font file, so
 * a lookup made before registration can differ from one made after it.
 */
#include "app/editor/editor_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>

#include <array>

namespace tallowmere::editor {

namespace {

struct Bundled {
  const char* name;
  const char* family;  // until the files are registered
  // The second slot is null for a font that comes as a single file; registering skips it.
  std::array<const char*, 2> files;
};

constexpr std::array<Bundled, 5> kBundled{{
    {"ibarra-real-nova",
     "Ibarra Real Nova",
     {"ibarra-real-nova-latin-400-normal.ttf", "ibarra-real-nova-latin-700-normal.ttf"}},
    {"square-peg", "Square Peg", {"square-peg-latin-400-normal.ttf", nullptr}},
    {"nunito", "Nunito", {"nunito-latin-400-normal.ttf", "nunito-latin-700-normal.ttf"}},
    {"pacifico", "Pacifico", {"pacifico-latin-400-normal.ttf", nullptr}},
    {"roboto-mono",
     "Roboto Mono",
     {"roboto-mono-latin-400-normal.ttf", "roboto-mono-latin-700-normal.ttf"}},
}};

QString genericFamily(QFont::StyleHint hint) {
  QFont font;
  font.setStyleHint(hint);
  return font.defaultFamily();
}

// Filled on first use, on the UI thread; registering puts in the families
// the files name themselves.
QHash<QString, QString>& familiesByName() {
  static QHash<QString, QString> families = [] {
    QHash<QString, QString> map;
    map.insert(QStringLiteral("sans-serif"), genericFamily(QFont::SansSerif));
    map.insert(QStringLiteral("serif"), genericFamily(QFont::Serif));
    map.insert(QStringLiteral("monospace"), monospaceFamily());
    for (const Bundled& b : kBundled) {
      map.insert(QString::fromLatin1(b.name), QString::fromLatin1(b.family));
    }
    return map;
  }();
  return families;
}

}  // namespace

int registerEditorFonts() {
  static int registered = -1;
  if (registered >= 0) return registered;
  // Leaves the -1 state before the loop, so a later call returns the stored count even when Qt
  // accepted no file.
  registered = 0;
  for (const Bundled& b : kBundled) {
    for (const char* file : b.files) {
      if (!file) continue;
      const QString path = QStringLiteral(":/fonts/%1/%2")
                               .arg(QString::fromLatin1(b.name), QString::fromLatin1(file));
      const int id = QFontDatabase::addApplicationFont(path);
      if (id < 0) continue;
      ++registered;
      if (const QStringList families = QFontDatabase::applicationFontFamilies(id);
          !families.isEmpty()) {
        // Both files of a font write the same key, so the last one accepted decides the entry.
        familiesByName().insert(QString::fromLatin1(b.name), families.first());
      }
    }
  }
  return registered;
}

const QStringList& fontNames() {
  static const QStringList names{QStringLiteral("sans-serif"), QStringLiteral("serif"),
                                 QStringLiteral("monospace"),  QStringLiteral("ibarra-real-nova"),
                                 QStringLiteral("square-peg"), QStringLiteral("nunito"),
                                 QStringLiteral("pacifico"),   QStringLiteral("roboto-mono")};
  return names;
}

QString fontFamily(std::string_view name) {
  return familiesByName().value(QString::fromUtf8(name.data(), qsizetype(name.size())));
}

QString fontNameOfFamily(const QString& family) {
  const auto& map = familiesByName();
  // Goes through the ordered list, not the hash, so a family shared by several names has a fixed
  // answer: if sans-serif and serif map to one family, the result is sans-serif.
  for (const QString& name : fontNames()) {
    if (map.value(name).compare(family, Qt::CaseInsensitive) == 0) return name;
  }
  return {};
}

QString monospaceFamily() {
  static const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
  return family;
}

}  // namespace tallowmere::editor
