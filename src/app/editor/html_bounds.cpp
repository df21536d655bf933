#include "app/editor/html_bounds.h"

#include <QList>

#include <algorithm>

namespace tallowmere::editor {

namespace {

bool isNameChar(QChar c) {
  return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':';
}

bool nameIsOneOf(QStringView name, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [name](const char* n) {
    return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
  });
}

// Elements that never hold content.
bool isVoid(QStringView name) {
  return nameIsOneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                            "meta", "param", "source", "track", "wbr", "basefont", "frame",
                            "isindex", "keygen"});
}

// Elements that a sibling of the same kind closes when their end is left out.
bool closesItsKind(QStringView name) {
  return nameIsOneOf(name, {"p", "li", "dt", "dd", "tr", "td", "th", "option"});
}

// Elements after which the bare text goes on on a new line.
bool endsLine(QStringView name) {
  return nameIsOneOf(name, {"p", "div", "br", "li", "tr", "h1", "h2", "h3", "h4", "h5", "h6",
                            "pre", "blockquote", "dt", "dd", "table", "ul", "ol", "hr"});
}

// One piece of the HTML: text, or a tag with its name.
struct Piece {
  enum Kind { Text, Open, Close, Other } kind = Text;
  QStringView name;
  bool selfClosed = false;
  qsizetype end = 0;  // the index after the piece
};

// The piece starting at `at`.
Piece nextPiece(QStringView html, qsizetype at) {
  Piece piece;
  const qsizetype size = html.size();
  if (html.at(at) != u'<') {
    qsizetype end = html.indexOf(u'<', at);
    piece.end = end < 0 ? size : end;
    return piece;
  }
  if (html.mid(at, 4) == QLatin1String("<!--")) {
    const qsizetype end = html.indexOf(QLatin1String("-->"), at + 4);
    piece.kind = Piece::Other;
    piece.end = end < 0 ? size : end + 3;
    return piece;
  }
  qsizetype i = at + 1;
  const bool closing = i < size && html.at(i) == u'/';
  if (closing) ++i;
  const qsizetype nameStart = i;
  while (i < size && isNameChar(html.at(i))) ++i;
  if (i == nameStart) {
    // "<!doctype ...>", "<?xml ...?>" and the like are skipped; a lone "<"
    // is text.
    if (!closing && i < size && (html.at(i) == u'!' || html.at(i) == u'?')) {
      const qsizetype end = html.indexOf(u'>', i);
      piece.kind = Piece::Other;
      piece.end = end < 0 ? size : end + 1;
      return piece;
    }
    piece.end = at + 1;
    return piece;
  }
  piece.name = html.mid(nameStart, i - nameStart);
  // The attributes, where a quoted ">" does not end the tag.
  QChar quote;
  while (i < size) {
    const QChar c = html.at(i);
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'>') {
      break;
    }
    ++i;
  }
  piece.selfClosed = i > 0 && i < size && html.at(i - 1) == u'/';
  piece.kind = closing ? Piece::Close : Piece::Open;
  piece.end = i < size ? i + 1 : size;
  return piece;
}

// Where the raw content of a script or style element ends (its end tag).
qsizetype rawContentEnd(QStringView html, qsizetype from, QStringView name) {
  const QString endTag = QStringLiteral("</") + name.toString();
  const qsizetype end = html.indexOf(endTag, from, Qt::CaseInsensitive);
  return end < 0 ? html.size() : end;
}

bool holdsRawText(QStringView name) { return nameIsOneOf(name, {"script", "style"}); }

}  // namespace

int htmlNestingDepth(QStringView html, int limit) {
  QList<QStringView> open;
  int deepest = 0;
  qsizetype at = 0;
  while (at < html.size()) {
    const Piece piece = nextPiece(html, at);
    at = piece.end;
    if (piece.kind == Piece::Open) {
      if (holdsRawText(piece.name)) {
        at = rawContentEnd(html, at, piece.name);
        continue;
      }
      if (piece.selfClosed || isVoid(piece.name)) continue;
      if (closesItsKind(piece.name) && !open.isEmpty() &&
          open.last().compare(piece.name, Qt::CaseInsensitive) == 0) {
        open.removeLast();
      }
      open.append(piece.name);
      deepest = std::max(deepest, int(open.size()));
      if (deepest > limit) return deepest;
    } else if (piece.kind == Piece::Close) {
      // Closes the innermost open element of its name, and those inside it
      // left open; an end tag that matches nothing is ignored.
      for (qsizetype i = open.size() - 1; i >= 0; --i) {
        if (open.at(i).compare(piece.name, Qt::CaseInsensitive) == 0) {
          open.resize(i);
          break;
        }
      }
    }
  }
  return deepest;
}

bool isBoundedHtml(const QString& html) {
  // Counted as UTF-8, the form the clipboard carries it in; a string over
  // the limit in UTF-16 units is over it in UTF-8 bytes as well.
  if (html.size() > kMaxPastedHtmlBytes) return false;
  if (html.toUtf8().size() > kMaxPastedHtmlBytes) return false;
  return htmlNestingDepth(html) <= kMaxPastedHtmlDepth;
}

QString htmlBareText(QStringView html) {
  QString text;
  qsizetype at = 0;
  const auto lineBreak = [&text] {
    if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
  };
  while (at < html.size()) {
    const Piece piece = nextPiece(html, at);
    if (piece.kind == Piece::Text) {
      QStringView run = html.mid(at, piece.end - at);
      while (!run.isEmpty()) {
        const qsizetype amp = run.indexOf(u'&');
        if (amp < 0) {
          text += run;
          break;
        }
        text += run.left(amp);
        run = run.mid(amp);
        const qsizetype semi = run.indexOf(u';');
        const QStringView ref = semi > 0 && semi < 12 ? run.mid(1, semi - 1) : QStringView();
        QString decoded;
        if (ref == QLatin1String("lt")) decoded = QStringLiteral("<");
        else if (ref == QLatin1String("gt")) decoded = QStringLiteral(">");
        else if (ref == QLatin1String("amp")) decoded = QStringLiteral("&");
        else if (ref == QLatin1String("quot")) decoded = QStringLiteral("\"");
        else if (ref == QLatin1String("apos")) decoded = QStringLiteral("'");
        else if (ref == QLatin1String("nbsp")) decoded = QString(QChar(0xA0));
        else if (ref.startsWith(u'#')) {
          bool ok = false;
          const uint code = ref.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                                ? ref.mid(2).toUInt(&ok, 16)
                                : ref.mid(1).toUInt(&ok, 10);
          if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
            const char32_t c = code;
            decoded = QString::fromUcs4(&c, 1);
          }
        }
        if (decoded.isEmpty()) {
          text += u'&';
          run = run.mid(1);
        } else {
          text += decoded;
          run = run.mid(semi + 1);
        }
      }
    } else if (piece.kind == Piece::Open && holdsRawText(piece.name)) {
      at = rawContentEnd(html, piece.end, piece.name);
      continue;
    } else if ((piece.kind == Piece::Open || piece.kind == Piece::Close) && endsLine(piece.name)) {
      lineBreak();
    }
    at = piece.end;
  }
  return text;
}

}  // namespace tallowmere::editor
