// Entry previews and media paths from stored content: never fail, never
// crash, and the path fix only ever yields a plain absolute path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/content/media_file.h"
#include "core/content/stored_content.h"
#include "core/content/utf.h"

namespace content = tallowmere::content;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // Either the content as stored or text of a readable document, never longer
  // than the content that describes it.
  const std::string preview = content::plainTextFromContent(input);
  check(preview == input || content::utf::isValidUtf8(preview));
  check(preview.size() <= input.size());
  // The shortcut for the editor's compact form reads what the model reads.
  check(preview == content::plainTextThroughDocument(input));

  const std::string path = content::sanitizeMediaPath(input);
  if (path != input) {
    check(input.starts_with("file:///"));
    check(!path.empty() && path.front() == '/');
    check(content::utf::isValidUtf8(path));
    check(content::sanitizeMediaPath(path) == path);
  }

  // The fix applied inside a stored operation, through the loader.
  content::Json op = {{"insert", {{"image", std::string(input)}, {"video", std::string(input)}}}};
  content::applyMediaPathFix(op);
  check(op["insert"]["image"] == path && op["insert"]["video"] == path);

  const std::string_view fileName = input.substr(input.rfind('/') + 1);
  const std::string extension = content::fileExtension(fileName);
  check(extension.empty() || (extension.front() == '.' && fileName.ends_with(extension) &&
                              extension.size() < fileName.size()));
  check(content::mediaFileName("u", input) == "u" + (extension.empty() ? ".png" : extension));
  return 0;
}
