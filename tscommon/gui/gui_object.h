#pragma once

// tscommon/gui: toolkit-neutral GUI models. Each model calls a view through a small protocol (an
// abstract class whose operations do nothing by default); the toolkit side implements the
// protocol and binds itself to the model. No header here knows which toolkit shows the models.

#include <stdexcept>

namespace tscommon::gui {

// The base of every GUI model: binds it to a view of protocol `View`, which it does not own.
//
// The model's view is never null. Until a view is bound, and after it is unbound, the model talks
// to a no-op view (an instance of the protocol class itself, whose operations do nothing), so a
// model that outlives its view can keep calling it. A single-bind object takes one view in its
// life and may then only unbind it; a multibind object accepts a new view at any time.
//
// A model whose view offers more than `View` reaches the extra operations through view_as<Extra>(),
// where `Extra` is a protocol class of its own; a view without them stands in as a no-op `Extra`.
template <class View> class GUIObject {
public:
  explicit GUIObject(bool multibind = false) : multibind_(multibind) {}
  virtual ~GUIObject() = default;
  GUIObject(const GUIObject&) = delete;
  GUIObject& operator=(const GUIObject&) = delete;

  View& view() const { return *view_; }
  // Binds `view`, or unbinds with null; a new real view is brought up to date (_view_updated).
  // Binding a second view to a single-bind object is a programming error (std::logic_error).
  // The toolkit side unbinds a view just before destroying it.
  void set_view(View* view) {
    if (!ever_bound_ && !view)
      return;
    if (!ever_bound_ || multibind_) {
      ever_bound_ = true;
      view_ = view ? view : &noop();
      _view_updated();
      return;
    }
    if (view)
      throw std::logic_error("a single-bind GUI object cannot take a second view");
    view_ = &noop();
  }
  // Whether a real view is bound.
  bool has_view() const { return view_ != &noop(); }
  bool multibind() const { return multibind_; }

  template <class Extra> Extra& view_as() const {
    if (auto* extra = dynamic_cast<Extra*>(view_))
      return *extra;
    return noop<Extra>();
  }

protected:
  // Called right after a view has been bound; models override it to bring the view up to date.
  virtual void _view_updated() {}

private:
  // One stateless no-op view per protocol, shared by every model on the GUI thread.
  template <class Protocol = View> static Protocol& noop() {
    static Protocol instance;
    return instance;
  }

  View* view_ = &noop();
  bool ever_bound_ = false;
  bool multibind_;
};

} // namespace tscommon::gui
