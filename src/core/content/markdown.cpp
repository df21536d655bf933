/*
 * Writes a document as Markdown text. documentToMarkdown() cuts the operations into lines, takes
 * each line's block format from the attributes of its line break, and has InlineWriter turn the
 * runs into emphasis, links, images and code spans. Carried from line to line are the kind of the
 * previous block, which decides on blank lines, and the columns and counters of open lists. Code
 * lines are collected and written when the first other line or the end comes, since the fence
 * depends on their content. Runs and lines point into the document, which has to outlive them.
 */
#include "core/content/markdown.h"

#include "core/content/attribute_values.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace tallowmere::content {

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// prefix must be lower case, as only text is lowered.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// Emphasis, outermost first.
enum Mark { kStrike = 1, kBold = 2, kItalic = 4 };
constexpr Mark kMarks[] = {kStrike, kBold, kItalic};

// Markdown's delimiters, or HTML tags where a word changes its emphasis in
// the middle: CommonMark cannot always tell such delimiters apart ("**a***b*"
// is fine, "*a**b***" is not), while tags always nest.
const char* delimiter(Mark m, bool html, bool closing) {
  if (!html) return m == kStrike ? "~~" : m == kBold ? "**" : "*";
  switch (m) {
    case kStrike:
      return closing ? "</s>" : "<s>";
    case kBold:
      return closing ? "</strong>" : "<strong>";
    default:
      return closing ? "</em>" : "<em>";
  }
}

// One piece of a line: text with its attributes, or an embed.
struct Run {
  std::string text;
  const Json* embed = nullptr;
  const Json* attributes = nullptr;
};

struct Line {
  std::vector<Run> runs;
  const Json* attributes = nullptr;  // of its line break
};

std::vector<Line> linesOf(const Document& document) {
  static const Json kNone;
  std::vector<Line> lines(1);
  for (const Operation& op : document.operations()) {
    const Json* attributes = op.attributes().is_null() ? &kNone : &op.attributes();
    if (op.isEmbed()) {
      lines.back().runs.push_back({{}, &op.embed(), attributes});
      continue;
    }
    std::string_view text = op.text();
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      // A break at the very start makes no run, so runs of text are never empty. Without a break,
      // end is npos and the rest stays in the open line for the next operation to continue.
      if (end != 0) {
        lines.back().runs.push_back({std::string(text.substr(0, end)), nullptr, attributes});
      }
      if (end == std::string_view::npos) break;
      lines.back().attributes = attributes;
      lines.emplace_back();
      text.remove_prefix(end + 1);
    }
  }
  // "ab\ncd\n" opens a third, empty line after its last break. Removing it leaves only lines that
  // met their break, so attributes is never null for the caller.
  lines.pop_back();  // after the final line break
  return lines;
}

std::string fileNameOf(std::string_view source) {
  const std::size_t slash = source.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? source : source.substr(slash + 1);
  return std::string(name.empty() ? source : name);
}

