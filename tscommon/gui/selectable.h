#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace tscommon::gui {

// Gives a sequence a selection: indexes into it, ascending and without repeats.
//
// Assigning the selection changes only the model; select() also tells the model through
// _update_selection, so that it can pass the selection on. A model that restores a selection
// from its own data assigns it, so that nothing is echoed back.
class Selectable {
public:
  virtual ~Selectable() = default;

  // The length of the sequence.
  virtual std::size_t size() const = 0;

  const std::vector<std::size_t>& selected_indexes() const { return selected_indexes_; }
  // Sorted, then fitted to the length: indexes at or past the end drop out, and if none remains
  // the last index is selected. An empty selection, or any selection of an empty sequence, is
  // empty.
  void set_selected_indexes(std::vector<std::size_t> indexes);
  // The first selected index, or absent.
  std::optional<std::size_t> selected_index() const;
  void set_selected_index(std::size_t index) { set_selected_indexes({index}); }

  // Sets the selection, then _update_selection.
  void select(std::vector<std::size_t> indexes);
  void select(std::size_t index) { select(std::vector<std::size_t>{index}); }

protected:
  // Called by select() and by the operations of derived models that say so.
  virtual void _update_selection() {}
  // Fits the selection to the current length, after the contents changed.
  void _fit_selection();

private:
  std::vector<std::size_t> selected_indexes_;
};

} // namespace tscommon::gui
