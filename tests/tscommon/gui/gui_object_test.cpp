/*
 * Binds, swaps and releases views on a model whose update hook counts its runs and pings whatever
 * view() returns at that moment. A view's ping count therefore shows both that the hook ran and
 * that the view was already in place by then. The tests compare a single-bind object, a multibind
 * one, and operations reached by asking for another view type.
 */
#include "tscommon/gui/gui_object.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using tscommon::gui::GUIObject;

class PingView {
public:
  virtual ~PingView() = default;
  virtual void ping() {}
};

class CountingView : public PingView {
public:
  void ping() override { ++pings; }
  int pings = 0;
};

// Extra operations that only some views of the model offer.
class ExtraView {
public:
  virtual ~ExtraView() = default;
  virtual void extra() {}
};

class ExtendedView : public CountingView, public ExtraView {
public:
  void extra() override { ++extras; }
  int extras = 0;
};

class Model : public GUIObject<PingView> {
public:
  using GUIObject::GUIObject;
  int updates = 0;

protected:
  void _view_updated() override {
    ++updates;
    view().ping();
  }
};

TEST(GUIObject, SingleBindTakesOneViewAndThenOnlyLetsItGo) {
  Model model;
  model.view().ping(); // the no-op view answers before any binding
  model.set_view(nullptr);
  EXPECT_EQ(model.updates, 0) << "unbinding a never-bound object does nothing";
  EXPECT_FALSE(model.has_view());

  CountingView view;
  model.set_view(&view);
  EXPECT_TRUE(model.has_view());
  EXPECT_EQ(&model.view(), &view);
  EXPECT_EQ(model.updates, 1);
  EXPECT_EQ(view.pings, 1) << "the new view is brought up to date";

  model.set_view(nullptr);
  model.set_view(nullptr);
  EXPECT_FALSE(model.has_view());
  EXPECT_EQ(model.updates, 1) << "unbinding a single-bind object updates nothing";
  model.view().ping();
  EXPECT_EQ(view.pings, 1) << "an unbound view is never called";

  // The refusal holds although no view is bound at this point: a single-bind object has used up
  // its one binding. The throw comes before the hook runs, so `second` is never pinged.
  CountingView second;
  EXPECT_THROW(model.set_view(&second), std::logic_error);
  EXPECT_FALSE(model.has_view());
  EXPECT_EQ(second.pings, 0);
}

TEST(GUIObject, MultibindTakesNewViewsAndUpdatesEvenForNone) {
  Model never_bound(/*multibind=*/true);
  never_bound.set_view(nullptr);
  EXPECT_EQ(never_bound.updates, 0);

  Model model(/*multibind=*/true);
  CountingView first;
  CountingView second;
  model.set_view(&first);
  model.set_view(&second);
  EXPECT_EQ(&model.view(), &second);
  EXPECT_EQ(model.updates, 2);
  EXPECT_EQ(second.pings, 1);

  // Unlike the single-bind case, this runs the hook again, from 2 to 3 updates, while first.pings
  // stays at 1 until the rebinding below.
  model.set_view(nullptr);
  EXPECT_FALSE(model.has_view());
  EXPECT_EQ(model.updates, 3) << "the no-op view is brought up to date too";
  model.set_view(&first);
  EXPECT_TRUE(model.has_view());
  EXPECT_EQ(first.pings, 2);
}

TEST(GUIObject, ExtraOperationsReachOnlyViewsThatOfferThem) {
  Model model(/*multibind=*/true);
  model.view_as<ExtraView>().extra(); // unbound: a no-op

  CountingView plain;
  model.set_view(&plain);
  model.view_as<ExtraView>().extra(); // a view without them: a no-op

  // ExtraView is unrelated to PingView, so only the runtime type of the bound object can tell that
  // it offers extra().
  ExtendedView extended;
  model.set_view(&extended);
  model.view_as<ExtraView>().extra();
  EXPECT_EQ(extended.extras, 1);
}

} // namespace
