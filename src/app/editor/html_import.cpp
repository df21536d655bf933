#include "app/editor/html_import.h"

#include "app/editor/html_bounds.h"

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>

namespace tallowmere::editor {

namespace {

using content::Json;

// The document the HTML is read into. Qt's reader asks it for every style
// sheet, picture and background the HTML names, and by default it opens
// local files (a FIFO among them would never answer): nothing is loaded
// here. Entries keep only the names of pictures, so nothing is lost.
class SourceDocument : public QTextDocument {
 protected:
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

bool isMonospace(const QTextCharFormat& f) {
  if (f.fontFixedPitch()) return true;
  for (const QString& family : f.fontFamilies().toStringList()) {
    const QString name = family.toLower();
    if (name.contains(QLatin1String("mono")) || name.contains(QLatin1String("courier")) ||
        name.contains(QLatin1String("consol"))) {
      return true;
    }
  }
  return false;
}

// inHeading: headings come bold from the HTML reader; that is the heading's.
Json textAttributes(const QTextCharFormat& f, bool inHeading) {
  Json a = Json::object();
  if (f.fontWeight() >= QFont::DemiBold && !inHeading) a["bold"] = true;
  if (f.fontItalic()) a["italic"] = true;
  const bool link = f.isAnchor() && !f.anchorHref().isEmpty();
  if (f.fontUnderline() && !link) a["underline"] = true;
  if (f.fontStrikeOut()) a["strike"] = true;
  if (isMonospace(f)) a["code"] = true;
  if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) a["script"] = "sub";
  if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) a["script"] = "super";
  if (link) a["link"] = f.anchorHref().toStdString();
  return a;
}

Json lineAttributes(const QTextBlock& block) {
  const QTextBlockFormat f = block.blockFormat();
  Json a = Json::object();
  if (f.headingLevel() >= 1) a["header"] = std::min(f.headingLevel(), 3);
  if (const QTextList* list = block.textList()) {
    switch (f.marker()) {
      case QTextBlockFormat::MarkerType::Checked:
        a["list"] = "checked";
        break;
      case QTextBlockFormat::MarkerType::Unchecked:
        a["list"] = "unchecked";
        break;
      default:
        switch (list->format().style()) {
          case QTextListFormat::ListDecimal:
          case QTextListFormat::ListLowerAlpha:
          case QTextListFormat::ListUpperAlpha:
          case QTextListFormat::ListLowerRoman:
          case QTextListFormat::ListUpperRoman:
            a["list"] = "ordered";
            break;
          default:
            a["list"] = "bullet";
        }
    }
    if (list->format().indent() > 1) a["indent"] = std::min(list->format().indent() - 1, 8);
  }
  if (f.nonBreakableLines()) a["code-block"] = true;
  if (f.property(QTextFormat::BlockQuoteLevel).toInt() > 0) a["blockquote"] = true;
  return a;
}

bool isImageSource(const QString& name) {
  return name.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         name.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) || name.startsWith(u'/');
}

}  // namespace

ImportedHtml operationsFromHtml(const QString& html) {
  SourceDocument source;
  if (isBoundedHtml(html)) {
    source.setHtml(html);
  } else {
    source.setPlainText(htmlBareText(html));
  }
  content::DocumentBuilder builder;
  ImportedHtml result;
  bool endsWithLineBreak = false;
  for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
    const bool inHeading = block.blockFormat().headingLevel() > 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat f = fragment.charFormat();
      if (f.isImageFormat()) {
        const QString name = f.toImageFormat().name();
        if (!isImageSource(name)) continue;
        for (qsizetype i = 0; i < fragment.length(); ++i) {
          builder.embed({{"image", name.toStdString()}});
        }
        endsWithLineBreak = false;
      } else if (f.objectType() == QTextFormat::NoObject) {
        QString text = fragment.text();
        text.remove(QChar::ObjectReplacementCharacter);
        // A <br> inside a paragraph: a plain line break of its own.
        const QStringList pieces = text.split(QChar::LineSeparator);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
          if (i > 0) builder.text("\n");
          builder.text(pieces[i].toStdString(), textAttributes(f, inHeading));
        }
        if (!text.isEmpty()) endsWithLineBreak = false;
      }
    }
    // A block that is not the last ends with a line break; the last one only
    // when it is a line of its own kind (a heading, a list item, ...).
    const Json line = lineAttributes(block);
    if (block.next().isValid() || !line.empty()) {
      builder.text("\n", line);
      endsWithLineBreak = true;
    }
  }
  result.document = builder.build();
  result.endsWithLineBreak = endsWithLineBreak;
  return result;
}

}  // namespace tallowmere::editor
