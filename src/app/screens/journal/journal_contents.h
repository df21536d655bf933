#pragma once

#include "app/screens/journal/displayable_entry.h"
#include "core/data/records.h"

namespace tallowmere {

// What one reload read: the entries with their previews and the task
// records, newest first. Never changed once built, so every list of the
// screen can share it.
struct JournalContents {
  DisplayableEntries entries;
  data::Records tasks;
};

}  // namespace tallowmere
