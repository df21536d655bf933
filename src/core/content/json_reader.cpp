/*
 * Reads JSON text into one value in two steps: readJson() first rewrites escapes of unpaired
 * surrogates, which the library would refuse, then runs the library's event parser with Builder as
 * the receiver. Builder keeps a stack of the open objects and arrays; key() chooses the slot in
 * the top object and the next value event fills it, so a key must come right before its value, as
 * the parser delivers them. A handler that returns false stops the parse, and its error text
 * becomes the JsonReadError.
 */
#include "core/content/json_reader.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tallowmere::content {

namespace {

using Object = Json::object_t;
using ObjectItems = Object::Container;

// Builds the value from the reader's events. Unlike the library's own builder
// it limits the depth and finds repeated keys through a hash index once an
// object grows, so an object with many keys does not take quadratic time.
class Builder {
 public:
  explicit Builder(Json& root) : root_(root) {}

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(Json::number_integer_t v) { return put(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(v); }
  bool number_float(Json::number_float_t v, const std::string&) { return put(v); }
  bool string(std::string& v) { return put(std::move(v)); }
  bool binary(Json::binary_t& v) { return put(std::move(v)); }

  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& k) {
    Frame& f = stack_.back();
    auto& items = static_cast<ObjectItems&>(*f.value->get_ptr<Object*>());
    constexpr std::size_t kIndexFrom = 16;
    // Few keys are compared one by one; at the 17th key the first 16 go into the index, and each
    // later key is added as it comes.
    if (!f.index && items.size() >= kIndexFrom) {
      f.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
      for (std::size_t i = 0; i < items.size(); ++i) f.index->emplace(items[i].first, i);
    }
    if (f.index) {
      const auto [it, added] = f.index->emplace(k, items.size());
      if (!added) {
        // A repeated key reuses its slot, and the next value overwrites what is there:
        // {"a":1,"b":2,"a":3} gives a = 3, still before b.
        slot_ = &items[it->second].second;
        return true;
      }
    } else {
      for (auto& item : items) {
        if (item.first == k) {
          slot_ = &item.second;
          return true;
        }
      }
    }
    // Comes after the index has copied the key, because the key is moved out of k here. The null
    // is replaced by the next value event.
    items.emplace_back(std::move(k), nullptr);
    slot_ = &items.back().second;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = e.what();
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  // An open container. value points into its parent's storage, which holds because a parent gains
  // no element until the child is closed.
  struct Frame {
    Json* value;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
  };

  template <typename T>
  Json* place(T&& v) {
    if (stack_.empty()) {
      root_ = Json(std::forward<T>(v));
      return &root_;
    }
    Json& top = *stack_.back().value;
    if (top.is_array()) {
      auto& arr = *top.get_ptr<Json::array_t*>();
      arr.emplace_back(std::forward<T>(v));
      return &arr.back();
    }
    *slot_ = Json(std::forward<T>(v));
    return slot_;
  }

  template <typename T>
  bool put(T&& v) {
    place(std::forward<T>(v));
    return true;
  }

  bool open(Json::value_t type) {
    // The root is level 1, so 256 containers may be open and the 257th is refused.
    if (stack_.size() >= kMaxJsonDepth) {
      error_ = "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      return false;
    }
    Json* value = place(Json(type));
    if (type == Json::value_t::object) {
      // Operations hold two keys: one allocation instead of two.
      static_cast<ObjectItems&>(*value->get_ptr<Object*>()).reserve(2);
    }
    stack_.push_back(Frame{value, nullptr});
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Frame> stack_;
  Json* slot_ = nullptr;
  std::string error_;
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape starting at i, or -1.
int escapedUnit(std::string_view text, std::size_t i) {
  if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const int digit = hexDigit(text[k]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

// Where the escapes of surrogates that are not part of a pair start. Other
// writers produce them from cut strings; the library refuses the whole text.
std::vector<std::size_t> loneSurrogateEscapes(std::string_view text) {
  std::vector<std::size_t> found;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!inString) {
      inString = c == '"';
      continue;
    }
    if (c == '"') {
      inString = false;
    } else if (c == '\\') {
      const int unit = escapedUnit(text, i);
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        const int next = escapedUnit(text, i + 6);
        if (next >= 0xDC00 && next <= 0xDFFF) {
          // Eleven here and one from the loop pass the whole pair, 12 characters.
          i += 11;
          continue;
        }
        found.push_back(i);
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        found.push_back(i);
      }
      ++i;  // the escaped character
    }
  }
  return found;
}

}  // namespace

Json readJson(std::string_view text) {
  // Outlives the parse, since text may become a view of it.
  std::string repaired;
  if (text.find("\\u") != std::string_view::npos) {
    const std::vector<std::size_t> lone = loneSurrogateEscapes(text);
    if (!lone.empty()) {
      repaired.assign(text);
      // Six characters replace six, so the offsets still to come stay right.
      for (std::size_t at : lone) repaired.replace(at, 6, "\\uFFFD");
      text = repaired;
    }
  }
  Json root;
  Builder builder(root);
  // An empty view may hold a null pointer; the literal gives the parser a real, empty range.
  const char* begin = text.empty() ? "" : text.data();
  if (!Json::sax_parse(begin, begin + text.size(), &builder)) {
    throw JsonReadError(builder.error().empty() ? "unreadable JSON" : builder.error());
  }
  return root;
}

}  // namespace tallowmere::content
