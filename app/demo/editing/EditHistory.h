#pragma once

#include <cstddef>
#include <deque>

#include "app/demo/editing/Edit.h"

// The editor's undo and redo: the last LIMIT edits, oldest first. A new edit
// after some were undone forgets those (they cannot be redone any more); one
// beyond the limit forgets the oldest.
class EditHistory {
public:
    static constexpr size_t LIMIT = 200;

    explicit EditHistory(size_t limit = LIMIT) : limit(limit > 0 ? limit : 1) {}

    void push(Edit edit);
    // The edit to undo, which then counts as undone; none at the oldest.
    const Edit* undo();
    // The edit to redo, which then counts as done again; none at the newest.
    const Edit* redo();
    void clear();

    size_t getSize() const { return edits.size(); }
    size_t getDone() const { return done; }
    bool canUndo() const { return done > 0; }
    bool canRedo() const { return done < edits.size(); }
    // Bytes the kept edits hold, their descriptions included.
    size_t getMemoryBytes() const;

private:
    size_t limit;
    std::deque<Edit> edits;
    // How many of the edits, from the oldest, are in effect.
    size_t done = 0;
};