std::string codeSpan(std::string_view text) {
  std::size_t longest = 0, run = 0;
  for (char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  // A fence one backtick longer than the longest run inside cannot be closed early: a``b gets
  // three. The padding keeps an outer backtick apart from the fence, and makes up for the one
  // blank CommonMark strips at each end.
  const std::string fence(longest + 1, '`');
  const bool pad = !text.empty() && (text.front() == '`' || text.back() == '`' ||
                                     (text.front() == ' ' && text.back() == ' '));
  return fence + (pad ? " " : "") + std::string(text) + (pad ? " " : "") + fence;
}

std::string embedMarkdown(const Json& embed, const ImageLinker& imageLink) {
  if (const Json* image = content::findValue(embed, "image"); image && image->is_string()) {
    const std::string& source = image->get_ref<const std::string&>();
    // An empty imageLink counts as finding nothing, so the visible note is written instead.
    if (auto link = imageLink ? imageLink(source) : std::nullopt) {
      return "![" + escapeMarkdown(fileNameOf(source), false) + "](" + markdownDestination(*link) + ")";
    }
    return "*" + escapeMarkdown("[Image not found: " + source + "]", false) + "*";
  }
  if (const Json* video = content::findValue(embed, "video"); video && video->is_string()) {
    const std::string& source = video->get_ref<const std::string&>();
    const std::string label = escapeMarkdown("Video: " + fileNameOf(source), false);
    if (isFollowableLink(source)) return "[" + label + "](" + markdownDestination(source) + ")";
    if (source.starts_with("/")) return "[" + label + "](" + markdownDestination("file://" + source) + ")";
    return label;
  }
  // Other embeds have no Markdown form; writeRuns() skips the empty string without touching the
  // open marks.
  return {};
}

// The inline Markdown of a line's runs.
class InlineWriter {
 public:
  explicit InlineWriter(const ImageLinker& imageLink) : imageLink_(imageLink) {}

  std::string write(const std::vector<Run>& runs) {
    out_.clear();
    // Decided once per line, so that opening and closing delimiters are of one kind.
    html_ = changesInsideAWord(runs);
    for (std::size_t i = 0; i < runs.size();) {
      const std::string link = linkOf(runs[i]);
      std::size_t end = i + 1;
      while (end < runs.size() && linkOf(runs[end]) == link) ++end;
      if (link.empty()) {
        writeRuns(runs, i, end);
      } else {
        // Marks are closed around the brackets and opened again inside, so that emphasis and link
        // never overlap halfway.
        closeTo(0);
        flushSpace();
        out_ += "[";
        writeRuns(runs, i, end);
        closeTo(0);
        out_ += "](" + markdownDestination(link) + ")";
      }
      i = end;
    }
    closeTo(0);
    // Trailing blanks would read as a hard line break.
    while (!out_.empty() && (out_.back() == ' ' || out_.back() == '\t')) out_.pop_back();
    return out_;
  }

 private:
  static std::string linkOf(const Run& run) {
    const std::string link = stringOr(*run.attributes, "link");
    return isFollowableLink(link) ? link : std::string();
  }

  static bool isBlank(char c) { return c == ' ' || c == '\t'; }

  static bool changesInsideAWord(const std::vector<Run>& runs) {
    for (std::size_t i = 1; i < runs.size(); ++i) {
      const Run& a = runs[i - 1];
      const Run& b = runs[i];
      // Emphasis is closed and opened again at a link's edges too.
      const bool linkEdge = linkOf(a) != linkOf(b) && (marksOf(a) | marksOf(b)) != 0;
      if (marksOf(a) == marksOf(b) && !linkEdge) continue;
      // Bold "a" next to plain "b" has no blank between them, so the line uses tags; bold "a "
      // next to "b" keeps asterisks. An embed counts as part of a word.
      const bool aEndsWord = a.embed || (!a.text.empty() && !isBlank(a.text.back()));
      const bool bStartsWord = b.embed || (!b.text.empty() && !isBlank(b.text.front()));
      if (aEndsWord && bStartsWord) return true;
    }
    return false;
  }

  static int marksOf(const Run& run) {
    int marks = 0;
    if (isTrue(*run.attributes, "strike")) marks |= kStrike;
    if (isTrue(*run.attributes, "bold")) marks |= kBold;
    if (isTrue(*run.attributes, "italic")) marks |= kItalic;
    return marks;
  }

  void writeRuns(const std::vector<Run>& runs, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const Run& run = runs[i];
      if (run.embed) {
        const std::string text = embedMarkdown(*run.embed, imageLink_);
        if (text.empty()) continue;
        closeTo(marksOf(run));
        flushSpace();
        openTo(marksOf(run));
        out_ += text;
        continue;
      }
      // Blanks stay outside the delimiters: "** x**" is not emphasis.
      const std::string_view text = run.text;
      const std::size_t first = text.find_first_not_of(" \t");
      // Blank runs leave the marks alone, so bold "a", plain " " and bold "b" come out as **a b**.
      if (first == std::string_view::npos) {
        space_ += text;
        continue;
      }
      const std::size_t last = text.find_last_not_of(" \t");
      const std::string_view core = text.substr(first, last - first + 1);
      // The order puts blanks between the closing of old marks and the opening of new ones: bold "
      // x " after other text gives " **x**", with the last blank held in space_.
      closeTo(marksOf(run));
      space_ += text.substr(0, first);
      flushSpace();
      openTo(marksOf(run));
      const bool lineStart = out_.empty();
      out_ += isTrue(*run.attributes, "code") ? codeSpan(core) : escapeMarkdown(core, lineStart);
      space_ = std::string(text.substr(last + 1));
    }
  }

  // Closes from the innermost open mark until only marks within `keep` are open.
  void closeTo(int keep) {
    // With strike, bold and italic open and strike and italic kept, depth stops at 1: italic
    // closes before bold, as nesting demands, and openTo() opens italic again.
    std::size_t depth = 0;
    while (depth < open_.size() && (keep & open_[depth])) ++depth;
    while (open_.size() > depth) {
      out_ += delimiter(open_.back(), html_, true);
      open_.pop_back();
    }
  }

  void openTo(int marks) {
    for (Mark m : kMarks) {
      if (!(marks & m) || std::find(open_.begin(), open_.end(), m) != open_.end()) continue;
      out_ += delimiter(m, html_, false);
      open_.push_back(m);
    }
  }

  void flushSpace() {
    if (out_.empty() && !space_.empty()) {
      // Blanks that start a line would let what follows open a list, a
      // heading or (four of them) code: the first goes as a reference.
      out_ += space_[0] == '\t' ? "&#9;" : "&#32;";
      out_.append(space_, 1);
    } else {
      out_ += space_;
    }
    space_.clear();
  }

  const ImageLinker& imageLink_;
  std::string out_;
  // Blanks read but not yet written; they wait until it is known which marks close before them.
  std::string space_;
  std::vector<Mark> open_;
  bool html_ = false;
};

