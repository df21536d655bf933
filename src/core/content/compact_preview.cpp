#include "core/content/compact_preview.h"

#include "core/content/utf.h"

namespace tallowmere::content {

namespace {

// A cursor over the content; every reader returns false on anything outside
// the compact form, and the whole read is then given up.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool atEnd() const { return at_ == text_.size(); }
  char next() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool take(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool takeWord(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // A string; its text is appended to out when given.
  bool string(std::string* out) {
    if (!take('"')) return false;
    std::size_t run = at_;
    auto flush = [&](std::size_t end) {
      if (out) out->append(text_.substr(run, end - run));
    };
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        if (!utf::isValidUtf8(text_.substr(run, at_ - run))) return false;
        flush(at_);
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c != '\\') {
        ++at_;
        continue;
      }
      if (!utf::isValidUtf8(text_.substr(run, at_ - run))) return false;
      flush(at_);
      if (at_ + 1 >= text_.size()) return false;
      char decoded = 0;
      switch (text_[at_ + 1]) {
        case '"':
          decoded = '"';
          break;
        case '\\':
          decoded = '\\';
          break;
        case '/':
          decoded = '/';
          break;
        case 'b':
          decoded = '\b';
          break;
        case 'f':
          decoded = '\f';
          break;
        case 'n':
          decoded = '\n';
          break;
        case 'r':
          decoded = '\r';
          break;
        case 't':
          decoded = '\t';
          break;
        default:
          return false;  // \u escapes (and lone surrogates) are the reader's
      }
      if (out) out->push_back(decoded);
      at_ += 2;
      run = at_;
    }
    return false;
  }

  // An integer as JSON writes it: -?(0|[1-9][0-9]*).
  bool integer() {
    take('-');
    if (at_ >= text_.size() || !isDigit(text_[at_])) return false;
    if (text_[at_++] == '0') return at_ >= text_.size() || !isDigit(text_[at_]);
    while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
    return at_ >= text_.size() || (text_[at_] != '.' && text_[at_] != 'e' && text_[at_] != 'E');
  }

  bool plainValue() {
    if (at_ >= text_.size()) return false;
    switch (text_[at_]) {
      case '"':
        return string(nullptr);
      case 't':
        return takeWord("true");
      case 'f':
        return takeWord("false");
      case 'n':
        return takeWord("null");
      default:
        return integer();
    }
  }

  // null, or an object of plain values (keys may repeat: the document keeps
  // the last, and the text does not depend on them).
  bool attributes() {
    if (takeWord("null")) return true;
    if (!take('{')) return false;
    if (take('}')) return true;
    do {
      if (!string(nullptr) || !take(':') || !plainValue()) return false;
    } while (take(','));
    return take('}');
  }

  // An embed: an object of one key with a text value.
  bool embed() { return take('{') && string(nullptr) && take(':') && string(nullptr) && take('}'); }

 private:
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::string> compactPlainText(std::string_view content) {
  Reader in(content);
  std::string text;
  text.reserve(content.size());
  if (!in.take('[')) return std::nullopt;
  do {
    if (!in.takeWord(R"({"insert":)")) return std::nullopt;
    if (in.next() == '{') {
      if (!in.embed()) return std::nullopt;
      text.append("\xEF\xBF\xBC");  // U+FFFC
    } else if (!in.string(&text)) {
      return std::nullopt;
    }
    if (in.takeWord(R"(,"attributes":)") && !in.attributes()) return std::nullopt;
    if (!in.take('}')) return std::nullopt;
  } while (in.take(','));
  if (!in.take(']') || !in.atEnd()) return std::nullopt;
  return text;
}

}  // namespace tallowmere::content
