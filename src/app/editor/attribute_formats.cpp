/*
 * Turns JSON attribute objects into Qt text, embed and block formats, and reads edited formats
 * back into JSON. Going in, each non-empty object is drawn as far as it is understood and also
 * written whole into the format's kAttributes property. Coming back, textAttributes and
 * blockAttributes build the format that the kept object should give, compare it with the actual
 * one, and rewrite just the keys that differ. Values that draw nothing therefore survive a round
 * trip. applyTextAttributes and the kTextKeys table are the two halves of one mapping and have to
 * change together.
 */
#include "app/editor/attribute_formats.h"

#include "app/editor/editor_fonts.h"
#include "app/editor/format_properties.h"
#include "app/editor/style_attribute.h"
#include "app/utf8_text.h"
#include "core/content/attribute_values.h"

#include <QFont>
#include <QTextBlock>
#include <QTextImageFormat>
#include <QTextList>

#include <cmath>
#include <initializer_list>

namespace tallowmere::editor {

namespace {

using content::isTrue;
using content::stringOr;

using property::kAttributes;

// Doubles as a marker on the way back: a background of exactly this colour on an inline code run
// belongs to the code style and is not reported as a `background` value.
const QColor kCodeBackground(0x80, 0x80, 0x80, 0x40);
const QColor kCodeBlockBackground(0x80, 0x80, 0x80, 0x28);
constexpr qreal kQuoteMargin = 16;

// Sets or, for null, removes a key; an existing key keeps its place.
void setKey(Json& object, const char* key, Json value) {
  // Erasing a key that is absent does nothing, so callers may pass null without checking first.
  if (value.is_null()) {
    object.erase(key);
  } else {
    object[key] = std::move(value);
  }
}

// An unset property reads as an invalid QVariant, so unset equals unset, but unset differs from an
// explicit false. Such a difference merely causes the key to be worked out again.
bool sameProperties(const QTextFormat& a, const QTextFormat& b, std::initializer_list<int> ids) {
  for (int id : ids) {
    if (a.property(id) != b.property(id)) return false;
  }
  return true;
}

QString qtString(const std::string& s) { return utf8ToQString(s); }

// One text key: the Qt properties that draw it, and a function that reads its value from a format,
// null meaning the key should be absent. The backing arrays of the initializer lists live as long
// as the table because it is an aggregate at namespace scope.
struct TextKey {
  const char* name;
  std::initializer_list<int> properties;
  Json (*shown)(const QTextCharFormat&);
};

// Null rather than false for "off", so that setKey removes the key and an attribute that is off
// leaves no trace in the stored object.
Json trueOrNull(bool on) { return on ? Json(true) : Json(); }

// Read by reconcileText and isTextKey. `shown` runs only when one of the row's properties differs
// from the expected format, so it may be lossy: a weight of DemiBold, for instance, comes back as
// plain "bold": true, which applyTextAttributes would draw as Bold.
const TextKey kTextKeys[] = {
    {"bold",
     {QTextFormat::FontWeight},
     [](const QTextCharFormat& f) { return trueOrNull(f.fontWeight() >= QFont::DemiBold); }},
    {"italic",
     {QTextFormat::FontItalic},
     [](const QTextCharFormat& f) { return trueOrNull(f.fontItalic()); }},
    {"underline",
     {QTextFormat::TextUnderlineStyle, QTextFormat::FontUnderline},
     [](const QTextCharFormat& f) { return trueOrNull(f.fontUnderline()); }},
    {"strike",
     {QTextFormat::FontStrikeOut},
     [](const QTextCharFormat& f) { return trueOrNull(f.fontStrikeOut()); }},
    {"code",
     {property::kInlineCode},
     [](const QTextCharFormat& f) { return trueOrNull(f.boolProperty(property::kInlineCode)); }},
    {"script",
     {QTextFormat::TextVerticalAlignment},
     [](const QTextCharFormat& f) {
       switch (f.verticalAlignment()) {
         case QTextCharFormat::AlignSubScript:
           return Json("sub");
         case QTextCharFormat::AlignSuperScript:
           return Json("super");
         default:
           return Json();
       }
     }},
    {"color",
     {QTextFormat::ForegroundBrush},
     [](const QTextCharFormat& f) {
       const QBrush b = f.foreground();
       return b.style() == Qt::NoBrush ? Json() : Json(AttributeFormats::colorText(b.color()));
     }},
    {"background",
     {QTextFormat::BackgroundBrush},
     [](const QTextCharFormat& f) {
       const QBrush b = f.background();
       if (b.style() == Qt::NoBrush) return Json();
       // The tint that "code" brings with it is no background chosen for the run; reporting it
       // would leave a coloured background behind once "code" is switched off.
       if (f.boolProperty(property::kInlineCode) && b.color() == kCodeBackground) return Json();
       return Json(AttributeFormats::colorText(b.color()));
     }},
    {"font",
     {QTextFormat::FontFamilies, QTextFormat::FontFamily},
     [](const QTextCharFormat& f) {
       const QStringList families = f.fontFamilies().toStringList();
       if (families.isEmpty()) return Json();
       // As with the background, the fixed-pitch family of inline code is implied by "code" and
       // must not turn into a `font` value.
       if (f.boolProperty(property::kInlineCode) && families.first() == monospaceFamily()) {
         return Json();
       }
       const QString name = fontNameOfFamily(families.first());
       return name.isEmpty() ? Json() : Json(name.toStdString());
     }},
    {"size",
     {property::kSizeFactor},
     [](const QTextCharFormat& f) {
       const double factor = f.doubleProperty(property::kSizeFactor);
       // Maps the number back to its name through sizeFactor, so the factors stand in one place. A
       // factor of 1.5 gives "large"; one that matches no name, such as 2.0, gives null and the
       // key is dropped.
       for (const char* name : {"small", "large", "huge"}) {
         if (factor > 0 && std::abs(AttributeFormats::sizeFactor(Json(name)) - factor) < 1e-6) {
           return Json(name);
         }
       }
       return Json();
     }},
    {"link",
     {QTextFormat::AnchorHref, QTextFormat::IsAnchor},
     [](const QTextCharFormat& f) {
       const QString href = f.anchorHref();
       return href.isEmpty() ? Json() : Json(href.toStdString());
     }},
};

// Draws the keys it understands and passes over the rest. The order matters: "code" sets a family
// and a background first, so that an explicit `font` or `background` further down replaces them.
void applyTextAttributes(QTextCharFormat& f, const Json& attributes) {
  if (isTrue(attributes, "bold")) f.setFontWeight(QFont::Bold);
  if (isTrue(attributes, "italic")) f.setFontItalic(true);
  if (isTrue(attributes, "underline")) f.setFontUnderline(true);
  if (isTrue(attributes, "strike")) f.setFontStrikeOut(true);
  if (isTrue(attributes, "code")) {
    f.setProperty(property::kInlineCode, true);
    f.setFontFamilies(QStringList{monospaceFamily()});
    f.setFontFixedPitch(true);
    f.setBackground(kCodeBackground);
  }
  const std::string script = stringOr(attributes, "script");
  if (script == "sub") f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  if (script == "super") f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  if (const Json* v = content::findValue(attributes, "color")) {
    // An unreadable colour leaves the property unset instead of painting an invalid brush; the
    // text of the value still stays in kAttributes.
    if (QColor c = AttributeFormats::parseColor(*v); c.isValid()) f.setForeground(c);
  }
  if (const Json* v = content::findValue(attributes, "background")) {
    if (QColor c = AttributeFormats::parseColor(*v); c.isValid()) f.setBackground(c);
  }
  if (const QString family = fontFamily(stringOr(attributes, "font")); !family.isEmpty()) {
    f.setFontFamilies(QStringList{family});
  }
  if (const Json* v = content::findValue(attributes, "size")) {
    // sizeFactor gives exactly 1.0 for unknown names, so those set no property. The highlighter
    // multiplies this factor with the view's font size; no point size is stored here.
    if (const double factor = AttributeFormats::sizeFactor(*v); factor != 1.0) {
      f.setProperty(property::kSizeFactor, factor);
    }
  }
  if (const std::string link = stringOr(attributes, "link"); !link.empty()) {
    f.setAnchor(true);
    f.setAnchorHref(qtString(link));
  }
}

}  // namespace

// The replace handler writes U+FFFD for invalid UTF-8, where the library's default would throw.
// The result also serves as the cache key in textFormat and blockFormat, so equal text has to mean
// equal attributes.
std::string compactJson(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

AttributeFormats::AttributeFormats() = default;

// Absent, unparsable and non-object content all come back as an empty object, so callers can set
// keys on the result without checking its type.
Json AttributeFormats::storedAttributes(const QTextFormat& format) {
  const QByteArray bytes = format.property(kAttributes).toByteArray();
  if (bytes.isEmpty()) return Json::object();
  try {
    Json value = content::readJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (value.is_object()) return value;
  } catch (const content::JsonReadError&) {
  }
  return Json::object();
}

void AttributeFormats::storeAttributes(QTextFormat& format, const Json& attributes) {
  if (attributes.is_object() && !attributes.empty()) {
    format.setProperty(kAttributes, QByteArray::fromStdString(compactJson(attributes)));
  } else {
    // An empty object is stored as no property at all, which keeps the format equal to the default
    // one that textFormat and blockFormat return for empty attributes.
    format.clearProperty(kAttributes);
  }
}

bool AttributeFormats::isTextKey(const std::string& key) {
  for (const TextKey& k : kTextKeys) {
    if (key == k.name) return true;
  }
  return false;
}

bool AttributeFormats::isLineKey(const std::string& key) {
  return key == "header" || key == "list" || key == "code-block" || key == "blockquote" ||
         key == "indent";
}

// Anything but '#' with six or eight hex digits gives an invalid QColor, which callers test with
// isValid().
QColor AttributeFormats::parseColor(const Json& value) {
  if (!value.is_string()) return {};
  const std::string& s = value.get_ref<const std::string&>();
  if ((s.size() != 9 && s.size() != 7) || s[0] != '#') return {};
  unsigned v = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
    if (d < 0) return {};
    v = v * 16 + unsigned(d);
  }
  // Six digits carry no alpha, so the colour is made opaque: "#FF8000" reads as 0x00FF8000 and
  // becomes 0xFFFF8000. Without this it would be fully transparent.
  if (s.size() == 7) v |= 0xFF000000u;
  return QColor::fromRgba(v);
}

// Always writes the eight-digit form, so a colour read from "#FF8000" would be written as
// "#FFFF8000". A stored six-digit value keeps its spelling as long as the drawn colour is
// unchanged, since reconcileText then leaves the key alone.
std::string AttributeFormats::colorText(const QColor& color) {
  return color.name(QColor::HexArgb).toUpper().toStdString();
}

double AttributeFormats::sizeFactor(const Json& value) {
  if (!value.is_string()) return 1.0;
  const std::string& s = value.get_ref<const std::string&>();
  if (s == "small") return 0.75;
  if (s == "large") return 1.5;
  if (s == "huge") return 2.5;
  return 1.0;
}

// BlockStyleHighlighter multiplies this with the run's own size factor.
double AttributeFormats::headerFactor(int level) {
  switch (level) {
    case 1:
      return 2.0;
    case 2:
      return 1.5;
    case 3:
      return 1.17;
    default:
      return 1.0;
  }
}

ListKind AttributeFormats::listKind(const Json& attributes) {
  const std::string list = stringOr(attributes, "list");
  if (list == "ordered") return ListKind::Ordered;
  if (list == "bullet") return ListKind::Bullet;
  if (list == "unchecked") return ListKind::Unchecked;
  if (list == "checked") return ListKind::Checked;
  return ListKind::None;
}

// Accepts JSON integers only, so 2.0 or "2" count as no indent. The clamp is applied to the 64-bit
// value before narrowing to int: 12 gives 8, and -3 gives 0.
int AttributeFormats::indentLevel(const Json& attributes) {
  const Json* v = content::findValue(attributes, "indent");
  if (!v || !v->is_number_integer()) return 0;
  const auto n = v->get<std::int64_t>();
  return n < 1 ? 0 : n > kMaxIndent ? kMaxIndent : int(n);
}

// Works from what Qt holds, not from the stored object. The block's check marker is looked at
// before the list's style because the marker belongs to the single line while the style is shared
// by the whole list. A marker on a block outside a list counts for nothing.
ListKind AttributeFormats::shownListKind(const QTextBlock& block) {
  const QTextList* list = block.textList();
  if (!list) return ListKind::None;
  switch (block.blockFormat().marker()) {
    case QTextBlockFormat::MarkerType::Checked:
      return ListKind::Checked;
    case QTextBlockFormat::MarkerType::Unchecked:
      return ListKind::Unchecked;
    default:
      break;
  }
  switch (list->format().style()) {
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
      return ListKind::Ordered;
    default:
      return ListKind::Bullet;
  }
}

int AttributeFormats::shownIndentLevel(const QTextBlock& block) {
  // A list's indent in Qt starts at 1 for the outermost level, while the stored level starts at 0:
  // a list indent of 3 is level 2. Other lines carry the level directly in their block format.
  if (const QTextList* list = block.textList()) return std::max(0, list->format().indent() - 1);
  return block.blockFormat().indent();
}

// Formats are cached by their compact JSON, so runs with equal attributes get the same format
// without being parsed again. The caches are filled from const methods with no lock, so an
// instance must not be used by two threads at once.
QTextCharFormat AttributeFormats::textFormat(const Json& attributes) const {
  if (!attributes.is_object() || attributes.empty()) return {};
  std::string key = compactJson(attributes);
  if (auto it = textCache_.find(key); it != textCache_.end()) return it->second;
  QTextCharFormat f;
  applyTextAttributes(f, attributes);
  // The same text that keys the cache goes into the format, where storedAttributes finds it again.
  f.setProperty(kAttributes, QByteArray::fromStdString(key));
  textCache_.emplace(std::move(key), f);
  return f;
}

// Builds the format for the one object character that stands for an embed. It keeps both the embed
// object and the attributes, so embed() and textAttributes() can each recover their part.
QTextCharFormat AttributeFormats::embedFormat(const Json& embed, const Json& attributes) const {
  QTextCharFormat f;
  const style::Pairs pairs = style::parse(stringOr(attributes, "style"));
  const auto width = style::pixels(pairs, "width");
  const auto height = style::pixels(pairs, "height");
  if (const Json* image = content::findValue(embed, "image"); image && image->is_string()) {
    QTextImageFormat img;
    img.setName(qtString(image->get<std::string>()));
    // Replaces the whole format, object type included, so it has to come before any other property
    // is set on f.
    f = img;
  } else if (const Json* video = content::findValue(embed, "video"); video && video->is_string()) {
    f.setObjectType(kVideoObject);
    f.setProperty(QTextFormat::ImageName, qtString(video->get<std::string>()));
  } else {
    f.setObjectType(kOtherEmbedObject);
  }
  // Sizes come from the `style` attribute. A dimension without a pixel value stays unset, and
  // textAttributes later compares these two properties to notice a resize.
  if (width) f.setProperty(QTextFormat::ImageWidth, *width);
  if (height) f.setProperty(QTextFormat::ImageHeight, *height);
  applyTextAttributes(f, attributes);
  f.setProperty(property::kEmbed, QByteArray::fromStdString(compactJson(embed)));
  storeAttributes(f, attributes);
  return f;
}

// Draws what the line itself can show and leaves the list to be arranged afterwards. A header
// level outside 1 to 3 sets no heading, yet stays in kAttributes and so is not lost.
QTextBlockFormat AttributeFormats::blockFormat(const Json& attributes) const {
  if (!attributes.is_object() || attributes.empty()) return {};
  std::string key = compactJson(attributes);
  if (auto it = blockCache_.find(key); it != blockCache_.end()) return it->second;
  QTextBlockFormat f;
  if (const Json* h = content::findValue(attributes, "header"); h && h->is_number_integer()) {
    const auto level = h->get<std::int64_t>();
    if (level >= 1 && level <= 3) f.setHeadingLevel(int(level));
  }
  if (isTrue(attributes, "code-block")) {
    f.setProperty(property::kCodeBlock, true);
    f.setBackground(kCodeBlockBackground);
  }
  if (isTrue(attributes, "blockquote")) {
    f.setProperty(property::kQuote, true);
    f.setLeftMargin(kQuoteMargin);
  }
  const ListKind list = listKind(attributes);
  if (list == ListKind::Checked) f.setMarker(QTextBlockFormat::MarkerType::Checked);
  if (list == ListKind::Unchecked) f.setMarker(QTextBlockFormat::MarkerType::Unchecked);
  // A list line takes its level from its list's format, so a block indent is set only outside
  // lists; setting both would indent the line twice.
  if (list == ListKind::None && indentLevel(attributes) > 0) f.setIndent(indentLevel(attributes));
  f.setProperty(kAttributes, QByteArray::fromStdString(key));
  blockCache_.emplace(std::move(key), f);
  return f;
}

// Overwrites just those keys whose drawing has changed. With {"bold": true, "x": 1} stored and the
// bold weight since removed, FontWeight differs, `shown` gives null and "bold" goes, while "x"
// stays because no row of the table covers it.
Json AttributeFormats::reconcileText(Json stored, const QTextCharFormat& expected,
                                     const QTextCharFormat& actual) const {
  for (const TextKey& k : kTextKeys) {
    if (sameProperties(expected, actual, k.properties)) continue;
    setKey(stored, k.name, k.shown(actual));
  }
  return stored;
}

Json AttributeFormats::textAttributes(const QTextCharFormat& format) const {
  Json stored = storedAttributes(format);
  if (format.objectType() == QTextFormat::NoObject) {
    const QTextCharFormat expected = textFormat(stored);
    return reconcileText(std::move(stored), expected, format);
  }
  // The expected format must come from embedFormat, since a plain text format lacks what the embed
  // adds. It is built from the embed as it is now, read back from the format itself.
  const QTextCharFormat expected = embedFormat(embed(format), stored);
  stored = reconcileText(std::move(stored), expected, format);
  if (!sameProperties(expected, format, {QTextFormat::ImageWidth, QTextFormat::ImageHeight})) {
    const double w = format.doubleProperty(QTextFormat::ImageWidth);
    const double h = format.doubleProperty(QTextFormat::ImageHeight);
    // Writes a size only when both dimensions are known and positive. They are rounded to whole
    // pixels, so 120.4 by 79.6 becomes 120 by 80, and the existing style text is passed along for
    // withSize to build on.
    if (w > 0 && h > 0) {
      stored["style"] =
          style::withSize(stringOr(stored, "style"), int(std::lround(w)), int(std::lround(h)));
    }
  }
  return stored;
}

Json AttributeFormats::embed(const QTextCharFormat& format) const {
  const QByteArray bytes = format.property(property::kEmbed).toByteArray();
  Json stored = Json::object();
  if (!bytes.isEmpty()) {
    try {
      stored = content::readJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } catch (const content::JsonReadError&) {
    }
  }
  // For images, Qt's own name decides. If it differs from the kept embed object, or there is none,
  // "image" is set to the name and other keys of the object remain.
  if (format.isImageFormat()) {
    const std::string name = format.toImageFormat().name().toStdString();
    if (!stored.is_object()) stored = Json::object();
    const Json* image = content::findValue(stored, "image");
    if (!image || !image->is_string() || image->get_ref<const std::string&>() != name) {
      stored["image"] = name;
    }
  }
  return stored.is_object() ? stored : Json::object();
}

// Reads a line in two ways: heading, code block and quote by comparing properties with the
// expected format, list and indent by comparing what is shown with what the stored object asks
// for, since blockFormat does not set list membership.
Json AttributeFormats::blockAttributes(const QTextBlock& block) const {
  const QTextBlockFormat actual = block.blockFormat();
  Json stored = storedAttributes(actual);
  const QTextBlockFormat expected = blockFormat(stored);
  if (!sameProperties(expected, actual, {QTextFormat::HeadingLevel})) {
    const int level = actual.headingLevel();
    setKey(stored, "header", level >= 1 && level <= 3 ? Json(level) : Json());
  }
  if (!sameProperties(expected, actual, {property::kCodeBlock})) {
    setKey(stored, "code-block", trueOrNull(actual.boolProperty(property::kCodeBlock)));
  }
  if (!sameProperties(expected, actual, {property::kQuote})) {
    setKey(stored, "blockquote", trueOrNull(actual.boolProperty(property::kQuote)));
  }
  if (const ListKind shown = shownListKind(block); shown != listKind(stored)) {
    // Indexed by ListKind, so the order must follow the enum; the null entry stands for None and
    // removes the key.
    static const char* const kNames[] = {nullptr, "ordered", "bullet", "unchecked", "checked"};
    const char* name = kNames[int(shown)];
    setKey(stored, "list", name ? Json(name) : Json());
  }
  // Both sides are clamped levels, so a stored indent of 12 shown at level 8 counts as unchanged
  // and keeps its 12.
  if (const int shown = shownIndentLevel(block); shown != indentLevel(stored)) {
    setKey(stored, "indent", shown > 0 ? Json(shown) : Json());
  }
  return stored;
}

}  // namespace tallowmere::editor
