/*
 * Gives store tests a temporary folder of their own and small helpers for running SQL. A fixture
 * that overrides SetUp has to call TempFolder's version before it opens a file under path(), since
 * that call creates the folder.
 */
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/data/database.h"

namespace tallowmere::data::testing {

// A fresh temporary folder per test, removed afterwards.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test runs that overlap apart, and the suite and test names keep tests
    // within one run apart.
    folder_ = std::filesystem::temp_directory_path() /
              ("tallowmere-store-" + std::to_string(::getpid()) + "-" + info->test_suite_name() +
               "-" + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string path(const std::string& name = "Tallowmere.db") const {
    return (folder_ / name).string();
  }

  std::filesystem::path folder_;
};

// Runs fixed SQL on a raw connection, independent of the store's own code.
inline void rawExec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // Copied before the buffer is freed; the result is checked last because ASSERT_EQ returns at
  // once and would skip the close.
  std::string message = error != nullptr ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

inline int64_t scalar(Database& db, const std::string& sql) {
  Statement stmt = db.prepare(sql);
  EXPECT_TRUE(stmt.step()) << sql;
  return stmt.columnInt64(0);
}

}  // namespace tallowmere::data::testing
