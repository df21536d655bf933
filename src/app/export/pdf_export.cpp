/*
 * Turns a journal into a PDF by loading it into a text document, laying that out as one long
 * column of page-high slices and painting a slice per page. The writer serves as the layout's
 * paint device from the start, so layout and painting share the same units. The steps depend on
 * their order: device, fonts and page size, embed handler, text, highlighting, page count, then
 * drawing. Output goes to a save file that is committed last, so leaving by an exception at an
 * earlier step discards it.
 */
#include "app/export/pdf_export.h"

#include "app/editor/attribute_formats.h"
#include "app/editor/block_style_highlighter.h"
#include "app/editor/document_bridge.h"
#include "app/editor/format_properties.h"
#include "app/export/pdf_embed_handler.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>

#include <vector>

namespace tallowmere::exporting {

namespace {

// Units to the inch; one millimetre is 300 / 25.4, about 11.8 units.
constexpr int kResolution = 300;
constexpr qreal kSideMm = 20;
constexpr qreal kTopMm = 20;
constexpr qreal kBottomMm = 25;
// Progress in per mille: building and laying out, then the pages.
constexpr int kLaidOut = 250;
constexpr int kWhole = 1000;

QString errorText(const QString& path, const QString& why) {
  return QStringLiteral("cannot write %1: %2").arg(path, why);
}

// The bars beside quoted lines, as the editor draws them.
std::vector<QRectF> quoteBars(QTextDocument& doc, qreal width) {
  std::vector<QRectF> bars;
  QAbstractTextDocumentLayout* layout = doc.documentLayout();
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (!block.blockFormat().boolProperty(editor::property::kQuote)) continue;
    // The rects are in document coordinates, running on over the page breaks, so a quote that
    // spans two pages has one bar.
    const QRectF r = layout->blockBoundingRect(block);
    bars.emplace_back(r.left(), r.top(), width, r.height());
  }
  return bars;
}

}  // namespace

PdfResult writeJournalPdf(const JournalForExport& journal, const QString& target,
                          const ExportProgress& progress, const ImageGate& gate) {
  const auto step = [&](int done) {
    if (progress && !progress(done, kWhole)) throw ExportCancelled();
  };
  step(0);

  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly)) {
    throw ExportError(errorText(target, file.errorString()).toStdString());
  }
  QPdfWriter writer(&file);
  writer.setResolution(kResolution);
  writer.setPageSize(QPageSize(QPageSize::A4));
  // The writer keeps no margins of its own, so width and height cover the whole sheet and the
  // footer can be drawn below the body. The margins are taken off by hand in the body rect.
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setTitle(QString::fromStdString(journal.title));
  writer.setCreator(QStringLiteral("TallowMere"));
  const qreal mm = kResolution / 25.4;
  const QSizeF page(writer.width(), writer.height());
  const QRectF body(kSideMm * mm, kTopMm * mm, page.width() - 2 * kSideMm * mm,
                    page.height() - (kTopMm + kBottomMm) * mm);

  QTextDocument doc;
  doc.documentLayout()->setPaintDevice(&writer);
  QFont font = QGuiApplication::font();
  font.setPointSizeF(11);
  doc.setDefaultFont(font);
  doc.setDocumentMargin(0);
  doc.setPageSize(body.size());
  // Has to follow the paint device, whose resolution it reads, and come before the page count,
  // which needs the embeds' sizes. It is a child of doc but lives on the stack: declared after
  // doc, it is destroyed first and takes itself out of the parent.
  PdfEmbedHandler embeds(&doc, body.height(), gate, QString::fromStdString(journal.mediaFolder));
  {
    const editor::AttributeFormats formats;
    editor::loadOperations(&doc, journalDocument(journal), formats);
  }
  step(kLaidOut / 5);
  // Heading sizes, code lines and links, as in the editor.
  editor::BlockStyleHighlighter highlighter(&doc);
  // Heading sizes change line heights and with them the page breaks, so this must be done before
  // the pages are counted and the bars measured.
  highlighter.rehighlight();
  const int pages = doc.pageCount();
  const std::vector<QRectF> bars = quoteBars(doc, 3 * kResolution / 96.0);
  step(kLaidOut);

  QPainter painter;
  if (!painter.begin(&writer)) throw ExportError(errorText(target, file.errorString()).toStdString());
  QFont footer = font;
  footer.setPointSizeF(9);
  QAbstractTextDocumentLayout::PaintContext context;
  // Text without a colour of its own is painted with the palette; black keeps the application's
  // colours off the page.
  context.palette.setColor(QPalette::Text, Qt::black);
  for (int i = 0; i < pages; ++i) {
    if (i > 0) writer.newPage();
    const QRectF view(0, i * body.height(), body.width(), body.height());
    painter.save();
    // Moves the slice's top edge to the top of the body: for the second page, y = body height in
    // the document lands at the upper margin.
    painter.translate(body.left(), body.top() - view.top());
    painter.setClipRect(view);
    // A line moved to the next page starts exactly at this page's bottom
    // edge; with the edge in the clip it would be drawn here too, hidden but
    // in the text that readers search and copy.
    context.clip = view.adjusted(0, 0, 0, -1);
    doc.documentLayout()->draw(&painter, context);
    for (const QRectF& bar : bars) {
      // A bar that crosses a page break is filled on both pages, and the painter's clip cuts it to
      // each slice.
      if (bar.intersects(view)) painter.fillRect(bar, QColor(0xBD, 0xBD, 0xBD));
    }
    painter.restore();
    painter.setFont(footer);
    painter.setPen(QColor(0x75, 0x75, 0x75));
    painter.drawText(QRectF(0, page.height() - kBottomMm * mm, page.width(), kBottomMm * mm),
                     Qt::AlignCenter, QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages));
    // With three pages the first one ends at 250 + 750 * 1 / 3 = 500.
    step(kLaidOut + (kWhole - kLaidOut) * (i + 1) / pages);
  }
  // Ending the painter completes the PDF in the file, so it must come before the commit; if it
  // fails, nothing is committed.
  if (!painter.end() || !file.commit()) {
    throw ExportError(errorText(target, file.errorString()).toStdString());
  }
  return {pages, embeds.missingImages(), embeds.leftOutImages()};
}

}  // namespace tallowmere::exporting
