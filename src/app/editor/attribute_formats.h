#pragma once

#include "app/app_export.h"
#include "core/content/json_reader.h"

#include <QByteArray>
#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <string>
#include <unordered_map>

class QTextBlock;

namespace tallowmere::editor {

using content::Json;

// What a list line is, as far as the view draws it.
enum class ListKind { None, Ordered, Bullet, Unchecked, Checked };

// Stored attributes to Qt formats and back. Each format keeps the attributes
// object it was made from; reading a format back gives that object unchanged
// while Qt still shows what it describes, and otherwise rebuilds only the keys
// whose drawn state differs.
class APP_EXPORT AttributeFormats {
 public:
  AttributeFormats();

  // attributes: null or an object.
  QTextCharFormat textFormat(const Json& attributes) const;
  QTextCharFormat embedFormat(const Json& embed, const Json& attributes) const;
  // Everything of a line but its list membership (see ListArranger).
  QTextBlockFormat blockFormat(const Json& attributes) const;

  // The attributes of a text run or an embed (an object, possibly empty).
  Json textAttributes(const QTextCharFormat& format) const;
  // The embed object of an embed's format.
  Json embed(const QTextCharFormat& format) const;
  // The attributes of a line's closing line break.
  Json blockAttributes(const QTextBlock& block) const;

  // The list a line's stored attributes ask for, and its level.
  static ListKind listKind(const Json& attributes);
  static int indentLevel(const Json& attributes);
  // What Qt shows for a line.
  static ListKind shownListKind(const QTextBlock& block);
  static int shownIndentLevel(const QTextBlock& block);

  // The attributes object kept in a format (empty object when none).
  static Json storedAttributes(const QTextFormat& format);
  static void storeAttributes(QTextFormat& format, const Json& attributes);

  // Text attribute keys the toolbar writes, and line attribute keys.
  static bool isTextKey(const std::string& key);
  static bool isLineKey(const std::string& key);

  // A `color`/`background` value ("#AARRGGBB", also "#RRGGBB"), or invalid.
  static QColor parseColor(const Json& value);
  static std::string colorText(const QColor& color);

  // Factor of the base size for a `size` value (1 for none or unknown).
  static double sizeFactor(const Json& value);
  // Factor of the base size for a header level (1 for none).
  static double headerFactor(int level);

  static constexpr int kMaxIndent = 8;

 private:
  Json reconcileText(Json stored, const QTextCharFormat& expected,
                     const QTextCharFormat& actual) const;

  mutable std::unordered_map<std::string, QTextCharFormat> textCache_;
  mutable std::unordered_map<std::string, QTextBlockFormat> blockCache_;
};

// Compact JSON, as the stored form writes it.
APP_EXPORT std::string compactJson(const Json& value);

}  // namespace tallowmere::editor
