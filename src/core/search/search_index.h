#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/database.h"
#include "core/data/row_observer.h"
#include "core/search/search_hit.h"

namespace tallowmere::search {

class Tokenizer;
struct Query;

enum class IndexState {
  Missing,      // no index yet: it is to be built
  Building,     // being built; searches see what is indexed so far
  Ready,
  Damaged,      // to be built again from nothing
  Unavailable,  // cannot be built; problem() says why
};

// The full-text index of every journal (title and tags), entry (title and
// text) and task (description), kept in tables of its own beside the
// store's: SearchText (the words), SearchDoc (what each indexed row's text
// was, as a hash) and SearchState (the format, and how far a build got).
// The store's tables are never changed by it, and it can always be built
// again from them.
//
// Installed as the database's row observer, it follows every write of the
// store in the write's own transaction. Building happens in slices so that
// the store's other work goes on between them. A row added by another
// program is picked up when the store is next opened; a row that another
// program changed is found when this one next writes it, and the index is
// then built again.
//
// Lives on the thread that owns the connection.
class SearchIndex final : public data::RowObserver {
 public:
  // Raised whenever the index tables or the text it indexes change meaning.
  static constexpr int64_t kFormat = 1;
  // Matches considered for ranking, newest first; the best of them are kept.
  static constexpr int kCandidates = 1000;

  // Looks at the index tables of the open store and installs itself as its
  // row observer. Never throws: what is wrong shows in state().
  explicit SearchIndex(data::Database& db);
  ~SearchIndex() override;
  SearchIndex(const SearchIndex&) = delete;
  SearchIndex& operator=(const SearchIndex&) = delete;

  IndexState state() const { return state_; }
  // Why the index is unavailable; empty otherwise.
  const std::string& problem() const { return problem_; }
  // While building: the share of rows done so far, from 0 to 1.
  double progress() const;

  // Whether buildStep() has something to do.
  bool hasWork() const;
  // Works for about `budget`: (re)creates the tables when the index is
  // missing or damaged, then indexes the rows not yet indexed, then merges
  // what writes added to the index. A failure makes the index unavailable,
  // with the reason; only a lock held by another connection is thrown
  // (StoreError, SQLITE_BUSY), with nothing of the step kept, to be tried
  // again later.
  void buildStep(std::chrono::milliseconds budget);
  // Builds everything again from nothing, starting at the next step.
  void rebuild();

  // The best `limit` matches with their titles and snippets marked. Empty
  // when the text holds no word or the index has no tables yet. Throws
  // SearchCancelled once cancelled() answers true, data::StoreError on
  // failure (an index found damaged is then also marked for rebuilding).
  std::vector<SearchHit> search(const SearchRequest& request,
                                const std::function<bool()>& cancelled = {});

  const Tokenizer& tokenizer() const { return *tokenizer_; }

  void beforeChange(data::Database& db, data::RowKind kind, int64_t id) noexcept override;
  void afterChange(data::Database& db, data::RowKind kind, int64_t id) noexcept override;
  void rowsDeleted(data::Database& db, data::RowKind kind,
                   const data::Records& rows) noexcept override;

 private:
  struct Texts;
  struct Span {
    int64_t min = 0;
    int64_t max = -1;  // empty table
  };

  static bool isDamage(const data::StoreError& e);
  void registerFunctions();
  void open();
  bool usable() const { return state_ == IndexState::Building || state_ == IndexState::Ready; }
  void fail(const std::string& problem);
  void markDamaged(const std::string& reason) noexcept;
  void forgetIndex() noexcept;
  void start();
  void indexRows(std::chrono::milliseconds budget);
  void merge(std::chrono::milliseconds budget);
  void saveCursors(bool ready);
  void measure();
  std::optional<Texts> readTexts(data::RowKind kind, int64_t id);
  void apply(data::RowKind kind, int64_t id, const std::optional<Texts>& before,
             const std::optional<Texts>& after) noexcept;
  void addDoc(int64_t doc, const Texts& texts);
  void removeDoc(int64_t doc, const Texts& texts);
  std::optional<int64_t> storedHash(int64_t doc);
  std::vector<SearchHit> lookup(const SearchRequest& request, const Query& query);

  data::Database& db_;
  std::unique_ptr<Tokenizer> tokenizer_;
  IndexState state_ = IndexState::Missing;
  std::string problem_;
  bool readOnly_ = false;
  bool catchUp_ = false;
  // Segments written since the last merge: merged while the store is idle,
  // never during a write.
  bool mergePending_ = false;
  // Rows up to these ids are indexed (journals, entries, tasks).
  int64_t cursors_[3] = {};
  Span spans_[3] = {};
  // The row as it was, between beforeChange and afterChange.
  struct Captured;
  std::unique_ptr<Captured> captured_;
};

}  // namespace tallowmere::search
