#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include "core/data/tags_text.h"
#include "core/data/time_text.h"

namespace tallowmere::data {
namespace {

using namespace std::chrono;

// The local time of the given fields plus a sub-second part.
system_clock::time_point localTime(int year, int month, int day, int hour, int minute, int second,
                                   microseconds fraction) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&tm)) + fraction;
}

TEST(TimeText, LocalTimeWithMillisecondsAndMicrosecondsOnlyWhenNotZero) {
  struct Case {
    system_clock::time_point time;
    const char* text;
  } cases[] = {
      {localTime(2024, 3, 5, 14, 7, 9, microseconds(123456)), "2024-03-05T14:07:09.123456"},
      {localTime(2024, 3, 5, 14, 7, 9, microseconds(123000)), "2024-03-05T14:07:09.123"},
      {localTime(2024, 3, 5, 14, 7, 9, microseconds(0)), "2024-03-05T14:07:09.000"},
      {localTime(2024, 3, 5, 14, 7, 9, microseconds(1)), "2024-03-05T14:07:09.000001"},
      {localTime(2024, 3, 5, 14, 7, 9, microseconds(7890)), "2024-03-05T14:07:09.007890"},
      // Nanoseconds below a microsecond are dropped.
      {localTime(2024, 3, 5, 14, 7, 9, microseconds(5)) + nanoseconds(999),
       "2024-03-05T14:07:09.000005"},
      // Before 1970 the fraction still counts forward from the second.
      {localTime(1901, 2, 3, 4, 5, 6, microseconds(7008)), "1901-02-03T04:05:06.007008"},
  };
  for (const Case& c : cases) EXPECT_EQ(creationTimeText(c.time), c.text);

  std::string now = creationTimeText();
  EXPECT_TRUE(now.size() == 23 || now.size() == 26) << now;
  EXPECT_EQ(now[10], 'T');
  EXPECT_EQ(now[19], '.');
}

TEST(TimeText, FollowsTheLocalZone) {
  const char* old = std::getenv("TZ");
  std::string saved = old != nullptr ? old : "";
  setenv("TZ", "UTC-5", 1);  // POSIX sign: five hours east of UTC
  tzset();
  auto epoch = system_clock::time_point{} + milliseconds(250);
  std::string text = creationTimeText(epoch);
  if (old != nullptr)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_EQ(text, "1970-01-01T05:00:00.250");
}

TEST(TagsText, SplitTrimsDropsEmptiesAndKeepsDuplicates) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"", {}},
      {"work", {"work"}},
      {"work, travel", {"work", "travel"}},
      {"  a ,b,,  c  ", {"a", "b", "c"}},
      {" , ,, ", {}},
      {"a, a, A", {"a", "a", "A"}},
      {"\ttab\n, \xC2\xA0nbsp\xE3\x80\x80", {"tab", "nbsp"}},  // no-break and ideographic space
      {"x y, z", {"x y", "z"}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitTags(c.text), c.names) << c.text;
}

TEST(TagsText, JoinUsesCommaSpaceAndTrimsTheWhole) {
  EXPECT_EQ(joinTags({}), "");
  EXPECT_EQ(joinTags({"work", "travel"}), "work, travel");
  EXPECT_EQ(joinTags({" lead", "tail "}), "lead, tail");
  // A name with a comma does not survive the round trip as one name.
  EXPECT_EQ(splitTags(joinTags({"a,b", "c"})), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(trimmed("  \xE2\x80\x83x y\xE2\x80\x83 "), "x y");
  // Bytes that merely look like the start of white space stay.
  EXPECT_EQ(trimmed("\xC2"), "\xC2");
}

// Views that end inside a white space character whose remaining bytes follow
// in the buffer: those bytes lie beyond the text and must not be read. The
// exact-size copy lets the address sanitizer see any read past the end.
TEST(TagsText, ViewsCutShortAreReadOnlyToTheirEnd) {
  struct Case {
    std::string buffer;
    std::size_t length;
    std::vector<std::string> names;
  } cases[] = {
      // An ideographic space cut after two bytes, after a blank and at the end.
      {"work, \xE3\x80\x80", 8, {"work", "\xE3\x80"}},
      {"work,\xE3\x80\x80", 7, {"work", "\xE3\x80"}},
      {"x\xE3\x80\x80", 3, {"x\xE3\x80"}},
      // An em space cut after its first byte, at the end of a tag.
      {"art \xE2\x80\x83, b", 5, {"art \xE2"}},
      {"a,b\xC2\xA0", 4, {"a", "b\xC2"}},  // no-break space cut in half
  };
  for (const Case& c : cases) {
    const std::string_view cut(c.buffer.data(), c.length);
    SCOPED_TRACE(::testing::PrintToString(std::string(cut)));
    EXPECT_EQ(splitTags(cut), c.names);
    const std::vector<char> exact(cut.begin(), cut.end());
    EXPECT_EQ(splitTags(std::string_view(exact.data(), exact.size())), c.names);
  }
}

}  // namespace
}  // namespace tallowmere::data
