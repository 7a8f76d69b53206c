/*
 * Undo and redo are one deque of edits plus `done`, the count in effect from the oldest: undo and
 * redo only move that count and hand back the edit, while push cuts off the undone tail first.
 */
#include "app/demo/editing/EditHistory.h"

#include <utility>

namespace {

size_t bytesOf(const SolidState& state) {
    // Only heap capacity is counted here; the caller adds sizeof(Edit) once for both states.
    size_t bytes = state.data.name.capacity() +
                   state.data.shapes.capacity() * sizeof(pelk::ShapeData) +
                   state.data.params.capacity() * sizeof(state.data.params.front());
    for (const auto& [name, value] : state.data.params) {
        bytes += name.capacity() + value.capacity();
    }
    return bytes;
}

}  // namespace

void EditHistory::push(Edit edit) {
    // Drops the undone edits past `done`; with none undone it erases nothing.
    edits.erase(edits.begin() + static_cast<std::ptrdiff_t>(done), edits.end());
    edits.push_back(std::move(edit));
    // Trimming the front keeps the newest: with limit 200, a 201st edit drops the oldest and
    // leaves 200, all done.
    while (edits.size() > limit) {
        edits.pop_front();
    }
    done = edits.size();
}

const Edit* EditHistory::undo() {
    if (done == 0) {
        return nullptr;
    }
    --done;
    return &edits[done];
}

const Edit* EditHistory::redo() {
    if (done == edits.size()) {
        return nullptr;
    }
    ++done;
    return &edits[done - 1];
}

void EditHistory::clear() {
    edits.clear();
    done = 0;
}

size_t EditHistory::getMemoryBytes() const {
    size_t bytes = sizeof(*this);
    for (const Edit& edit : edits) {
        bytes += sizeof(Edit) + edit.name.capacity() + bytesOf(edit.before) + bytesOf(edit.after);
    }
    return bytes;
}
