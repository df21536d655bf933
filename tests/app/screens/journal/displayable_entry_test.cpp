/*
 * Checks which text previews are reused when a journal's entries are loaded again. The previous
 * result is filled with marker texts that no real preview would produce, so each rebuilt item
 * shows whether it was carried over or computed anew.
 */
#include "app/screens/journal/displayable_entry.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace tallowmere;

namespace {

data::Record entry(qint64 id, const std::string& content) {
  data::Record r = data::Record::object();
  r["id"] = id;
  r["title"] = "t";
  r["content"] = content;
  return r;
}

// Builds a JSON list of 3000 insert operations. For "many words" each takes 25 bytes, so with
// commas and brackets the text is 78001 bytes long.
std::string manyLines(const std::string& line) {
  nlohmann::json ops = nlohmann::json::array();
  for (int i = 0; i < 3000; ++i) ops.push_back({{"insert", line + "\n"}});
  return ops.dump();
}

// The last reload's previews are marked, so that a kept one can be told from
// one made again.
TEST(DisplayableEntriesTest, UnchangedEntriesKeepTheLastPreviewOthersAreMadeAgain) {
  const std::string big = manyLines("many words");
  // If the content were not above this limit, the cases with large entries would not test what
  // they are meant to.
  ASSERT_GT(big.size(), kInlinePreviewBytes);
  auto previous = std::make_shared<DisplayableEntries>();
  for (auto [id, content] : {std::pair<qint64, std::string>{1, "same"}, {2, "before"}, {3, big}}) {
    previous->push_back({entry(id, content), QStringLiteral("kept %1").arg(id)});
  }

  // The value at kept[i] belongs to records[i]. In the first case entry 3 moves from third to
  // fourth place and is still kept, so the match goes by id and not by position.
  struct Case {
    const char* name;
    data::Records records;
    std::vector<bool> kept;
  } cases[] = {
      {"same id and content keep it; changed content or a new id are made again",
       {entry(1, "same"), entry(2, "after"), entry(4, "new"), entry(3, big)},
       {true, false, false, true}},
      {"the same content under another id is made again", {entry(2, "same")}, {false}},
      {"a large change is made on the pool, the rest still kept",
       {entry(3, manyLines("other words")), entry(1, "same"), entry(5, big)},
       {false, true, false}},
  };
  for (const Case& c : cases) {
    // Calling result() waits until the previews are finished, including those made on the pool.
    const std::shared_ptr<DisplayableEntries> built =
        buildDisplayableEntries(std::make_shared<data::Records>(c.records), previous).result();
    ASSERT_EQ(built->size(), c.records.size()) << c.name;
    for (std::size_t i = 0; i < built->size(); ++i) {
      const data::Record& record = c.records[i];
      const QString expected = c.kept[i] ? QStringLiteral("kept %1").arg(record["id"].get<qint64>())
                                         : plainTextPreview(record["content"].get<std::string>());
      EXPECT_EQ((*built)[i].previewText, expected) << c.name << " #" << i;
      EXPECT_EQ((*built)[i].record, record) << c.name;
    }
  }
  // What a made-again preview is.
  EXPECT_EQ(plainTextPreview(manyLines("w")),
            QStringLiteral("w ").repeated(2999) + QStringLiteral("w"));
}

}  // namespace
