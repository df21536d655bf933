/*
 * Keeps rich text as a flat list of insert operations and converts it to and from JSON.
 * DocumentBuilder collects runs, joining equal neighbours as they come, and build() hands the list
 * to a Document; fromJson() goes through the same builder, so loaded content gets the same normal
 * form. Edits split the operation at the position, put the new one in and join it with its
 * neighbours, unless text can simply grow an unformatted run. Each edit must leave length_ equal
 * to the sum of operation lengths, no text operation empty and a line break at the end.
 */
#include "core/content/document.h"

#include <algorithm>
#include <utility>

#include "core/content/utf.h"

namespace tallowmere::content {

namespace {

using Object = Json::object_t;
using ObjectItems = Object::Container;  // the key-ordered items, by index

bool sameValue(const Json& a, const Json& b);

// Key order does not make formatting different.
bool sameObject(const ObjectItems& a, const ObjectItems& b) {
  if (a.size() != b.size()) return false;
  std::size_t i = 0;
  for (; i < a.size(); ++i) {
    if (a[i].first != b[i].first) break;
    if (!sameValue(a[i].second, b[i].second)) return false;
  }
  if (i == a.size()) return true;

  using Item = const std::pair<const std::string, Json>*;
  // From the first differing key on, pointers to the items are sorted by key, so no value is
  // copied. {"bold":true,"italic":true} against the same two keys reversed stops at i = 0, sorts
  // both sides to bold, italic and compares equal.
  std::vector<Item> left;
  std::vector<Item> right;
  left.reserve(a.size() - i);
  right.reserve(b.size() - i);
  for (std::size_t k = i; k < a.size(); ++k) {
    left.push_back(&a[k]);
    right.push_back(&b[k]);
  }
  const auto byKey = [](Item x, Item y) { return x->first < y->first; };
  std::sort(left.begin(), left.end(), byKey);
  std::sort(right.begin(), right.end(), byKey);
  for (std::size_t k = 0; k < left.size(); ++k) {
    if (left[k]->first != right[k]->first || !sameValue(left[k]->second, right[k]->second)) {
      return false;
    }
  }
  return true;
}

// Like ==, but 1 and 1.0 differ: the stored form keeps them apart.
bool sameValue(const Json& a, const Json& b) {
  // The library's == treats 1 and 1.0 as equal, so the type has to be compared first, and at each
  // nested level too.
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    return sameObject(a.get_ref<const Object&>(), b.get_ref<const Object&>());
  }
  if (a.is_array()) {
    const auto& x = a.get_ref<const Json::array_t&>();
    const auto& y = b.get_ref<const Json::array_t&>();
    if (x.size() != y.size()) return false;
    for (std::size_t k = 0; k < x.size(); ++k) {
      if (!sameValue(x[k], y[k])) return false;
    }
    return true;
  }
  return a == b;
}

// Attributes are stored as null (none) or a non-empty object.
Json normalisedAttributes(Json attributes, std::optional<std::size_t> index) {
  if (attributes.is_null()) return attributes;
  if (!attributes.is_object()) {
    throw DocumentError(index ? "operation at index " + std::to_string(*index) +
                                    " has attributes that are not an object"
                              : std::string("attributes must be an object"),
                        index);
  }
  // With {} folded into null, is_null() is the one test for unformatted, and runs with {} and with
  // none can join.
  if (attributes.empty()) return nullptr;
  return attributes;
}

// isEmbed() only asks whether embed_ is null, so a null let through here would make an operation
// that passes for text with no text in it.
void checkEmbed(const Json& embed) {
  if (!embed.is_object()) throw DocumentError("an embed must be an object");
}

// Same escaping as the JSON library's dump with non-ASCII left as it is, so
// that the stored form does not depend on which of the two wrote it.
void appendJsonString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  // Start of the bytes not yet copied. Stretches that need no escape are appended whole when an
  // escape or the end is reached.
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\f':
        out.append("\\f");
        break;
      case '\r':
        out.append("\\r");
        break;
      default:
        out.append("\\u00");
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
    }
  }
  out.append(s.substr(run));
  out.push_back('"');
}