// What was written last. None stands for the start and for an empty line that ended a list or
// quote.
enum class Block { None, Paragraph, List, Code, Quote };

}  // namespace

bool isFollowableLink(std::string_view url) {
  return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://") ||
         startsWithNoCase(url, "mailto:");
}

std::string escapeMarkdown(std::string_view text, bool lineStart) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\': case '`': case '*': case '_': case '[': case ']': case '<': case '>':
      case '~': case '#': case '|':
        out += '\\';
        break;
      case '&': {
        // Only where it could start a character reference.
        const char next = i + 1 < text.size() ? text[i + 1] : ' ';
        // An ampersand before a blank stays as it is, while &amp; gets a backslash; at the end of
        // the text, next counts as a blank.
        if (std::isalnum(static_cast<unsigned char>(next)) || next == '#') out += '\\';
        break;
      }
      default:
        break;
    }
    out += c;
  }
  if (!lineStart) return out;
  // What would open a block at the start of a line.
  if (!out.empty() && (out[0] == '-' || out[0] == '+' || out[0] == '=')) out.insert(0, "\\");
  std::size_t digits = 0;
  while (digits < out.size() && std::isdigit(static_cast<unsigned char>(out[digits]))) ++digits;
  // "12. x" would start a numbered list and becomes "12\. x"; digits alone are left.
  if (digits > 0 && digits < out.size() && (out[digits] == '.' || out[digits] == ')')) {
    out.insert(digits, "\\");
  }
  return out;
}

std::string markdownDestination(std::string_view url) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (const char c : url) {
    const auto u = static_cast<unsigned char>(c);
    // These would end or break an unbracketed destination: a space becomes %20 and ( becomes %28.
    // A percent sign passes, so escapes already there are not escaped twice.
    if (u <= 0x20 || u == 0x7F || c == '(' || c == ')' || c == '<' || c == '>' || c == '\\') {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string documentToMarkdown(const Document& document, const ImageLinker& imageLink) {
  std::string out;
  InlineWriter inlineWriter(imageLink);
  Block previous = Block::None;
  std::string codeBlock;      // lines of the open code block
  bool inCode = false;
  std::vector<int> listColumns;  // content column of the last item per level
  std::vector<int> numbers;      // next number per level of ordered lists

  const auto startBlock = [&](Block block) {
    // Blocks are apart by one blank line, list items and quote lines are
    // not (a quote's paragraphs get a ">" line between them).
    if (previous == Block::None) return;
    if (block == Block::List && previous == Block::List) return;
    if (block == Block::Quote && previous == Block::Quote) {
      out += ">\n";
      return;
    }
    out += "\n";
  };
  const auto flushCode = [&] {
    if (!inCode) return;
    std::size_t longest = 0, run = 0;
    for (char c : codeBlock) {
      run = c == '`' ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    // Backticks inside the code must not close it: a run of three there gives a fence of four.
    const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
    out += fence + "\n" + codeBlock + fence + "\n";
    codeBlock.clear();
    inCode = false;
    previous = Block::Code;
  };

  for (const Line& line : linesOf(document)) {
    const Json& attributes = *line.attributes;
    if (isTrue(attributes, "code-block")) {
      if (!inCode) {
        startBlock(Block::Code);
        inCode = true;
      }
      for (const Run& run : line.runs) {
        if (run.embed) continue;
        codeBlock += run.text;
      }
      codeBlock += "\n";
      continue;
    }
    flushCode();

    const std::string text = inlineWriter.write(line.runs);
    const std::string list = stringOr(attributes, "list");
    const bool quote = isTrue(attributes, "blockquote");
    std::string heading;
    if (const Json* h = content::findValue(attributes, "header"); h && h->is_number_integer()) {
      const auto level = h->get<int64_t>();
      if (level >= 1 && level <= 3) heading = std::string(std::size_t(level), '#') + " ";
    }

    if (!list.empty() && (list == "ordered" || list == "bullet" || list == "checked" ||
                          list == "unchecked")) {
      int level = 0;
      if (const Json* v = content::findValue(attributes, "indent"); v && v->is_number_integer()) {
        level = int(std::clamp<int64_t>(v->get<int64_t>(), 0, 8));
      }
      std::string prefix = quote ? "> " : "";
      // Any other block ends the list, so nesting and numbers begin afresh.
      if (previous != Block::List) {
        listColumns.clear();
        numbers.clear();
      }
      startBlock(Block::List);
      // A level deeper than the one before nests under the last item.
      level = std::min<int>(level, int(listColumns.size()));
      // Drops the columns of deeper levels, leaving the parent's last. A first item with indent 3
      // finds no columns and goes to level 0.
      listColumns.resize(std::size_t(level));
      // Counters of deeper levels go, so a nested list starts at 1 the next time, while shallower
      // counters and this one go on.
      numbers.resize(std::size_t(level) + 1, 1);
      const int indent = level == 0 ? 0 : listColumns.back();
      std::string marker;
      if (list == "ordered") {
        marker = std::to_string(numbers[std::size_t(level)]++) + ". ";
      } else {
        // A bullet between numbered items of a level makes the next number start at 1 again.
        numbers[std::size_t(level)] = 1;
        marker = list == "checked" ? "- [x] " : list == "unchecked" ? "- [ ] " : "- ";
      }
      out += prefix + std::string(std::size_t(indent), ' ') + marker + heading + text + "\n";
      // Where this item's content begins, which is the indent for its children: "1. " at indent 0
      // gives 3, "10. " gives 4. A check box belongs to the content, so its marker counts 2 like a
      // plain bullet.
      listColumns.push_back(indent + int(list == "ordered" ? marker.size() : 2));
      previous = Block::List;
      continue;
    }
    if (text.empty() && heading.empty()) {
      // An empty line: only a break between blocks.
      if (previous == Block::List || previous == Block::Quote) {
        out += "\n";
        previous = Block::None;
      }
      continue;
    }
    const Block block = quote ? Block::Quote : Block::Paragraph;
    startBlock(block);
    out += (quote ? "> " : "") + heading + text + "\n";
    previous = block;
  }
  // The document may end in code, with no later line to write it out.
  flushCode();
  return out;
}

}  // namespace tallowmere::content
