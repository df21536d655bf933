// Operation documents made from the fuzzer's bytes, with every attribute key
// the editor knows and some it does not, odd values and unknown embeds: after
// loading into the editor's QTextDocument, saving must give the stored form
// back byte for byte; typing into it must give what the document model gives,
// and undoing must lead back to the start.
#include <QGuiApplication>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/editor/editor_controller.h"
#include "app/utf8_text.h"
#include "core/content/document.h"

namespace content = tallowmere::content;
using content::Json;
using tallowmere::editor::EditorController;

namespace {

// Turns the fuzzer's bytes into choices: each byte picks an operation, attribute, value, text
// piece or embed, so a small change in the input gives a related document. The document is loaded
// into an editor controller, whose saved form and length must match the model's. Remaining bytes
// then drive up to four insertions, made in both the controller and a copy of the model and
// compared after each one. Undoing them all must give the first saved form again. A mismatch
// prints both texts and aborts.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  // Past the end it returns 0 instead of failing, so a value that was begun can always be
  // completed, with the first choice each time.
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  template <typename T, std::size_t N>
  const T& pick(const std::array<T, N>& from) {
    return from[byte() % N];
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

const std::array<const char*, 20> kKeys = {
    "bold",       "italic", "underline", "strike", "code",   "script", "color",
    "background", "font",   "size",      "link",   "header", "list",   "code-block",
    "blockquote", "indent", "style",     "x-note", "align",  "width"};

// The value is chosen without regard to the key, so a header can be "red" and a color can be an
// array. Remainder 23 falls to the default, the empty string.
Json value(Input& in) {
  switch (in.byte() % 24) {
    case 0:
      return true;
    case 1:
      return false;
    case 2:
      return nullptr;
    case 3:
      return 1;
    case 4:
      return 2;
    case 5:
      return 3;
    case 6:
      return 9;
    case 7:
      return -2;
    // Equal to case 3 in value but a floating-point number, so a change of number type that alters
    // the saved text shows up in the comparison.
    case 8:
      return 1.0;
    case 9:
      return 2.5;
    case 10:
      return "sub";
    case 11:
      return "super";
    case 12:
      return "#FF2196F3";
    case 13:
      return "#80112233";
    case 14:
      return "red";
    case 15:
      return in.byte() % 2 ? "serif" : "nunito";
    case 16:
      return in.byte() % 2 ? "huge" : "small";
    case 17:
      return in.byte() % 2 ? "https://example.com/a" : "javascript:alert(1)";
    case 18:
      return in.byte() % 2 ? "ordered" : "bullet";
    case 19:
      return in.byte() % 2 ? "checked" : "unchecked";
    case 20:
      return "width: 20px; height: 10px; ";
    case 21:
      return Json::array({1, 2.5, nullptr});
    case 22:
      return Json{{"b", 1}, {"a", "x"}};
    default:
      return "";
  }
}

Json attributes(Input& in) {
  const int count = in.byte() % 4;
  // Null tells the caller to leave "attributes" out altogether, rather than write an empty object.
  if (count == 0) return nullptr;
  Json a = Json::object();
  // The right side of an assignment is evaluated first, so the value's bytes come before the key's
  // in the input. A key picked twice keeps the later value, so there can be fewer than count
  // attributes.
  for (int i = 0; i < count; ++i) a[in.pick(kKeys)] = value(in);
  return a;
}

const std::array<const char*, 19> kPieces = {"a",
                                             "bc ",
                                             "\xC3\xA9",
                                             "\xF0\x9F\x98\x80",
                                             "\n",
                                             "\n",
                                             "\n\n",
                                             "\r",
                                             "\r\n",
                                             "\t",
                                             "\xE2\x80\xA9",
                                             "\xE2\x80\xA8",
                                             "\xEF\xBF\xBC",
                                             "\xEF\xB7\x90",
                                             "",
                                             "\x1f",
                                             "\xE2\x80\x8B",
                                             "x\ny",
                                             "\xEF\xBB\xBF"};  // U+FEFF

std::string text(Input& in) {
  std::string s;
  const int count = 1 + in.byte() % 4;
  for (int i = 0; i < count; ++i) {
    const std::size_t k = in.byte() % kPieces.size();
    // A string made from a C string ends at the first zero byte, so a NUL cannot come from the
    // table and is made here. The number is the position in kPieces and must move with it if
    // pieces are added before it.
    s += k == 14 ? std::string(1, '\0') : std::string(kPieces[k]);  // 14: a NUL
  }
  return s;
}

// Besides ordinary images and videos this gives a number as image source, an empty object and an
// embed with two keys, which must all come through the editor unchanged.
Json embed(Input& in) {
  switch (in.byte() % 8) {
    case 0:
      return {{"image", "/m/a.png"}};
    case 1:
      return {{"image", "https://example.com/i.jpg"}};
    case 2:
      return {{"video", "/m/v.mp4"}};
    case 3:
      return {{"formula", "e=mc^2"}};
    case 4:
      return {{"image", 5}};
    case 5:
      return Json::object();
    case 6:
      return {{"image", "\xEF\xBB\xBF/m/c.png"}};  // U+FEFF first
    default:
      return {{"image", "/m/b.png"}, {"alt", "x"}};
  }
}

void check(bool ok, const char* what, const std::string& a, const std::string& b) {
  if (ok) return;
  std::fprintf(stderr, "%s\n  got:      %s\n  expected: %s\n", what, a.c_str(), b.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Must be set before the application object is created, since Qt chooses its platform there.
  // "offscreen" needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Static, so that it lives on after this function and serves every input.
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  Json ops = Json::array();
  const int count = 1 + in.byte() % 24;
  // Stops early when the bytes run out; without that, a short input would be padded with
  // operations made of zeros.
  for (int i = 0; i < count && !in.empty(); ++i) {
    Json op = Json::object();
    op["insert"] = in.byte() % 5 == 0 ? embed(in) : Json(text(in));
    if (Json a = attributes(in); !a.is_null()) op["attributes"] = std::move(a);
    ops.push_back(std::move(op));
  }
  // An input of no bytes or one byte is used up by the count and leaves no operation, so a single
  // newline stands in.
  if (ops.empty()) ops.push_back({{"insert", "\n"}});
  const content::Document doc = content::Document::fromJson(std::move(ops));
  const std::string stored = doc.serialize();

  EditorController controller(doc);
  check(controller.serialize() == stored, "round trip", controller.serialize(), stored);
  check(controller.length() == int(doc.length()), "length", std::to_string(controller.length()),
        std::to_string(doc.length()));

  // Typing and inserting embeds, as the document model does them.
  content::Document expected = doc;
  int steps = 0;
  while (!in.empty() && steps < 4) {
    // Taken from the model's current length, which grows with each step. With length 5 a byte of 7
    // gives position 2, and the highest is 4, before the last character.
    const int at = int(in.byte() % expected.length());
    if (in.byte() % 3 == 0) {
      const Json e = embed(in);
      expected.insertEmbed(std::size_t(at), e);
      controller.replaceWithEmbed(at, 0, e, at + 1, at + 1);
    } else {
      const std::string t = text(in);
      // Both sides get the same text, the model as UTF-8 and the controller as a QString.
      expected.insertText(std::size_t(at), t);
      controller.replaceText(at, 0, tallowmere::utf8ToQString(t), at, at);
    }
    ++steps;
    check(controller.serialize() == expected.serialize(), "insert", controller.serialize(),
          expected.serialize());
  }
  // One undo per insertion, so each must have been recorded as exactly one undo step, or the text
  // below differs.
  for (int i = 0; i < steps; ++i) controller.undo();
  check(controller.serialize() == stored, "undo", controller.serialize(), stored);
  return 0;
}
