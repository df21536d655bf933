// Stored entry content from anywhere: loading must never crash, and what we
// save must load back to exactly the same document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/content/stored_content.h"
#include "core/content/utf.h"

namespace content = tallowmere::content;

namespace {

// Loads arbitrary bytes as entry content, checks the document's inner rules, then saves and
// reloads it to compare. A short insertion and sometimes an embed follow, and the same checks run
// again. A failed check aborts, which the fuzzer records as a crash.
void check(bool ok) {
  if (!ok) std::abort();
}

void checkDocument(const content::Document& doc) {
  std::size_t length = 0;
  for (const content::Operation& op : doc.operations()) {
    check(op.length() > 0);
    if (!op.isEmbed()) check(op.length() == content::utf::utf16Length(op.text()));
    check(op.attributes().is_null() || (op.attributes().is_object() && !op.attributes().empty()));
    length += op.length();
  }
  check(length == doc.length());
  const std::string text = doc.plainText();
  // Even empty or unreadable input must give a document that ends in a newline.
  check(!text.empty() && text.back() == '\n');
  check(content::utf::isValidUtf8(text));
}

void checkStable(const content::Document& doc) {
  const std::string stored = doc.serialize();
  check(content::utf::isValidUtf8(stored));
  const content::LoadedDocument again = content::loadDocument(stored);
  // Text we saved ourselves must load without a console message.
  check(!again.consoleLine);
  check(again.document.serialize() == stored);
  check(again.document.plainText() == doc.plainText());
  check(again.document.length() == doc.length());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  content::LoadedDocument loaded = content::loadDocument(input);
  checkDocument(loaded.document);
  checkStable(loaded.document);

  // Type a piece of the input somewhere in the document.
  content::Document& doc = loaded.document;
  // The + 1 allows the position after the last character.
  const std::size_t position = size % (doc.length() + 1);
  const std::size_t before = doc.length();
  const std::string_view piece = input.substr(0, 8);
  doc.insertText(position, piece);
  // Cutting at 8 bytes can split a character, so the length is taken after repair.
  const std::size_t added = content::utf::utf16Length(content::utf::toValidUtf8(piece));
  // One extra unit is allowed for a closing newline, as when text goes in after the final one.
  check(doc.length() >= before + added && doc.length() <= before + added + 1);
  if (size % 3 == 0) doc.insertEmbed(size % (doc.length() + 1), {{"image", "/m.png"}});
  checkDocument(doc);
  checkStable(doc);
  return 0;
}