void appendJsonValue(std::string& out, const Json& value) {
  // Values handed in by callers may hold invalid UTF-8; writing them must not
  // fail a save, so such bytes become U+FFFD.
  out.append(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

// ---- DocumentBuilder ----

DocumentBuilder& DocumentBuilder::text(std::string_view text, Json attributes) {
  return this->text(std::string(text), std::move(attributes));
}

// Attributes are normalised before they are compared, and the text is repaired before it is
// counted, because the repair changes it. Empty text returns before anything is stored, which
// keeps text_.back() valid in ensureFinalLineBreak().
DocumentBuilder& DocumentBuilder::text(std::string&& text, Json attributes) {
  attributes = normalisedAttributes(std::move(attributes), std::nullopt);
  utf::makeValidUtf8(text);
  if (text.empty()) return *this;
  const std::size_t units = utf::utf16Length(text);
  length_ += units;
  if (!ops_.empty() && !ops_.back().isEmbed() && sameValue(ops_.back().attributes_, attributes)) {
    ops_.back().text_.append(text);
    ops_.back().length_ += units;
    return *this;
  }
  Operation op;
  op.text_ = std::move(text);
  op.attributes_ = std::move(attributes);
  op.length_ = units;
  ops_.push_back(std::move(op));
  return *this;
}

DocumentBuilder& DocumentBuilder::embed(Json embed, Json attributes) {
  checkEmbed(embed);
  Operation op;
  op.embed_ = std::move(embed);
  op.attributes_ = normalisedAttributes(std::move(attributes), std::nullopt);
  op.length_ = 1;
  ops_.push_back(std::move(op));
  length_ += 1;
  return *this;
}

Document DocumentBuilder::build() {
  Document doc;
  doc.ops_ = std::move(ops_);
  // A new Document already holds "\n" with length 1, so both fields are overwritten before the
  // line break is checked. Text "ab" arrives with length 2 and leaves as "ab\n" with 3.
  doc.length_ = length_;
  doc.ensureFinalLineBreak();
  ops_.clear();
  length_ = 0;
  return doc;
}

// ---- Document ----

Document::Document() { ensureFinalLineBreak(); }

Document Document::fromJson(Json operations) {
  if (!operations.is_array()) throw DocumentError("the content is not a list of operations");
  auto& items = operations.get_ref<Json::array_t&>();
  if (items.empty()) throw DocumentError("the list of operations is empty");
  DocumentBuilder builder;
  builder.reserve(items.size() + 1);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Throws rather than returns, and the code below counts on it: insert is dereferenced right
    // after the null check.
    const auto fail = [i](const std::string& what) {
      throw DocumentError("operation at index " + std::to_string(i) + " " + what, i);
    };
    Json& item = items[i];
    if (!item.is_object()) fail("is not an object");
    Json* insert = nullptr;
    Json attributes;
    for (auto& [key, value] : item.get_ref<Object&>()) {
      if (key == "insert") {
        insert = &value;
      } else if (key == "attributes") {
        attributes = normalisedAttributes(std::move(value), i);
      } else if (key == "delete" || key == "retain") {
        fail("is a " + key + ", not an insert");
      }
      // Other keys (an "id" from another writer) are not part of the document:
      // the insert loads without them.
    }
    if (insert == nullptr) fail("has no insert");
    if (insert->is_string()) {
      builder.text(std::move(insert->get_ref<std::string&>()), std::move(attributes));
    } else if (insert->is_object()) {
      builder.embed(std::move(*insert), std::move(attributes));
    } else {
      fail("inserts neither text nor an embed object");
    }
  }
  return builder.build();
}

// Walks the operations with start as the position where each begins. With "ab" followed by an
// embed, position 2 is a boundary and gives index 1 unsplit; position 1 splits into "a" and "b"
// and also gives 1, now the index of "b".
std::size_t Document::splitAt(std::size_t position) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    if (position == start) return i;
    const std::size_t end = start + ops_[i].length_;
    if (position < end) {
      // Only text is longer than one, so only text can be split.
      Operation& head = ops_[i];
      const std::size_t cut = utf::byteOffsetOfUtf16(head.text_, position - start);
      // The offset is rounded down to the start of a character, so a position inside the first
      // character's surrogate pair gives 0; splitting there would leave an empty head.
      if (cut == 0) return i;
      Operation tail;
      tail.text_ = head.text_.substr(cut);
      tail.attributes_ = head.attributes_;
      head.text_.resize(cut);
      // Counted anew because of that rounding: for "a" and an emoji of two units, position 2 falls
      // inside the pair, the cut goes after "a", and the head has 1 unit, not 2. The tail gets the
      // other 2.
      const std::size_t headUnits = utf::utf16Length(head.text_);
      tail.length_ = head.length_ - headUnits;
      head.length_ = headUnits;
      ops_.insert(ops_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
      return i + 1;
    }
    start = end;
  }
  return ops_.size();
}

bool Document::mergeWithNext(std::size_t index) {
  if (index + 1 >= ops_.size()) return false;
  Operation& a = ops_[index];
  Operation& b = ops_[index + 1];
  if (a.isEmbed() || b.isEmbed() || !sameValue(a.attributes_, b.attributes_)) return false;
  a.text_.append(b.text_);
  a.length_ += b.length_;
  ops_.erase(ops_.begin() + static_cast<std::ptrdiff_t>(index) + 1);
  return true;
}

void Document::checkPosition(std::size_t position) const {
  if (position > length_) {
    throw std::out_of_range("position " + std::to_string(position) +
                            " is past the end of the document (length " + std::to_string(length_) +
                            ")");
  }
}

