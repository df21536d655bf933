#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/content/json_reader.h"

namespace tallowmere::content {

// A list of operations that cannot form a document. operationIndex() names the
// operation at fault, when one is.
class DocumentError : public std::runtime_error {
 public:
  explicit DocumentError(const std::string& message,
                         std::optional<std::size_t> operationIndex = std::nullopt)
      : std::runtime_error(message), operationIndex_(operationIndex) {}
  std::optional<std::size_t> operationIndex() const { return operationIndex_; }

 private:
  std::optional<std::size_t> operationIndex_;
};

// One insert operation: a run of text (valid UTF-8, never empty) or one embed
// (an object such as {"image": path}). Either may carry an attributes object;
// attributes() is null when it carries none.
class Operation {
 public:
  bool isEmbed() const { return !embed_.is_null(); }
  std::string_view text() const { return text_; }  // empty for an embed
  const Json& embed() const { return embed_; }     // null for text
  const Json& attributes() const { return attributes_; }
  std::size_t length() const { return length_; }  // UTF-16 code units; 1 for an embed

 private:
  friend class Document;
  friend class DocumentBuilder;

  std::string text_;
  Json embed_;
  Json attributes_;
  std::size_t length_ = 0;
};

class Document;

// Builds a document run by run in linear time: adjacent text with identical
// attributes joins one operation, empty text is dropped, and build() adds the
// final line break when the text does not end with one.
class DocumentBuilder {
 public:
  // Invalid UTF-8 in text becomes U+FFFD. attributes: null or an object (an
  // empty object counts as none); anything else throws DocumentError.
  DocumentBuilder& text(std::string_view text, Json attributes = nullptr);
  DocumentBuilder& text(std::string&& text, Json attributes = nullptr);
  DocumentBuilder& text(const char* text, Json attributes = nullptr) {
    return this->text(std::string_view(text), std::move(attributes));
  }
  // embed: an object; anything else throws DocumentError.
  DocumentBuilder& embed(Json embed, Json attributes = nullptr);

  Document build();

  // Room for this many more operations.
  void reserve(std::size_t operations) { ops_.reserve(ops_.size() + operations); }

 private:
  std::vector<Operation> ops_;
  std::size_t length_ = 0;
};

// The entry document: a list of insert operations in normal form. Its text
// always ends with a line break, so an empty document is the single "\n".
// Positions and lengths count UTF-16 code units; an embed counts one.
class Document {
 public:
  Document();

  // Builds from an array of operations such as the stored form. Each element
  // must be an object with an `insert` of text or an object, optionally
  // `attributes`, and no `delete` or `retain`; other keys are dropped. Throws
  // DocumentError naming the operation.
  static Document fromJson(Json operations);

  std::size_t length() const { return length_; }
  const std::vector<Operation>& operations() const { return ops_; }

  // Inserts unformatted text; its line breaks become the document's. position
  // may be length() (after the final line break, which is then added again).
  // An invalid position throws std::out_of_range; a position inside a
  // surrogate pair means the start of that character.
  void insertText(std::size_t position, std::string_view text);
  void insertEmbed(std::size_t position, Json embed, Json attributes = nullptr);

  // The text with each embed as U+FFFC.
  std::string plainText() const;

  // The stored form: compact JSON, `insert` before `attributes`, non-ASCII
  // unescaped. Never throws on content (invalid UTF-8 cannot be inside).
  std::string serialize() const;
  Json toJson() const;

 private:
  friend class DocumentBuilder;

  // Splits the operation holding position so that an operation starts there;
  // returns its index (ops_.size() at the end).
  void checkPosition(std::size_t position) const;
  std::size_t splitAt(std::size_t position);
  void insertOperation(std::size_t position, Operation op);
  bool mergeWithNext(std::size_t index);
  void ensureFinalLineBreak();

  std::vector<Operation> ops_;
  std::size_t length_ = 0;
};

}  // namespace tallowmere::content