void Document::insertOperation(std::size_t position, Operation op) {
  const std::size_t index = splitAt(position);
  length_ += op.length_;
  ops_.insert(ops_.begin() + static_cast<std::ptrdiff_t>(index), std::move(op));
  // The following neighbour goes first, because joining with the previous one removes this
  // operation's own index. "x" at the end of "hi\n" has no follower, joins to "hi\nx" and then
  // gets its break, so the length goes from 3 to 5.
  mergeWithNext(index);
  if (index > 0) mergeWithNext(index - 1);
  ensureFinalLineBreak();
}

void Document::insertText(std::size_t position, std::string_view text) {
  checkPosition(position);
  Operation op;
  op.text_ = utf::toValidUtf8(text);
  if (op.text_.empty()) return;
  op.length_ = utf::utf16Length(op.text_);
  // Typing into unformatted text needs no new operation: grow the run in place
  // rather than splitting and joining again.
  std::size_t start = 0;
  // Position length() skips the loop, since text put after the final break needs a new break,
  // which insertOperation() adds.
  for (std::size_t i = 0; i < ops_.size() && position < length_; ++i) {
    Operation& run = ops_[i];
    if (position >= start + run.length_) {
      start += run.length_;
      continue;
    }
    // The run to grow is the one holding the position if it is unformatted, or else an unformatted
    // one just before when the position lies on the border. With plain "ab" and bold "cd",
    // position 2 appends to "ab"; position 3 finds neither and makes a new operation.
    Operation* plain = nullptr;
    std::size_t at = 0;
    if (!run.isEmbed() && run.attributes_.is_null()) {
      plain = &run;
      at = utf::byteOffsetOfUtf16(run.text_, position - start);
    } else if (position == start && i > 0 && !ops_[i - 1].isEmbed() &&
               ops_[i - 1].attributes_.is_null()) {
      plain = &ops_[i - 1];
      at = plain->text_.size();
    }
    if (plain == nullptr) break;
    plain->text_.insert(at, op.text_);
    plain->length_ += op.length_;
    length_ += op.length_;
    return;
  }
  insertOperation(position, std::move(op));
}

void Document::insertEmbed(std::size_t position, Json embed, Json attributes) {
  checkPosition(position);
  checkEmbed(embed);
  Operation op;
  op.embed_ = std::move(embed);
  op.attributes_ = normalisedAttributes(std::move(attributes), std::nullopt);
  op.length_ = 1;
  insertOperation(position, std::move(op));
}

void Document::ensureFinalLineBreak() {
  if (!ops_.empty() && !ops_.back().isEmbed() && ops_.back().text_.back() == '\n') return;
  length_ += 1;
  // Unformatted text takes the break into itself; after an embed or formatted text it becomes an
  // operation of its own, so the formatting does not spread to the line.
  if (!ops_.empty() && !ops_.back().isEmbed() && ops_.back().attributes_.is_null()) {
    ops_.back().text_.push_back('\n');
    ops_.back().length_ += 1;
    return;
  }
  Operation op;
  op.text_ = "\n";
  op.length_ = 1;
  ops_.push_back(std::move(op));
}

std::string Document::plainText() const {
  std::string out;
  std::size_t size = 0;
  for (const Operation& op : ops_) size += op.isEmbed() ? 3 : op.text_.size();
  out.reserve(size);
  for (const Operation& op : ops_) {
    if (op.isEmbed()) {
      out.append("\xEF\xBF\xBC");  // U+FFFC
    } else {
      out.append(op.text_);
    }
  }
  return out;
}

std::string Document::serialize() const {
  std::string out;
  std::size_t size = 2;
  // An estimate: the wrapping {"insert":""} and a comma take 14 bytes, and the sixteenth added
  // below leaves room for escapes. Embeds and attributes are not counted, so the string may still
  // grow.
  for (const Operation& op : ops_) size += op.text_.size() + 16;
  out.reserve(size + size / 16);
  out.push_back('[');
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    const Operation& op = ops_[i];
    if (i > 0) out.push_back(',');
    out.append("{\"insert\":");
    if (op.isEmbed()) {
      appendJsonValue(out, op.embed_);
    } else {
      appendJsonString(out, op.text_);
    }
    if (!op.attributes_.is_null()) {
      out.append(",\"attributes\":");
      appendJsonValue(out, op.attributes_);
    }
    out.push_back('}');
  }
  out.push_back(']');
  return out;
}

Json Document::toJson() const {
  Json array = Json::array();
  auto& items = array.get_ref<Json::array_t&>();
  items.reserve(ops_.size());
  for (const Operation& op : ops_) {
    Json item = Json::object();
    if (op.isEmbed()) {
      item["insert"] = op.embed_;
    } else {
      item["insert"] = op.text_;
    }
    if (!op.attributes_.is_null()) item["attributes"] = op.attributes_;
    items.push_back(std::move(item));
  }
  return array;
}

}  // namespace tallowmere::content
